#include "geometry/ZIMPImage.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "base/fault_injection.h"
#include "geometry/ZIMConic.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMRevolvedSurface.h"
#include "geometry/kept_spans.h"
#include "geometry/sampled_uv_box.h"
#include "geometry/shape_edits.h"
#include "geometry/shape_streaming.h"
#include "math/constants.h"

ZIM_STREAMABLE(ZIMPImage);

namespace {

constexpr double kModelSize = ZIMGetDefaultTolerance().GetModelSize();
/// A stretch's (u, v) box is sampled at 6 to 24 spans for each span between breaks, of which a conic has none.
constexpr double kLeastSpansOfStretch = 6;
constexpr double kMostSpansOfStretch = 24;
/// A curve's samples over a stretch are at most this many: 8 steps, each halved 5 times at most.
constexpr double kMostCurveSamples = 256;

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

/// The bits of the low and the high value of the limits, by which a stretch kept is told to be the one asked.
std::array<std::uint64_t, 2> BitsOf(const ZIMCrvLimits& iLimits) {
  return {std::bit_cast<std::uint64_t>(iLimits.GetLowValue()), std::bit_cast<std::uint64_t>(iLimits.GetHighValue())};
}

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
  const std::array<std::uint64_t, 2> bits = BitsOf(iLimits);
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

/// Whether every point of the curve, a conic, lies on the surface, a plane, so closely that the image of its place is
/// within the rounding of the shapes from it however it is worked out: the distance of the conic from the plane,
/// bounded from the centre and the axes, with room for the rounding of the points, their places and the images of
/// those. A plane has no turns and inverts without a guide, so that the conic's places need not be worked out.
bool LiesOnPlane(const ZIMCurve& iCurve, const ZIMSurface& iSurface) {
  const auto* conic = ZIMCast<ZIMConic>(&iCurve);
  const auto* plane = ZIMCast<ZIMPlane>(iSurface.GetBasicSurface());
  if (!conic || !plane) return false;
  const ZIMFrame& frame = plane->GetFrame();
  const ZIMMathVector normal = Cross(frame.x, frame.y);
  const ZIMMathPlane axes = conic->GetPlane();
  const double major = conic->GetMajorRadius(), minor = conic->GetMinorRadius();
  const double distance = std::abs(Dot(normal, conic->GetCenter() - frame.origin)) +
                          major * std::abs(Dot(normal, axes.GetFirstDirection())) +
                          minor * std::abs(Dot(normal, axes.GetSecondDirection()));
  const double size = frame.origin.AsVector().Norm() + conic->GetCenter().AsVector().Norm() + major + minor;
  constexpr double kRoundingRoom = 64 * std::numeric_limits<double>::epsilon();
  return distance + kRoundingRoom * size <= kShapeRounding;
}

/// How a conic turns about an axis, seen across it in a frame whose third direction is the axis: with w the offset of
/// its centre and A, B its half axes there, its point is w + A cos t + B sin t, and the rate of its angle about the
/// axis is (A x B + (w x B) cos t - (w x A) sin t) over its squared distance from the axis.
struct TurnAboutAxis {
  double turn;    ///< |A x B|
  double wobble;  ///< the amplitude of the rest
  double reach;   ///< |w| + |A| + |B|, beyond the greatest distance from the axis
};

TurnAboutAxis MeasureTurnAboutAxis(const ZIMConic& iConic, const ZIMFrame& iFrame) {
  const auto across = [&](const ZIMMathVector& iVector) {
    return ZIMMathVector2D(Dot(iVector, iFrame.x), Dot(iVector, iFrame.y));
  };
  const auto cross = [](const ZIMMathVector2D& iA, const ZIMMathVector2D& iB) { return iA[0] * iB[1] - iA[1] * iB[0]; };
  const ZIMMathPlane axes = iConic.GetPlane();
  const ZIMMathVector2D offset = across(iConic.GetCenter() - iFrame.origin);
  const ZIMMathVector2D along = across(axes.GetFirstDirection()) * iConic.GetMajorRadius();
  const ZIMMathVector2D aside = across(axes.GetSecondDirection()) * iConic.GetMinorRadius();
  return {std::abs(cross(along, aside)), std::hypot(cross(offset, aside), cross(offset, along)),
          offset.Norm() + along.Norm() + aside.Norm()};
}

/// The same for a conic on a cylinder, whose places are still worked out to choose the turns. With P(t) the conic's
/// point at the angle t and rho(t) its distance from the axis, rho^2 - r^2 is a sum of sines of t and 2t whose
/// amplitudes bound it, and rho - r is that over rho + r, which is at least r. iAnchor gives the size of the angles.
bool LiesOnCylinder(const ZIMCurve& iCurve, const ZIMSurface& iSurface, const ZIMSurParam& iAnchor) {
  const auto* conic = ZIMCast<ZIMConic>(&iCurve);
  const ZIMRevolvedSurface* revolved = ZIMRevolvedSurface::From(&iSurface);
  if (!conic || !revolved || !revolved->IsATypeOf(kCylinderType)) return false;
  const ZIMRevolvedSurface::Meridian& meridian = revolved->GetMeridian();
  const double radius = meridian.radius;
  if (meridian.circleRadius != 0 || meridian.halfAngle != 0 || !(radius > 0)) return false;
  const ZIMFrame& frame = revolved->GetFrame();
  const ZIMMathPlane axes = conic->GetPlane();
  const double major = conic->GetMajorRadius(), minor = conic->GetMinorRadius();
  // Across the axis, in the cylinder's frame: the centre and the conic's two half axes.
  const auto across = [&](const ZIMMathVector& iVector) {
    return ZIMMathVector2D(Dot(iVector, frame.x), Dot(iVector, frame.y));
  };
  const ZIMMathVector2D centre = across(conic->GetCenter() - frame.origin);
  const ZIMMathVector2D first = across(axes.GetFirstDirection()) * major;
  const ZIMMathVector2D second = across(axes.GetSecondDirection()) * minor;
  const double steady = centre.SquareNorm() + (first.SquareNorm() + second.SquareNorm()) / 2 - radius * radius;
  const double once = std::hypot(2 * Dot(centre, first), 2 * Dot(centre, second));
  const double twice = std::hypot((first.SquareNorm() - second.SquareNorm()) / 2, Dot(first, second));
  const double spread = (conic->GetCenter() - frame.origin).Norm() + major + minor + radius;
  const double size = frame.origin.AsVector().Norm() + conic->GetCenter().AsVector().Norm() + major + minor +
                      8 * radius + std::abs(iAnchor[0]) + std::abs(iAnchor[1]);
  constexpr double kRoundingRoom = 1024 * std::numeric_limits<double>::epsilon();
  const double bound = (std::abs(steady) + once + twice + kRoundingRoom * spread * spread) / radius;
  return bound + kRoundingRoom * size <= kShapeRounding;
}

/// How far beyond the rounding of a coordinate, as a share of its size, a step between samples must move it.
constexpr double kClearOfRounding = 1e-9;

/// A guide of a conic on a cylinder takes this many spans over the conic's turn.
constexpr int kEvenGuideSpans = 8;

/// Whether, for a conic that lies on a cylinder, the angle about the axis moves by less than a quarter turn over a span
/// of the even guide, its distance from the axis being the radius but for rounding.
bool IsGuidedEvenly(const ZIMCurve& iCurve, const ZIMSurface& iSurface) {
  const auto* conic = ZIMCast<ZIMConic>(&iCurve);
  const ZIMRevolvedSurface* revolved = ZIMRevolvedSurface::From(&iSurface);
  if (!conic || !revolved) return false;
  const TurnAboutAxis about = MeasureTurnAboutAxis(*conic, revolved->GetFrame());
  const double nearest = revolved->GetMeridian().radius * (1 - kShapeEpsilon);
  const ZIMCrvLimits turn = conic->GetMaxLimits();
  const double span = (turn.GetHighValue() - turn.GetLowValue()) / conic->GetMajorRadius() / kEvenGuideSpans;
  return (about.turn + about.wobble) / (nearest * nearest) * span < ZIMPIBY2;
}

/// For a conic that lies on a cylinder and turns one way about its axis, even values from one end of the stretch to the
/// other, each less than an eighth of the conic's turn from the next, whose places are chained without a jump of a
/// period: the places at the ends, which they give to the last bit, bound those of the samples far beyond their
/// rounding, however finely the stretch is sampled. Empty unless the shape tells all that.
std::optional<std::vector<double>> FindEndsGuide(const ZIMCurve& iCurve, const ZIMSurface& iSurface,
                                                 const ZIMCrvLimits& iLimits, const ZIMSurParam& iAnchor) {
  const auto* conic = ZIMCast<ZIMConic>(&iCurve);
  const ZIMRevolvedSurface* revolved = ZIMRevolvedSurface::From(&iSurface);
  if (!conic || !revolved || !LiesOnCylinder(iCurve, iSurface, iAnchor)) return std::nullopt;
  const TurnAboutAxis about = MeasureTurnAboutAxis(*conic, revolved->GetFrame());
  const double radius = revolved->GetMeridian().radius;
  const double nearest = radius * (1 - kShapeEpsilon);
  const double low = std::clamp(iLimits.GetLowValue(), -kModelSize, kModelSize);
  const double high = std::clamp(iLimits.GetHighValue(), -kModelSize, kModelSize);
  const double angle = (high - low) / conic->GetMajorRadius();
  const int spans = std::max(1, static_cast<int>(std::ceil(angle / (ZIMPI / 4))));
  const double narrowest = angle / kMostCurveSamples;
  const double leastStep = radius * narrowest * (about.turn - about.wobble) / (about.reach * about.reach);
  const double size = std::abs(iAnchor[0]) + 8 * radius;
  if (!(about.turn > 4 * about.wobble) || !(leastStep > kClearOfRounding * size) ||
      !((about.turn + about.wobble) / (nearest * nearest) * angle / spans < ZIMPIBY2))
    return std::nullopt;
  std::vector<double> values;
  values.reserve(static_cast<std::size_t>(spans) + 1);
  for (int step = 0; step <= spans; ++step) values.push_back(ValueAtStep(low, high, step, spans));
  return values;
}

/// A stretch of a conic seen from the origin of a surface's frame, with how far apart in angle its samples may lie.
struct ConicStretch {
  /// From the origin to the conic's centre, and its two half axes.
  ZIMMathVector centre, first, second;
  double major;
  double low, high;
  double widest, narrowest;
};

/// The p-image's (u, v) and first derivative at the low and the high end of a stretch.
using StretchEnds = std::array<ZIMPCrvEvalLocal, 2>;

/// Whether the angle about a cylinder's axis only grows or only falls along the stretch, by steps far beyond its
/// rounding: the turn of the conic's half axes across the axis outweighs what the offset of its centre can take back.
bool TurnsOneWayAbout(const ZIMConic& iConic, const ZIMRevolvedSurface& iCylinder, const ConicStretch& iStretch,
                      const StretchEnds& iEnds) {
  const TurnAboutAxis about = MeasureTurnAboutAxis(iConic, iCylinder.GetFrame());
  const double radius = iCylinder.GetMeridian().radius;
  const double leastStep = radius * iStretch.narrowest * (about.turn - about.wobble) / (about.reach * about.reach);
  const double size = std::abs(iEnds[0].param[0]) + std::abs(iEnds[1].param[0]) + radius;
  return about.turn > 4 * about.wobble && leastStep > kClearOfRounding * size;
}

/// Appends the values where the coordinate of the stretch along iDirection, a constant and a sinusoid of the conic's
/// angle, turns back, as its phase says, and those just beyond the ends too, where the coordinate hardly moves. False,
/// appending nothing, when the coordinate's amplitude is too small to move between samples far beyond its rounding.
bool AddTurnsAlong(const ConicStretch& iStretch, const ZIMMathVector& iDirection, std::vector<double>& ioTurns) {
  const double base = Dot(iStretch.centre, iDirection), cosine = Dot(iStretch.first, iDirection),
               sine = Dot(iStretch.second, iDirection);
  const double amplitude = std::hypot(cosine, sine);
  const double leastStep = amplitude * iStretch.narrowest * iStretch.narrowest;
  if (!(leastStep > kClearOfRounding * (std::abs(base) + amplitude))) return false;
  const double major = iStretch.major;
  const double from = iStretch.low / major - 2 * iStretch.widest, to = iStretch.high / major + 2 * iStretch.widest;
  const double highest = ZIMAngleOfDirection(sine, cosine);
  for (const double phase : {highest, highest + ZIMPI}) {
    for (double angle = phase + ZIM2PI * std::ceil((from - phase) / ZIM2PI); angle <= to; angle += ZIM2PI)
      ioTurns.push_back(angle * major);
  }
  return true;
}

/// Where a coordinate of a stretch of a conic's p-image may turn back, in closed form: on a plane both coordinates, on
/// a cylinder the height, are a constant and a sinusoid of the conic's angle, which turns where its phase says, while
/// the angle about a cylinder's axis must only grow or only fall. Each coordinate must move between samples far beyond
/// its rounding, which the amplitudes and the length of the stretch tell. Empty when the shape does not tell it.
std::optional<std::vector<double>> FindConicTurns(const ZIMPImage& iImage, const ZIMCrvLimits& iLimits,
                                                  const StretchEnds& iEnds) {
  const auto* conic = ZIMCast<ZIMConic>(iImage.GetSpaceCurve());
  const ZIMSurface* surface = iImage.GetSurface();
  if (!conic || iLimits.IsEmpty()) return std::nullopt;
  const auto* plane = ZIMCast<ZIMPlane>(surface->GetBasicSurface());
  const ZIMRevolvedSurface* revolved = plane ? nullptr : ZIMRevolvedSurface::From(surface);
  const bool isCylinder = revolved && revolved->IsATypeOf(kCylinderType) && iImage.IsExact() &&
                          revolved->GetMeridian().circleRadius == 0 && revolved->GetMeridian().halfAngle == 0;
  if (!plane && !isCylinder) return std::nullopt;
  const ZIMFrame& frame = plane ? plane->GetFrame() : revolved->GetFrame();
  const ZIMMathPlane axes = conic->GetPlane();
  const double major = conic->GetMajorRadius();
  const double low = iLimits.GetLowValue(), high = iLimits.GetHighValue();
  const ConicStretch stretch{conic->GetCenter() - frame.origin,
                             axes.GetFirstDirection() * major,
                             axes.GetSecondDirection() * conic->GetMinorRadius(),
                             major,
                             low,
                             high,
                             (high - low) / major / kLeastSpansOfStretch,
                             (high - low) / major / kMostSpansOfStretch};
  if (!(stretch.narrowest > 0) || !std::isfinite(stretch.widest)) return std::nullopt;
  if (isCylinder && !TurnsOneWayAbout(*conic, *revolved, stretch, iEnds)) return std::nullopt;

  // A stretch mostly holds a few turns along each coordinate.
  constexpr std::size_t kFewTurns = 8;
  std::vector<double> turns;
  turns.reserve(kFewTurns);
  if (plane && !AddTurnsAlong(stretch, frame.x, turns)) return std::nullopt;
  if (!AddTurnsAlong(stretch, plane ? frame.y : frame.z, turns)) return std::nullopt;
  return turns;
}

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

/// The p-image from the places of the samples of the curve's stretch: they choose its turn, and they must all lie on
/// the surface.
ZIMPImage* CreateSampledPImage(ZIMGeoFactory& ioFactory, ZIMCurve* iCurve, ZIMSurface* iSurface,
                               const ZIMSurParam& iNear) {
  const CurveSamples& samples = SamplesOver(*iCurve, iCurve->GetLimits(), Stretch::kOwn);
  const std::vector<double> values = RefineNearPoles(*iSurface->GetBasicSurface(), *iCurve, samples.values);
  const std::vector<ZIMMathPoint>* points = values.size() == samples.values.size() ? &samples.points : nullptr;
  const double middle = (values.front() + values.back()) / 2;
  const ZIMMathPoint atMiddlePoint = iCurve->EvalPoint(middle);
  const ZIMSurParam anchor = *iSurface->InvertNear(atMiddlePoint, iNear);
  const double atMiddle = iSurface->EvalPoint(anchor).DistanceTo(atMiddlePoint);
  double deviation = 0;
  const bool isOnCylinder = LiesOnCylinder(*iCurve, *iSurface, anchor);
  const std::vector<ZIMSurParam> places =
      Unwrap(*iSurface, *iCurve, values, points, middle, anchor, isOnCylinder ? nullptr : &deviation);
  if (!(std::max(atMiddle, deviation) <= kShapeResolution)) return nullptr;
  return ioFactory.Make<ZIMPImage>(iSurface, iCurve, middle, anchor + ChooseTurn(*iSurface, places, iNear));
}

}  // namespace

