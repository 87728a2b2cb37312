#include "geometry/ZIMPImage.h"

#include <array>
#include <bit>
#include <cstdint>

#include "base/fault_injection.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/shape_edits.h"
#include "geometry/shape_streaming.h"

ZIM_STREAMABLE(ZIMPImage);

namespace {

constexpr double kModelSize = ZIMGetDefaultTolerance().GetModelSize();

/// Values along a stretch of a curve, an unbounded line being cut to the model.
std::vector<double> SampleValues(const ZIMCurve& iCurve, const ZIMCrvLimits& iLimits) {
  return iCurve.GetSampleValues(ZIMCrvLimits(std::clamp(iLimits.GetLowValue(), -kModelSize, kModelSize),
                                             std::clamp(iLimits.GetHighValue(), -kModelSize, kModelSize)));
}

/// A curve's values over its maximal limits and its points there.
struct CurveSamples {
  std::vector<double> values;
  std::vector<ZIMMathPoint> points;
};

/// Which stretch of a curve was sampled: a p-image's own limits, checked when it is made, or the maximal limits, which
/// guide it.
enum class Stretch { kOwn, kMaximal };

/// The samples of the last curve sampled over each stretch: the p-images of one curve on its two surfaces are made one
/// after the other. The tag tells the curve from a later one at the same address.
struct LastCurveSamples : ZIMFactoryState {
  struct Entry {
    const ZIMCurve* curve = nullptr;
    int tag = 0;
    std::array<std::uint64_t, 2> limits{};
    ZIMShapeMoment moment;
    CurveSamples samples;
  };
  std::array<Entry, 2> entries;

  void OnCollect(const ZIMGeoFactory&) override { entries = {}; }
};

/// The curve's samples over those limits, kept until the curve is changed or another curve is sampled over that
/// stretch.
const CurveSamples& SamplesOver(const ZIMCurve& iCurve, const ZIMCrvLimits& iLimits, Stretch iStretch) {
  LastCurveSamples::Entry& last =
      iCurve.GetFactory()->GetState<LastCurveSamples>().entries[iStretch == Stretch::kOwn ? 0 : 1];
  const std::array<std::uint64_t, 2> bits{std::bit_cast<std::uint64_t>(iLimits.GetLowValue()),
                                          std::bit_cast<std::uint64_t>(iLimits.GetHighValue())};
  if (last.curve == &iCurve && last.tag == iCurve.GetTag() && last.limits == bits &&
      !ZIMShapeEdits::IsReshapedSince(&iCurve, last.moment) && !ZIMShapeEdits::IsRelinkedSince(&iCurve, last.moment))
    return last.samples;
  last.curve = &iCurve;
  last.tag = iCurve.GetTag();
  last.limits = bits;
  last.moment = ZIMShapeEdits::Now(&iCurve);
  last.samples.values = SampleValues(iCurve, iLimits);
  last.samples.points.clear();
  for (const double value : last.samples.values) last.samples.points.push_back(iCurve.EvalPoint(value));
  return last.samples;
}

/// The (u, v) boxes of the stretches of p-images last asked: the division of a face and the stretches of its borders
/// ask for those of its edges by turns. A box holds until the p-image, its curve or its surface is relinked, or
/// anything older than the box is reshaped; the tag tells a p-image from a later one at the same address.
struct LastUVBoxes : ZIMFactoryState {
  struct Entry {
    const ZIMPImage* pimage = nullptr;
    int tag = 0;
    std::array<std::uint64_t, 2> limits{};
    ZIMShapeMoment moment;
    ZIMSurLimits box;
  };
  std::array<Entry, 16> entries;
  std::size_t next = 0;

