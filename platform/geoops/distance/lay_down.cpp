/*
 * Lays a curve of space on a surface as a curve in the surface's parameters. It tries exact forms
 * first, from the simplest on: a circle on a plane, a straight line in parameters, an image of a
 * conic, and a fitted spline when none of them holds. Except for the circle, all of them draw on
 * one Shadow, which walks along the curve and stores a foot for each sample value. Each foot is
 * sought from its neighbour, which is what keeps the chain on one turn of a closed surface.
 */
#include "geoops/distance/lay_down.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/ZIMError.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPImage.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPNurbs.h"
#include "geometry/ZIMPlane.h"
#include "geometry/spline_fitting.h"
#include "geoops/distance/ZIMSurfaceRegion.h"
#include "geoops/intersection/surfaces/ZIMSurfacePair.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"

namespace {

constexpr double kResolution = ZIMGetDefaultTolerance().GetResolution();
constexpr double kRounding = ZIMGetDefaultTolerance().GetProductEpsilon();
/// A p-line or an image that strays less than this is exact.
constexpr double kExactness = 1e-7;
// Far finer than the resolution. FollowBestStart also uses it to decide which feet are equally
// near.
constexpr double kFitTolerance = 0.005 * kResolution;
constexpr int kLeastSteps = 8;

/// The feet of a curve on a surface, without jumps across seams.
class Shadow {
 public:
  // The region spans the surface's greatest limits, so feet are not cut off at a smaller border.
  // Values must be complete before FollowBestStart, which reads them and fills the feet to match,
  // one for each value.
  Shadow(const ZIMCurve* iCurve, const ZIMCrvLimits& iLimits, const ZIMSurface* iSurface,
         const std::optional<ZIMSurParam>& iNear)
      : _Curve(iCurve), _Region(iSurface, iSurface->GetMaxLimits()), _Values(iCurve->GetSampleValues(iLimits)) {
    // Eight values or fewer are replaced by nine evenly spaced ones, ends included, so that
    // TryPLine has inner feet to draw through: with nine these are numbers 2 and 6.
    if (_Values.size() <= kLeastSteps) {
      _Values.clear();
      for (int step = 0; step <= kLeastSteps; ++step) {
        _Values.push_back(ZIMCrvParam(static_cast<double>(step) / kLeastSteps, iLimits).GetValue());
      }
    }
    FollowBestStart(iNear);
  }

  const std::vector<double>& GetValues() const { return _Values; }
  const std::vector<ZIMSurParam>& GetFeet() const { return _Feet; }

  ZIMSurParam FootAt(double iValue) const {
    const std::size_t after = std::ranges::lower_bound(_Values, iValue) - _Values.begin();
    // Keeps a whole interval at hand at both ends. For the first value lower_bound gives 0, which
    // becomes 1, so the ratio is 0 and the start is the first foot.
    const std::size_t next = std::clamp<std::size_t>(after, 1, _Values.size() - 1);
    const double ratio = (iValue - _Values[next - 1]) / (_Values[next] - _Values[next - 1]);
    // The start is interpolated between the stored feet on both sides, so the result stays on the
    // same turn as they do.
    return Slide(iValue, {ratio, ratio, _Feet[next - 1], _Feet[next]});
  }

  ZIMSample2D SampleAt(double iValue) const {
    const ZIMSurParam foot = FootAt(iValue);
    const ZIMCrvEvalLocal onCurve = _Curve->EvalAt(iValue, 2);
    const ZIMSurEvalLocal local = _Region.GetSurface()->Eval(foot, 2);
    const ZIMMathVector2D first = ToSurfaceStep(local, onCurve.first);
    // The part of the curve's second derivative that comes from the surface bending under the
    // motion. What remains after taking it away must come from the second derivatives of u and v,
    // so the same solver as for the first gives them.
    const ZIMMathVector bending = first[0] * first[0] * local.GetDerivUU() +
                                  2 * first[0] * first[1] * local.GetDerivUV() +
                                  first[1] * first[1] * local.GetDerivVV();
    return {iValue, foot, first, ToSurfaceStep(local, onCurve.second - bending)};
  }

  /// The largest distance from a sample of the curve to the surface.
  double GetGap() const {
    double gap = 0;
    for (std::size_t i = 0; i < _Values.size(); ++i) {
      // Measures at the stored feet without a new search, and only at the sample values.
      gap = std::max(gap, _Region.FootAt(_Curve->EvalPoint(_Values[i]), _Feet[i]).distance);
    }
    return gap;
  }

 private:
  ZIMSurParam Slide(double iValue, const ZIMSurParam& iStart) const {
    const ZIMMathPoint point = _Curve->EvalPoint(iValue);
    // An analytic surface gives the foot directly, on the turn near iStart; on others it is
    // reached by descent from there.
    if (_Region.IsAnalytic()) return *_Region.GetSurface()->GetCanonicalSurface()->InvertNear(point, iStart);
    return _Region.Slide(point, iStart).param;
  }