ZIMPImage* ZIMGeoFactory::CreatePImage(ZIMCurve* iCurve, ZIMSurface* iSurface, const ZIMSurParam& iNear) {
  if (ZIM_FAULT_ANSWER()) return nullptr;
  if (!iCurve || !iSurface || !iSurface->GetCanonicalSurface() || !IsBounded(iNear[0]) || !IsBounded(iNear[1]))
    return nullptr;
  // The samples of a conic's stretch run from one end to the other, whose middle anchors the p-image.
  const ZIMCrvLimits own = iCurve->GetLimits();
  if (!iCurve->IsATypeOf(kConicType) || own.IsEmpty()) return CreateSampledPImage(*this, iCurve, iSurface, iNear);
  const double middle = (std::clamp(own.GetLowValue(), -kModelSize, kModelSize) +
                         std::clamp(own.GetHighValue(), -kModelSize, kModelSize)) /
                        2;
  const ZIMMathPoint atMiddlePoint = iCurve->EvalPoint(middle);
  const ZIMSurParam anchor = *iSurface->InvertNear(atMiddlePoint, iNear);
  const double atMiddle = iSurface->EvalPoint(anchor).DistanceTo(atMiddlePoint);
  // On a plane the places would be near the conic's points to within the rounding, and no turn is chosen.
  if (LiesOnPlane(*iCurve, *iSurface)) {
    if (!(atMiddle <= kShapeResolution)) return nullptr;
    return Make<ZIMPImage>(iSurface, iCurve, middle, anchor + ZIMMathVector2D());
  }
  // On a cylinder about whose axis the conic turns one way, the places at the ends bound those of all samples.
  if (const std::optional<std::vector<double>> values = FindEndsGuide(*iCurve, *iSurface, own, anchor)) {
    if (!(atMiddle <= kShapeResolution)) return nullptr;
    const std::vector<ZIMSurParam> places = Unwrap(*iSurface, *iCurve, *values, nullptr, middle, anchor, nullptr);
    return Make<ZIMPImage>(iSurface, iCurve, middle, anchor + ChooseTurn(*iSurface, places, iNear));
  }
  return CreateSampledPImage(*this, iCurve, iSurface, iNear);
}