  void OnCollect(const ZIMGeoFactory&) override { entries = {}; }
};

/// Adds values where the curve swings round a pole, so that neighbours are always well within half a turn.
std::vector<double> RefineNearPoles(const ZIMSurface& iSurface, const ZIMCurve& iCurve, std::vector<double> iValues) {
  if (!iSurface.IsATypeOf(kSphereType) || iValues.empty()) return iValues;
  ZIMSurParam place = *iSurface.InvertNear(iCurve.EvalPoint(iValues[0]), {});
  for (std::size_t i = 1; i < iValues.size();) {
    const ZIMSurParam next = *iSurface.InvertNear(iCurve.EvalPoint(iValues[i]), place);
    if (std::abs(next[0] - place[0]) > iSurface.GetPeriodU() / 4 && iValues[i] - iValues[i - 1] > kShapeResolution) {
      iValues.insert(iValues.begin() + i, (iValues[i - 1] + iValues[i]) / 2);
    } else {
      place = next;
      ++i;
    }
  }
  return iValues;
}

/// The places of the values, each on the turn of its neighbour, working outwards from the anchor; iPoints, when given,
/// are the curve's points at the values. With oDeviation, the greatest distance between a point of the curve and the
/// image of its place.
std::vector<ZIMSurParam> Unwrap(const ZIMSurface& iSurface, const ZIMCurve& iCurve, const std::vector<double>& iValues,
                                const std::vector<ZIMMathPoint>* iPoints, double iAnchorValue,
                                const ZIMSurParam& iAnchor, double* oDeviation) {
  std::vector<ZIMSurParam> places(iValues.size());
  double deviation = 0;
  const std::ptrdiff_t above = std::ranges::lower_bound(iValues, iAnchorValue) - iValues.begin();
  for (int step : {1, -1}) {
    ZIMSurParam near = iAnchor;
    for (std::ptrdiff_t i = step > 0 ? above : above - 1; i >= 0 && i < std::ssize(iValues); i += step) {
      const ZIMMathPoint point = iPoints ? (*iPoints)[i] : iCurve.EvalPoint(iValues[i]);
      places[i] = near = *iSurface.InvertNear(point, near);
      if (oDeviation) deviation = std::max(deviation, iSurface.EvalPoint(near).DistanceTo(point));
    }
  }
  if (oDeviation) *oDeviation = deviation;
  return places;
}

/// The whole periods by which to move the places so that they pass nearest to iNear; when that leaves a choice, as a
/// closed curve does, so that they stay within the surface.
ZIMMathVector2D ChooseTurn(const ZIMSurface& iSurface, const std::vector<ZIMSurParam>& iPlaces,
                           const ZIMSurParam& iNear) {
  ZIMSurLimits box;
  for (const ZIMSurParam& place : iPlaces) box.AddInside(place);
  const ZIMSurLimits domain = iSurface.GetMaxLimits();
  ZIMMathVector2D best;
  for (int coordinate : {0, 1}) {
    const double period = coordinate == 0 ? iSurface.GetPeriodU() : iSurface.GetPeriodV();
    const auto miss = [&](double iShift) {
      const double low = box.GetLow()[coordinate] + iShift;
      const double high = box.GetHigh()[coordinate] + iShift;
      const double outside = std::max({0.0, domain.GetLow()[coordinate] - low, high - domain.GetHigh()[coordinate]});
      return std::max({0.0, low - iNear[coordinate], iNear[coordinate] - high}) + outside / 2;
    };
    for (double shift : {-period, period}) {
      if (miss(shift) < miss(best[coordinate]) - kShapeEpsilon) best[coordinate] = shift;
    }
  }
  return best;
}

bool IsOnAxis(const ZIMSurEvalLocal& iLocal) {
  return iLocal.GetDerivU().SquareNorm() <= ZIMGetDefaultTolerance().GetSquaredLengthEpsilon();
}

/// The vector of (u, v) whose image is nearest to a vector. The isoparametric curves of an analytic surface cross at
/// right angles; on the axis, where u moves nothing, u stays.
ZIMMathVector2D PullBack(const ZIMSurEvalLocal& iLocal, const ZIMMathVector& iVector) {
  return {IsOnAxis(iLocal) ? 0 : Dot(iVector, iLocal.GetDerivU()) / iLocal.GetDerivU().SquareNorm(),
          Dot(iVector, iLocal.GetDerivV()) / iLocal.GetDerivV().SquareNorm()};
}

}  // namespace

ZIMPImage* ZIMGeoFactory::CreatePImage(ZIMCurve* iCurve, ZIMSurface* iSurface, const ZIMSurParam& iNear) {
  if (ZIM_FAULT_ANSWER()) return nullptr;
  if (!iCurve || !iSurface || !iSurface->GetCanonicalSurface() || !IsBounded(iNear[0]) || !IsBounded(iNear[1]))
    return nullptr;
  const CurveSamples& samples = SamplesOver(*iCurve, iCurve->GetLimits(), Stretch::kOwn);
  const std::vector<double> values = RefineNearPoles(*iSurface->GetBasicSurface(), *iCurve, samples.values);
  const std::vector<ZIMMathPoint>* points = values.size() == samples.values.size() ? &samples.points : nullptr;
  const double middle = (values.front() + values.back()) / 2;
  const ZIMMathPoint atMiddlePoint = iCurve->EvalPoint(middle);
  const ZIMSurParam anchor = *iSurface->InvertNear(atMiddlePoint, iNear);
  double deviation = 0;
  const std::vector<ZIMSurParam> places = Unwrap(*iSurface, *iCurve, values, points, middle, anchor, &deviation);
  const double atMiddle = iSurface->EvalPoint(anchor).DistanceTo(atMiddlePoint);
  if (!(std::max(atMiddle, deviation) <= kShapeResolution)) return nullptr;
  return Make<ZIMPImage>(iSurface, iCurve, middle, anchor + ChooseTurn(*iSurface, places, iNear));
}

