#include "geometry/even_travel.h"

#include <algorithm>
#include <cmath>

#include "geometry/ZIMDerivedSurface.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMRevolvedSurface.h"

namespace {

/// Far more than the few roundings of an evaluation, relative to the size of what is evaluated.
constexpr double kRoundingShare = 1e-12;

ZIMEvenTravel Line(const ZIMMathPoint& iOrigin, const ZIMMathVector& iVelocity) {
  return {false, iOrigin, iVelocity, {}, 0, 0};
}

/// A turn of a negative rate is the same turn, its angle and second vector reversed: two turns of one circle then
/// keep their angles together.
ZIMEvenTravel Turn(const ZIMMathPoint& iCentre, const ZIMMathVector& iFirst, const ZIMMathVector& iSecond,
                   double iPhase, double iRate) {
  if (iRate < 0) return {true, iCentre, iFirst, -iSecond, -iPhase, -iRate};
  return {true, iCentre, iFirst, iSecond, iPhase, iRate};
}

/// (u, v) = origin + velocity × t on a plane: a line.
ZIMEvenTravel OnPlane(const ZIMPlane& iPlane, const ZIMPLine& iLine) {
  const ZIMFrame& frame = iPlane.GetFrame();
  const ZIMSurParam& origin = iLine.GetOrigin();
  const ZIMMathVector2D& velocity = iLine.GetVelocity();
  return Line(frame.origin + frame.x * origin[0] + frame.y * origin[1], frame.x * velocity[0] + frame.y * velocity[1]);
}

/// A parallel (v constant) turns about the axis; a meridian (u constant) is a line or a circle in its half plane.
std::optional<ZIMEvenTravel> OnRevolved(const ZIMRevolvedSurface& iSurface, const ZIMPLine& iLine) {
  const ZIMFrame& frame = iSurface.GetFrame();
  const ZIMSurParam& origin = iLine.GetOrigin();
  const ZIMMathVector2D& velocity = iLine.GetVelocity();
  const double scale = iSurface.GetAngleScale();
  const ZIMRevolvedSurface::Meridian& meridian = iSurface.GetMeridian();
  if (velocity[1] == 0) {
    const double radius = iSurface.GetRadiusAt(origin[1]);
    return Turn(frame.origin + frame.z * iSurface.GetHeightAt(origin[1]), frame.x * radius, frame.y * radius,
                origin[0] / scale, velocity[0] / scale);
  }
  if (velocity[0] != 0) return std::nullopt;
  // The surface keeps the cosines and sines of the angles at which it was last evaluated, as along this meridian.
  const ZIMMathVector radial = iSurface.GetRadialAt(origin[0]);
  const ZIMMathPoint foot = frame.origin + radial * meridian.radius;
  if (meridian.circleRadius > 0) {
    const double radius = meridian.circleRadius;
    return Turn(foot, radial * radius, frame.z * radius, origin[1] / radius, velocity[1] / radius);
  }
  const ZIMMathVector along = radial * std::sin(meridian.halfAngle) + frame.z * std::cos(meridian.halfAngle);
  return Line(foot + along * origin[1], along * velocity[1]);
}

/// centre + (radius cos a, radius sin a) in (u, v) of a plane, a = phase + rate × t.
ZIMEvenTravel CircleOnPlane(const ZIMPlane& iPlane, const ZIMPCircle& iCircle) {
  const ZIMFrame& frame = iPlane.GetFrame();
  const ZIMSurParam centre = iCircle.GetCenter();
  const double radius = iCircle.GetRadius();
  return Turn(frame.origin + frame.x * centre[0] + frame.y * centre[1], frame.x * radius, frame.y * radius,
              iCircle.GetPhase(), iCircle.GetRate());
}

/// The largest length of iFirst cos a + iSecond sin a over all angles: the greater singular value of the two.
double LargestOver(const ZIMMathVector& iFirst, const ZIMMathVector& iSecond) {
  const double first = iFirst.SquareNorm();
  const double second = iSecond.SquareNorm();
  const double cross = Dot(iFirst, iSecond);
  const double half = (first - second) / 2;
  return std::sqrt((first + second) / 2 + std::sqrt(half * half + cross * cross));
}

double SizeOf(const ZIMEvenTravel& iTravel) {
  return iTravel.centre.AsVector().Norm() + iTravel.first.Norm() + iTravel.second.Norm();
}

}  // namespace

