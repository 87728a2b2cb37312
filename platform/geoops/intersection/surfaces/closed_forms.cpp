/*
 * Finds the exact intersection curves of two planes, cylinders, cones, spheres or tori when their
 * position allows a simple answer. Each surface is first reduced to a shape, and the pair is
 * ordered so that the shape that fixes an axis comes second. Shapes that turn about a common axis
 * become a plane problem: their meridians are crossed, and each crossing is swept into a circle.
 * The remaining pairs go to a function of their own, and those functions count on the coaxial
 * positions having been taken out before. An empty form means that there is no curve to report,
 * while nullopt means that no closed form is offered.
 */
#include "geoops/intersection/surfaces/closed_forms.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/ZIMInlineVector.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMRevolvedSurface.h"
#include "geoops/intersection/surfaces/tolerances.h"
#include "math/ZIMMathVector2D.h"

namespace {

/// Axes that are parallel within this angle part by less than the accuracy over a metre.
constexpr double kParallelAngle = 1e-8;
/// A longer ellipse has its centre so far away that it is better marched.
constexpr double kMaxEllipseRatio = 1e3;

/// An analytic surface without its parameters.
struct Shape {
  enum Kind { kPlane, kCylinder, kCone, kSphere, kTorus } kind;
  ZIMMathPoint origin;
  ZIMMathVector axis;  // the normal of a plane
  ZIMRevolvedSurface::Meridian meridian;
};

// A meridian with a positive circleRadius is round, and its radius then tells a sphere from a
// torus; otherwise halfAngle tells a cylinder from a cone. The cast to a plane relies on the type
// check before it.
std::optional<Shape> ReadShape(const ZIMSurface& iSurface) {
  if (const ZIMRevolvedSurface* revolved = ZIMRevolvedSurface::From(&iSurface)) {
    const ZIMRevolvedSurface::Meridian& meridian = revolved->GetMeridian();
    const Shape::Kind straight = meridian.halfAngle == 0 ? Shape::kCylinder : Shape::kCone;
    const Shape::Kind round = meridian.radius == 0 ? Shape::kSphere : Shape::kTorus;
    return Shape{meridian.circleRadius > 0 ? round : straight, revolved->GetFrame().origin, revolved->GetFrame().z,
                 meridian};
  }
  if (!iSurface.GetBasicSurface()->IsATypeOf(kPlaneType)) return std::nullopt;
  const ZIMFrame& frame = static_cast<const ZIMPlane*>(iSurface.GetBasicSurface())->GetFrame();
  return Shape{Shape::kPlane, frame.origin, frame.z, {}};
}

// For unit vectors the norm of the cross product is the sine of their angle, so opposite
// directions count as parallel too.
bool AreParallel(const ZIMMathVector& iA, const ZIMMathVector& iB) { return Cross(iA, iB).Norm() <= kParallelAngle; }

/// A line or a circle in a plane: the meridian of a shape, or its section across the axis.
struct Profile {
  ZIMMathVector2D point;      // the centre of a circle
  ZIMMathVector2D direction;  // unit, of a line
  // 0 marks a line; CrossProfiles chooses the formula by this.
  double radius = 0;
};

struct ProfileCrossing {
  ZIMMathVector2D point;
  bool isTangent;
};

/// Two profiles cross at two places at the most, and a shape has two meridians at the most: they are kept inside
/// their lists.
using ProfileCrossings = ZIMInlineVector<ProfileCrossing, 2>;

// The foot is the point of the line nearest to the centre, and the crossings lie equally far from
// it on both sides. With radius 5 and distance 3, half is sqrt(2 * 8) = 4 long. The tangency test
// must come first: it also takes lines that pass just outside the circle, and it leaves a positive
// value for the root.
ProfileCrossings CrossLineAndCircle(const Profile& iLine, const Profile& iCircle) {
  const ZIMMathVector2D foot = iLine.point + Dot(iCircle.point - iLine.point, iLine.direction) * iLine.direction;
  const double distance = (foot - iCircle.point).Norm();
  if (std::abs(distance - iCircle.radius) <= kSurSurTangencyGap) return {{foot, true}};
  if (distance > iCircle.radius) return {};
  const ZIMMathVector2D half = std::sqrt((iCircle.radius - distance) * (iCircle.radius + distance)) * iLine.direction;
  return {{foot - half, false}, {foot + half, false}};
}

ProfileCrossings CrossCircles(const Profile& iA, const Profile& iB) {
  const ZIMMathVector2D between = iB.point - iA.point;
  const double distance = between.Norm();
  // The smaller of two margins: how far the circles are from lying apart, and how far from lying
  // one inside the other. It is near 0 when they touch from outside or inside, and negative when
  // they miss each other.
  const double overlap = std::min(iA.radius + iB.radius - distance, distance - std::abs(iA.radius - iB.radius));
  // Circles about the same centre leave here, equal ones included, so the divisions by distance
  // below are sound.
  if (distance <= kSurSurTangencyGap || overlap < -kSurSurTangencyGap) return {};
  const ZIMMathVector2D along = between / distance;
  // The signed distance from the centre of iA to the chord through both crossings. Radii 3 and 4
  // at distance 5 give (5 - 7 / 5) / 2 = 1.8, and half the chord is sqrt(1.2 * 4.8) = 2.4.
  const double reach = (distance + (iA.radius - iB.radius) * (iA.radius + iB.radius) / distance) / 2;
  // The sign of reach puts the touch on the right side of iA. With radii 1 and 3 at distance 2,
  // reach is -1: iA touches from inside, on its side away from the centre of iB.
  if (overlap <= kSurSurTangencyGap) return {{iA.point + std::copysign(iA.radius, reach) * along, true}};
  const ZIMMathVector2D half = std::sqrt((iA.radius - reach) * (iA.radius + reach)) * along.TurnedLeft();
  return {{iA.point + reach * along - half, false}, {iA.point + reach * along + half, false}};
}

ProfileCrossings CrossProfiles(const Profile& iA, const Profile& iB) {
  if (iA.radius > 0) return iB.radius > 0 ? CrossCircles(iA, iB) : CrossLineAndCircle(iB, iA);
  if (iB.radius > 0) return CrossLineAndCircle(iA, iB);
  const double sine = Cross(iA.direction, iB.direction);
  // Parallel lines give no crossing even when they coincide, which is why coincident cylinders or
  // cones yield no curve.
  if (std::abs(sine) <= kParallelAngle) return {};
  return {{iA.point + Cross(iB.point - iA.point, iB.direction) / sine * iA.direction, false}};
}

/// The axis about which both shapes turn. A plane turns about any normal, a sphere about any diameter.
std::optional<ZIMMathLine> FindCommonAxis(const Shape& iA, const Shape& iB) {
  // A sphere passes whatever the direction of the axis, and a plane wherever the axis lies; the
  // other kinds must match in both.
  const auto turnsAbout = [](const Shape& iShape, const ZIMMathLine& iAxis) {
    return (iShape.kind == Shape::kSphere || AreParallel(iShape.axis, iAxis.GetDirection())) &&
           (iShape.kind == Shape::kPlane || Distance(iShape.origin, iAxis) <= kSurSurRounding);
  };
  // The axis is built from iB, so only iA is left to check. This needs the order set by the
  // caller: iB is never a plane, and when it is a sphere, iA is a plane or a sphere.
  ZIMMathLine axis(iB.origin, iB.kind == Shape::kSphere ? iA.axis : iB.axis);
  if (iA.kind == Shape::kSphere && iB.kind == Shape::kSphere) axis = ZIMMathLine(iB.origin, iA.origin);
  return turnsAbout(iA, axis) ? std::optional(axis) : std::nullopt;
}

/// The meridian, as distance from the axis and height along it.
Profile GetMeridian(const Shape& iShape, const ZIMMathLine& iAxis) {
  const double height = Projection(iShape.origin, iAxis), angle = iShape.meridian.halfAngle;
  if (iShape.kind == Shape::kPlane) return {{0, height}, {1, 0}};
  // Heights are measured along the common axis, so a shape whose own axis points the other way has
  // its meridian turned over. Without this a cone would open towards the wrong end.
  const double sense = Dot(iShape.axis, iAxis.GetDirection()) < 0 ? -1 : 1;
  return {{iShape.meridian.radius, height}, {std::sin(angle), sense * std::cos(angle)}, iShape.meridian.circleRadius};
}

ZIMClosedForm IntersectCoaxial(const Shape& iA, const Shape& iB, const ZIMMathLine& iAxis) {
  const ZIMMathVector x = iAxis.GetDirection().GetOrthogonal(), y = Cross(iAxis.GetDirection(), x);
  // A torus that crosses its axis has its mirrored meridian in the half plane too.
  const auto getMeridians = [&](const Shape& iShape) {
    ZIMInlineVector<Profile, 2> meridians{GetMeridian(iShape, iAxis)};
    if (iShape.kind == Shape::kTorus && iShape.meridian.circleRadius > iShape.meridian.radius) {
      Profile mirrored = meridians.front();
      mirrored.point[0] *= -1;
      meridians.push_back(mirrored);
    }
    return meridians;
  };
  ZIMClosedForm form;
  for (const Profile& first : getMeridians(iA)) {
    for (const Profile& second : getMeridians(iB)) {
      for (const auto& [point, isTangent] : CrossProfiles(first, second)) {
        // Profiles also cross on the far side of the axis, where the same circle would be found
        // again or a cone has passed its apex. A sphere of radius 5 cut at height 3 crosses at -4
        // and 4, and only 4 is kept. Circles too small to resolve, as at a pole or an apex, go
        // too.
        if (point[0] < kSurSurResolution) continue;
        form.curves.push_back(ZIMExactCurve::Conic(iAxis.EvalPoint(point[1]), point[0] * x, point[0] * y, isTangent));
      }
    }
  }
  return form;
}

/// A plane or a cylinder, and a cylinder that is parallel to it: their sections cross at the rulings.
ZIMClosedForm IntersectAlongRulings(const Shape& iOther, const Shape& iCylinder) {
  const ZIMMathPlane section(iCylinder.origin, iCylinder.axis);
  const auto flat = [&](const ZIMMathVector& iVector) {
    return ZIMMathVector2D(Dot(iVector, section.GetFirstDirection()), Dot(iVector, section.GetSecondDirection()));
  };
  // The section plane has its origin on the axis of iCylinder, so that cylinder becomes a circle
  // about (0, 0). A plane becomes a line at right angles to its flattened normal; for a cylinder
  // the direction plays no part.
  const Profile other{flat(iOther.origin - iCylinder.origin), flat(iOther.axis).TurnedLeft().Normalized(),
                      iOther.kind == Shape::kPlane ? 0 : iOther.meridian.radius};
  ZIMClosedForm form;
  for (const auto& [point, isTangent] : CrossProfiles({{}, {}, iCylinder.meridian.radius}, other)) {
    form.curves.push_back(ZIMExactCurve::Line(section.EvalPoint(point[0], point[1]), iCylinder.axis, isTangent));
  }
  return form;
}

ZIMClosedForm IntersectPlanes(const Shape& iA, const Shape& iB) {
  if (AreParallel(iA.axis, iB.axis)) return {};
  const ZIMMathVector direction = Cross(iA.axis, iB.axis), across = Cross(direction, iA.axis);
  // Starts in plane iA and moves within it, at right angles to the common line, until it reaches
  // iB. For unit normals the divisor is the squared sine of their angle, which the parallel test
  // keeps from 0.
  const ZIMMathPoint point = iA.origin + Dot(iB.origin - iA.origin, iB.axis) / Dot(across, iB.axis) * across;
  return {{ZIMExactCurve::Line(point, direction)}, {}};
}

/// The section of a cylinder by a plane that is neither along nor across it.
std::optional<ZIMExactCurve> CutCylinder(const Shape& iCylinder, const ZIMMathPoint& iPoint,
                                         const ZIMMathVector& iNormal) {
  const double cosine = Dot(iCylinder.axis, iNormal), radius = iCylinder.meridian.radius;
  // The ellipse is longer than wide by 1 / |cosine|, so a nearly parallel plane is refused here,
  // before the division.
  if (std::abs(cosine) * kMaxEllipseRatio < 1) return std::nullopt;
  // The centre is where the axis pierces the plane. The major axis is the cylinder's axis
  // projected into the plane: a radius of 2 and a cosine of 0.5 give half axes of 4 and 2.
  const ZIMMathPoint center = iCylinder.origin + Dot(iPoint - iCylinder.origin, iNormal) / cosine * iCylinder.axis;
  const ZIMMathVector major = Cross(iNormal, Cross(iCylinder.axis, iNormal)).Normalized();
  return ZIMExactCurve::Conic(center, radius / std::abs(cosine) * major, radius * Cross(iNormal, major));
}

std::optional<ZIMClosedForm> IntersectPlaneAndCylinder(const Shape& iPlane, const Shape& iCylinder) {
  if (std::abs(Dot(iPlane.axis, iCylinder.axis)) <= kParallelAngle) return IntersectAlongRulings(iPlane, iCylinder);
  const std::optional<ZIMExactCurve> ellipse = CutCylinder(iCylinder, iPlane.origin, iPlane.axis);
  return ellipse ? std::optional(ZIMClosedForm{{*ellipse}, {}}) : std::nullopt;
}

std::optional<ZIMClosedForm> IntersectPlaneAndCone(const Shape& iPlane, const Shape& iCone) {
  const double angle = std::abs(iCone.meridian.halfAngle);
  // The radius shrinks to 0 at the apex: with a half angle of 45 degrees and a radius of 2, it
  // lies 2 behind the origin. The axis is then turned so that the cone opens along it, and only
  // that side of the apex counts.
  const ZIMMathPoint apex = iCone.origin - iCone.meridian.radius / std::tan(iCone.meridian.halfAngle) * iCone.axis;
  const ZIMMathVector axis = iCone.meridian.halfAngle > 0 ? iCone.axis : -iCone.axis;
  // A plane square to the axis would make this cross product 0, but the coaxial case has taken it
  // already. As lean is the part of the plane's normal across the axis, swing is positive.
  const ZIMMathVector side = Cross(axis, iPlane.axis).Normalized(), lean = Cross(side, axis);
  const double height = Dot(iPlane.origin - apex, iPlane.axis);
  // How fast a ruling rises from the plane is mean + swing × the cosine of its angle from the leaning direction.
  const double mean = std::cos(angle) * Dot(axis, iPlane.axis), swing = std::sin(angle) * Dot(lean, iPlane.axis);
  const auto ruling = [&](double iCosine, double iSine) {
    return std::cos(angle) * axis + std::sin(angle) * (iCosine * lean + iSine * side);
  };

  // The plane passes through the apex, so it can hold only whole rulings, those whose rise is 0.
  // There is one when the plane touches the cone, two when it cuts it, and none when it meets the
  // apex alone.
  if (std::abs(height) <= kSurSurRounding) {
    const double cosine = -mean / swing;
    if (std::abs(std::abs(mean) - swing) <= kParallelAngle) {
      return ZIMClosedForm{{ZIMExactCurve::Line(apex, ruling(std::copysign(1.0, cosine), 0), true)}, {apex}};
    }
    if (std::abs(cosine) > 1) return ZIMClosedForm{};
    const double sine = std::sqrt(1 - cosine * cosine);
    return ZIMClosedForm{
        {ZIMExactCurve::Line(apex, ruling(cosine, sine)), ZIMExactCurve::Line(apex, ruling(cosine, -sine))}, {apex}};
  }
  // Only an ellipse passes: |mean| must exceed swing, or some rulings never reach the plane, as
  // with a parabola or hyperbola. The same test refuses ellipses whose far end is over
  // kMaxEllipseRatio times as distant from the apex as the near one.
  if ((std::abs(mean) - swing) * kMaxEllipseRatio < std::abs(mean) + swing) return std::nullopt;
  // The plane lies on the side of the apex away from the opening.
  if (height * mean < 0) return ZIMClosedForm{};
  // Distances from the apex along the two rulings in the plane of symmetry, which end the major
  // axis. Mean 0.5, swing 0.3 and height 1.6 give 2 and 8, so minor is 4 times the sine of the
  // angle. When mean is negative the two swap roles, which changes nothing.
  const double near = height / (mean + swing), far = height / (mean - swing);
  const ZIMMathPoint one = apex + near * ruling(1, 0), other = apex + far * ruling(-1, 0);
  const double minor = std::sin(angle) * std::sqrt(near * far);
  if (minor < kSurSurResolution) return ZIMClosedForm{};
  return ZIMClosedForm{{ZIMExactCurve::Conic(Middle(one, other), (other - one) / 2, minor * side)}, {}};
}

// The section of the tube by the half plane through the axis towards iOutwards, which must be a
// unit vector across the axis.
ZIMExactCurve GetTubeCircle(const Shape& iTorus, const ZIMMathVector& iOutwards, bool iIsTangent) {
  const double radius = iTorus.meridian.circleRadius;
  return ZIMExactCurve::Conic(iTorus.origin + iTorus.meridian.radius * iOutwards, radius * iOutwards,
                              radius * iTorus.axis, iIsTangent);
}

std::optional<ZIMClosedForm> IntersectPlaneAndTorus(const Shape& iPlane, const Shape& iTorus) {
  // Only a plane that contains the axis is solved: its normal is across the axis and it passes
  // through the centre. It cuts the tube in two opposite circles.
  if (std::abs(Dot(iPlane.axis, iTorus.axis)) > kParallelAngle) return std::nullopt;
  if (std::abs(Dot(iTorus.origin - iPlane.origin, iPlane.axis)) > kSurSurRounding) return std::nullopt;
  const ZIMMathVector outwards = Cross(iPlane.axis, iTorus.axis).Normalized();
  return ZIMClosedForm{{GetTubeCircle(iTorus, outwards, false), GetTubeCircle(iTorus, -outwards, false)}, {}};
}

/// A ball that fills the tube of a ring touches it along one circle.
std::optional<ZIMClosedForm> IntersectSphereAndTorus(const Shape& iSphere, const Shape& iTorus) {
  const ZIMRevolvedSurface::Meridian& tube = iTorus.meridian;
  // The direction from the ring's axis to the centre of the sphere. It is not 0, since a sphere
  // centred on the axis is coaxial and handled earlier.
  const ZIMMathVector outwards = Cross(iTorus.axis, Cross(iSphere.origin - iTorus.origin, iTorus.axis)).Normalized();
  const double misfit = iSphere.origin.DistanceTo(iTorus.origin + tube.radius * outwards) +
                        std::abs(iSphere.meridian.circleRadius - tube.circleRadius);
  if (misfit > kSurSurRounding || tube.circleRadius > tube.radius) return std::nullopt;
  return ZIMClosedForm{{GetTubeCircle(iTorus, outwards, true)}, {}};
}

std::optional<ZIMClosedForm> IntersectCylinders(const Shape& iA, const Shape& iB) {
  if (AreParallel(iA.axis, iB.axis)) return IntersectAlongRulings(iA, iB);
  const ZIMMathLine axis(iA.origin, iA.axis);
  const ZIMMathLineDistance nearest = Distance(axis, ZIMMathLine(iB.origin, iB.axis));
  // The gap between the axes and the difference of the radii share one allowance, so two small
  // misfits cannot add up to more than the rounding.
  if (!nearest.isUnique || nearest.distance + std::abs(iA.meridian.radius - iB.meridian.radius) > kSurSurRounding) {
    return std::nullopt;
  }
  // Equal cylinders whose axes meet cross in the two planes that halve the angles of the axes.
  const ZIMMathPoint center = axis.EvalPoint(nearest.parameter1);
  // The sum and the difference of the unit axes are the normals of these planes. For axes at right
  // angles both cosines are about 0.707, and each ellipse is 1.41 times as long as wide. At a
  // small angle one ellipse grows too long, and the pair is given up as a whole.
  const std::optional<ZIMExactCurve> one = CutCylinder(iA, center, (iA.axis + iB.axis).Normalized());
  const std::optional<ZIMExactCurve> other = CutCylinder(iA, center, (iA.axis - iB.axis).Normalized());
  if (!one || !other) return std::nullopt;
  // The two ellipses cross on the common perpendicular of the axes, one radius to either side of
  // the centre.
  const ZIMMathVector up = iA.meridian.radius * Cross(iA.axis, iB.axis).Normalized();
  return ZIMClosedForm{{*one, *other}, {center + up, center - up}};
}

}  // namespace