ZIMPImage::ZIMPImage(ZIMGeoFactory* iFactory, ZIMSurface* iSurface, ZIMCurve* iCurve, double iAnchorValue,
                     const ZIMSurParam& iAnchor)
    : ZIMPCurve(iFactory, iSurface), _Curve(iCurve), _AnchorValue(iAnchorValue), _Anchor(iAnchor) {
  SetRange(iCurve->GetStartLimit().GetValue(), iCurve->GetEndLimit().GetValue());
  BuildGuide(true);
}

void ZIMPImage::BuildGuide(bool iMayShare) {
  // A line on an analytic surface keeps its angle, so the anchor guides all of it.
  const std::vector<ZIMMathPoint>* points = nullptr;
  if (_Curve->GetMathLine()) {
    _GuideValues = {_AnchorValue - 1, _AnchorValue, _AnchorValue + 1};
  } else if (iMayShare) {
    const CurveSamples& samples = SamplesOver(*_Curve, _Curve->GetMaxLimits(), Stretch::kMaximal);
    _GuideValues = samples.values;
    points = &samples.points;
  } else {
    _GuideValues = SampleValues(*_Curve, _Curve->GetMaxLimits());
  }
  const std::size_t sampled = _GuideValues.size();
  _GuideValues = RefineNearPoles(*_Surface->GetBasicSurface(), *_Curve, std::move(_GuideValues));
  if (_GuideValues.size() != sampled) points = nullptr;
  // Only a line or a conic can be exact, so only theirs is measured.
  const bool isMeasured = _Curve->IsATypeOf(kLineType) || _Curve->IsATypeOf(kConicType);
  double deviation = 0;
  _Guide = Unwrap(*_Surface, *_Curve, _GuideValues, points, _AnchorValue, _Anchor, isMeasured ? &deviation : nullptr);
  _IsExact = isMeasured && deviation <= kShapeRounding;
}

ZIMCrvLimits ZIMPImage::GetMaxLimits() const {
  const ZIMCrvLimits limits = _Curve->GetMaxLimits();
  return CreateLimits(limits.GetLowValue(), limits.GetHighValue());
}

ZIMPCrvEvalLocal ZIMPImage::EvalUVAt(double iValue, int iOrder) const {
  const ZIMCrvEvalLocal curve = _Curve->EvalAt(iValue, iOrder);
  // A curve that passes a pole turns by half a period there, so the guide is taken on the side of the anchor.
  std::ptrdiff_t node = std::lower_bound(_GuideValues.begin(), _GuideValues.end() - 1, iValue) - _GuideValues.begin();
  if (node > 0 && iValue > _AnchorValue && iValue <= _GuideValues[node]) --node;
  ZIMPCrvEvalLocal local{*_Surface->InvertNear(curve.point, _Guide[node])};
  if (local.param[0] == _Guide[node][0] && IsOnAxis(_Surface->Eval(local.param, 1))) {
    // There the angle is the limit from that side, which the tangent gives.
    const ZIMMathVector tangent = _Curve->EvalAt(iValue, 1).first;
    const ZIMMathPoint aside = curve.point + tangent * (iValue > _AnchorValue ? -1 : 1);
    local.param = {(*_Surface->InvertNear(aside, _Guide[node]))[0], local.param[1]};
  }
  if (iOrder < 1) return local;

  // The chain rule gives each derivative in space as the image of that in (u, v), plus terms of lower orders. These
  // are what composing gives while that derivative is still zero.
  const ZIMSurEvalLocal surface = _Surface->Eval(local.param, iOrder);
  local.first = PullBack(surface, curve.first);
  if (iOrder > 1) local.second = PullBack(surface, curve.second - Compose(surface, local, 2).second);
  if (iOrder > 2) local.third = PullBack(surface, curve.third - Compose(surface, local, 3).third);
  return local;
}