ZIMPImage::ZIMPImage(ZIMGeoFactory* iFactory, ZIMSurface* iSurface, ZIMCurve* iCurve, double iAnchorValue,
                     const ZIMSurParam& iAnchor)
    : ZIMPCurve(iFactory, iSurface), _Curve(iCurve), _AnchorValue(iAnchorValue), _Anchor(iAnchor) {
  SetRange(iCurve->GetStartLimit().GetValue(), iCurve->GetEndLimit().GetValue());
  if (!iCurve->IsATypeOf(kConicType) || !iSurface->GetCanonicalSurface()) BuildGuide(true);
}

void ZIMPImage::BuildGuide(bool iMayShare) const {
  _HasGuide = true;
  // A conic on a plane is exact, and the plane needs no guide.
  if (LiesOnPlane(*_Curve, *_Surface)) {
    GuideByAnchor();
    return;
  }
  // A conic on a cylinder is exact, and its angle about the axis moves by a bounded rate: a few places round the turn,
  // each less than a quarter turn about the axis from the next, choose the same turn for every point as the samples.
  // They are chained from the anchor as Unwrap chains them, but only as far as the evaluations go: most p-images are
  // read over a short stretch about their anchor.
  const bool isOnCylinder = LiesOnCylinder(*_Curve, *_Surface, _Anchor);
  if (isOnCylinder && IsGuidedEvenly(*_Curve, *_Surface))
    GuideEvenly();
  else
    GuideBySamples(iMayShare, isOnCylinder);
}

