#include "geometry/ZIMSplineSurface.h"

#include <bit>
#include <utility>

#include "base/ZIMError.h"
#include "base/ZIMInlineVector.h"
#include "geometry/shape_numerics.h"
#include "geometry/spline_polynomials.h"

namespace {

constexpr int kMaxPolesPerSpan = ZIMKnotVector::kMaxDegree + 1;
/// The poles of a bicubic patch, or of one of lower degrees.
constexpr int kUsualPatchSize = 16;
constexpr double kFactorials[] = {1, 1, 2, 6};
/// How many tracks across a border are watched while it is pushed out.
constexpr int kLeastTracks = 4;
constexpr int kMostTracks = 32;
/// The boxes of parts of patches that a surface keeps at most.
constexpr std::size_t kPartBoxSlots = 1 << 8;
/// The spans in v that a box mostly crosses.
constexpr std::size_t kUsualSpansAcross = 16;

struct Patch {
  const ZIMWeightedPoint* coefficients;
  int degreeU;
  int degreeV;
};

/// (i, j) is the derivative of orders i and j divided by i! j!, for i + j up to Order. Only those are kept, so that
/// every one is written and none is cleared in vain.
template <int Order>
struct TaylorTable {
  /// The slot of (i, j), by total order and then by j.
  static constexpr auto kSlots = [] {
    std::array<std::array<int, Order + 1>, Order + 1> slots{};
    for (int i = 0; i <= Order; ++i) {
      for (int j = 0; i + j <= Order; ++j) slots[i][j] = (i + j) * (i + j + 1) / 2 + j;
    }
    return slots;
  }();

  ZIMWeightedPoint& operator()(int i, int j) { return terms[kSlots[i][j]]; }
  const ZIMWeightedPoint& operator()(int i, int j) const { return terms[kSlots[i][j]]; }

