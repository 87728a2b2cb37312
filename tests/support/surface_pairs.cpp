/*
 * Turns recipes, each a surface in a simple position of its own, into surfaces in a factory, and
 * holds a table of recipe pairs with what is known of their intersections. Giving the same
 * placement, for example one from DrawPlacement, to Create of both recipes of a pair keeps their
 * relative position, so the counts and lengths in the table still hold. Analytic surfaces can be
 * made as rational splines instead: revolved ones go through CopyAsNurbs, which combines a circle
 * with a meridian, and planes become patches of degree 1.
 */
#include "support/surface_pairs.h"

#include <cmath>

#include "geometry/ZIMCone.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMNurbsCurve.h"
#include "geometry/ZIMNurbsSurface.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMSphere.h"
#include "geometry/ZIMTabulatedCylinder.h"
#include "geometry/ZIMTorus.h"

namespace {

/// A rational quadratic spline in a plane.
struct FlatSpline {
  ZIMKnotVector knots;
  std::vector<ZIMMathVector2D> poles;
  // One per pole. The poles are the points themselves, not multiplied by their weights.
  std::vector<double> weights;
};

// Splits the arc into equal spans of at most a quarter turn and gives each the three poles of an
// exact rational quadratic arc, with the end poles shared between neighbours. At the ends of the
// spans the parameter is iScale times the angle. iEnd must be greater than iStart, since an empty
// range leaves no span to divide by.
FlatSpline MakeArc(double iCenterX, double iRadius, double iStart, double iEnd, double iScale) {
  // The small allowance keeps rounding from adding a span: a full turn over a quarter may come out
  // just above 4, which ceil would take to 5.
  const int count = static_cast<int>(std::ceil((iEnd - iStart) / ZIMPIBY2 - 1e-9));
  const double half = (iEnd - iStart) / count / 2;
  FlatSpline arc;
  std::vector<double> knots;
  for (int k = 0; k <= 2 * count; ++k) {
    // Even k gives a point of the arc; odd k gives the point where the tangents at its neighbours
    // meet, at radius / cos(half). For a full turn, half is 45°, so 9 poles alternate the weights
    // 1 and 0.7071.
    const double angle = iStart + k * half, weight = k % 2 == 0 ? 1 : std::cos(half);
    arc.poles.emplace_back(iCenterX + iRadius / weight * std::cos(angle), iRadius / weight * std::sin(angle));
    arc.weights.push_back(weight);
    if (k % 2 == 0) knots.push_back(iScale * angle);
  }
  // Inner knots count twice, to match two new poles per span: a full circle has 3 + 3 + 2 * 3 = 12
  // knots for 9 poles.
  arc.knots = ZIMKnotVector::Clamped(2, knots, 2);
  return arc;
}

ZIMSurface* CopyAsNurbs(ZIMGeoFactory& ioFactory, const ZIMRevolvedSurface& iSurface) {
  const ZIMSurLimits limits = iSurface.GetLimits();
  const double scale = iSurface.GetAngleScale(), minor = iSurface.GetMeridian().circleRadius;
  const double low = limits.GetLowV(), high = limits.GetHighV();
  const FlatSpline parallel = MakeArc(0, 1, limits.GetLowU() / scale, limits.GetHighU() / scale, scale);
  // A positive circle radius means a round meridian, along which v is a length: with minor 5, v
  // from 0 to 10 pi covers the angles 0 to 2 pi. Otherwise the meridian is straight and its two
  // ends define it exactly.
  const FlatSpline meridian = minor > 0
                                  ? MakeArc(iSurface.GetMeridian().radius, minor, low / minor, high / minor, minor)
                                  : FlatSpline{ZIMKnotVector::Clamped(1, {low, high}),
                                               {{iSurface.GetRadiusAt(low), iSurface.GetHeightAt(low)},
                                                {iSurface.GetRadiusAt(high), iSurface.GetHeightAt(high)}},
                                               {1, 1}};
  std::vector<ZIMMathPoint> poles;
  std::vector<double> weights;
  for (std::size_t i = 0; i < parallel.poles.size(); ++i) {
    for (std::size_t j = 0; j < meridian.poles.size(); ++j) {
      // A meridian pole at distance r from the axis goes round a circle of radius r, so it scales
      // the pole of the unit circle while its height stays. At a cone's apex r is 0 and the whole
      // row falls on one point.
      const ZIMMathVector2D round = meridian.poles[j][0] * parallel.poles[i];
      poles.push_back(iSurface.GetAxes().ToWorld(ZIMMathPoint(round[0], round[1], meridian.poles[j][1])));
      weights.push_back(parallel.weights[i] * meridian.weights[j]);
    }
  }
  return ioFactory.CreateNurbsSurface(parallel.knots, meridian.knots, poles, weights);
}

/// A square Bezier patch of that degree; the cubic one waves by a few units about its plane.
ZIMSurface* CreatePatch(ZIMGeoFactory& ioFactory, const ZIMMathAxis& iAxes, double iReach, int iDegree) {
  constexpr double kHeights[] = {0, 3, -3, 1, 8, 10, -4, -6, -7, -2, 7, 5, 2, -1, 4, 0};
  std::vector<ZIMMathPoint> poles;
  for (int i = 0; i <= iDegree; ++i) {
    for (int j = 0; j <= iDegree; ++j) {
      const double height = iDegree == 3 ? kHeights[4 * i + j] : 0;
      // Evenly spaced poles make u and v equal to the local x and y, as a Bezier patch reproduces
      // linear functions. For degree 3 and reach 30 they stand at -30, -10, 10 and 30.
      poles.push_back(
          iAxes.ToWorld(ZIMMathPoint(iReach * (2.0 * i / iDegree - 1), iReach * (2.0 * j / iDegree - 1), height)));
    }
  }
  const ZIMKnotVector knots = ZIMKnotVector::Clamped(iDegree, {-iReach, iReach});
  return ioFactory.CreateNurbsSurface(knots, knots, poles);
}

ZIMSurface* CreateExtrudedWave(ZIMGeoFactory& ioFactory, const ZIMMathAxis& iAxes, double iReach) {
  std::vector<ZIMMathPoint> poles;
  // The heights change sign five times, so the profile crosses the level of its origin at most
  // five times; the table expects five branches with the plane there.
  for (int k = 0; k < 6; ++k)
    poles.push_back(iAxes.ToWorld(ZIMMathPoint(iReach * (0.4 * k - 1), 0, k % 2 == 0 ? -4 : 4)));
  ZIMCurve* profile =
      ioFactory.CreateNurbsCurve(ZIMKnotVector::Clamped(3, {-iReach, -iReach / 3, iReach / 3, iReach}), poles);
  return ioFactory.CreateTabulatedCylinder(profile, iAxes.GetSecondDirection(), -iReach, iReach);
}

constexpr ZIMMathVector kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};
using Recipe = SurfaceRecipe;

