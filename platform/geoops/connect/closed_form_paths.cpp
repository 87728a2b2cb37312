/*
 * Reduces a connect between two symmetric inputs to a plane problem. FindCommonMotion classifies
 * the inputs and looks for a translation or rotation that leaves both unchanged.
 * FindClosedFormPaths, given that motion, cuts each input by a ProfilePlane, has the system solve
 * the section between the flat profiles, lifts each solution back to space and clips the path it
 * sweeps to the domain. An empty list means that no branch was found, while no list at all means
 * that this method does not apply.
 */
#include "geoops/connect/closed_form_paths.h"

#include <array>
#include <cmath>

#include "base/ZIMInlineVector.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMRevolvedSurface.h"
#include "geometry/ZIMSphere.h"
#include "geoops/connect/ZIMConnectDomain.h"
#include "geoops/connect/ZIMUniformPath.h"
#include "geoops/connect/connect_tolerances.h"
#include "math/ZIMMathAxis.h"

namespace {

/// Directions this near are parallel: over a metre they part by the accuracy of a fit.
constexpr double kParallelSine = kConnectAccuracy / 1000;
constexpr double kCoaxialDistance = ZIMGetDefaultTolerance().GetLengthEpsilon();

/// What an input is, as far as its symmetries go.
struct Shape {
  enum Kind { kOther, kPlane, kLine, kCylinder, kSphere, kRevolved } kind = kOther;
  /// For a plane, a normal.
  ZIMMathLine axis;
};

// Sorts an input by its symmetries. A circular edge counts as revolved about the normal through
// its centre; whatever is not recognised stays kOther, for which no motion is suggested and which
// no motion leaves unchanged.
Shape ShapeOf(const ZIMConnectInput& iInput) {
  if (!iInput.GetSurface()) {
    if (!iInput.GetCurve()) return {};
    const ZIMCurve& curve = *iInput.GetCurve();
    if (const std::optional<ZIMMathLine> line = curve.GetMathLine()) return {Shape::kLine, *line};
    const std::optional<ZIMMathCircle> circle = curve.GetMathCircle();
    return circle ? Shape{Shape::kRevolved, {circle->GetCenter(), circle->GetPlane().GetNormal().AsVector()}} : Shape{};
  }
  const ZIMSurface* basic = iInput.GetSurface()->GetBasicSurface();
  if (const ZIMPlane* plane = ZIMCast<ZIMPlane>(basic))
    return {Shape::kPlane, {plane->GetFrame().origin, plane->GetFrame().z}};
  const ZIMRevolvedSurface* revolved = ZIMRevolvedSurface::From(basic);
  if (!revolved) return {};
  const ZIMMathLine axis(revolved->GetFrame().origin, revolved->GetFrame().z);
  // Tested before the general case, because a cylinder also slides along its axis, which other
  // revolved shapes do not.
  if (ZIMCast<ZIMCylinder>(basic)) return {Shape::kCylinder, axis};
  return {ZIMCast<ZIMSphere>(basic) ? Shape::kSphere : Shape::kRevolved, axis};
}

// The length of the cross product ignores the sense, so opposite directions count as parallel.
bool AreParallel(const ZIMMathLine& iA, const ZIMMathLine& iB) {
  return Cross(iA.GetDirection(), iB.GetDirection()).Norm() < kParallelSine;
}

bool IsUnchangedBy(const Shape& iShape, const ZIMConnectMotion& iMotion) {
  const bool isParallel = AreParallel(iShape.axis, iMotion.axis);
  if (!iMotion.isRotation) {
    // The axis of a plane is its normal, so a translation keeps the plane when it runs across that
    // normal.
    if (iShape.kind == Shape::kPlane)
      return std::abs(Dot(iShape.axis.GetDirection(), iMotion.axis.GetDirection())) < kParallelSine;
    return isParallel && (iShape.kind == Shape::kLine || iShape.kind == Shape::kCylinder);
  }
  if (iShape.kind == Shape::kPlane) return isParallel;
  // A line is refused under a rotation even when it is the axis itself.
  if (iShape.kind == Shape::kOther || iShape.kind == Shape::kLine) return false;
  // The origin has to lie on the axis of the motion for all that is left; a sphere needs nothing
  // more, since its own axis is arbitrary as far as its form goes.
  return Distance(iShape.axis.GetOrigin(), iMotion.axis) < kCoaxialDistance &&
         (isParallel || iShape.kind == Shape::kSphere);
}

/// The motions that the first shape suggests, given the second.
ZIMInlineVector<ZIMConnectMotion, 2> SuggestMotions(const Shape& iShape, const Shape& iOther) {
  const ZIMMathPoint& origin = iShape.axis.GetOrigin();
  const ZIMMathVector &direction = iShape.axis.GetDirection(), &other = iOther.axis.GetDirection();
  switch (iShape.kind) {
    case Shape::kLine: return {{false, iShape.axis}};
    case Shape::kCylinder: return {{false, iShape.axis}, {true, iShape.axis}};
    case Shape::kRevolved: return {{true, iShape.axis}};
    case Shape::kSphere:
      if (iOther.kind == Shape::kSphere) return {{true, {origin, iOther.axis.GetOrigin()}}};
      return {{true, {origin, other}}};
    case Shape::kPlane:
      // The direction common to both planes: normals along z and x give a translation along y.
      // Parallel planes have a null cross product, so some direction within them is taken instead.
      return {{false,
               {origin, AreParallel(iShape.axis, iOther.axis) ? direction.GetOrthogonal() : Cross(direction, other)}}};
    default: return {};
  }
}

/// A plane across a translation, or through the axis of a rotation, in which a section is solved for. Under a rotation
/// x is the signed distance from the axis.
class ProfilePlane {
 public:
  // The origin is the foot of iNear on the axis. _Y is computed from _X, so the fields have to
  // stay declared in this order.
  ProfilePlane(const ZIMConnectMotion& iMotion, const ZIMMathPoint& iNear)
      : _Motion(iMotion),
        _Origin(iMotion.axis.EvalPoint(Projection(iNear, iMotion.axis))),
        _X(iMotion.axis.GetDirection().GetOrthogonal()),
        _Y(iMotion.isRotation ? iMotion.axis.GetDirection().AsVector() : Cross(iMotion.axis.GetDirection(), _X)) {}