  std::array<ZIMWeightedPoint, (Order + 1) * (Order + 2) / 2> terms;
};

/// A DegreeV above 0 is the patch's degree in v, known to the compiler.
template <int Order, int DegreeV>
TaylorTable<Order> EvalTaylorTable(const Patch& iPatch, double iU, double iV) {
  // A patch has a degree of one at least in u: every term of the table is written below, so none is left as cleared.
  if (iPatch.degreeU < 1) __builtin_unreachable();
  TaylorTable<Order> table{};
  const int width = (DegreeV > 0 ? DegreeV : iPatch.degreeV) + 1;
  for (int power = iPatch.degreeU; power >= 0; --power) {
    const auto row = EvalTaylorTerms<Order, DegreeV>(iPatch.coefficients + power * width, iPatch.degreeV, 1, iV);
#pragma GCC unroll 4
    for (int j = 0; j <= Order; ++j) {
#pragma GCC unroll 4
      for (int i = Order - j; i > 0; --i) table(i, j) = table(i, j) * iU + table(i - 1, j);
      table(0, j) = table(0, j) * iU + row[j];
    }
  }
  return table;
}

/// The derivatives up to Order, for a patch that IsRational or not.
template <int Order, bool IsRational>
ZIMSurEvalLocal EvalPatchOfKind(const Patch& iPatch, double iU, double iV) {
  const TaylorTable<Order> table =
      WithKnownDegree(iPatch.degreeV, [&](auto iDegreeV) { return EvalTaylorTable<Order, iDegreeV>(iPatch, iU, iV); });
  const double inverse = IsRational ? 1 / table(0, 0).w : 1;
  ZIMMathVector series[Order + 1][Order + 1];
  ZIMSurEvalLocal local;
#pragma GCC unroll 4
  for (int i = 0; i <= Order; ++i) {
#pragma GCC unroll 4
    for (int j = 0; j <= Order - i; ++j) {
      ZIMMathVector term = table(i, j).GetVector();
      // Divides the series by that of the weight.
      for (int k = 0; IsRational && k <= i; ++k) {
        for (int l = k == 0 ? 1 : 0; l <= j; ++l) term -= series[i - k][j - l] * table(k, l).w;
      }
      series[i][j] = term * inverse;
      local.SetDeriv(i, j, series[i][j] * (kFactorials[i] * kFactorials[j]));
    }
  }
  return local;
}

template <int Order>
ZIMSurEvalLocal EvalPatch(const Patch& iPatch, bool iIsRational, double iU, double iV) {
  return iIsRational ? EvalPatchOfKind<Order, true>(iPatch, iU, iV) : EvalPatchOfKind<Order, false>(iPatch, iU, iV);
}

/// The point of EvalPatch<0>, worked out by the same operations.
ZIMMathPoint EvalPatchPoint(const Patch& iPatch, bool iIsRational, double iU, double iV) {
  const TaylorTable<0> table =
      WithKnownDegree(iPatch.degreeV, [&](auto iDegreeV) { return EvalTaylorTable<0, iDegreeV>(iPatch, iU, iV); });
  const double inverse = iIsRational ? 1 / table(0, 0).w : 1;
  return ZIMMathPoint() + table(0, 0).GetVector() * inverse * (kFactorials[0] * kFactorials[0]);
}

void AddPatchToBox(const Patch& iPatch, const ZIMMathInterval& iU, const ZIMMathInterval& iV, int iHalvings,
                   std::span<ZIMWeightedPoint> ioPoles, ZIMMathBox& ioBox) {
  const int width = iPatch.degreeV + 1;
  std::copy_n(iPatch.coefficients, ioPoles.size(), ioPoles.begin());
  for (int i = 0; i <= iPatch.degreeU; ++i) ConvertToBezier(&ioPoles[i * width], iPatch.degreeV, 1, iV.low, iV.high);
  for (int j = 0; j < width; ++j) ConvertToBezier(&ioPoles[j], iPatch.degreeU, width, iU.low, iU.high);
  if (AddPolesToBox(ioPoles, ioBox)) return;
  if (iHalvings == kMaxBoxHalvings) return ioBox.AddInside(InfiniteBox());
  for (const ZIMMathInterval& u : {ZIMMathInterval{iU.low, iU.GetMiddle()}, ZIMMathInterval{iU.GetMiddle(), iU.high}}) {
    for (const ZIMMathInterval& v :
         {ZIMMathInterval{iV.low, iV.GetMiddle()}, ZIMMathInterval{iV.GetMiddle(), iV.high}}) {
      AddPatchToBox(iPatch, u, v, iHalvings + 1, ioPoles, ioBox);
    }
  }
}

/// The box of a patch, worked out in room for Room poles, of which it takes as many as the patch has.
template <int Room>
ZIMMathBox GetBoxWithRoom(const Patch& iPatch, const ZIMMathInterval& iU, const ZIMMathInterval& iV) {
  std::array<ZIMWeightedPoint, Room> poles;
  ZIMMathBox box;
  AddPatchToBox(iPatch, iU, iV, 0, std::span(poles).first((iPatch.degreeU + 1) * (iPatch.degreeV + 1)), box);
  return box;
}

/// Follows tracks that leave a surface through one border, to tell where its continuation folds or runs away.
class BorderWatch {
 public:
  BorderWatch(const ZIMSplineSurface& iSurface, int iDirection, double iBorder)
      : _Surface(iSurface), _Direction(iDirection) {
    const ZIMKnotVector& across = iDirection == 0 ? iSurface.GetKnotsV() : iSurface.GetKnotsU();
    const int count = std::clamp(2 * across.GetNbSpans(), kLeastTracks, kMostTracks);
    for (int step = 0; step <= count; ++step) {
      const double value = ValueAtStep(across.GetLow(), across.GetHigh(), step, count);
      const Local local = EvalOnTrack(iBorder, value);
      // A track that starts in a pole says nothing; a border that is a pole has no track left.
      if (local.normal.Norm() > kShapeEpsilon) _Tracks.push_back({value, local.speed, local.normal.Norm()});
    }
  }

  bool IsRegular(double iFrom, double iTo) const {
    return !_Tracks.empty() &&
           std::ranges::all_of(_Tracks, [&](const Track& iTrack) { return IsRegular(iTrack, iFrom, iTo); });
  }

