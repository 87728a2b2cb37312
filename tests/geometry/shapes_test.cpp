/*
 * One fixture builds a curve or surface of each kind in an askew frame, and the tests run the same
 * demands over the tables Curves() and Surfaces(). Derivatives are held against differences,
 * shortcuts against the general evaluation, and boxes, lengths and inversions against dense
 * samples. Other tests bend, extend, freeze, stream or damage a shape and check that nothing kept
 * from its former state shows through. Both table methods set limits on shared members and make
 * new objects, so their calls have effects on the fixture.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/ZIMError.h"
#include "geometry/ZIMCircle.h"
#include "geometry/ZIMCone.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMEllipse.h"
#include "geometry/ZIMFilletSurface.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMNurbsCurve.h"
#include "geometry/ZIMNurbsSurface.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPImage.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPNurbs.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMQRXStream.h"
#include "geometry/ZIMSphere.h"
#include "geometry/ZIMTabulatedCylinder.h"
#include "geometry/ZIMTorus.h"
#include "geometry/shape_edits.h"
#include "math/constants.h"

namespace {

using enum ZIMIsoDirection;

// A central difference with this step is off by about its square, 1e-10, and by rounding of values
// near 30, about 4e-15 / 2e-5 = 2e-10. Both stay well below the 1e-7 that the tests allow.
constexpr double kStep = 1e-5;
/// Shares of the limits, off the knots; the first and the last lie beyond.
constexpr double kRatios[] = {-0.13, 0.07, 0.31, 0.58, 0.93, 1.11};

// Rows are unpacked as [name, shape]. The shape belongs to the factory, and null means that its
// creation was refused.
template <class T>
struct Row {
  const char* name;
  T* shape;
};

/// One of each kind of curve and surface, askew in space.
class Shapes : public testing::Test {
 protected:
  ZIMNurbsSurface* MakeWave() {
    std::vector<ZIMMathPoint> poles;
    // Degree 3 over three spans needs 6 poles along u, and degree 2 over two spans needs 4 along
    // v. The v index runs fastest in the list.
    for (int i = 0; i < 6; ++i) {
      for (int j = 0; j < 4; ++j) poles.push_back(axes.ToWorld(ZIMMathPoint(6 * i, 7 * j, std::sin(i + 2.0 * j))));
    }
    return factory.CreateNurbsSurface(ZIMKnotVector::Clamped(3, {0, 8, 20, 30}), ZIMKnotVector::Clamped(2, {0, 9, 20}),
                                      poles);
  }

  /// Quarter circles, of radius 4 at u = 0 and 6 at u = 20.
  ZIMNurbsSurface* MakeArcs() {
    // The middle pole of a quarter circle sits at the corner of its tangents and has the weight
    // cos 45°. Both arcs carry the same weights, so the radius is linear in u: 4 + u / 10.
    const double w = std::sqrt(0.5);
    return factory.CreateNurbsSurface(ZIMKnotVector::Clamped(1, {0, 20}), ZIMKnotVector::Clamped(2, {0, 8}),
                                      {{0, 4, 0}, {0, 4, 4}, {0, 0, 4}, {20, 6, 0}, {20, 6, 6}, {20, 0, 6}},
                                      {1, w, 1, 1, w, 1});
  }

  // The factory is declared before the shapes, since their initialisers use it in the order of
  // declaration.
  ZIMGeoFactory factory;
  // The two directions are perpendicular, 2 + 2 - 4 = 0, but three units long and along no
  // coordinate axis.
  const ZIMMathAxis axes{{3, -2, 5}, {1, 2, 2}, {2, 1, -2}};
  ZIMPlane* plane = factory.CreatePlane(axes.GetPlane());
  // The surface's u is an arc length, so the angles from -π to π become u from -5π to 5π, and
  // these two ends meet on the seam.
  ZIMCylinder* cylinder = factory.CreateCylinder(axes, 5, -10, 10, -ZIMPI, ZIMPI);
  // Here v runs along the slant and the radius is 6 - v * sin 0.5, so the apex lies at v = 6 / sin
  // 0.5, about 12.5.
  ZIMCone* cone = factory.CreateCone(axes, 6, -0.5, -4, 5, 0.5, 3, -1);
  ZIMSphere* sphere = factory.CreateSphere(axes, 7);
  ZIMTorus* torus = factory.CreateTorus(axes, 9, 3, 1, 4, 2, 5, -1);
  ZIMNurbsSurface* wave = MakeWave();
  // The multiplicities add up to 11, which is 7 poles + degree 3 + 1. The double knot at 13 leaves
  // only a continuous first derivative there, so differences must not be taken across it.
  ZIMNurbsCurve* spline =
      factory.CreateNurbsCurve(ZIMKnotVector(3, {0, 7, 13, 20}, {4, 1, 2, 4}),
                               {{0, 0, 0}, {2, 1, 0}, {7, 2, 1}, {11, 1, 2}, {15, 0, 2}, {18, 0, 1}, {20, 1, 0}});
  // The sections come from the arcs of MakeArcs, so the radius varies from 4 to 6 and no single
  // one is given.
  ZIMFilletSurface* variable =
      factory.CreateFilletSurface(MakeArcs(), {{plane, 1}, {nullptr, 0, spline}}, std::nullopt);
  /// A slanted section of the cylinder, which starts on its seam.
  ZIMEllipse* section = factory.CreateEllipse(
      std::hypot(5, 3), 5, {axes.GetOrigin(), axes.ToWorld(ZIMMathVector(5, 0, 3)), axes.GetSecondDirection()}, -ZIMPI,
      ZIMPI);

  // Call this before a shape is frozen, because it sets limits on the plane, the sphere and the
  // cylinder. The order of rows matters to some tests: the variable fillet follows the rational
  // spline that equals its base, and the fillet on a torus is last.
  std::vector<Row<ZIMSurface>> Surfaces() {
    // The four limits are low u, low v, high u, high v.
    plane->SetLimits({-5, 2, 8, 9});
    sphere->SetLimits({5, -6, 30, 7});
    cylinder->SetURange(-4, 9);
    return {{"plane", plane},
            {"cylinder", cylinder},
            {"cone", cone},
            {"sphere", sphere},
            {"torus", torus},
            {"outer part of a fat torus", factory.CreateTorus(axes, 2, 5, 0, 2, -1, 1)},
            {"inner part of a fat torus", factory.CreateTorus(axes, 2, 5, 0, 2, 2.6, 3.7)},
            {"tabulated cylinder", factory.CreateTabulatedCylinder(spline, {0, 1, 1}, -2, 6)},
            {"spline", wave},
            {"rational spline", MakeArcs()},
            {"variable fillet", variable},
            {"fillet on a torus", factory.CreateFilletSurface(factory.CreateTorus(axes, 9, 3, 0, 2, 0, 1),
                                                              {{plane, 1}, {cylinder, -1}}, 3)}};
  }

  // Each call makes new curves, apart from the shared spline, and cuts the section down to a
  // stretch of its turn. Tests that need the whole turn must not call it first.
  std::vector<Row<ZIMCurve>> Curves() {
    const ZIMKnotVector arc = ZIMKnotVector::Clamped(2, {1, 9});
    // The plane passes through the centre of the sphere, so a circle of radius 7 in it is a great
    // circle and lies on the sphere.
    const ZIMMathPlane askew(axes.ToWorld(ZIMMathPoint(0, 0, 0)), ZIMMathVector(1, 0, 1));
    section->SetLimits(ZIMCrvLimits(-9, 11));
    ZIMEllipse* flat = factory.CreateEllipse(6, 2, axes.GetPlane(), -1, 3);
    return {{"line", factory.CreateLine({1, 2, 3}, ZIMMathPoint(4, -2, 9))},
            {"circle", factory.CreateCircle(4, axes.GetPlane(), 5, 9)},
            {"ellipse", factory.CreateEllipse(6, 2, axes.GetPlane(), -1, 3)},
            {"spline", spline},
            {"rational spline", factory.CreateNurbsCurve(arc, {{5, 0, 0}, {5, 5, 1}, {0, 5, 0}}, {1, 0.7, 1.2})},
            {"p-line on a plane", factory.CreatePLine({1, 2}, {-4, 7}, plane)},
            {"p-line down a cone", factory.CreatePLine({7, 3}, {7, -2}, cone, ZIMCrvLimits(10, 17))},
            {"p-line back round a torus", factory.CreatePLine({40, 8}, {20, 8}, torus)},
            {"p-line across a spline", factory.CreatePLine({6, 5}, {24, 15}, wave)},
            {"clockwise p-circle", factory.CreatePCircle(3, {1, 2}, 1, 4, plane, ZIMCrvLimits(2, 12), -1)},
            {"p-circle on a sphere", factory.CreatePCircle(3, {10, 2}, -1, 3, sphere)},
            {"rational p-spline", factory.CreatePNurbs(variable, arc, {{6, 2}, {10, 3}, {13, 6}}, {1, 0.8, 1})},
            {"ellipse on a cylinder", factory.CreatePImage(section, cylinder, {0, 0})},
            {"ellipse on its plane", factory.CreatePImage(flat, plane, {})},
            {"circle on a sphere", factory.CreatePImage(factory.CreateCircle(7, askew, 0.3, 1.5), sphere, {20, 0})}};
  }
};

// Order 0 gives the point as a vector, so one loop can difference points and derivatives alike.
// The order must be from 0 to 3, as it indexes the array unchecked.
ZIMMathVector Derivative(const ZIMCrvEvalLocal& iLocal, int iOrder) {
  return std::array{iLocal.point.AsVector(), iLocal.first, iLocal.second, iLocal.third}[iOrder];
}

// Shares below 0 or above 1 go past the limits: over [1, 9] the share -0.13 is 1 - 1.04 = -0.04.
double ValueAt(const ZIMCrvLimits& iLimits, double iRatio) { return ZIMCrvParam(iRatio, iLimits).GetValue(); }

// Gives 36 places with v running fastest, so the next index is a step along v and six further is a
// step along u.
std::vector<ZIMSurParam> Grid(const ZIMSurLimits& iLimits) {
  std::vector<ZIMSurParam> params;
  for (double u : kRatios) {
    for (double v : kRatios) params.emplace_back(u, v, iLimits);
  }
  return params;
}

// The bytes are kept in a variable because the reading stream is made from them. The result
// belongs to the target factory and is null if reading fails or gives another type.
template <class T>
T* ThroughStream(const T* iShape, ZIMGeoFactory& ioTarget) {
  ZIMQRXStream written;
  written.WriteGeometryQ9("shape", iShape);
  const std::vector<std::byte> bytes = written.GetBytes();
  return ZIMCast<T>(ZIMQRXStream(bytes).ReadGeometryQ9("shape", &ioTarget));
}

TEST_F(Shapes, CurveDerivativesAgreeWithDifferences) {
  for (const auto& [name, curve] : Curves()) {
    ASSERT_TRUE(curve) << name;
    for (double ratio : kRatios) {
      const double t = ValueAt(curve->GetLimits(), ratio);
      // Each order is checked against the difference of the order below it, from the first
      // derivative, taken from points, up to the third.
      for (int order = 1; order <= 3; ++order) {
        const ZIMMathVector change = Derivative(curve->EvalAt(t + kStep, order - 1), order - 1) -
                                     Derivative(curve->EvalAt(t - kStep, order - 1), order - 1);
        EXPECT_LT((Derivative(curve->EvalAt(t, order), order) - change / (2 * kStep)).Norm(), 1e-7)
            << name << ' ' << order;
        if (const ZIMPCurve* onSurface = ZIMCast<ZIMPCurve>(curve)) {
          // The qualified call goes past any override and composes the surface with its parameter
          // curve, so a special evaluation is held against the general one.
          const ZIMCrvEvalLocal image = onSurface->ZIMPCurve::EvalAt(t, 3);
          EXPECT_LT((Derivative(image, order) - Derivative(curve->EvalAt(t, order), order)).Norm(), 1e-10)
              << name << ' ' << order;
        }
      }
    }
  }
}

// A p-line on a plane is evaluated without the surface's derivatives, to the last bit of the composition, and its
// line is kept.
TEST_F(Shapes, PLineOnAPlaneIsItsComposition) {
  for (const ZIMPLine* pline :
       {factory.CreatePLine({1, 2}, {-4, 7}, plane), factory.CreatePLine({-3, 5}, {-3, -1}, plane, ZIMCrvLimits(-2, 6)),
        factory.CreatePLine({7, 3}, {7, -2}, cone, ZIMCrvLimits(10, 17))}) {
    ASSERT_TRUE(pline);
    for (double ratio : kRatios) {
      const double t = ValueAt(pline->GetLimits(), ratio);
      for (int order = 0; order <= 3; ++order) {
        const ZIMCrvEvalLocal direct = pline->EvalAt(t, order);
        const ZIMCrvEvalLocal composed = pline->ZIMPCurve::EvalAt(t, order);
        // The derivatives beyond the order asked for are compared too, so both ways must leave the
        // same content in them.
        for (int k = 0; k <= 3; ++k) {
          for (int axis = 0; axis < 3; ++axis) {
            // Comparing the bits tells 0.0 from -0.0, which == would take as equal.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(Derivative(direct, k)[axis]),
                      std::bit_cast<std::uint64_t>(Derivative(composed, k)[axis]))
                << order << k << axis;
          }
        }
      }
      // The line is asked for twice so that an answer kept from the first time is checked as well.
      for (int asking = 0; asking < 2; ++asking) {
        const std::optional<ZIMMathLine> line = pline->GetMathLine();
        ASSERT_TRUE(line);
        const ZIMMathPoint point = pline->EvalPoint(t);
        EXPECT_LT(line->EvalPoint(Projection(point, *line)).DistanceTo(point), 1e-12);
      }
    }
  }
}

// On a plane or a surface of revolution, derived ones too, a point alone is worked out without the surface's
// derivatives: it is the point of the composition to the last bit.
TEST_F(Shapes, APointAloneIsThePointOfTheComposition) {
  std::vector<Row<ZIMCurve>> curves = Curves();
  // These extra curves lie on a derived surface of revolution, on a cylinder seam to seam frame
  // and on two spline surfaces, kinds of pairing that the table does not have.
  curves.push_back(
      {"p-line across a fillet on a torus", factory.CreatePLine({2, 0.5}, {20, 2.5}, Surfaces().back().shape)});
  curves.push_back({"p-circle on a cylinder", factory.CreatePCircle(2, {1, 3}, 1, 4, cylinder)});
  curves.push_back({"p-line across a rational spline", factory.CreatePLine({2, 1}, {16, 6}, MakeArcs())});
  curves.push_back({"p-spline on a spline", factory.CreatePNurbs(wave, ZIMKnotVector::Clamped(3, {0, 5, 10}),
                                                                 {{2, 2}, {6, 4}, {12, 9}, {20, 12}, {26, 15}}, {})});
  for (const auto& [name, curve] : curves) {
    const ZIMPCurve* onSurface = ZIMCast<ZIMPCurve>(curve);
    // Plain space curves have no surface to compose with and are passed over.
    if (!onSurface) continue;
    for (double ratio : kRatios) {
      const double t = ValueAt(curve->GetLimits(), ratio);
      // Order 0 may take a way without derivatives, while order 2 must work them out. The point
      // has to be the same.
      const ZIMMathPoint alone = onSurface->ZIMPCurve::EvalAt(t, 0).point;
      const ZIMMathPoint composed = onSurface->ZIMPCurve::EvalAt(t, 2).point;
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(alone[axis]), std::bit_cast<std::uint64_t>(composed[axis]))
            << name << ' ' << ratio << ' ' << axis;
      }
    }
  }
}

// A surface's point alone is the point of its evaluation with derivatives of every order, to the last bit, on every
// kind of surface.
TEST_F(Shapes, ASurfacePointAloneIsThePointOfItsEvaluation) {
  for (const auto& [name, surface] : Surfaces()) {
    for (const ZIMSurParam& param : Grid(surface->GetLimits())) {
      const ZIMMathPoint alone = surface->EvalPoint(param);
      // Order 0 is included, so an evaluation that asks for the point only is compared with
      // EvalPoint as well.
      for (int order = 0; order <= 3; ++order) {
        const ZIMMathPoint point = surface->Eval(param, order).GetPoint();
        for (int axis = 0; axis < 3; ++axis) {
          EXPECT_EQ(std::bit_cast<std::uint64_t>(alone[axis]), std::bit_cast<std::uint64_t>(point[axis]))
              << name << ' ' << param[0] << ' ' << param[1] << ' ' << order << ' ' << axis;
        }
      }
    }
  }
}

TEST_F(Shapes, AnIsoLineFollowsItsDeformedProfile) {
  ZIMTabulatedCylinder* tabulated = factory.CreateTabulatedCylinder(spline, {0, 1, 1}, -2, 6);
  // With u fixed at 10 the p-line runs along the ruling direction, so it is a straight line
  // through the spline's point at 10.
  ZIMPLine* pline = factory.CreatePLine({10, -1}, {10, 5}, tabulated);
  ASSERT_TRUE(pline);
  const auto isOnLine = [&](const std::optional<ZIMMathLine>& iLine) {
    for (double v : {-1.0, 2.0, 5.0}) {
      const ZIMMathPoint point = tabulated->EvalPoint({10, v});
      // The projection onto the line is its nearest place, so this measures how far the surface
      // point lies off the line. No line at all counts as a failure.
      if (!iLine || iLine->EvalPoint(Projection(point, *iLine)).DistanceTo(point) > 1e-9) return false;
    }
    return true;
  };
  EXPECT_TRUE(isOnLine(pline->GetMathLine()));
  // The tabulated cylinder is built on this very spline, so the ruling moves with it. A line kept
  // from before the bend would miss the new points.
  spline->Deform(ZIMCrvParam(10), {9, 4, 3}, ZIMCrvParam(0));
  // Makes sure that the spline has really moved; otherwise the check after it would pass with the
  // old line.
  ASSERT_LT(spline->EvalPoint(ZIMCrvParam(10)).DistanceTo({9, 4, 3}), 1e-9);
  EXPECT_TRUE(isOnLine(pline->GetMathLine()));
}

// A conic's p-image on a plane is exact while the conic lies on the plane but for rounding, and only then, however far
// out both lie.
TEST_F(Shapes, AConicIsExactOnItsPlaneOnly) {
  const ZIMMathVector normal = axes.GetThirdDirection();
  for (const double far : {0.0, 2e5}) {
    const ZIMMathPoint centre = axes.ToWorld(ZIMMathPoint(far, -far, 0));
    // Doubles near 2e5 are about 3e-11 apart, so even there a lift of 1e-7 stands far above
    // rounding and must be told from a conic in the plane.
    for (const auto& [lift, isExact] : {std::pair(0.0, true), std::pair(1e-7, false), std::pair(-1e-4, false)}) {
      ZIMEllipse* conic =
          factory.CreateEllipse(6, 2, {centre + normal * lift, axes.GetFirstDirection(), axes.GetSecondDirection()});
      const ZIMPImage* image = factory.CreatePImage(conic, plane, {});
      // A conic just off the plane still gets an image. It only does not count as exact, and its
      // places are then off by the lift.
      ASSERT_TRUE(image) << far << ' ' << lift;
      EXPECT_EQ(image->IsExact(), isExact) << far << ' ' << lift;
      const ZIMSurParam place = image->EvalSurParam(ZIMCrvParam(1.5));
      EXPECT_LT(plane->EvalPoint(place).DistanceTo(conic->EvalPoint(1.5)), std::abs(lift) + 1e-9);
    }
  }
}

// The same on a cylinder: a slanted section of it, or of a cylinder a little wider, far along the axis or not.
TEST_F(Shapes, AConicIsExactOnItsCylinderOnly) {
  const ZIMMathVector slant = axes.ToWorld(ZIMMathVector(5, 0, 3));
  for (const double far : {0.0, 2e5}) {
    const ZIMMathPoint centre = axes.GetOrigin() + axes.GetThirdDirection() * far;
    for (const auto& [widening, isExact] : {std::pair(0.0, true), std::pair(1e-7, false), std::pair(-1e-4, false)}) {
      // The widening is a length and becomes a factor on both half axes: 5 * (1 + 1e-7 / 5) = 5 +
      // 1e-7.
      const double scale = 1 + widening / 5;
      ZIMEllipse* conic = factory.CreateEllipse(std::hypot(5, 3) * scale, 5 * scale,
                                                {centre, slant, axes.GetSecondDirection()}, -ZIMPI, ZIMPI);
      const ZIMPImage* image = factory.CreatePImage(conic, cylinder, {});
      ASSERT_TRUE(image) << far << ' ' << widening;
      EXPECT_EQ(image->IsExact(), isExact) << far << ' ' << widening;
      const ZIMSurParam place = image->EvalSurParam(ZIMCrvParam(1.5));
      EXPECT_LT(cylinder->EvalPoint(place).DistanceTo(conic->EvalPoint(1.5)), std::abs(widening) + 1e-9);
      // Its places run round the turn without a jump of a period, from one side of the seam to the other.
      const ZIMCrvLimits turn = image->GetMaxLimits();
      // A turn covers 10π, about 31.4, in u, so one of 300 steps is about 0.1. A jump of a whole
      // period would be far above the bound of 1.
      constexpr int kSteps = 300;
      for (int step = 1; step <= kSteps; ++step) {
        const double before = image->EvalSurParam(ValueAt(turn, (step - 1.0) / kSteps))[0];
        ASSERT_LT(std::abs(image->EvalSurParam(ValueAt(turn, double(step) / kSteps))[0] - before), 1) << step;
      }
      // After a whole turn the curve is back at the same space point, but its u has moved on by
      // one period.
      EXPECT_NEAR(std::abs(image->EvalSurParam(turn.GetHigh())[0] - image->EvalSurParam(turn.GetLow())[0]),
                  cylinder->GetPeriodU(), 1e-6);
    }
  }
}

// The (u, v) box of a conic's p-image on a plane or a cylinder, read about the places where it turns, is the box that
// all its samples give, to the last bit, over short and long stretches, across the seam and not.
TEST_F(Shapes, AConicUVBoxIsTheSampledOne) {
  ZIMEllipse* flat = factory.CreateEllipse(6, 2, axes.GetPlane(), -3, 3);
  const ZIMPImage* onPlane = factory.CreatePImage(flat, plane, {});
  const ZIMPImage* onCylinder = factory.CreatePImage(section, cylinder, {0, 0});
  ASSERT_TRUE(onPlane && onCylinder && onCylinder->IsExact());
  for (const ZIMPImage* image : {onPlane, onCylinder}) {
    // The parameter of a conic is its angle times the major radius, so a whole turn of the flat
    // ellipse is 2π * 6, about 37.7. The pairs below are shares of that turn.
    const double turn = ZIM2PI * ZIMCast<ZIMConic>(image->GetSpaceCurve())->GetMajorRadius();
    // The stretch from 0.2 to 0.7 runs over the half turn, where the section meets the seam, and
    // the one from 0.1 to 0.1001 is short enough to hold no turning place.
    for (const auto& [from, to] : {std::pair(-0.45, 0.45), std::pair(-0.05, 0.3), std::pair(0.1, 0.1001),
                                   std::pair(0.2, 0.7), std::pair(-0.5, 0.02)}) {
      const ZIMCrvLimits limits(from * turn, to * turn);
      const ZIMSurLimits sampled = ZIMSampledUVBox(image, limits);
      const ZIMSurLimits box = image->GetUVBox(limits);
      // The byte comparison also tells the two zeros apart. The comparison after it prints both
      // boxes when they differ.
      EXPECT_EQ(std::memcmp(&box, &sampled, sizeof box), 0) << from << ' ' << to;
      EXPECT_EQ(box, sampled) << from << ' ' << to;
    }
  }
}

// A p-image keeps the (u, v) boxes of its stretches, and works them out again once its curve is bent in place.
TEST_F(Shapes, APImageBoxFollowsItsDeformedCurve) {
  // Three poles in a row along the first axis make a straight curve whose v does not change.
  ZIMNurbsCurve* bow = factory.CreateNurbsCurve(
      ZIMKnotVector(2, {0, 10}, {3, 3}),
      {axes.ToWorld(ZIMMathPoint(0, 0, 0)), axes.ToWorld(ZIMMathPoint(5, 0, 0)), axes.ToWorld(ZIMMathPoint(10, 0, 0))});
  const ZIMPImage* image = factory.CreatePImage(bow, plane, {});
  // The bend below needs a curve that can be changed, so the image must not have frozen it.
  ASSERT_TRUE(image && bow->IsModifiable());
  const ZIMCrvLimits limits(1, 9);
  const ZIMSurLimits straight = image->GetUVBox(limits);
  // Asked again over the same limits, the box must be the one given before.
  EXPECT_EQ(image->GetUVBox(limits), straight);
  EXPECT_NEAR(straight.GetHigh()[1] - straight.GetLow()[1], 0, 1e-9);

  // The middle is pulled 3 units sideways in the plane, so the v extent grows from 0 to more than
  // 1.
  bow->Deform(ZIMCrvParam(5), axes.ToWorld(ZIMMathPoint(5, -3, 0)), ZIMCrvParam(0));
  const ZIMSurLimits bent = image->GetUVBox(limits);
  // An image made after the bend has nothing kept from before, so its box is the reference.
  EXPECT_EQ(bent, factory.CreatePImage(bow, plane, {})->GetUVBox(limits));
  EXPECT_GT(bent.GetHigh()[1] - bent.GetLow()[1], 1);
}

TEST_F(Shapes, SurfaceDerivativesAndNormalsAgreeWithDifferences) {
  for (const auto& [name, surface] : Surfaces()) {
    ASSERT_TRUE(surface) << name;
    for (const ZIMSurParam& param : Grid(surface->GetLimits())) {
      for (int order = 0; order < 3; ++order) {
        const ZIMSurEvalLocal local = surface->Eval(param, order + 1);
        for (int inV : {0, 1}) {
          // The step is (1e-5, 0) for inV = 0 and (0, 1e-5) for inV = 1.
          const ZIMMathVector2D step(kStep * (1 - inV), kStep * inV);
          const ZIMSurEvalLocal after = surface->Eval(param + step, order);
          const ZIMSurEvalLocal before = surface->Eval(param - step, order);
          // Goes through the partial derivatives of this total order: for order 2 these are (0,
          // 2), (1, 1) and (2, 0).
          for (int i = 0, j = order; j >= 0; ++i, --j) {
            const ZIMMathVector rate = (after.GetDeriv(i, j) - before.GetDeriv(i, j)) / (2 * kStep);
            // A step along u raises the first index and one along v the second. From (1, 0),
            // stepping along v gives the mixed derivative (1, 1).
            ASSERT_LT((local.GetDeriv(i + 1 - inV, j + inV) - rate).Norm(), 1e-7) << name << ' ' << i << j << inV;
          }
        }
      }
      const ZIMSurEvalLocal local = surface->Eval(param, 1);
      // Measuring an angle also checks the side of the normal: one pointing the other way would be
      // π off. The call to value() throws where the surface has no normal.
      ASSERT_LT(surface->EvalNormal(param).value().GetAngleTo(Cross(local.GetDerivU(), local.GetDerivV())), 1e-12)
          << name;
    }
  }
}

TEST_F(Shapes, AnEvaluationDoesNotHangOnThePreviousOnes) {
  const auto expectSame = [](const ZIMSurEvalLocal& iFound, const ZIMSurEvalLocal& iFresh, const char* iName) {
    for (int i = 0; i <= 2; ++i) {
      for (int j = 0; i + j <= 2; ++j) {
        ASSERT_EQ(iFound.GetDeriv(i, j), iFresh.GetDeriv(i, j)) << iName << ' ' << i << j;
      }
    }
  };
  const std::vector<Row<ZIMSurface>> surfaces = Surfaces();
  for (std::size_t index = 0; index < surfaces.size(); ++index) {
    const auto& [name, surface] = surfaces[index];
    // The next surface in the table, with the first one after the last.
    const ZIMSurface* other = surfaces[(index + 1) % surfaces.size()].shape;
    const std::vector<ZIMSurParam> grid = Grid(surface->GetLimits());
    // Along an iso-u, then along an iso-v, then across both, with another surface asked in between.
    for (std::size_t first = 0; first < grid.size(); ++first) {
      // From place 7 these are 8, one step on along v, 13, one step on along u, and 28, its mirror
      // image in the grid.
      for (std::size_t second : {first + 1, first + std::size(kRatios), grid.size() - 1 - first}) {
        if (second >= grid.size()) continue;
        // The first place is asked again after the second, so whatever the second left behind in
        // the surface must not show.
        for (std::size_t at : {first, second, first}) {
          const ZIMSurEvalLocal found = surface->Eval(grid[at], 2);
          other->Eval(grid[second], 2);
          // A duplicate has not been evaluated yet, so its answer cannot depend on earlier ones.
          const auto* fresh = ZIMCast<ZIMSurface>(surface->Duplicate({}));
          expectSame(found, fresh->Eval(grid[at], 2), name);
        }
      }
    }
  }
}

TEST_F(Shapes, CurveQueriesAgreeWithDenseSampling) {
  constexpr int kCount = 400;
  for (const auto& [name, curve] : Curves()) {
    SCOPED_TRACE(name);
    // The stretch begins before the curve's own limits and ends short of them, so the queries must
    // not be tied to the limits.
    const ZIMCrvLimits limits(ValueAt(curve->GetLimits(), -0.1), ValueAt(curve->GetLimits(), 0.9));
    const ZIMPCurve* onSurface = ZIMCast<ZIMPCurve>(curve);
    ZIMMathBox sampled;
    ZIMSurLimits sampledUV;
    double length = 0;
    for (int i = 0; i <= kCount; ++i) {
      const double t = ValueAt(limits, 1.0 * i / kCount);
      sampled.AddInside(curve->EvalPoint(t));
      if (onSurface) sampledUV.AddInside(onSurface->EvalSurParam(t));
      // Adds up the chords. They are a little shorter than the arc, which is why the length is
      // compared to 1e-3 only.
      if (i > 0) length += curve->EvalPoint(t).DistanceTo(curve->EvalPoint(t - limits.GetLength() / kCount));
    }
    ZIMMathBox box = curve->GetBox(limits);
    box.Inflate(1e-12);
    EXPECT_TRUE(box.IsContaining(sampled));
    // Containing the samples is not enough, as a huge box would do that too. The diagonal bounds
    // the excess.
    EXPECT_LT(box.GetDiagonal(), 1.5 * sampled.GetDiagonal());
    // The ends are given from high to low, and the length is still positive.
    EXPECT_NEAR(curve->GetLength(limits.GetHigh(), limits.GetLow()), length, 1e-3);
    if (onSurface) {
      EXPECT_TRUE(onSurface->GetUVBox(limits).IsContaining(sampledUV, 1e-9));
      EXPECT_TRUE(ZIMExactUVBox(onSurface, limits).IsContaining(sampledUV, 1e-9));
      // The exact box must also lie within the sampled one, apart from what the samples miss
      // between them. The box of GetUVBox may be larger, so only one direction is asked of it.
      EXPECT_TRUE(sampledUV.IsContaining(ZIMExactUVBox(onSurface, limits), 1e-3));
    }

    const double t = ValueAt(limits, 0.41);
    const ZIMCrvEvalLocal local = curve->EvalAt(t, 1);
    // Stepping off at a right angle to the tangent leaves the foot of the perpendicular at t, so t
    // is the nearest parameter for so small a distance.
    const ZIMMathPoint beside = local.point + local.first.GetOrthogonal().Normalized() * 0.05;
    EXPECT_NEAR(curve->FindNearestParam(beside, limits).GetValue(), t, 1e-8);
    // A start value one unit away must lead to the same place.
    EXPECT_NEAR(curve->FindNearestParam(beside, limits, ZIMCrvParam(t + 1)).GetValue(), t, 1e-8);
    if (const auto line = curve->GetMathLine()) {
      // The line must have its origin at the curve's parameter 0 and run in the same sense.
      // Multiplying by the speed turns the curve's parameter into a length.
      EXPECT_LT(line->EvalPoint(t * local.first.Norm()).DistanceTo(local.point), 1e-9);
    } else if (const auto circle = curve->GetMathCircle()) {
      // The normal crossed with the radius vector is the direction of travel times the radius, so
      // a circle that turned the other way would fail here.
      const ZIMMathVector turning = Cross(circle->GetPlane().GetNormal(), local.point - circle->GetCenter());
      EXPECT_LT((turning - local.first.Normalized() * circle->GetRadius()).Norm(), 1e-9);
    }
  }
}

// A p-circle on a plane has its exact box in closed form, which GetBox gives: it holds every point of the stretch, its
// sides touch them, and it lies within the box of pieces; on another surface there is none.
TEST_F(Shapes, APCircleOnAPlaneIsBoxedExactly) {
  constexpr int kCount = 2000;
  // Takes the box by value, so the caller's box keeps its size.
  const auto grown = [](ZIMMathBox iBox, double iMargin) {
    iBox.Inflate(iMargin);
    return iBox;
  };
  const struct {
    const char* name;
    ZIMPCircle* circle;
  } rows[] = {
      {"a short arc", factory.CreatePCircle(3, {1, 2}, 0.2, 0.9, plane)},
      {"an arc past a half turn", factory.CreatePCircle(2.5, {-4, 1}, -1, 3, plane)},
      {"a whole turn", factory.CreatePCircle(1.5, {0, 0}, 0, ZIM2PI, plane)},
      {"a clockwise arc", factory.CreatePCircle(3, {1, 2}, 1, 4, plane, ZIMCrvLimits(2, 12), -1)},
  };
  for (const auto& [name, circle] : rows) {
    SCOPED_TRACE(name);
    const ZIMCrvLimits limits = circle->GetLimits();
    ZIMMathBox sampled;
    for (int i = 0; i <= kCount; ++i) sampled.AddInside(circle->EvalPoint(ValueAt(limits, 1.0 * i / kCount)));
    const std::optional<ZIMMathBox> exact = circle->GetBoxOnPlane(limits);
    ASSERT_TRUE(exact);
    EXPECT_TRUE(grown(*exact, 1e-12).IsContaining(sampled));
    // Samples can miss an extreme by the height of half a step. For the whole turn of radius 1.5
    // that is 1.5 * 0.00157² / 2, about 2e-6, which is within 1e-5.
    EXPECT_TRUE(grown(sampled, 1e-5).IsContaining(*exact));
    EXPECT_TRUE(grown(circle->GetBoxOfPieces(limits), 1e-12).IsContaining(*exact));
    EXPECT_EQ(circle->GetBox(limits), *exact);
  }
  // Null here means that the closed form does not apply to a sphere, not that the arc is refused.
  EXPECT_FALSE(factory.CreatePCircle(3, {10, 2}, -1, 3, sphere)->GetBoxOnPlane(ZIMCrvLimits(-3, 9)));
}

// On a surface of revolution the meridians of a cylinder or a cone are lines, the parallels and the meridians of a
// sphere or a torus are circles, and a slanted p-line is neither; each form holds the curve's points.
TEST_F(Shapes, IsoLinesOfSurfacesOfRevolutionAreLinesOrCircles) {
  ZIMFilletSurface* rolled =
      factory.CreateFilletSurface(factory.CreateTorus(axes, 9, 3, 0, 2, 0, 1), {{plane, 1}, {cylinder, -1}}, 3);
  struct Case {
    const char* name;
    const ZIMPLine* line;
    bool isStraight;
    bool isRound;
  };
  // A p-line with u fixed is a meridian and one with v fixed a parallel. The helix changes both
  // and expects neither form.
  const std::vector<Case> cases{{"meridian of a cylinder", factory.CreatePLine({2, -5}, {2, 5}, cylinder), true, false},
                                {"parallel of a cylinder", factory.CreatePLine({-4, 3}, {6, 3}, cylinder), false, true},
                                {"helix on a cylinder", factory.CreatePLine({-4, -5}, {6, 5}, cylinder), false, false},
                                {"meridian of a cone", factory.CreatePLine({7, -3}, {7, 4}, cone), true, false},
                                {"parallel of a cone", factory.CreatePLine({15, 2}, {5, 2}, cone), false, true},
                                {"meridian of a sphere", factory.CreatePLine({12, -9}, {12, 10}, sphere), false, true},
                                {"parallel of a torus", factory.CreatePLine({40, 8}, {20, 8}, torus), false, true},
                                {"section of a fillet", factory.CreatePLine({1, 0.5}, {1, 2.5}, rolled), false, true}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(row.line);
    const std::optional<ZIMMathLine> line = row.line->GetMathLine();
    const std::optional<ZIMMathCircle> circle = row.line->GetMathCircle();
    // Both answers are checked on each row, so a line must not pass for a circle as well, or the
    // reverse.
    EXPECT_EQ(line.has_value(), row.isStraight);
    EXPECT_EQ(circle.has_value(), row.isRound);
    for (double ratio : kRatios) {
      const ZIMMathPoint point = row.line->EvalPoint(ValueAt(row.line->GetLimits(), ratio));
      if (line) {
        EXPECT_LT(line->EvalPoint(Projection(point, *line)).DistanceTo(point), 1e-9);
      }
      if (circle) {
        EXPECT_NEAR(point.DistanceTo(circle->GetCenter()), circle->GetRadius(), 1e-9);
        // The right distance from the centre alone would also hold elsewhere on a sphere. Together
        // with the distance from the plane it means the circle.
        EXPECT_NEAR(Dot(point - circle->GetCenter(), circle->GetPlane().GetNormal()), 0, 1e-9);
      }
    }
  }
}

// A section of a fillet keeps its circle while the fillet takes new limits, and follows its torus once that is read
// anew in place.
TEST_F(Shapes, AnIsoCircleFollowsItsReshapedSurface) {
  ZIMTorus* basic = factory.CreateTorus(axes, 9, 3, 0, 2, 0, 1);
  ZIMFilletSurface* rolled = factory.CreateFilletSurface(basic, {{plane, 1}, {cylinder, -1}}, 3);
  const ZIMPLine* pline = factory.CreatePLine({1, 0.5}, {1, 2.5}, rolled);
  ASSERT_TRUE(pline);
  // Asks for the circle anew at each call, so a circle kept by the p-line is tested against the
  // surface as it is now.
  const auto holdsItsPoints = [&] {
    const std::optional<ZIMMathCircle> circle = pline->GetMathCircle();
    if (!circle) return false;
    for (double ratio : kRatios) {
      const ZIMMathPoint point = pline->EvalPoint(ValueAt(pline->GetLimits(), ratio));
      if (std::abs(point.DistanceTo(circle->GetCenter()) - circle->GetRadius()) > 1e-9 ||
          std::abs(Dot(point - circle->GetCenter(), circle->GetPlane().GetNormal())) > 1e-9)
        return false;
    }
    return true;
  };
  EXPECT_TRUE(holdsItsPoints());
  // New limits on the fillet do not move its points, so the circle must still hold.
  rolled->Extend({0, 0, 24, 4.5});
  EXPECT_TRUE(holdsItsPoints());
  ZIMQRXStream written;
  factory.CreateTorus({{1, 0, 4}, {1, 2, 2}, {2, 1, -2}}, 11, 2, 0, 2, 0, 1.5)->Write(written);
  ZIMQRXStream read(written.GetBytes());
  // Reads another torus, of other radii and in another place, into the same object. The fillet
  // still refers to it, so its section moves although neither the fillet nor the p-line was
  // touched.
  basic->Read(read);
  // A failed read could leave the old torus in place, and the last check would then prove nothing.
  ASSERT_FALSE(read.HasFailed());
  EXPECT_TRUE(holdsItsPoints());
}

TEST_F(Shapes, IsoLinesOfSurfacesOfRevolutionHaveTightBoxes) {
  ZIMFilletSurface* rolled =
      factory.CreateFilletSurface(factory.CreateTorus(axes, 9, 3, 0, 2, 0, 1), {{plane, 1}, {cylinder, -1}}, 3);
  const std::vector<Row<ZIMPLine>> lines{{"parallel of a torus", factory.CreatePLine({40, 8}, {20, 8}, torus)},
                                         {"meridian of a torus", factory.CreatePLine({30, 2}, {30, 14}, torus)},
                                         {"meridian of a sphere", factory.CreatePLine({12, -9}, {12, 10}, sphere)},
                                         {"parallel of a sphere", factory.CreatePLine({-3, 4}, {35, 4}, sphere)},
                                         {"section of a fillet", factory.CreatePLine({1, 0.5}, {1, 2.5}, rolled)}};
  for (const auto& [name, line] : lines) {
    SCOPED_TRACE(name);
    // Only curved iso-lines are meant here: one that is a straight line does not belong in the
    // table.
    ASSERT_TRUE(line && line->IsIsoParametric() && !line->GetMathLine());
    const ZIMCrvLimits limits = line->GetLimits();
    ZIMMathBox sampled;
    for (int i = 0; i <= 400; ++i) sampled.AddInside(line->EvalPoint(ValueAt(limits, i / 400.0)));
    const ZIMMathBox box = line->GetBox(limits);
    EXPECT_TRUE(box.IsContaining(sampled.GetLow(), 1e-9) && box.IsContaining(sampled.GetHigh(), 1e-9));
    // Each corner of the box must lie near the samples' box, so the box may not be loose. The 1e-3
    // covers the extremes that fall between two samples.
    EXPECT_TRUE(sampled.IsContaining(box.GetLow(), 1e-3) && sampled.IsContaining(box.GetHigh(), 1e-3));
    // A face border takes the box from the stretch's (u, v) box that it works out anyway.
    EXPECT_EQ(line->GetBoxSource(), ZIMPCurve::BoxSource::kUVBox);
  }
}

TEST_F(Shapes, SurfaceBoxesInversionsAndIsoCurvesHold) {
  for (const auto& [name, surface] : Surfaces()) {
    SCOPED_TRACE(name);
    const ZIMSurLimits limits = surface->GetLimits();
    // The box is asked for over the whole reach of kRatios, so it must hold the places beyond the
    // limits too.
    const ZIMMathBox box = surface->GetBox({ZIMSurParam(-0.13, -0.13, limits), ZIMSurParam(1.11, 1.11, limits)});
    ZIMMathBox sampled;
    for (const ZIMSurParam& param : Grid(limits)) {
      const ZIMMathPoint point = surface->EvalPoint(param);
      sampled.AddInside(point);
      ASSERT_TRUE(box.IsContaining(point, 1e-12));
      const std::vector<ZIMSurParam> found = surface->GetParams(point);
      // An analytic surface gives back exactly the one place, since the grid avoids poles and
      // seams. The other surfaces have no inversion and give an empty list.
      ASSERT_EQ(found.size(), surface->GetCanonicalSurface() ? 1u : 0u);
      for (const ZIMSurParam& inverse : found) ASSERT_LT(inverse.DistanceTo(param), 1e-9);
    }
    EXPECT_LT(box.GetDiagonal(), 1.5 * sampled.GetDiagonal());

    // Strips end to end, one way and then the other: each box holds the points of its strip, and together they make
    // the box of the whole where that is exact.
    constexpr int kStrips = 4;
    const ZIMMathBox whole = surface->GetBox(limits);
    for (const bool isAlongU : {true, false}) {
      ZIMMathBox joined;
      for (int strip = 0; strip < kStrips; ++strip) {
        // Neighbouring strips share their border: with four of them the second runs from 0.25 to
        // 0.5.
        const double from = static_cast<double>(strip) / kStrips, to = static_cast<double>(strip + 1) / kStrips;
        const ZIMSurLimits part = isAlongU ? ZIMSurLimits(ZIMSurParam(from, 0, limits), ZIMSurParam(to, 1, limits))
                                           : ZIMSurLimits(ZIMSurParam(0, from, limits), ZIMSurParam(1, to, limits));
        const ZIMMathBox stripBox = surface->GetBox(part);
        for (const double u : {0.0, 0.3, 0.7, 1.0}) {
          for (const double v : {0.0, 0.4, 1.0}) {
            // The shares are taken within the strip, and its corners are among them.
            ASSERT_TRUE(stripBox.IsContaining(surface->EvalPoint(ZIMSurParam(u, v, part)), 1e-12));
          }
        }
        joined.AddInside(stripBox);
      }
      // The analytic surfaces have exact boxes; the others may take some room.
      if (!surface->GetCanonicalSurface()) continue;
      // Sums the distances of the low and the high corners, so both must agree for the sum to stay
      // small.
      EXPECT_LT(joined.GetLow().DistanceTo(whole.GetLow()) + joined.GetHigh().DistanceTo(whole.GetHigh()), 1e-9);
    }

    const ZIMSurParam through(0.3, 0.6, limits);
    for (ZIMIsoDirection direction : {kConstantU, kConstantV}) {
      const ZIMCurve* iso = surface->CreateIsoCurve(direction, through);
      for (double end : {0, 1}) {
        // On a curve of constant u, v runs from its low to its high limit, and the other way
        // about. The ends of the curve must meet the ends of that run in this order.
        const ZIMSurParam place =
            direction == kConstantU ? ZIMSurParam(0.3, end, limits) : ZIMSurParam(end, 0.6, limits);
        EXPECT_LT(iso->EvalPoint(ZIMCrvParam(end, iso->GetLimits())).DistanceTo(surface->EvalPoint(place)), 1e-9);
      }
      const ZIMMathPoint point = surface->EvalPoint(through);
      EXPECT_LT(iso->EvalPoint(iso->FindNearestParam(point, iso->GetLimits())).DistanceTo(point), 1e-9);
      // The circular directions are a set of bits, so the test for one direction is a mask. A
      // circle must come out exactly where the surface names the direction as circular.
      EXPECT_EQ(iso->IsATypeOf(kCircleType),
                (static_cast<int>(surface->GetCircularDirections()) & static_cast<int>(direction)) != 0);
    }
  }
}

TEST_F(Shapes, ExtendingAFrozenCurveMovesNoPoint) {
  for (const auto& [name, curve] : Curves()) {
    SCOPED_TRACE(name);
    const ZIMCrvLimits limits = curve->GetLimits();
    // The new limits reach a little further on both sides than the places in kRatios, so those
    // places end up inside.
    const ZIMCrvLimits wanted(ValueAt(limits, -0.15), ValueAt(limits, 1.15));
    std::vector<ZIMMathPoint> before;
    for (double ratio : kRatios) before.push_back(curve->EvalPoint(ValueAt(limits, ratio)));
    curve->Freeze();
    // The moment must be taken before Extend, as the question is whether a change came after it.
    const ZIMShapeMoment moment = ZIMShapeEdits::Now(curve);
    EXPECT_TRUE(curve->Extend(wanted));
    // What was kept from the former limits is worked out again.
    EXPECT_TRUE(ZIMShapeEdits::IsRelinkedSince(curve, moment));
    EXPECT_EQ(curve->GetLimits(), wanted);
    // Some kinds cannot reach so far, so the answer is not checked. The limits must then have
    // stopped within the maximal ones.
    curve->Extend(ZIMCrvLimits(-500, 500));
    EXPECT_TRUE(curve->GetMaxLimits().IsContaining(curve->GetLimits()));
    for (std::size_t i = 0; i < before.size(); ++i) {
      const double t = ValueAt(limits, kRatios[i]);
      // Points within the former limits must not move at all. Those beyond may differ by rounding,
      // since they were evaluated past the limits before and lie within them now.
      EXPECT_LE(curve->EvalPoint(t).DistanceTo(before[i]), limits.IsContaining(ZIMCrvParam(t)) ? 0 : 1e-10);
    }
    // Going back to the former limits is refused: a frozen curve may grow but not shrink.
    EXPECT_THROW(curve->SetLimits(limits), ZIMGeometricObjectsInternalError);
  }
}

TEST_F(Shapes, ExtendingAFrozenSurfaceMovesNoPoint) {
  for (const auto& [name, surface] : Surfaces()) {
    SCOPED_TRACE(name);
    const ZIMSurLimits limits = surface->GetLimits();
    // The four sides go out by different shares, and beyond the outer places of the grid only on
    // the upper sides and in low v.
    const ZIMSurLimits wanted(ZIMSurParam(-0.1, -0.15, limits), ZIMSurParam(1.15, 1.15, limits));
    const std::vector<ZIMSurParam> grid = Grid(limits);
    std::vector<ZIMMathPoint> before;
    for (const ZIMSurParam& param : grid) before.push_back(surface->EvalPoint(param));
    surface->Freeze();
    const ZIMShapeMoment moment = ZIMShapeEdits::Now(surface);
    EXPECT_TRUE(surface->Extend(wanted));
    // What was kept from the former limits is worked out again, whether or not the maximal limits had to grow.
    EXPECT_TRUE(ZIMShapeEdits::IsRelinkedSince(surface, moment));
    EXPECT_EQ(surface->GetLimits(), wanted);
    surface->Extend({-500, -500, 500, 500});
    EXPECT_TRUE(surface->GetMaxLimits().IsContaining(surface->GetLimits()));
    // Asked again, one that grows no more, or cannot grow at all, stays as it was and tells of no change.
    const ZIMShapeMoment reached = ZIMShapeEdits::Now(surface);
    // Read before the second request, to find out whether that one still made the maximal limits
    // grow.
    const ZIMSurLimits reach = surface->GetMaxLimits();
    surface->Extend({-500, -500, 500, 500});
    // The check applies only to a surface that had nothing left to gain. One whose maximal limits
    // grew again has rightly told of a change.
    if (surface->GetMaxLimits() == reach) {
      EXPECT_FALSE(ZIMShapeEdits::IsRelinkedSince(surface, reached));
    }
    for (std::size_t i = 0; i < grid.size(); ++i) {
      // As with the curves, former inner points must be the same to the last bit and outer ones to
      // within 1e-10.
      ASSERT_LE(surface->EvalPoint(grid[i]).DistanceTo(before[i]), limits.IsContaining(grid[i]) ? 0 : 1e-10);
    }
    EXPECT_THROW(surface->SetLimits(limits), ZIMGeometricObjectsInternalError);
  }
}

// Spans appended to a spline surface evaluate as those of a surface made with them, even where the place asked before
// lay on the former end span, and no former point moves.
TEST(SplineSurfaces, AppendedSpansEvaluateAsThoseOfASurfaceMadeWithThem) {
  ZIMGeoFactory factory;
  const ZIMKnotVector linear(1, {0, 1}, {2, 2});
  ZIMNurbsSurface* surface = factory.CreateNurbsSurface(linear, linear, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}});
  // Asking on the end span first matters: a span remembered from this call must not be used for
  // places on the appended one.
  const ZIMMathPoint former = surface->EvalPoint({0.9, 0.5});
  // The patch starts at u = 1 with the two poles that end the surface, so they join, and rises to
  // a height of 1 at u = 2.
  surface->Append(true, {ZIMKnotVector(1, {1, 2}, {2, 2}), linear, {{1, 0, 0}, {1, 1, 0}, {2, 0, 1}, {2, 1, 1}}});
  const ZIMSplineSurfaceData whole = surface->GetDefinition();
  const ZIMNurbsSurface* made = factory.CreateNurbsSurface(whole.knotsU, whole.knotsV, whole.poles, whole.weights);
  // The first and the last place lie on the new span and the middle one on the former. Distances
  // of exactly 0 are asked for.
  for (const ZIMSurParam& param : {ZIMSurParam(1.5, 0.5), {0.9, 0.5}, {1.9, 0.2}}) {
    EXPECT_EQ(surface->EvalPoint(param).DistanceTo(made->EvalPoint(param)), 0) << param[0] << ' ' << param[1];
  }
  EXPECT_EQ(surface->EvalPoint({0.9, 0.5}).DistanceTo(former), 0);
}

// A p-circle on a frozen surface takes the box of one of the same definition there, until spans are appended where it
// runs past the surface's end: its box is then that of a circle on a surface made with them.
TEST(SplineSurfaces, ACircleOnAFrozenSurfaceIsBoxedAsOneOfTheSameDefinition) {
  ZIMGeoFactory factory;
  const ZIMKnotVector linear(1, {0, 1}, {2, 2});
  ZIMNurbsSurface* surface = factory.CreateNurbsSurface(linear, linear, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}});
  surface->Freeze();
  // With the centre at u = 0.9 and a radius of 0.3 the circle reaches u = 1.2, past the end of the
  // surface at 1.
  const auto circleOn = [&](ZIMSurface* iSurface) { return factory.CreatePCircle(0.3, {0.9, 0.5}, 0, 5, iSurface); };
  const ZIMPCircle* first = circleOn(surface);
  const ZIMMathBox flat = first->GetBox(first->GetLimits());
  EXPECT_NEAR(flat.GetHigh()[2] - flat.GetLow()[2], 0, 1e-12);
  // A second circle of the same numbers on the same frozen surface must get the very same box.
  EXPECT_EQ(circleOn(surface)->GetBox(first->GetLimits()), flat);

  surface->Append(true, {ZIMKnotVector(1, {1, 2}, {2, 2}), linear, {{1, 0, 0}, {1, 1, 0}, {2, 0, 1}, {2, 1, 1}}});
  const ZIMSplineSurfaceData whole = surface->GetDefinition();
  ZIMNurbsSurface* made = factory.CreateNurbsSurface(whole.knotsU, whole.knotsV, whole.poles, whole.weights);
  // After the append a circle of the same numbers must not be given the flat box from before.
  const ZIMMathBox raised = circleOn(surface)->GetBox(first->GetLimits());
  EXPECT_EQ(raised, circleOn(made)->GetBox(first->GetLimits()));
  // At u = 1.2 the appended span has risen to 0.2, so the box must be higher than 0.1.
  EXPECT_GT(raised.GetHigh()[2], 0.1);
}

TEST_F(Shapes, ExtensionStopsShortOfATurnAnApexAndAFold) {
  ZIMCircle* arc = factory.CreateCircle(2, axes.GetPlane(), 1, 2);
  EXPECT_FALSE(arc->Extend(ZIMCrvLimits(-50, 50)));
  // The arc grows evenly about its middle angle 1.5 until it is a whole turn, so it starts at the
  // angle 1.5 - π, times the radius 2.
  EXPECT_NEAR(arc->GetStartLimit().GetValue(), 2 * (1.5 - ZIMPI), 1e-12);
  EXPECT_TRUE(arc->IsClosed());
  // Both ends of the closed circle are one space point, but their parameters still count as
  // distinct.
  EXPECT_EQ(arc->CompareParams(arc->GetStartLimit(), arc->GetEndLimit()), ZIMParamRelation::kDistinct);
  EXPECT_EQ(arc->CompareParams(arc->GetEndLimit(), arc->GetEndLimit()), ZIMParamRelation::kSame);

  EXPECT_FALSE(cone->Extend({5, 0, 6, 100}));
  // The extension stops 0.001 before the apex, measured in space. At the apex itself, v = 6 / sin
  // 0.5, there is no normal.
  EXPECT_NEAR(cone->EvalPoint(cone->GetLimits().GetHigh()).DistanceTo(cone->GetApex()), 0.001, 1e-9);
  EXPECT_FALSE(cone->EvalNormal({5, 6 / std::sin(0.5)}));

  // x = t - t² / 20 turns back at t = 10.
  ZIMNurbsCurve* slowing =
      factory.CreateNurbsCurve(ZIMKnotVector::Clamped(2, {0, 2}), {{0, 0, 0}, {1, 0, 0}, {1.8, 0, 0}});
  EXPECT_FALSE(slowing->Extend(ZIMCrvLimits(0, 30)));
  // The tolerance puts the end between 9.01 and 9.99: close to the fold at 10, but short of it.
  EXPECT_NEAR(slowing->GetEndLimit().GetValue(), 9.5, 0.49);

  // The sections of the fillet shrink to a point at u = -40.
  EXPECT_FALSE(variable->Extend({-100, 0, 0, 8}));
  // Likewise this accepts from -39.9 to -30.1, short of the point at -40.
  EXPECT_NEAR(variable->GetLimits().GetLowU(), -35, 4.9);
  // The radius 4 + u / 10 is 1 at u = -30.
  EXPECT_NEAR(variable->GetRadius({-30, 1}), 1, 1e-9);

  // The u of this p-curve equals its parameter, from 0 to 4, so it meets the seam at 5π.
  ZIMPNurbs* toSeam = factory.CreatePNurbs(cylinder, ZIMKnotVector::Clamped(1, {0, 4}), {{0, 1}, {4, 2}});
  EXPECT_FALSE(toSeam->Extend(ZIMCrvLimits(0, 40)));
  EXPECT_NEAR(toSeam->GetEndLimit().GetValue(), 5 * ZIMPI, 1e-9);
}

TEST_F(Shapes, SeamsPolesAndBreaks) {
  // The point lies on the seam, so it has two places, one period of 10π apart.
  const std::vector<ZIMSurParam> twins = cylinder->GetParams(axes.ToWorld(ZIMMathPoint(-5, 0, 2)));
  ASSERT_EQ(twins.size(), 2u);
  EXPECT_NEAR(twins[1][0] - twins[0][0], 10 * ZIMPI, 1e-9);
  EXPECT_TRUE(cylinder->IsClosedInU() && !cylinder->IsClosedInV() && cylinder->AreDistinct(twins[0], twins[1]));
  // A place is not distinct from itself, a negative zero among its parameters or not.
  EXPECT_FALSE(cylinder->AreDistinct(twins[1], twins[1]) || cylinder->AreDistinct({-0.0, 2}, {-0.0, 2}));
  // The point is 0.01 off the cylinder, which is too far for an inversion.
  EXPECT_TRUE(cylinder->GetParams(axes.ToWorld(ZIMMathPoint(5.01, 0, 2))).empty());
  // At the pole the u derivative vanishes and a cross product gives no direction, so the normal
  // has to come from the sphere itself. The v there is the radius 7 times π/2.
  EXPECT_LT(sphere->EvalNormal({1, 7 * ZIMPIBY2}).value().GetAngleTo(axes.GetThirdDirection()), 1e-12);

  // The hint is one twin, the middle and the other twin in turn. The whole loop must run from -5π
  // to 5π for each, since it would leave the surface if it started at the upper twin.
  for (const ZIMSurParam& near : {twins[0], ZIMSurParam(), twins[1]}) {
    const ZIMPImage* loop = factory.CreatePImage(section, cylinder, near);
    EXPECT_LT(loop->EvalSurParam(loop->GetStartLimit()).DistanceTo({-5 * ZIMPI, -3}), 1e-9);
    EXPECT_LT(loop->EvalSurParam(loop->GetEndLimit()).DistanceTo({5 * ZIMPI, -3}), 1e-9);
  }

  const ZIMPLine* iso = factory.CreatePLine({2, 9}, {25, 9}, wave);
  EXPECT_EQ(iso->GetLimits(), ZIMCrvLimits(2, 25));
  // The maximal limits are the u limits of the surface, as the p-line runs along u with u as its
  // parameter.
  EXPECT_EQ(iso->GetMaxLimits(), ZIMCrvLimits(0, 30));
  const std::vector<double> breaks = iso->GetBreaks(iso->GetLimits());
  // The breaks are the inner u knots 8 and 20 of the surface that the line crosses.
  ASSERT_EQ(breaks.size(), 2u);
  EXPECT_NEAR(breaks[0], 8, 1e-9);
  EXPECT_NEAR(breaks[1], 20, 1e-9);
}

TEST_F(Shapes, ConicsPassThroughTheSamePointsOnlyWithTheSameNumbers) {
  const ZIMMathPoint origin = axes.GetOrigin();
  const ZIMMathVector slant = axes.ToWorld(ZIMMathVector(5, 0, 3));
  const ZIMMathVector side = axes.GetSecondDirection();
  const double major = std::hypot(5, 3);
  // The major radius is the same for all rows, so they differ only in centre, directions, minor
  // radius and stretch.
  const auto make = [&](const ZIMMathPoint& iCentre, const ZIMMathVector& iFirst, const ZIMMathVector& iSecond,
                        double iMinor, double iStart, double iEnd) -> const ZIMConic* {
    return factory.CreateEllipse(major, iMinor, {iCentre, iFirst, iSecond}, iStart, iEnd);
  };
  const ZIMConic* conic = make(origin, slant, side, 5, -1, 2);
  // This is the next larger double in x, the smallest shift there is. It shows that the comparison
  // allows no tolerance.
  const ZIMMathPoint aside(std::nextafter(origin[0], 1e9), origin[1], origin[2]);
  const ZIMMathPlane across(origin, axes.GetFirstDirection(), side);
  const struct {
    const char* name;
    const ZIMConic* other;
    bool isSame;
  } rows[] = {
      {"a copy over another stretch", make(origin, slant, side, 5, 0.5, 3), true},
      {"run backwards", make(origin, slant, -side, 5, -2, 1), true},
      {"started from the other end of the major axis", make(origin, -slant, side, 5, -1, 2), true},
      {"both directions negated", make(origin, -slant, -side, 5, -1, 2), true},
      {"a bit narrower", make(origin, slant, side, std::nextafter(5.0, 0.0), -1, 2), false},
      {"a bit aside", make(aside, slant, side, 5, -1, 2), false},
      {"in another plane", make(origin, slant, axes.GetThirdDirection(), 5, -1, 2), false},
  };
  for (const auto& row : rows) {
    ASSERT_TRUE(row.other) << row.name;
    EXPECT_EQ(conic->HasSamePointsAs(*row.other), row.isSame) << row.name;
    // Asked both ways round, as the relation must not depend on which conic asks.
    EXPECT_EQ(row.other->HasSamePointsAs(*conic), row.isSame) << row.name;
  }
  // A circle and an ellipse of equal radii are not one conic.
  const ZIMConic* round = factory.CreateCircle(5, across, -1, 1);
  // The points are the same in space here, but the kinds differ, and that is enough for a no.
  EXPECT_FALSE(round->HasSamePointsAs(*factory.CreateEllipse(5, 5, across, -1, 1)));
  EXPECT_TRUE(round->HasSamePointsAs(*factory.CreateCircle(5, across, 2, 3)));
}

TEST_F(Shapes, CopiesAndRecordingsEvaluateToTheSameBits) {
  ZIMGeoFactory target;
  const ZIMCurve* previousCurve = nullptr;
  for (const auto& [name, curve] : Curves()) {
    // One copy goes through a stream into another factory and the other is a duplicate. Both must
    // meet the same demands.
    for (const ZIMCurve* copy : {ThroughStream(curve, target), ZIMCast<ZIMCurve>(curve->Duplicate({}))}) {
      ASSERT_TRUE(copy) << name;
      // The comparison with the previous row makes sure that HasSameGeometry can also say no. In
      // the first round that row is null, and the answer must be no as well.
      EXPECT_TRUE(copy->HasSameGeometry(curve) && !copy->HasSameGeometry(previousCurve)) << name;
      EXPECT_TRUE(copy->GetLimits() == curve->GetLimits() && copy->GetMaxLimits() == curve->GetMaxLimits()) << name;
      EXPECT_EQ(copy->EvalPoint(ValueAt(copy->GetLimits(), 0.3)), curve->EvalPoint(ValueAt(curve->GetLimits(), 0.3)))
          << name;
    }
    previousCurve = curve;
  }
  const ZIMSurface* previous = nullptr;
  for (const auto& [name, surface] : Surfaces()) {
    for (const ZIMSurface* copy : {ThroughStream(surface, target), ZIMCast<ZIMSurface>(surface->Duplicate({}))}) {
      ASSERT_TRUE(copy) << name;
      EXPECT_TRUE(copy->HasSameGeometry(surface)) << name;
      // The variable fillet is the one row that equals its predecessor: the rational spline before
      // it has the same poles, knots and weights as the fillet's base.
      EXPECT_EQ(copy->HasSameGeometry(previous), surface == variable) << name;
      EXPECT_TRUE(copy->GetLimits() == surface->GetLimits() && copy->GetMaxLimits() == surface->GetMaxLimits()) << name;
      EXPECT_EQ(copy->EvalPoint({3, 4}), surface->EvalPoint({3, 4})) << name;
    }
    previous = surface;
  }
}

TEST_F(Shapes, DamagedRecordingsAreRefusedOrHarmless) {
  int refused = 0;
  for (const auto& [name, curve] : Curves()) {
    ZIMQRXStream written;
    written.WriteGeometryQ9("shape", curve);
    // Damages one byte in 13, each in a fresh copy of the recording, so the damages do not add up.
    for (std::size_t at = 0, size = written.GetBytes().size(); at < size; at += 13) {
      std::vector<std::byte> bytes = written.GetBytes();
      // A nonzero mask is sure to change the byte.
      bytes[at] ^= std::byte{0x5a};
      ZIMGeoFactory target;
      if (const ZIMCurve* read = ZIMCast<ZIMCurve>(ZIMQRXStream(bytes).ReadGeometryQ9("shape", &target))) {
        // Damage may go unnoticed, for instance in a coordinate. The curve read must then still
        // evaluate to finite numbers.
        ASSERT_TRUE(read->EvalPoint(read->GetStartLimit()).IsFinite()) << name << ' ' << at;
      } else {
        ++refused;
        // A refused recording must leave nothing in the factory, not even the surface or curve
        // that was read before the damaged part.
        ASSERT_EQ(target.GetNbObjects(), 0) << name << ' ' << at;
      }
    }
  }
  // Without a refusal the branch above would have checked nothing.
  EXPECT_GT(refused, 0);
}

TEST_F(Shapes, DegenerateInputCreatesNothing) {
  // Counted after the fixture has made its shapes, so that the end can tell whether a refused
  // creation left a helper object behind.
  const int count = factory.GetNbObjects();
  const ZIMMathPoint point(1, 2, 3);
  // The rows break different rules. An angle range of 7 exceeds 2π, a minor radius of 2 exceeds
  // the major one of 1, the directions (2, 4, 6) and (3, 6, 9) are parallel, and the cone's radius
  // at v = -9 would be 1 - 9 * sin 0.5, about -3.3. The section fits neither the plane nor the
  // spline surface.
  const std::vector<const ZIMGeometry*> results{factory.CreateLine(point, point),
                                                factory.CreateLine(point, ZIMMathPoint(NAN, 0, 0)),
                                                factory.CreateCircle(0, axes.GetPlane()),
                                                factory.CreateCircle(1, axes.GetPlane(), 0, 7),
                                                factory.CreateEllipse(1, 2, axes.GetPlane()),
                                                factory.CreateNurbsCurve({}, {point}),
                                                factory.CreateNurbsCurve({}, {point, {0, 0, 0}}, {1, -1}),
                                                factory.CreateInterpolation({point, point}, {}),
                                                factory.CreatePLine({1, 1}, {1, 1}, plane),
                                                factory.CreatePLine({1, 1}, {2, 1}, nullptr),
                                                factory.CreatePCircle(1, {0, 0}, 2, 1, plane),
                                                factory.CreatePNurbs(plane, {}, {{0, 0}, {NAN, 0}}),
                                                factory.CreatePImage(section, plane, {}),
                                                factory.CreatePImage(section, wave, {}),
                                                factory.CreatePlane(point, ZIMMathVector()),
                                                factory.CreatePlane(point, {2, 4, 6}, {3, 6, 9}),
                                                factory.CreateCylinder(axes, 1, 2, 2, 0, 1),
                                                factory.CreateCone(axes, 1, 0.5, -9, 2, 0, 1),
                                                factory.CreateSphere(axes, NAN),
                                                factory.CreateTorus(axes, 3, 0, 0, 1, 0, 1),
                                                factory.CreateTabulatedCylinder(nullptr, {}, 0, 1),
                                                factory.CreateNurbsSurface({}, {}, {point, point, point, point}),
                                                factory.CreateFilletSurface(cylinder, {{plane, 1}, {}}, 5)};
  // The index printed on failure is the place of the row in the list, counted from 0.
  for (std::size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i], nullptr) << i;
  EXPECT_EQ(factory.GetNbObjects(), count);
  // A knot vector is a value and cannot come back as null, so the repeated knot 1 throws instead.
  EXPECT_THROW(ZIMKnotVector(2, {0, 1, 1}, {3, 1, 3}), ZIMGeometricObjectsInternalError);
}

}  // namespace
