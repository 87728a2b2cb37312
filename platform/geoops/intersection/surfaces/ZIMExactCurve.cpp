/*
 * Evaluates, inverts and cuts by planes the lines, circles and ellipses in which analytic surfaces
 * meet. A zero major radius marks a line; a conic is handled through its angle, the parameter
 * divided by the major radius. Line and Conic set up the unit directions and the order of the half
 * axes on which the other methods rely.
 */
#include "geoops/intersection/surfaces/ZIMExactCurve.h"

#include <cmath>

#include "geometry/ZIMCircle.h"
#include "geometry/ZIMEllipse.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/angle_table.h"
#include "geoops/intersection/surfaces/tolerances.h"
#include "math/ZIMMathPlane.h"

namespace {

/// Two half axes that differ by less make a circle; a conic that leans less out of a plane lies in it.
constexpr double kNegligibleLength = 0.01 * kSurSurRounding;

}  // namespace

ZIMExactCurve ZIMExactCurve::Line(const ZIMMathPoint& iOrigin, const ZIMMathVector& iDirection, bool iIsTangent) {
  return {iOrigin, iDirection.Normalized(), {}, 0, 0, iIsTangent};
}

ZIMExactCurve ZIMExactCurve::Conic(const ZIMMathPoint& iCenter, const ZIMMathVector& iAxis,
                                   const ZIMMathVector& iOtherAxis, bool iIsTangent) {
  const double length = iAxis.Norm(), other = iOtherAxis.Norm();
  const bool isCircle = std::abs(length - other) <= kNegligibleLength;
  // Swapping puts the longer axis first, so the recursion goes one level deep. It also turns the
  // normal round and moves parameter 0 to the other axis.
  if (!isCircle && other > length) return Conic(iCenter, iOtherAxis, iAxis, iIsTangent);
  // Storing one length for both axes makes the exact comparison in IsCircle succeed.
  return {iCenter, iAxis / length, iOtherAxis / other, length, isCircle ? length : other, iIsTangent};
}

double ZIMExactCurve::GetPeriod() const { return ZIM2PI * major; }

ZIMMathPoint ZIMExactCurve::EvalPoint(double iParam, ZIMAngleTable* iAngles) const {
  if (IsLine()) return origin + iParam * first;
  const double angle = iParam / major;
  const auto [cosine, sine] = iAngles ? iAngles->Of(angle) : ZIMCosSinOf(angle);
  return origin + (major * cosine * first + minor * sine * second);
}

ZIMMathVector ZIMExactCurve::EvalDeriv(double iParam) const {
  if (IsLine()) return first;
  const double angle = iParam / major;
  // The derivative by the parameter, not the angle: of unit length on a circle, but only minor /
  // major at the ends of an ellipse's major axis.
  return minor / major * std::cos(angle) * second - std::sin(angle) * first;
}

double ZIMExactCurve::GetParam(const ZIMMathPoint& iPoint) const {
  const ZIMMathVector offset = iPoint - origin;
  if (IsLine()) return Dot(offset, first);
  return major * ZIMAngleOfDirection(Dot(offset, second) / minor, Dot(offset, first) / major);
}

ZIMRoots ZIMExactCurve::CrossPlane(const ZIMMathPoint& iPoint, const ZIMMathVector& iNormal) const {
  ZIMRoots roots;
  const double height = Dot(iPoint - origin, iNormal);
  if (IsLine()) {
    const double rate = Dot(first, iNormal);
    if (std::abs(rate) > ZIMGetDefaultTolerance().GetNumericEpsilon()) roots.Add(height / rate);
    return roots;
  }
  const double onCosine = major * Dot(first, iNormal), onSine = minor * Dot(second, iNormal);
  const double amplitude = std::sqrt(onCosine * onCosine + onSine * onSine);
  // The height at an angle is amplitude × cos(angle - top), so this test also keeps acos in range
  // and avoids dividing by 0. A circle of radius 2 cut at distance 1 along first gives angles
  // ±π/3, hence parameters ±2π/3.
  if (amplitude - std::abs(height) <= kNegligibleLength) return roots;
  const double top = ZIMAngleOfDirection(onSine, onCosine), half = std::acos(height / amplitude);
  roots.Add(major * (top - half));
  roots.Add(major * (top + half));
  return roots;
}

// Negating second is enough for a conic, as only its sine term is odd; this reverses the normal
// too.
ZIMExactCurve ZIMExactCurve::Reversed() const {
  ZIMExactCurve reversed = *this;
  (IsLine() ? reversed.first : reversed.second) *= -1;
  return reversed;
}

ZIMCurve* ZIMExactCurve::CreateConic(ZIMGeoFactory* iFactory, const ZIMCrvLimits& iLimits) const {
  const ZIMMathPlane plane(origin, first, second);
  const double start = iLimits.GetLowValue() / major, end = iLimits.GetHighValue() / major;
  if (IsCircle()) return iFactory->CreateCircle(major, plane, start, end);
  return iFactory->CreateEllipse(major, minor, plane, start, end);
}