void ZIMPImage::GuideByAnchor() const {
  _GuideValues = {_AnchorValue};
  _Guide = {_Anchor};
  _GuideLow = 0;
  _GuideHigh = 1;
  _IsExact = true;
}

void ZIMPImage::GuideEvenly() const {
  const ZIMCrvLimits turn = _Curve->GetMaxLimits();
  _GuideValues.clear();
  _GuideValues.reserve(kEvenGuideSpans + 1);
  for (int step = 0; step <= kEvenGuideSpans; ++step)
    _GuideValues.push_back(ValueAtStep(turn.GetLowValue(), turn.GetHighValue(), step, kEvenGuideSpans));
  _Guide.assign(_GuideValues.size(), ZIMSurParam());
  _GuideAbove = static_cast<std::size_t>(std::ranges::lower_bound(_GuideValues, _AnchorValue) - _GuideValues.begin());
  _GuideLow = _GuideHigh = _GuideAbove;
  _IsExact = true;
}

void ZIMPImage::GuideBySamples(bool iMayShare, bool iIsOnCylinder) const {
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
  _Guide = Unwrap(*_Surface, *_Curve, _GuideValues, points, _AnchorValue, _Anchor,
                  isMeasured && !iIsOnCylinder ? &deviation : nullptr);
  _GuideLow = 0;
  _GuideHigh = _Guide.size();
  _IsExact = isMeasured && deviation <= kShapeRounding;
}

