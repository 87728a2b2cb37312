#include "geometry/ZIMPCurve.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "geometry/ZIMDerivedSurface.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMRevolvedSurface.h"
#include "geometry/kept_spans.h"
#include "geometry/sampled_uv_box.h"
#include "geometry/shape_edits.h"
#include "geometry/shape_numerics.h"
#include "math/ZIMFunctionRef.h"
#include "math/roots.h"

namespace {

constexpr int kBoxPieces = 4;
constexpr int kLeastSamples = 24;
constexpr int kLeastSamplesPerSpan = 6;

/// Values close enough that a coordinate, or its derivative, passes a level once at most between two.
std::vector<double> SampleInUV(const ZIMPCurve& iCurve, const ZIMCrvLimits& iLimits) {
  std::vector<double> ends = iCurve.GetUVBreaks(iLimits);
  ends.push_back(iLimits.GetHighValue());
  const int steps = std::max(kLeastSamplesPerSpan, kLeastSamples / static_cast<int>(ends.size()));
  std::vector<double> values;
  values.reserve(ends.size() * static_cast<std::size_t>(steps) + 1);
  values.push_back(iLimits.GetLowValue());
  for (double end : ends) {
    const double start = values.back();
    for (int step = 1; step <= steps; ++step) values.push_back(ValueAtStep(start, end, step, steps));
  }
  return values;
}

/// Appends the values at which a coordinate passes one of the ascending levels.
void AddCrossings(const ZIMPCurve& iCurve, const std::vector<double>& iValues, int iCoordinate,
                  const std::vector<double>& iLevels, std::vector<double>& ioCrossings) {
  if (iLevels.empty()) return;
  double from = iCurve.EvalSurParam(iValues.front())[iCoordinate];
  for (std::size_t i = 1; i < iValues.size(); ++i) {
    const double to = iCurve.EvalSurParam(iValues[i])[iCoordinate];
    const double low = std::min(from, to);
    const double high = std::max(from, to);
    from = to;
    if (high - low <= kShapeRounding) continue;  // it runs along the level
    for (auto level = std::ranges::lower_bound(iLevels, low); level != iLevels.end() && *level <= high; ++level) {
      const auto offset = [&](double iValue) { return iCurve.EvalSurParam(iValue)[iCoordinate] - *level; };
      if (const std::optional<double> root = FindRoot(offset, iValues[i - 1], iValues[i])) ioCrossings.push_back(*root);
    }
  }
}

constexpr ZIMKindSet kRevolvedKinds = ZIMRevolvedSurface::kKinds;
/// The surfaces whose evaluation is in closed form here, and those that may stand for one.
constexpr ZIMKindSet kClosedFormKinds = kRevolvedKinds | ZIMKindBit(kPlaneType);
constexpr ZIMKindSet kMayBeClosedFormKinds = kClosedFormKinds | ZIMKindBit(kDerivedSurfaceType);

/// The chain rule: the derivatives of the curve (u(t), v(t)) on a surface, from the surface's derivatives there.
template <class Derivs>
[[gnu::always_inline]] inline ZIMCrvEvalLocal ComposeFrom(const Derivs& iSurface, const ZIMPCrvEvalLocal& iCurve,
                                                          int iOrder) {
  // The derivative (i, j) of the surface, differentiated once more along a vector of (u, v).
  const auto along = [&iSurface](int i, int j, const ZIMMathVector2D& iVector) {
    return iSurface.GetDeriv(i + 1, j) * iVector[0] + iSurface.GetDeriv(i, j + 1) * iVector[1];
  };

  ZIMCrvEvalLocal local{iSurface.GetPoint()};
  if (iOrder < 1) return local;
  local.first = along(0, 0, iCurve.first);
  if (iOrder < 2) return local;
  const double du = iCurve.first[0];
  const double dv = iCurve.first[1];
  const ZIMMathVector rateOfSu = along(1, 0, iCurve.first);
  const ZIMMathVector rateOfSv = along(0, 1, iCurve.first);
  local.second = rateOfSu * du + rateOfSv * dv + along(0, 0, iCurve.second);
  if (iOrder < 3) return local;
  if constexpr (Derivs::kMaxOrder >= 3) {
    local.third = along(2, 0, iCurve.first) * (du * du) + along(1, 1, iCurve.first) * (2 * du * dv) +
                  along(0, 2, iCurve.first) * (dv * dv) +
                  (rateOfSu * iCurve.second[0] + rateOfSv * iCurve.second[1]) * 3 + along(0, 0, iCurve.third);
  }
  return local;
}

/// A surface's derivatives up to the second, as its EvalAt gives them, without the room for the third.
class LowDerivs {
 public:
  static constexpr int kMaxOrder = 2;