Recipe Plane(ZIMMathPoint iOrigin, ZIMMathVector iNormal) { return {Recipe::kPlane, iOrigin, iNormal, 0, 0, 70}; }
// The default reach of 40 gives a length of 80, so one ruling counts 80 in the table's lengths and
// two count 160.
Recipe Cylinder(ZIMMathPoint iOrigin, ZIMMathVector iAxis, double iRadius) {
  return {Recipe::kCylinder, iOrigin, iAxis, iRadius};
}
/// Its radius goes from 0 to 20 over a height of 40 cos 30°.
Recipe Cone(ZIMMathPoint iOrigin = {}, ZIMMathVector iAxis = kZ) {
  // The radius 10 is the one at the origin: 20 along the ruling changes it by 20 sin 30° = 10
  // either way. The apex lies 10 root 3 below the origin along the axis.
  return {Recipe::kCone, iOrigin, iAxis, 10, ZIMPI / 6, 20};
}
Recipe Sphere(ZIMMathPoint iCenter, double iRadius) { return {Recipe::kSphere, iCenter, kZ, iRadius}; }
Recipe Torus(ZIMMathPoint iCenter = {}, ZIMMathVector iAxis = kZ, double iMajor = 20, double iMinor = 5) {
  return {Recipe::kTorus, iCenter, iAxis, iMajor, iMinor};
}
Recipe Wave(ZIMMathPoint iOrigin = {}, ZIMMathVector iNormal = kZ) { return {Recipe::kWave, iOrigin, iNormal}; }
Recipe ExtrudedWave() { return {Recipe::kExtrudedWave}; }

// The perimeter is 4 a E(e), and std::comp_ellint_2 takes the eccentricity e, not its square.
// iMajor must be at least iMinor, or the root gets a negative argument.
double EllipseLength(double iMajor, double iMinor) {
  return 4 * iMajor * std::comp_ellint_2(std::sqrt(1 - iMinor * iMinor / (iMajor * iMajor)));
}