  std::vector<ZIMSurParam> Follow(std::size_t iStart, const ZIMSurParam& iFoot) const {
    std::vector<ZIMSurParam> feet(_Values.size());
    // The start has to be placed first, since both walks, down to the first value and up to the
    // last, take their starting point from the foot just found.
    feet[iStart] = Slide(_Values[iStart], iFoot);
    for (std::size_t i = iStart; i > 0; --i) feet[i - 1] = Slide(_Values[i - 1], feet[i]);
    for (std::size_t i = iStart + 1; i < feet.size(); ++i) feet[i] = Slide(_Values[i], feet[i - 1]);
    return feet;
  }

  /// The ends are often on seams, so the walk starts from inside, where the foot is least in doubt.
  void FollowBestStart(const std::optional<ZIMSurParam>& iNear) {
    std::size_t start = 0;
    std::vector<ZIMSurfaceFoot> choices;
    // The middle may have several equally near feet, as on a seam or an axis. Then the value at a
    // third is tried as well, and the place with fewer choices wins. With nine values these are
    // numbers 4 and 3.
    for (std::size_t index : {_Values.size() / 2, _Values.size() / 3}) {
      const ZIMMathPoint point = _Curve->EvalPoint(_Values[index]);
      std::vector<ZIMSurfaceFoot> feet = _Region.FindMinima(point, ZIMdoubleMax);
      if (feet.empty()) throw ZIMGeometricObjectsInternalError("A curve has no projection on a surface.");
      // Local minima that are farther than the nearest by more than the tolerance are no
      // projection and are dropped; those left are equals that distance cannot tell apart.
      const double allowed = std::ranges::min(feet, {}, &ZIMSurfaceFoot::distance).distance + kFitTolerance;
      std::erase_if(feet, [&](const ZIMSurfaceFoot& iFoot) { return iFoot.distance > allowed; });
      if (choices.empty() || feet.size() < choices.size()) {
        choices = std::move(feet);
        start = index;
      }
      if (choices.size() == 1) break;
    }
    for (const ZIMSurfaceFoot& choice : choices) {
      std::vector<ZIMSurParam> feet = Follow(start, choice.param);
      // iNear is compared with the foot at the low end of the curve. It is only read once a first
      // walk is stored, and without iNear the loop returns right after that walk.
      if (_Feet.empty() || feet.front().DistanceTo(*iNear) < _Feet.front().DistanceTo(*iNear)) _Feet = std::move(feet);
      if (!iNear) return;
    }
  }

  const ZIMCurve* _Curve;
  ZIMSurfaceRegion _Region;
  std::vector<double> _Values;
  std::vector<ZIMSurParam> _Feet;
};

/// Drawn through two inner feet, since an end may be at a pole, where u means nothing.
ZIMPCurve* TryPLine(const Shadow& iShadow, const ZIMCrvLimits& iLimits, ZIMSurface* iSurface) {
  const std::vector<double>& values = iShadow.GetValues();
  const std::vector<ZIMSurParam>& feet = iShadow.GetFeet();
  // A quarter in from each end. Beyond these two lineAt extrapolates: with nine even values the
  // first has the ratio (0 - 2) / 4 = -0.5.
  const std::size_t first = values.size() / 4, last = values.size() - 1 - first;
  const auto lineAt = [&](double iValue) {
    const double ratio = (iValue - values[first]) / (values[last] - values[first]);
    return ZIMSurParam(ratio, ratio, feet[first], feet[last]);
  };
  const auto holds = [&](double iValue, const ZIMSurParam& iFoot) {
    // Compared in space and not in parameters, so at a pole, where different u give the same
    // point, a foot with a stray u still passes.
    return iSurface->EvalPoint(lineAt(iValue)).DistanceTo(iSurface->EvalPoint(iFoot)) <= kExactness;
  };
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!holds(values[i], feet[i])) return nullptr;
  }
  // One more test away from evenly spaced samples, since a foot curve that waves in step with them
  // would pass at each of them and still not be a line.
  const double between = ZIMCrvParam(1 / ZIMPI, iLimits).GetValue();
  if (!holds(between, iShadow.FootAt(between))) return nullptr;
  const auto endAt = [&](double iValue) {
    const ZIMSurParam end = lineAt(iValue), inside = iSurface->GetMaxLimits().Clamp(end);
    // Extrapolation may carry an end past the surface's limits by a rounding error, and only such
    // an end is moved onto the border. One that is farther out, as on another turn, stays where it
    // is.
    return end.DistanceTo(inside) <= kRounding ? inside : end;
  };
  return iSurface->GetFactory()->CreatePLine(endAt(values.front()), endAt(values.back()), iSurface, iLimits);
}