bool IsEvenLine(const ZIMCurve& iCurve) {
  if (ZIMCast<ZIMLine>(&iCurve)) return true;
  const ZIMPLine* pline = ZIMCast<ZIMPLine>(&iCurve);
  if (!pline) return false;
  const ZIMSurface* basic = pline->GetSurface()->GetBasicSurface();
  return basic->IsATypeOf(kPlaneType) || (pline->GetIsoDirection() == ZIMIsoDirection::kConstantU &&
                                          basic->IsOfAnyKind(ZIMKindBit(kCylinderType) | ZIMKindBit(kConeType)));
}

std::optional<ZIMEvenTravel> GetEvenTravel(const ZIMCurve& iCurve) {
  if (const ZIMPLine* line = ZIMCast<ZIMPLine>(&iCurve)) {
    const ZIMSurface* surface = ZIMEvaluatingSurface(line->GetSurface());
    if (const ZIMPlane* plane = ZIMCast<ZIMPlane>(surface)) return OnPlane(*plane, *line);
    if (surface->IsOfAnyKind(ZIMRevolvedSurface::kKinds))
      return OnRevolved(static_cast<const ZIMRevolvedSurface&>(*surface), *line);
    return std::nullopt;
  }
  if (const ZIMPCircle* circle = ZIMCast<ZIMPCircle>(&iCurve)) {
    if (const ZIMPlane* plane = ZIMCast<ZIMPlane>(ZIMEvaluatingSurface(circle->GetSurface())))
      return CircleOnPlane(*plane, *circle);
  }
  return std::nullopt;
}

ZIMEvenTravel ComposeWithAffine(const ZIMEvenTravel& iTravel, double iOffset, double iScale) {
  if (iTravel.isTurning)
    return Turn(iTravel.centre, iTravel.first, iTravel.second, iTravel.phase + iTravel.rate * iOffset,
                iTravel.rate * iScale);
  return Line(iTravel.centre + iTravel.first * iOffset, iTravel.first * iScale);
}

std::optional<double> BoundTurnsApart(const ZIMEvenTravel& iA, const ZIMEvenTravel& iB, double iLow, double iHigh) {
  if (!iA.isTurning || !iB.isTurning) return std::nullopt;
  // B is turned back by the difference of the angles at the middle, so that both turn with A's angle; what the
  // difference of the rates adds on either side is the drift.
  const double middle = (iLow + iHigh) / 2;
  const double lag = (iB.phase - iA.phase) + (iB.rate - iA.rate) * middle;
  const double cosine = lag == 0 ? 1 : std::cos(lag);
  const double sine = lag == 0 ? 0 : std::sin(lag);
  const ZIMMathVector first = iA.first - (iB.first * cosine + iB.second * sine);
  const ZIMMathVector second = iA.second - (iB.second * cosine - iB.first * sine);
  const double drift = std::abs(iB.rate - iA.rate) * (iHigh - iLow) / 2 * LargestOver(iB.first, iB.second);
  const double bound = (iA.centre - iB.centre).Norm() + LargestOver(first, second) + drift;
  return std::isfinite(bound) ? std::optional(bound) : std::nullopt;
}

std::optional<double> BoundApart(const ZIMEvenTravel& iA, const ZIMEvenTravel& iB, double iLow, double iHigh) {
  if (iA.isTurning != iB.isTurning) return std::nullopt;
  if (iA.isTurning) return BoundTurnsApart(iA, iB, iLow, iHigh);
  // The distance between two lines at one parameter is convex in it.
  const ZIMMathVector offset = iA.centre - iB.centre;
  const ZIMMathVector drift = iA.first - iB.first;
  const double bound = std::max((offset + drift * iLow).Norm(), (offset + drift * iHigh).Norm());
  return std::isfinite(bound) ? std::optional(bound) : std::nullopt;
}

double BoundRoundingOf(const ZIMEvenTravel& iTravel, double iLow, double iHigh) {
  // A rounding of the parameter, or of the angle, moves the point by as much as the speed allows.
  const double arms = iTravel.first.Norm() + iTravel.second.Norm();
  const double farthest = std::max(std::abs(iLow), std::abs(iHigh));
  const double reach =
      iTravel.isTurning ? (std::abs(iTravel.phase) + farthest * iTravel.rate) * arms : farthest * iTravel.first.Norm();
  return kRoundingShare * (1 + SizeOf(iTravel) + reach);
}