  ZIMMathPoint GetPoint() const { return ZIMMathPoint() + _Derivs[0]; }
  ZIMMathVector GetDeriv(int iOrderU, int iOrderV) const { return _Derivs[Slot(iOrderU, iOrderV)]; }
  /// Those of higher orders are not kept.
  void Set(int iOrderU, int iOrderV, const ZIMMathVector& iValue) {
    if (iOrderU + iOrderV <= kMaxOrder) _Derivs[Slot(iOrderU, iOrderV)] = iValue;
  }

 private:
  static constexpr int Slot(int iU, int iV) { return (iU + iV) * (iU + iV + 1) / 2 + iV; }

  ZIMMathVector _Derivs[6];
};

/// The curve's point and derivatives up to iOrder, 1 or 2, on a surface of revolution, as ZIMPCurve::Compose gives them
/// from the surface's evaluation. Apart, as the one on a plane, so that the evaluation on other surfaces keeps a small
/// frame.
[[gnu::noinline]] ZIMCrvEvalLocal EvalOnRevolved(const ZIMRevolvedSurface& iSurface, const ZIMPCrvEvalLocal& iCurve,
                                                 int iOrder) {
  LowDerivs derivs;
  iSurface.EvalDerivs(iCurve.param[0], iCurve.param[1], iOrder,
                      [&derivs](int i, int j, const ZIMMathVector& iDeriv) { derivs.Set(i, j, iDeriv); });
  return ComposeFrom(derivs, iCurve, iOrder);
}

/// The same on a plane, whose derivatives of order two are zeros.
[[gnu::noinline]] ZIMCrvEvalLocal EvalOnPlane(const ZIMPlane& iPlane, const ZIMPCrvEvalLocal& iCurve, int iOrder) {
  LowDerivs derivs;
  derivs.Set(0, 0, iPlane.EvalPointAt(iCurve.param[0], iCurve.param[1]).AsVector());
  derivs.Set(1, 0, iPlane.GetFrame().x);
  derivs.Set(0, 1, iPlane.GetFrame().y);
  return ComposeFrom(derivs, iCurve, iOrder);
}

/// The box of a stretch of a p-curve made of the surface's boxes of its pieces, and when it was worked out.
struct PiecesBox {
  ZIMMathBox box;
  ZIMShapeMoment moment;
};
constexpr std::size_t kNbPiecesBoxesKept = 1 << 12;

/// What iBox() gives for that stretch of the p-curve. The surface's boxes are costly on a spline, and the steps of an
/// operator ask for the box of a stretch again and again: it is kept until the curve or its surface is reshaped, or
/// either is relinked in place (a surface gains spans, or grows its maximal limits).
ZIMMathBox GetPiecesBox(const ZIMPCurve& iCurve, const ZIMCrvLimits& iLimits, ZIMFunctionRef<ZIMMathBox()> iBox) {
  ZIMGeoFactory* factory = iCurve.GetFactory();
  if (!factory) return iBox();
  auto& kept = factory->GetState<ZIMKeptSpans<PiecesBox, kNbPiecesBoxesKept>>().kept;
  // A box holds no value of the parameter, and the two zeros bound the same points: they share one box (adding +0
  // turns -0 into +0).
  const ZIMSpanKey key{&iCurve, iCurve.GetTag(), iLimits.GetLowValue() + 0.0, iLimits.GetHighValue() + 0.0};
  const ZIMSurface* surface = iCurve.GetSurface();
  if (const auto* found = kept.Find(key)) {
    const ZIMShapeMoment& moment = found->value.moment;
    const bool isChanged = ZIMShapeEdits::IsReshapedSince(&iCurve, moment) ||
                           ZIMShapeEdits::IsRelinkedSince(&iCurve, moment) || IsSurfaceRelinkedSince(*surface, moment);
    if (!isChanged) return found->value.box;
    kept.Erase(key);
  }
  const ZIMShapeMoment now = ZIMShapeEdits::Now(&iCurve);
  const ZIMMathBox box = iBox();
  if (kept.GetSize() >= kNbPiecesBoxesKept) kept.Clear();
  kept.Add(key, ZIMKeptSpans<PiecesBox, kNbPiecesBoxesKept>::Kept{{box, now}, {}});
  return box;
}

}  // namespace