// A row that stops early keeps the form kMarched and the length 0, which claims no length. The
// other lengths follow from the sizes: the plane y = 6 cuts the sphere of radius 10 in a circle of
// radius 8, hence 16 pi. Branches are counted between crossings: two equal cylinders at right
// angles meet in two ellipses that cross at two points, which makes 4.
std::vector<SurfacePairCase> MakeCases() {
  using enum SurfacePairCase::Form;
  const double root2 = std::sqrt(2.0), root3 = std::sqrt(3.0);
  const Recipe cylinder = Cylinder({}, kZ, 10), sphere = Sphere({}, 10);
  return {
      {"planes", Plane({}, kZ), Plane({1, 2, 3}, {1, 1, 1}), 1, kExact},
      {"planes_parallel", Plane({}, kZ), Plane({0, 0, 1}, kZ), 0, kExact},
      {"planes_coincident", Plane({}, kZ), Plane({5, 5, 0}, -kZ), 0, kExact},
      {"plane_cylinder_oblique", Plane({0, 0, 3}, {1, 0, 1}), cylinder, 1, kExact, EllipseLength(10 * root2, 10)},
      {"plane_cylinder_across", Plane({0, 0, 3}, kZ), cylinder, 1, kExact, 20 * ZIMPI},
      {"plane_cylinder_along_border", Plane({0, 0, 40}, kZ), cylinder, 1, kExact, 20 * ZIMPI},
      {"plane_cylinder_along", Plane({6, 0, 0}, kX), cylinder, 2, kExact, 160},
      {"plane_cylinder_along_seam", Plane({}, {-0.47, 0.83, 0}), cylinder, 2, kExact, 160},
      {"plane_cylinder_tangent", Plane({10, 0, 0}, kX), cylinder, 1, kExactTangent, 80},
      {"plane_cone_ellipse", Plane({}, {0.3, 0, 1}), Cone(), 1, kExact},
      {"plane_cone_across", Plane({}, kZ), Cone(), 1, kExact, 20 * ZIMPI},
      {"plane_cone_hyperbola", Plane({5, 0, 0}, kX), Cone(), 1},
      {"plane_cone_parabola", Plane({}, {root3, 0, -1}), Cone(), 1},
      {"plane_cone_through_apex", Plane({}, kX), Cone(), 1, kExact, 80},
      {"plane_cone_tangent", Plane({10, 0, 0}, {root3, 0, -1}), Cone(), 1, kExactTangent, 40},
      {"plane_sphere", Plane({0, 6, 0}, kY), sphere, 1, kExact, 16 * ZIMPI},
      {"plane_sphere_tiny", Plane({0, 9.99, 0}, kY), sphere, 1, kExact, ZIM2PI * std::sqrt(100 - 9.99 * 9.99)},
      {"plane_sphere_both_poles", Plane({}, kY), sphere, 1, kExact, 20 * ZIMPI},
      {"plane_sphere_one_pole", Plane({0, 0, 10}, {0, 1, 1}), sphere, 1, kExact, 10 * root2 * ZIMPI},
      {"plane_sphere_beside_pole", Plane({0, 0.05, 0}, kY), sphere, 1, kExact, ZIM2PI * std::sqrt(100 - 0.05 * 0.05)},
      {"plane_sphere_touching", Plane({0, 10, 0}, kY), sphere, 0, kExact},
      {"plane_torus_across", Plane({0, 0, 3}, kZ), Torus(), 2, kExact, 80 * ZIMPI},
      {"plane_torus_through_axis", Plane({}, kY), Torus(), 2, kExact, 20 * ZIMPI},
      {"plane_torus_tangent", Plane({0, 0, 5}, kZ), Torus(), 1, kExactTangent, 40 * ZIMPI},
      {"plane_torus_oval", Plane({22, 0, 0}, kX), Torus(), 1},
      {"plane_torus_eight", Plane({15, 0, 0}, kX), Torus(), 2},
      {"plane_torus_bitangent", Plane({}, {5, 0, std::sqrt(375.0)}), Torus(), 4, kMarched, 80 * ZIMPI},
      {"cylinders_parallel", cylinder, Cylinder({12, 0, 0}, kZ, 6), 2, kExact, 160},
      {"cylinders_tangent", cylinder, Cylinder({4, 0, 0}, -kZ, 6), 1, kExactTangent, 80},
      {"cylinders_coincident", cylinder, Cylinder({0, 0, 7}, -kZ, 10), 0, kExact},
      {"cylinders_equal", cylinder, Cylinder({}, kX, 10), 4, kExact, 2 * EllipseLength(10 * root2, 10)},
      {"cylinders_equal_oblique", cylinder, Cylinder({}, {root3, 0, 1}, 10), 4, kExact,
       EllipseLength(20, 10) + EllipseLength(20 / root3, 10)},
      {"cylinders_nearly_equal", cylinder, Cylinder({}, kX, 9.995), 2},
      {"cylinders_tee", cylinder, Cylinder({0, 2, 0}, kX, 6), 2},
      {"cylinders_eight", cylinder, Cylinder({0, 4, 0}, kX, 6), 2},
      {"cylinders_bite", cylinder, Cylinder({0, 9, 0}, {1, 0, 0.4}, 6), 1},
      {"cylinders_small_loop", cylinder, Cylinder({0, 15.998, 0}, kX, 6), 1},
      {"cylinders_touching", cylinder, Cylinder({0, 16, 0}, kX, 6), 0},
      {"cylinder_cone_coaxial", Cylinder({}, -kZ, 6), Cone(), 1, kExact, 12 * ZIMPI},
      {"cylinder_cone_tangent", Cylinder({10 + 2.5 * root3, 0, -2.5}, {1, 0, root3}, 5), Cone(), 1, kTangent, 40},
      {"cylinder_cone", Cylinder({0, 1, 5}, kX, 4), Cone(), 2},
      {"cylinder_sphere_coaxial", Cylinder({}, {1, 2, 3}, 6), sphere, 2, kExact, 24 * ZIMPI},
      {"cylinder_sphere_tangent", Cylinder({}, {1, 2, 3}, 10), sphere, 1, kExactTangent, 20 * ZIMPI},
      {"cylinder_sphere_eight", Cylinder({5, 0, 0}, kZ, 5), sphere, 2, kMarched, EllipseLength(10 * root2, 10)},
      {"cylinder_sphere", Cylinder({7, 1, 0}, kZ, 5), sphere, 1},
      {"cylinder_torus_coaxial", Cylinder({}, kZ, 23), Torus(), 2, kExact, 92 * ZIMPI},
      {"cylinder_torus_tangent", Cylinder({}, kZ, 15), Torus(), 1, kExactTangent, 30 * ZIMPI},
      {"cylinder_torus", Cylinder({0, 0, 1}, kX, 3), Torus(), 4},
      {"cones_coaxial", Cone(), Cone({}, -kZ), 1, kExact, 20 * ZIMPI},
      {"cones_tangent", Cone(), Cone({17.5, 0, -2.5 * root3}, {root3, 0, 1}), 1, kTangent, 35},
      {"cones", Cone(), Cone({3, 0, 0}, -kZ), 1},
      {"cone_sphere_coaxial", Cone(), Sphere({}, 9.5), 2, kExact},
      {"cone_sphere_tangent", Cone(), Sphere({}, 5 * root3), 1, kExactTangent, 15 * ZIMPI},
      {"cone_sphere", Cone(), Sphere({10, 1, 2}, 5), 1},
      {"cone_torus_coaxial", Cone(), Torus({}, kZ, 10, 3), 2, kExact, 40 * ZIMPI},
      {"cone_torus_tangent", Cone(), Torus({0, 0, -1.5}, kZ, 10 + 1.5 * root3, 3), 1, kExactTangent, 20 * ZIMPI},
      {"cone_torus", Cone({20, 0, 12}), Torus(), 2},
      {"spheres", sphere, Sphere({0, 12, 0}, 10), 1, kExact, 16 * ZIMPI},
      {"spheres_pole_on_pole", sphere, {Recipe::kSphere, {0, 6, 10}, kY, 6}, 1, kExact},
      {"spheres_touching", sphere, Sphere({0, 4, 0}, 6), 0, kExact},
      {"sphere_torus_coaxial", Sphere({}, 21), Torus(), 2, kExact},
      {"sphere_torus_tangent", Sphere({0, 20, 0}, 5), Torus(), 1, kExactTangent, 10 * ZIMPI},
      {"sphere_torus", Sphere({0, 21, 1}, 8), Torus(), 2},
      {"tori_coaxial", Torus(), Torus({0, 0, 6}), 2, kExact, 80 * ZIMPI},
      {"tori_tangent", Torus(), Torus({}, kZ, 12, 3), 1, kExactTangent, 30 * ZIMPI},
      {"tori", Torus(), Torus({}, kX, 21, 2), 4},
      {"wave_plane", Wave(), Plane({}, {1, 0.2, 0.3}), 1},
      {"wave_cylinder", Wave(), cylinder, 1},
      {"wave_cone", Wave(), Cone(), 1},
      {"wave_sphere", Wave(), sphere, 1},
      {"wave_torus", Wave(), Torus({}, kX), 2},
      {"waves", Wave(), Wave({}, kY), 1},
      {"extrusion_plane", ExtrudedWave(), Plane({}, kZ), 5},
      {"extrusion_cylinder", ExtrudedWave(), cylinder, 1},
      {"extrusion_wave", ExtrudedWave(), Wave({}, kY), 1},
  };
}

}  // namespace