  ZIMMathPoint Lift(const ZIMMathVector2D& iPoint) const { return _Origin + iPoint[0] * _X + iPoint[1] * _Y; }

  /// The cuts of an input, which passes through iParam: under a rotation, one on each side of the axis.
  ZIMInlineVector<ZIMInputProfile, 2> Cut(const ZIMConnectInput& iInput, const ZIMSurParam& iParam) const {
    const std::optional<ZIMInputProfile> profile = CutOnOneSide(iInput, iParam);
    if (!profile) return {};
    // A line square to the axis, or a circle centred on it, is its own mirror image; cutting it
    // twice would give the same sections twice. A cylinder of radius 5 is not, and gives lines at
    // x = 5 and x = -5 with opposite normals.
    const bool isSymmetric = std::abs(profile->isLine ? profile->normal[0] : profile->point[0]) < kCoaxialDistance;
    if (!_Motion.isRotation || isSymmetric) return {*profile};
    ZIMInputProfile mirrored = *profile;
    mirrored.point[0] *= -1;
    mirrored.normal[0] *= -1;
    return {*profile, mirrored};
  }

  /// Of a section and its mirror image in the axis, this is the one to keep.
  bool IsCanonical(const ZIMProfileSection& iSection) const {
    if (!_Motion.isRotation) return true;
    // Mirrored sections have centres at opposite x, so the positive one is kept. With the centre
    // on the axis, the first contact decides, or the second when the first is on the axis too.
    if (std::abs(iSection.center[0]) > kConnectSlack) return iSection.center[0] > 0;
    const double first = iSection.contacts[0][0], second = iSection.contacts[1][0];
    return (std::abs(first) > kConnectResolution ? first : second) > 0;
  }