ZIMCrvEvalLocal ZIMPCurve::EvalAt(double iValue, int iOrder) const {
  const ZIMPCrvEvalLocal uv = EvalUVAt(iValue, iOrder);
  if (iOrder == 0) return {_Surface->EvalPoint(uv.param)};
  if ((iOrder == 1 || iOrder == 2) && _Surface->IsOfAnyKind(kMayBeClosedFormKinds)) {
    const ZIMSurface* basic = ZIMEvaluatingSurface(_Surface);
    if (basic->IsOfAnyKind(kRevolvedKinds))
      return EvalOnRevolved(static_cast<const ZIMRevolvedSurface&>(*basic), uv, iOrder);
    if (const ZIMPlane* plane = ZIMCast<ZIMPlane>(basic)) return EvalOnPlane(*plane, uv, iOrder);
  }
  return Compose(_Surface->Eval(uv.param, iOrder), uv, iOrder);
}

ZIMMathPoint ZIMPCurve::EvalPointAt(double iValue) const { return _Surface->EvalPoint(EvalUVAt(iValue, 0).param); }

ZIMCrvEvalLocal ZIMPCurve::Compose(const ZIMSurEvalLocal& iSurface, const ZIMPCrvEvalLocal& iCurve, int iOrder) {
  return ComposeFrom(iSurface, iCurve, iOrder);
}

ZIMPCurve::BoxSource ZIMPCurve::GetBoxSource() const {
  // A p-line on a plane, or along a meridian of a cylinder or a cone, is straight, which its line, worked out at the
  // first ask, would only tell again.
  const auto* line = ZIMCast<ZIMPLine>(this);
  if (line && (_Surface->IsATypeOf(kPlaneType) || line->IsRuledMeridian())) return BoxSource::kEnds;
  if (GetMathLine()) return BoxSource::kEnds;
  // A surface of revolution gives the tight box of a parallel or a meridian whole.
  if (line && line->IsIsoParametric() && ZIMRevolvedSurface::From(_Surface)) return BoxSource::kUVBox;
  return BoxSource::kPieces;
}

ZIMMathBox ZIMPCurve::GetBox(const ZIMCrvLimits& iLimits) const {
  if (iLimits.IsEmpty()) return {};
  switch (GetBoxSource()) {
    case BoxSource::kEnds: return GetBoxOfEnds(EvalPoint(iLimits.GetLow()), EvalPoint(iLimits.GetHigh()));
    case BoxSource::kUVBox: return _Surface->GetBox(GetUVBox(iLimits));
    case BoxSource::kPieces: break;
  }
  return GetBoxOfPieces(iLimits);
}

ZIMMathBox ZIMPCurve::GetBoxOfPieces(const ZIMCrvLimits& iLimits) const {
  return GetPiecesBox(*this, iLimits, [&] {
    ZIMMathBox pieces;
    for (int piece = 0; piece < kBoxPieces; ++piece) {
      const ZIMCrvLimits part(ValueAtStep(iLimits.GetLowValue(), iLimits.GetHighValue(), piece, kBoxPieces),
                              ValueAtStep(iLimits.GetLowValue(), iLimits.GetHighValue(), piece + 1, kBoxPieces));
      pieces.AddInside(_Surface->GetBox(GetUVBox(part)));
    }
    return pieces;
  });
}

std::vector<double> ZIMPCurve::GetUVBreaks(const ZIMCrvLimits&) const { return {}; }