ZIMSurface* SurfaceRecipe::Create(ZIMGeoFactory& ioFactory, const ZIMMathAxis& iPlacement, bool iAsNurbs) const {
  // x is the part of start that lies across the axis. With axis (0, 0, 1) and the default start, y
  // is (-0.47, 0.83, 0) and x is (0.83, 0.47, 0); the table's plane along the seam has that y as
  // its normal.
  const ZIMMathVector y = Cross(axis, start), x = Cross(y, axis);
  const ZIMMathAxis axes(iPlacement.ToWorld(origin), iPlacement.ToWorld(x), iPlacement.ToWorld(y));
  if (kind == kExtrudedWave) return CreateExtrudedWave(ioFactory, axes, reach);
  if (kind == kWave || (kind == kPlane && iAsNurbs)) return CreatePatch(ioFactory, axes, reach, kind == kWave ? 3 : 1);
  if (kind == kPlane) {
    ZIMSurface* plane = ioFactory.CreatePlane(axes.GetPlane());
    // The same range as the patch of degree 1 has, so both forms of a plane cover the same square.
    plane->SetLimits({-reach, -reach, reach, reach});
    return plane;
  }
  // Planes and waves have returned by now, so one of the four kinds below sets the pointer.
  ZIMRevolvedSurface* surface = nullptr;
  if (kind == kCylinder) surface = ioFactory.CreateCylinder(axes, radius, -reach, reach, 0, turn);
  if (kind == kCone) surface = ioFactory.CreateCone(axes, radius, second, -reach, reach, 0, turn);
  if (kind == kSphere) surface = ioFactory.CreateSphere(axes, radius);
  if (kind == kTorus) surface = ioFactory.CreateTorus(axes, radius, second, 0, turn, 0, ZIM2PI);
  // The analytic surface is made in either case and stays in the factory beside its copy.
  return iAsNurbs ? CopyAsNurbs(ioFactory, *surface) : surface;
}