ZIMPCurve* TryPCircle(const ZIMCurve* iCurve, const ZIMCrvLimits& iLimits, ZIMSurface* iSurface) {
  const ZIMPlane* plane = ZIMCast<ZIMPlane>(iSurface->GetBasicSurface());
  const std::optional<ZIMMathCircle> circle = plane ? iCurve->GetMathCircle() : std::nullopt;
  if (!circle) return nullptr;
  // A tilted circle projects to an ellipse whose short half-axis is radius times cosine, so the
  // test bounds what is lost. With radius 10 and cosine 0.999 this is 0.01, far above the limit.
  const double radius = circle->GetRadius(), cosine = Dot(circle->GetPlane().GetNormal(), plane->GetNormal());
  if (radius * (1 - std::abs(cosine)) > kExactness) return nullptr;
  // Opposed normals make the circle run the other way round on the plane.
  const short sense = cosine > 0 ? 1 : -1;
  const ZIMSurParam center = plane->Project(circle->GetCenter());
  const ZIMCrvEvalLocal start = iCurve->EvalAt(iLimits.GetLowValue(), 1);
  const ZIMMathVector2D radial = plane->Project(start.point) - center;
  // The second coordinate is mirrored by the sense, so that the angle grows along the curve in
  // both cases.
  const double angle = ZIMAngleOfDirection(sense * radial[1], radial[0]);
  // Arc length over radius, from the speed at the start: limits of length 2 at speed 3 on radius 2
  // give 3 radians. The cap stops rounding from taking a full circle beyond one turn.
  const double sweep = std::min(iLimits.GetLength() * start.first.Norm() / radius, ZIM2PI);
  return iSurface->GetFactory()->CreatePCircle(radius, center, angle, angle + sweep, iSurface, iLimits, sense);
}

/// An image holds its curve, so it is kept for conics, which hold nothing and so close no circle of references.
ZIMPCurve* TryImage(ZIMCurve* iCurve, const Shadow& iShadow, const ZIMCrvLimits& iLimits, ZIMSurface* iSurface) {
  // The gap needs a pass over all samples, so it is measured after the two quick tests. A conic
  // that leaves the surface is not represented exactly by an image and goes on to the fit.
  if (!iSurface->GetCanonicalSurface() || !iCurve->IsATypeOf(kConicType) || iShadow.GetGap() > kExactness ||
      !iCurve->GetMaxLimits().IsContaining(iLimits)) {
    return nullptr;
  }
  // A place inside the curve, since the ends are often on seams, where the foot may belong to
  // either side.
  const std::size_t middle = iShadow.GetValues().size() / 2;
  ZIMPCurve* image =
      iSurface->GetFactory()->Make<ZIMPImage>(iSurface, iCurve, iShadow.GetValues()[middle], iShadow.GetFeet()[middle]);
  image->SetLimits(iLimits);
  return image;
}

ZIMPCurve* FitPCurve(const Shadow& iShadow, ZIMSurface* iSurface) {
  const auto sample = [&](double iValue) { return iShadow.SampleAt(iValue); };
  // Off the surface, the derivatives of the foot are only known roughly; the first suffers least.
  const ZIMFitOrder order =
      iShadow.GetGap() <= kResolution ? ZIMFitOrder::kSecondDerivative : ZIMFitOrder::kFirstDerivative;
  const std::optional<ZIMSpline2D> spline = ApproximatePCurve(sample, iShadow.GetValues(), kFitTolerance, order);
  ZIMPCurve* fitted = spline ? iSurface->GetFactory()->CreatePNurbs(iSurface, spline->knots, spline->poles) : nullptr;
  // Reached both when no spline meets the tolerance and when the factory returns none, so callers
  // never get null from here.
  if (!fitted) throw ZIMGeometricObjectsInternalError("The projection of a curve on a surface cannot be fitted.");
  return fitted;
}

}  // namespace

ZIMPCurve* CreatePCurveOnSurface(ZIMCurve* iCurve, const ZIMCrvLimits& iLimits, ZIMSurface* iSurface,
                                 const std::optional<ZIMSurParam>& iNear) {
  // The negated comparison also turns away a length that is not a number. Below this, the ratios
  // in Shadow would divide by next to nothing.
  if (!iCurve || !iSurface || !(iLimits.GetLength() > kRounding)) {
    throw ZIMGeometricObjectsInternalError("A curve without length is laid on a surface.");
  }
  // Tried before the shadow is built, as it needs no feet and so spares the walk.
  if (ZIMPCurve* circle = TryPCircle(iCurve, iLimits, iSurface)) return circle;
  const Shadow shadow(iCurve, iLimits, iSurface, iNear);
  if (ZIMPCurve* line = TryPLine(shadow, iLimits, iSurface)) return line;
  if (ZIMPCurve* image = TryImage(iCurve, shadow, iLimits, iSurface)) return image;
  return FitPCurve(shadow, iSurface);
}