 private:
  std::optional<ZIMInputProfile> CutOnOneSide(const ZIMConnectInput& iInput, const ZIMSurParam& iParam) const {
    const ZIMMathVector place = iInput.Eval(iParam).point - _Origin;
    const ZIMMathVector outward = place - Dot(place, _Y) * _Y;
    // Under a rotation the cut is made in the half plane of the sampled point itself, and Lift
    // later places the result along _X; this is allowed because the rotation leaves the input
    // unchanged. A point on the axis has no outward direction and takes _X.
    const ZIMMathVector x = _Motion.isRotation && outward.Norm() > kCoaxialDistance ? outward.Normalized() : _X;
    const auto flatten = [&](const ZIMMathVector& iVector) {
      return ZIMMathVector2D(Dot(iVector, x), Dot(iVector, _Y));
    };

    ZIMInputProfile profile;
    profile.point = flatten(place);
    // An edge is cut in a bare point, with no normal.
    if (!iInput.GetSurface()) return profile;
    const std::optional<ZIMMathDirection> normal = iInput.GetSurface()->EvalNormal(iParam);
    if (!normal) return std::nullopt;
    profile.normal = flatten(iInput.GetOrientation() * normal->AsVector()).Normalized();

    const ZIMRevolvedSurface* revolved = ZIMRevolvedSurface::From(iInput.GetSurface());
    // Across a translation a cylinder shows its full radius; through its axis it shows a straight
    // line, told by a zero radius below.
    if (revolved)
      profile.radius = _Motion.isRotation ? revolved->GetMeridian().circleRadius : revolved->GetMeridian().radius;
    profile.isLine = profile.radius == 0;
    if (profile.isLine) return profile;

    ZIMMathVector2D center = flatten(revolved->GetFrame().origin - _Origin);
    // The place was flattened to a positive x, so the centre changes sign with the radius there.
    // With a circle of radius 5 centred 2 from the axis, a signed radius of -3 is flattened to 3
    // and the centre goes to -2, still 5 away.
    if (_Motion.isRotation) center[0] = std::copysign(revolved->GetMeridian().radius, revolved->GetRadiusAt(iParam[1]));
    // Has to come before the next line, which replaces the point on the profile by the centre of
    // its circle.
    profile.side = Dot(profile.normal, profile.point - center) > 0 ? 1 : -1;
    profile.point = center;
    return profile;
  }

  ZIMConnectMotion _Motion;
  ZIMMathPoint _Origin;
  ZIMMathVector _X, _Y;
};

/// The parameter of a point of the line or circle of an edge, on the turn of iNear.
double LocateOnEdge(const ZIMConnectInput& iInput, const ZIMConnectMotion& iMotion, const ZIMMathPoint& iPoint,
                    double iNear) {
  const ZIMConnectInput::Local near = iInput.Eval({iNear, 0});
  // Divided by the squared speed to give a parameter: at speed 2, a point 6 further along is 12 /
  // 4 = 3 further in parameter.
  if (!iMotion.isRotation) return iNear + Dot(iPoint - near.point, near.alongU) / near.alongU.SquareNorm();
  const ZIMMathPoint center = iMotion.axis.EvalPoint(Projection(near.point, iMotion.axis));
  const ZIMMathVector arm = near.point - center, target = iPoint - center;
  const double angle = ZIMAngleOfDirection(Dot(target, near.alongU.Normalized()), Dot(target, arm.Normalized()));
  // Arc length over speed: on a radius of 5 run at speed 1, a quarter turn adds about 7.85.
  return iNear + angle * arm.Norm() / near.alongU.Norm();
}

/// The parameters of a contact; nothing when it is on the other nappe of a cone, or the other sheet of a torus.
std::optional<ZIMSurParam> LocateContact(const ZIMConnectInput& iInput, const ZIMConnectMotion& iMotion,
                                         const ZIMMathPoint& iContact, const ZIMMathPoint& iCenter,
                                         const ZIMSurParam& iNear) {
  const ZIMSurface* surface = iInput.GetSurface();
  if (!surface) return ZIMSurParam(LocateOnEdge(iInput, iMotion, iContact, iNear[0]), 0);
  const std::optional<ZIMSurParam> param = surface->InvertNear(iContact, iNear);
  // The inversion may settle on a point that is not the contact, so the point is evaluated again
  // and compared.
  if (!param || surface->EvalPoint(*param).DistanceTo(iContact) > kConnectSlack) return std::nullopt;
  const std::optional<ZIMMathDirection> normal = surface->EvalNormal(*param);
  // The centre has to lie on the side that the oriented normal faces; a centre at the contact
  // itself is refused too.
  if (!normal || iInput.GetOrientation() * Dot(*normal, iCenter - iContact) <= 0) return std::nullopt;
  return param;
}

std::optional<ZIMMarchVector> LiftSection(const ZIMSectionSystem& iSystem, const ZIMConnectMotion& iMotion,
                                          const ProfilePlane& iPlane, const ZIMProfileSection& iSection,
                                          const std::array<ZIMSurParam, 2>& iNear) {
  ZIMMarchVector solution{};
  const ZIMMathPoint center = iPlane.Lift(iSection.center);
  iSystem.SetCenter(center.AsVector(), solution);
  for (int index = 0; index < 2; ++index) {
    const ZIMConnectInput& input = iSystem.GetInput(index);
    const auto param = LocateContact(input, iMotion, iPlane.Lift(iSection.contacts[index]), center, iNear[index]);
    if (!param) return std::nullopt;
    input.SetParam(*param, solution);
  }
  // Run once the centre and both contacts are in the vector, and before the section is read from
  // it.
  iSystem.CompleteUnknowns(solution);
  if (iSystem.GetSection(solution, {}).IsDegenerate()) return std::nullopt;
  return solution;
}

}  // namespace