const std::vector<SurfacePairCase>& GetSurfacePairCases() {
  static const std::vector<SurfacePairCase> cases = MakeCases();
  return cases;
}

ZIMMathAxis DrawPlacement(std::mt19937& ioRandom) {
  const auto draw = [&] {
    ZIMMathVector vector;
    for (int axis = 0; axis < 3; ++axis) vector[axis] = 2.0 * ioRandom() / std::mt19937::max() - 1;
    return vector;
  };
  // Separate declarations fix the order of the draws, so a seed gives the same placement again.
  // Each coordinate of the origin lies within 300 of zero.
  const ZIMMathVector origin = 300 * draw(), first = draw();
  return {ZIMMathPoint() + origin, first, draw()};
}

// A surface that is not revolved is taken to be a plane: four corners carry its whole shape, while
// they would flatten anything curved.
ZIMSurface* CopyAnalyticAsNurbs(const ZIMSurface* iSurface) {
  ZIMGeoFactory& factory = *iSurface->GetFactory();
  if (const ZIMRevolvedSurface* revolved = ZIMRevolvedSurface::From(iSurface)) return CopyAsNurbs(factory, *revolved);
  const ZIMSurLimits box = iSurface->GetLimits();
  std::vector<ZIMMathPoint> corners;
  // k from 0 to 3 visits (0, 0), (0, 1), (1, 0) and (1, 1), with v running fastest as in the other
  // pole lists here.
  for (int k = 0; k < 4; ++k) corners.push_back(iSurface->EvalPoint(ZIMSurParam(k / 2, k % 2, box)));
  return factory.CreateNurbsSurface(ZIMKnotVector::Clamped(1, {box.GetLowU(), box.GetHighU()}),
                                    ZIMKnotVector::Clamped(1, {box.GetLowV(), box.GetHighV()}), corners);
}