ZIMSurLimits ZIMPImage::GetUVBox(const ZIMCrvLimits& iLimits) const {
  ZIMGeoFactory* factory = GetFactory();
  if (!factory) return ZIMSampledUVBox(this, iLimits);
  LastUVBoxes& last = factory->GetState<LastUVBoxes>();
  const std::array<std::uint64_t, 2> bits{std::bit_cast<std::uint64_t>(iLimits.GetLowValue()),
                                          std::bit_cast<std::uint64_t>(iLimits.GetHighValue())};
  const auto holds = [&](const LastUVBoxes::Entry& iEntry) {
    return !ZIMShapeEdits::IsReshapedSince(this, iEntry.moment) &&
           !ZIMShapeEdits::IsRelinkedSince(this, iEntry.moment) &&
           !ZIMShapeEdits::IsRelinkedSince(_Curve, iEntry.moment) &&
           !ZIMShapeEdits::IsRelinkedSince(_Surface, iEntry.moment) &&
           !ZIMShapeEdits::IsRelinkedSince(_Surface->GetBasicSurface(), iEntry.moment);
  };
  for (const LastUVBoxes::Entry& entry : last.entries) {
    if (entry.pimage == this && entry.tag == GetTag() && entry.limits == bits && holds(entry)) return entry.box;
  }
  LastUVBoxes::Entry& entry = last.entries[last.next];
  last.next = (last.next + 1) % last.entries.size();
  entry = {this, GetTag(), bits, ZIMShapeEdits::Now(this), ZIMSampledUVBox(this, iLimits)};
  return entry.box;
}

std::vector<double> ZIMPImage::GetUVBreaks(const ZIMCrvLimits& iLimits) const { return _Curve->GetBreaks(iLimits); }

ZIMCrvEvalLocal ZIMPImage::EvalAt(double iValue, int iOrder) const {
  return _IsExact ? _Curve->EvalAt(iValue, iOrder) : ZIMPCurve::EvalAt(iValue, iOrder);
}

ZIMMathBox ZIMPImage::GetBox(const ZIMCrvLimits& iLimits) const {
  return _IsExact ? _Curve->GetBox(iLimits) : ZIMPCurve::GetBox(iLimits);
}

std::optional<ZIMMathLine> ZIMPImage::GetMathLine() const { return _IsExact ? _Curve->GetMathLine() : std::nullopt; }

std::optional<ZIMMathCircle> ZIMPImage::GetMathCircle() const {
  return _IsExact ? _Curve->GetMathCircle() : std::nullopt;
}

ZIMPCurve* ZIMPImage::CreateCopyOn(ZIMSurface* iSurface) const {
  if (!iSurface || !iSurface->GetCanonicalSurface()) return nullptr;
  return WithSameRange(GetFactory()->Make<ZIMPImage>(iSurface, _Curve, _AnchorValue, _Anchor));
}

void ZIMPImage::VisitUsed(const ZIMGeometryVisitor& iVisit) const {
  ZIMPCurve::VisitUsed(iVisit);
  iVisit(_Curve);
}

ZIMGeometry* ZIMPImage::Duplicate(const ZIMImages& iImages) const {
  return WithSameRange(GetFactory()->Make<ZIMPImage>(iImages(_Surface), iImages(_Curve), _AnchorValue, _Anchor));
}

void ZIMPImage::Write(ZIMQRXStream& ioStream) const {
  ioStream.WriteLink(_Surface);
  ioStream.WriteLink(_Curve);
  ioStream.PutDouble(_AnchorValue);
  WriteSurParam(ioStream, _Anchor);
  WriteRange(ioStream);
}

void ZIMPImage::Read(ZIMQRXStream& ioStream) {
  _Surface = ioStream.ReadLink<ZIMSurface>();
  _Curve = ioStream.ReadLink<ZIMCurve>();
  _AnchorValue = ReadBounded(ioStream);
  _Anchor = ReadSurParam(ioStream);
  ZIMQRXStream::Require(_Surface->GetCanonicalSurface() != nullptr);
  ReadRange(ioStream);
  BuildGuide(false);
}

void ZIMPImage::GrowMaxLimits(double iLow, double iHigh) {
  _Curve->Extend(ZIMCrvLimits(iLow, iHigh));
  BuildGuide(false);
}

bool ZIMPImage::HasSameDefinition(const ZIMCurve& iOther) const {
  const auto& other = static_cast<const ZIMPImage&>(iOther);
  return _Surface->HasSameGeometry(other._Surface) && _Curve->HasSameGeometry(other._Curve) &&
         _Anchor.DistanceTo(other.EvalSurParam(_AnchorValue)) <= kShapeEpsilon;
}