std::optional<ZIMConnectMotion> FindCommonMotion(const std::vector<ZIMConnectInput>& iInputs) {
  if (iInputs.size() != 2) return std::nullopt;
  const std::array<Shape, 2> shapes{ShapeOf(iInputs[0]), ShapeOf(iInputs[1])};
  for (int index = 0; index < 2; ++index) {
    for (const ZIMConnectMotion& motion : SuggestMotions(shapes[index], shapes[1 - index])) {
      if (IsUnchangedBy(shapes[0], motion) && IsUnchangedBy(shapes[1], motion)) return motion;
    }
  }
  return std::nullopt;
}

std::optional<std::vector<std::shared_ptr<const ZIMConnectPath>>> FindClosedFormPaths(
    const std::shared_ptr<const ZIMSectionSystem>& iSystem, const ZIMConnectMotion& iMotion,
    const ZIMConnectDomain& iDomain) {
  const std::vector<ZIMConnectInput>& inputs = iSystem->GetInputs();
  for (const ZIMConnectInput& input : inputs) {
    const Shape shape = ShapeOf(input);
    // The track of a rotation keeps to a parallel of the sphere only if the poles lie along its
    // axis. Two spheres with poles along z and centres apart along x have a common rotation, yet
    // stop here.
    if (shape.kind == Shape::kSphere && !AreParallel(shape.axis, iMotion.axis)) return std::nullopt;
  }
  // One point of each input is enough, as the motion carries its cut along the rest.
  const std::array middles{ZIMSurParam(0.5, 0.5, iDomain.GetWanted(0)), ZIMSurParam(0.5, 0.5, iDomain.GetWanted(1))};
  const ProfilePlane plane(iMotion, inputs[0].Eval(middles[0]).point);
  const std::array profiles{plane.Cut(inputs[0], middles[0]), plane.Cut(inputs[1], middles[1])};
  if (profiles[0].empty() || profiles[1].empty()) return std::nullopt;

  std::vector<std::shared_ptr<const ZIMConnectPath>> paths;
  for (const ZIMInputProfile& first : profiles[0]) {
    for (const ZIMInputProfile& second : profiles[1]) {
      const auto sections = iSystem->SolveProfiles(first, second);
      // No answer from the system gives up the whole method, whereas an empty list of sections
      // only adds no path for this pair.
      if (!sections) return std::nullopt;
      for (const ZIMProfileSection& section : *sections) {
        // Pairing the cuts on both sides of the axis finds a section and its mirror image, which
        // the rotation carries into each other; keeping both would repeat the path.
        if (!plane.IsCanonical(section)) continue;
        const std::optional<ZIMMarchVector> solution = LiftSection(*iSystem, iMotion, plane, section, middles);
        // A section that cannot be lifted is dropped alone; the others still count.
        if (!solution) continue;
        ZIMUniformPath(iSystem, iMotion, *solution).Clip(iDomain, paths);
      }
    }
  }
  return paths;
}