void ZIMPImage::ChainGuideTo(std::size_t iNode) const {
  // Each place on the turn of its neighbour towards the anchor, the first ones on either side on the anchor's.
  for (; _GuideHigh <= iNode; ++_GuideHigh) {
    const ZIMSurParam& near = _GuideHigh == _GuideAbove ? _Anchor : _Guide[_GuideHigh - 1];
    _Guide[_GuideHigh] = *_Surface->InvertNear(_Curve->EvalPoint(_GuideValues[_GuideHigh]), near);
  }
  for (; _GuideLow > iNode; --_GuideLow) {
    const ZIMSurParam& near = _GuideLow == _GuideAbove ? _Anchor : _Guide[_GuideLow];
    _Guide[_GuideLow - 1] = *_Surface->InvertNear(_Curve->EvalPoint(_GuideValues[_GuideLow - 1]), near);
  }
}

ZIMCrvLimits ZIMPImage::GetMaxLimits() const {
  const ZIMCrvLimits limits = _Curve->GetMaxLimits();
  return CreateLimits(limits.GetLowValue(), limits.GetHighValue());
}

ZIMPCrvEvalLocal ZIMPImage::EvalUVAt(double iValue, int iOrder) const {
  RequireGuide();
  const ZIMCrvEvalLocal curve = _Curve->EvalAt(iValue, iOrder);
  // A curve that passes a pole turns by half a period there, so the guide is taken on the side of the anchor.
  std::ptrdiff_t node = std::lower_bound(_GuideValues.begin(), _GuideValues.end() - 1, iValue) - _GuideValues.begin();
  if (node > 0 && iValue > _AnchorValue && iValue <= _GuideValues[node]) --node;
  const ZIMSurParam& near = GetGuidePlace(static_cast<std::size_t>(node));
  ZIMPCrvEvalLocal local{*_Surface->InvertNear(curve.point, near)};
  if (local.param[0] == near[0] && IsOnAxis(_Surface->Eval(local.param, 1))) {
    // There the angle is the limit from that side, which the tangent gives.
    const ZIMMathVector tangent = _Curve->EvalAt(iValue, 1).first;
    const ZIMMathPoint aside = curve.point + tangent * (iValue > _AnchorValue ? -1 : 1);
    local.param = {(*_Surface->InvertNear(aside, near))[0], local.param[1]};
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
  const std::array<std::uint64_t, 2> bits = BitsOf(iLimits);
  const auto holds = [&](const LastUVBoxes::Entry& iEntry) {
    return !ZIMShapeEdits::IsReshapedSince(this, iEntry.moment) &&
           !ZIMShapeEdits::IsRelinkedSince(this, iEntry.moment) &&
           !ZIMShapeEdits::IsRelinkedSince(_Curve, iEntry.moment) && !IsSurfaceRelinkedSince(*_Surface, iEntry.moment);
  };
  for (const LastUVBoxes::Entry& entry : last.entries) {
    if (entry.pimage == this && entry.tag == GetTag() && entry.limits == bits && holds(entry)) return entry.box;
  }
  LastUVBoxes::Entry& entry = last.entries[last.next];
  last.next = (last.next + 1) % last.entries.size();
  // The turns and the sampled box both read the ends.
  std::optional<StretchEnds> ends;
  if (!iLimits.IsEmpty()) ends = StretchEnds{EvalUVAt(iLimits.GetLowValue(), 1), EvalUVAt(iLimits.GetHighValue(), 1)};
  const std::optional<std::vector<double>> turns = ends ? FindConicTurns(*this, iLimits, *ends) : std::nullopt;
  const std::optional<std::span<const double>> turnsRead =
      turns ? std::optional<std::span<const double>>(*turns) : std::nullopt;
  entry = {this, GetTag(), bits, ZIMShapeEdits::Now(this),
           ZIMSampledUVBoxNear(this, iLimits, turnsRead, ends ? &*ends : nullptr)};
  return entry.box;
}

std::vector<double> ZIMPImage::GetUVBreaks(const ZIMCrvLimits& iLimits) const { return _Curve->GetBreaks(iLimits); }

ZIMCrvEvalLocal ZIMPImage::EvalAt(double iValue, int iOrder) const {
  RequireGuide();
  return _IsExact ? _Curve->EvalAt(iValue, iOrder) : ZIMPCurve::EvalAt(iValue, iOrder);
}

ZIMMathPoint ZIMPImage::EvalPointAt(double iValue) const {
  RequireGuide();
  return _IsExact ? _Curve->EvalPointAt(iValue) : ZIMPCurve::EvalPointAt(iValue);
}

ZIMMathBox ZIMPImage::GetBox(const ZIMCrvLimits& iLimits) const {
  RequireGuide();
  return _IsExact ? _Curve->GetBox(iLimits) : ZIMPCurve::GetBox(iLimits);
}

std::optional<ZIMMathLine> ZIMPImage::GetMathLine() const {
  RequireGuide();
  return _IsExact ? _Curve->GetMathLine() : std::nullopt;
}

std::optional<ZIMMathCircle> ZIMPImage::GetMathCircle() const {
  RequireGuide();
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