 private:
  struct Track {
    double across;
    double speed;  // on the border
    double area;
  };
  struct Local {
    double speed;
    ZIMMathVector normal;
  };

  Local EvalOnTrack(double iAlong, double iAcross) const {
    const ZIMSurEvalLocal local =
        _Direction == 0 ? _Surface.Eval(iAlong, iAcross, 1) : _Surface.Eval(iAcross, iAlong, 1);
    return {local.GetDeriv(1 - _Direction, _Direction).Norm(), Cross(local.GetDerivU(), local.GetDerivV())};
  }

  bool IsRegular(const Track& iTrack, double iFrom, double iTo) const {
    ZIMMathVector previous = EvalOnTrack(iFrom, iTrack.across).normal;
    for (int step = 1; step <= kRegularitySamples; ++step) {
      const Local local = EvalOnTrack(ValueAtStep(iFrom, iTo, step, kRegularitySamples), iTrack.across);
      const double area = local.normal.Norm();
      if (!(area > kLeastSpeedRatio * iTrack.area && local.speed < kGreatestSpeedRatio * iTrack.speed)) return false;
      if (!(Dot(local.normal, previous) > kLeastTurnCosine * area * previous.Norm())) return false;
      previous = local.normal;
    }
    return true;
  }

  const ZIMSplineSurface& _Surface;
  int _Direction;
  std::vector<Track> _Tracks;
};

/// Continues rows over the knots that iKnots has beyond theirs; false when they do not then have the same knots.
bool ContinueOver(const ZIMKnotVector& iKnots, ZIMPoleRows& ioRows) {
  const std::vector<double>& values = iKnots.GetKnots();
  for (double value : values) {
    if (value > ioRows.knots.GetHigh() + kShapeRounding && !ioRows.AddContinuation(value)) return false;
  }
  for (auto value = values.rbegin(); value != values.rend(); ++value) {
    if (*value < ioRows.knots.GetLow() - kShapeRounding && !ioRows.AddContinuation(*value)) return false;
  }
  return ioRows.knots == iKnots;
}

}  // namespace

ZIMSplineSurface::ZIMSplineSurface(ZIMPoleRows iRows, ZIMKnotVector iKnotsV)
    : _Rows(std::move(iRows)), _KnotsV(std::move(iKnotsV)) {
  if (_Rows.width != _KnotsV.GetNbPoles() || !_Rows.IsValid()) {
    throw ZIMGeometricObjectsInternalError(
        "A spline surface needs a finite pole of positive weight for each basis function.");
  }
  Prepare();
}

ZIMPoleRows ZIMSplineSurface::ToRows(const ZIMSplineSurfaceData& iData) {
  return ZIMPoleRows::From(iData.knotsU, iData.knotsV.GetNbPoles(), iData.poles, iData.weights);
}

ZIMSplineSurfaceData ZIMSplineSurface::GetDefinition() const {
  return {GetKnotsU(), _KnotsV, _Rows.GetPoles(), _Rows.GetWeights()};
}

void ZIMSplineSurface::Prepare() {
  const int sizeU = GetKnotsU().GetDegree() + 1;
  const int sizeV = _KnotsV.GetDegree() + 1;
  _IsRational = _Rows.IsRational();
  _LastSpans = {};
  _WholePatchBoxes.clear();
  _PartBoxes.clear();
  _Patches.resize(static_cast<std::size_t>(GetKnotsU().GetNbSpans()) * _KnotsV.GetNbSpans() * GetPatchSize());

  // Each span in v gives a spline in u whose rows are the coefficients in v; its spans are the patches.
  const ZIMPoleRows alongV = _Rows.Transposed(_KnotsV);
  std::vector<ZIMWeightedPoint> polynomials(static_cast<std::size_t>(sizeV) * alongV.width);
  ZIMPoleRows strip{GetKnotsU(), sizeV, polynomials};
  for (int spanV = 0; spanV < _KnotsV.GetNbSpans(); ++spanV) {
    alongV.GetPolynomial(spanV, polynomials.data());
    for (int pole = 0; pole < alongV.width; ++pole) {
      for (int power = 0; power < sizeV; ++power)
        strip.points[pole * sizeV + power] = polynomials[power * alongV.width + pole];
    }
    for (int spanU = 0; spanU < GetKnotsU().GetNbSpans(); ++spanU) {
      strip.GetPolynomial(spanU,
                          &_Patches[(static_cast<std::size_t>(spanU) * _KnotsV.GetNbSpans() + spanV) * sizeU * sizeV]);
    }
  }
}