std::vector<double> ZIMPCurve::GetBreaks(const ZIMCrvLimits& iLimits) const {
  std::vector<double> breaks = GetUVBreaks(iLimits);
  if (iLimits.IsEmpty() || _Surface->GetCanonicalSurface()) return breaks;

  const ZIMSurLimits box = GetUVBox(iLimits);
  const std::vector<double> values = SampleInUV(*this, iLimits);
  std::vector<double> crossings;
  AddCrossings(*this, values, 0, _Surface->GetBreaksU(box), crossings);
  AddCrossings(*this, values, 1, _Surface->GetBreaksV(box), crossings);
  for (double crossing : crossings) {
    const auto after = std::ranges::lower_bound(breaks, crossing);
    const double previous = after == breaks.begin() ? iLimits.GetLowValue() : *(after - 1);
    const double next = after == breaks.end() ? iLimits.GetHighValue() : *after;
    if (crossing - previous > kShapeEpsilon && next - crossing > kShapeEpsilon) breaks.insert(after, crossing);
  }
  return breaks;
}

void ZIMPCurve::VisitUsed(const ZIMGeometryVisitor& iVisit) const { iVisit(_Surface); }

bool IsUVBoxExact(const ZIMPCurve& iCurve) {
  // A p-line's and a p-circle's boxes are in closed form; a p-image keeps those of its stretches.
  return iCurve.IsATypeOf(kPLineType) || iCurve.IsATypeOf(kPCircleType) || iCurve.IsATypeOf(kPImageType);
}

ZIMSurLimits ZIMExactUVBox(const ZIMPCurve* iCurve, const ZIMCrvLimits& iLimits) {
  if (!iCurve || iLimits.IsEmpty()) return {};
  if (IsUVBoxExact(*iCurve)) return iCurve->GetUVBox(iLimits);
  return ZIMSampledUVBox(iCurve, iLimits);
}

ZIMSurLimits ZIMSampledUVBox(const ZIMPCurve* iCurve, const ZIMCrvLimits& iLimits) {
  return ZIMSampledUVBoxNear(iCurve, iLimits, std::nullopt);
}

ZIMSurLimits ZIMSampledUVBoxNear(const ZIMPCurve* iCurve, const ZIMCrvLimits& iLimits,
                                 std::optional<std::span<const double>> iTurns,
                                 const std::array<ZIMPCrvEvalLocal, 2>* iEnds) {
  if (!iCurve || iLimits.IsEmpty()) return {};
  const std::vector<double> values = SampleInUV(*iCurve, iLimits);
  // The spans between samples that are read, from 1: all, or those about each turn and their neighbours.
  std::vector<bool> isRead(values.size(), !iTurns);
  for (const double turn : iTurns.value_or(std::span<const double>())) {
    const auto span = std::ranges::upper_bound(values, turn) - values.begin();
    for (auto near = std::max<std::ptrdiff_t>(span - 1, 1); near <= span + 1 && near < std::ssize(values); ++near)
      isRead[static_cast<std::size_t>(near)] = true;
  }
  isRead.back() = true;
  ZIMPCrvEvalLocal from = iEnds ? (*iEnds)[0] : iCurve->EvalUVAt(values.front(), 1);
  ZIMSurLimits box(from.param);
  for (std::size_t i = 1; i < values.size(); ++i) {
    if (!isRead[i]) continue;
    if (!isRead[i - 1] && i > 1) {
      from = iCurve->EvalUVAt(values[i - 1], 1);
      box.AddInside(from.param);
    }
    const ZIMPCrvEvalLocal to = iEnds && i + 1 == values.size() ? (*iEnds)[1] : iCurve->EvalUVAt(values[i], 1);
    box.AddInside(to.param);
    for (int coordinate : {0, 1}) {
      const double before = from.first[coordinate];
      const double after = to.first[coordinate];
      if (before * after >= 0 || std::abs(after - before) * (values[i] - values[i - 1]) < kShapeRounding) continue;
      const auto rate = [&](double iValue) { return iCurve->EvalUVAt(iValue, 1).first[coordinate]; };
      const std::optional<double> extremum = FindRoot(rate, values[i - 1], before, values[i], after, kShapeRounding);
      if (extremum) box.AddInside(iCurve->EvalSurParam(*extremum));
    }
    from = to;
  }
  return box;
}