std::optional<ZIMClosedForm> IntersectInClosedForm(const ZIMSurface& iFirst, const ZIMSurface& iSecond) {
  std::optional<Shape> a = ReadShape(iFirst), b = ReadShape(iSecond);
  if (!a || !b) return std::nullopt;
  // The shape that fixes an axis comes second.
  const auto rank = [](const Shape& iShape) {
    return iShape.kind == Shape::kPlane ? 0 : iShape.kind == Shape::kSphere ? 1 : 2;
  };
  // Shapes of equal rank keep their order, so a cone and a cylinder may come either way round.
  if (rank(*a) > rank(*b)) std::swap(a, b);

  if (b->kind == Shape::kPlane) return IntersectPlanes(*a, *b);
  // This must precede the functions for single pairs, which divide by or normalize values that
  // vanish for coaxial shapes. It also settles a plane with a sphere in every position, so below a
  // plane can only meet a cylinder, a cone or a torus.
  if (const std::optional<ZIMMathLine> axis = FindCommonAxis(*a, *b)) return IntersectCoaxial(*a, *b, *axis);
  if (a->kind == Shape::kPlane) {
    if (b->kind == Shape::kCylinder) return IntersectPlaneAndCylinder(*a, *b);
    return b->kind == Shape::kCone ? IntersectPlaneAndCone(*a, *b) : IntersectPlaneAndTorus(*a, *b);
  }
  if (a->kind == Shape::kCylinder && b->kind == Shape::kCylinder) return IntersectCylinders(*a, *b);
  if (a->kind == Shape::kSphere && b->kind == Shape::kTorus) return IntersectSphereAndTorus(*a, *b);
  return std::nullopt;
}