const ZIMWeightedPoint* ZIMSplineSurface::GetPatch(int iSpanU, int iSpanV) const {
  return &_Patches[(static_cast<std::size_t>(iSpanU) * _KnotsV.GetNbSpans() + iSpanV) * GetPatchSize()];
}

ZIMMathBox ZIMSplineSurface::GetPatchBox(int iSpanU, int iSpanV, const ZIMMathInterval& iU, const ZIMMathInterval& iV,
                                         bool iIsWhole) const {
  const std::size_t index = static_cast<std::size_t>(iSpanU) * _KnotsV.GetNbSpans() + iSpanV;
  // Most patches are wholly inside.
  if (iIsWhole) {
    if (_WholePatchBoxes.empty()) _WholePatchBoxes.resize(_Patches.size() / GetPatchSize());
    std::optional<ZIMMathBox>& kept = _WholePatchBoxes[index];
    if (!kept) kept = ComputePatchBox(iSpanU, iSpanV, iU, iV);
    return *kept;
  }
  const PartKey key{index,
                    {std::bit_cast<std::uint64_t>(iU.low), std::bit_cast<std::uint64_t>(iU.high),
                     std::bit_cast<std::uint64_t>(iV.low), std::bit_cast<std::uint64_t>(iV.high)}};
  if (_PartBoxes.empty()) _PartBoxes.resize(kPartBoxSlots);
  PartBox& slot = _PartBoxes[GetPartSlot(key.patch, key.ends, kPartBoxSlots)];
  if (!slot.isSet || !(slot.key == key)) slot = {key, ComputePatchBox(iSpanU, iSpanV, iU, iV), true};
  return slot.box;
}

ZIMMathBox ZIMSplineSurface::ComputePatchBox(int iSpanU, int iSpanV, const ZIMMathInterval& iU,
                                             const ZIMMathInterval& iV) const {
  const Patch patch{GetPatch(iSpanU, iSpanV), GetKnotsU().GetDegree(), _KnotsV.GetDegree()};
  if (GetPatchSize() <= kUsualPatchSize) return GetBoxWithRoom<kUsualPatchSize>(patch, iU, iV);
  return GetBoxWithRoom<kMaxPolesPerSpan * kMaxPolesPerSpan>(patch, iU, iV);
}

ZIMSurEvalLocal ZIMSplineSurface::Eval(double iU, double iV, int iOrder) const {
  const ZIMKnotVector::SpanPlace& spanU = FindSpanFrom(GetKnotsU(), iU, _LastSpans[0]);
  const ZIMKnotVector::SpanPlace& spanV = FindSpanFrom(_KnotsV, iV, _LastSpans[1]);
  const Patch patch{GetPatch(spanU.span, spanV.span), GetKnotsU().GetDegree(), _KnotsV.GetDegree()};
  const double u = iU - spanU.middle;
  const double v = iV - spanV.middle;
  if (iOrder < 1) return EvalPatch<0>(patch, _IsRational, u, v);
  if (iOrder == 1) return EvalPatch<1>(patch, _IsRational, u, v);
  if (iOrder == 2) return EvalPatch<2>(patch, _IsRational, u, v);
  return EvalPatch<3>(patch, _IsRational, u, v);
}

ZIMMathPoint ZIMSplineSurface::EvalPoint(double iU, double iV) const {
  const ZIMKnotVector::SpanPlace& spanU = FindSpanFrom(GetKnotsU(), iU, _LastSpans[0]);
  const ZIMKnotVector::SpanPlace& spanV = FindSpanFrom(_KnotsV, iV, _LastSpans[1]);
  const Patch patch{GetPatch(spanU.span, spanV.span), GetKnotsU().GetDegree(), _KnotsV.GetDegree()};
  return EvalPatchPoint(patch, _IsRational, iU - spanU.middle, iV - spanV.middle);
}

ZIMMathBox ZIMSplineSurface::GetBox(const ZIMSurLimits& iLimits) const {
  ZIMMathBox box;
  if (iLimits.IsEmpty()) return box;
  const int lastU = GetKnotsU().FindSpan(iLimits.GetHighU());
  const int firstV = _KnotsV.FindSpan(iLimits.GetLowV()), lastV = _KnotsV.FindSpan(iLimits.GetHighV());
  // The parts in v are the same for every span in u.
  struct Part {
    ZIMMathInterval interval;
    bool isWhole;
  };
  ZIMInlineVector<Part, kUsualSpansAcross> partsV;
  partsV.reserve(lastV - firstV + 1);
  for (int spanV = firstV; spanV <= lastV; ++spanV) {
    const ZIMMathInterval v = PartOfSpan(_KnotsV, spanV, iLimits.GetLowV(), iLimits.GetHighV());
    partsV.push_back({v, v == WholeSpan(_KnotsV, spanV)});
  }
  for (int spanU = GetKnotsU().FindSpan(iLimits.GetLowU()); spanU <= lastU; ++spanU) {
    const ZIMMathInterval u = PartOfSpan(GetKnotsU(), spanU, iLimits.GetLowU(), iLimits.GetHighU());
    const bool isWholeU = u == WholeSpan(GetKnotsU(), spanU);
    for (int spanV = firstV; spanV <= lastV; ++spanV) {
      const Part& v = partsV[spanV - firstV];
      box.AddInside(GetPatchBox(spanU, spanV, u, v.interval, isWholeU && v.isWhole));
    }
  }
  return box;
}

void ZIMSplineSurface::Grow(const ZIMSurLimits& iLimits) {
  GrowDirection(0, iLimits.GetLowU(), iLimits.GetHighU());
  GrowDirection(1, iLimits.GetLowV(), iLimits.GetHighV());
}

void ZIMSplineSurface::GrowDirection(int iDirection, double iLow, double iHigh) {
  const ZIMKnotVector& knots = iDirection == 0 ? GetKnotsU() : _KnotsV;
  const bool growsLow = iLow < knots.GetLow() - kShapeRounding;
  const bool growsHigh = iHigh > knots.GetHigh() + kShapeRounding;
  if (!growsLow && !growsHigh) return;
  ZIMPoleRows rows = iDirection == 0 ? _Rows : _Rows.Transposed(_KnotsV);
  if (rows.IsClosed()) return;

  const auto continueFrom = [&](double iBorder, double iTarget, double iBound) {
    const BorderWatch watch(*this, iDirection, iBorder);
    rows.ContinueTo(iTarget, iBound, [&watch](double iFrom, double iTo) { return watch.IsRegular(iFrom, iTo); });
  };
  if (growsLow) continueFrom(knots.GetLow(), iLow, -kShapeInfinite);
  if (growsHigh) continueFrom(knots.GetHigh(), iHigh, kShapeInfinite);
  if (rows.knots == knots) return;
  *this = iDirection == 0 ? ZIMSplineSurface(std::move(rows), _KnotsV)
                          : ZIMSplineSurface(rows.Transposed(GetKnotsU()), rows.knots);
}

void ZIMSplineSurface::Append(bool iAtHighEnd, const ZIMSplineSurfaceData& iSpans) {
  const ZIMPoleRows spans = ToRows(iSpans);
  ZIMPoleRows across = spans.IsValid() ? spans.Transposed(iSpans.knotsV) : ZIMPoleRows();
  if (!across.IsValid() || !ContinueOver(_KnotsV, across)) {
    throw ZIMGeometricObjectsInternalError("The spans to append do not have the sections of the surface.");
  }
  _Rows.Append(iAtHighEnd, across.Transposed(iSpans.knotsU));
  Prepare();
}
