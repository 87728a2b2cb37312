// Surface intersections from given points and along guides, their extension, and the local questions.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "base/ZIMError.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geoops/connect/ZIMConnect.h"
#include "geoops/connect/ZIMConnectPiece.h"
#include "geoops/connect/ZIMConstantFilletTool.h"
#include "geoops/distance/nearest_point.h"
#include "geoops/intersection/ZIMHomotopy3Sur.h"
#include "geoops/intersection/ZIMIntersectionSurSurTg.h"
#include "geoops/intersection/ZIMIntersectionSurSurWithInits.h"
#include "geoops/intersection/ZIMTangentSurSurSingular.h"
#include "geoops/intersection/int_curve_extension.h"
#include "geoops/intersection/surface_contact.h"
#include "support/surface_pairs.h"

namespace {

using Recipe = SurfaceRecipe;
using enum ZIMIntersectionSign;
constexpr ZIMMathVector kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};
constexpr double kAccuracy = 1e-5;

// The reach stays at the default of the recipe, which makes the plane a square from -40 to 40.
// Expected ends and lengths such as 80 below depend on it.
Recipe Plane(ZIMMathPoint iOrigin, ZIMMathVector iNormal) { return {Recipe::kPlane, iOrigin, iNormal}; }
Recipe Cylinder(ZIMMathPoint iOrigin, ZIMMathVector iAxis, double iRadius) {
  return {Recipe::kCylinder, iOrigin, iAxis, iRadius};
}
/// A quarter of a cylinder that starts at its top, as a fillet under the plane z = 0 does.
Recipe Round(ZIMMathPoint iOnTop, ZIMMathVector iAxis, double iRadius) {
  // The axis lies one radius under iOnTop, and the quarter turns from +z by the right-hand rule.
  // About x it goes towards -y: Round({0, 10, 0}, kX, 10) runs from (0, 10, 0) to (0, 0, -10).
  // About y it goes towards +x.
  return {Recipe::kCylinder, iOnTop - iRadius * kZ, iAxis, iRadius, 0, 40, kZ, ZIMPIBY2};
}

/// Every test runs on analytic surfaces and on NURBS copies, as they are and placed at random. Points and vectors are
/// given as before the placement.
class SurfaceIntersectionAt : public testing::TestWithParam<int> {
 protected:
  // Parameters 0 and 1 keep the identity placement, so failures there read in the test's own
  // coordinates. From 2 on the parameter is the seed, which makes a failing placement repeatable.
  SurfaceIntersectionAt() {
    std::mt19937 random(GetParam());
    if (GetParam() > 1) _Placement = DrawPlacement(random);
  }

  bool IsNurbs() const { return GetParam() % 2 == 1; }
  ZIMSurface* Create(const Recipe& iRecipe) { return iRecipe.Create(_Factory, _Placement, IsNurbs()); }
  // Projects the point, so a point that is not quite on the surface is accepted without notice and
  // moved to the nearest place within the limits.
  ZIMSurParam ParamOn(const ZIMSurface* iSurface, const ZIMMathPoint& iPoint) const {
    return NearestOnSurface(_Placement.ToWorld(iPoint), iSurface, iSurface->GetLimits()).param;
  }

  // Makes a new operator, so modes and points set before do not carry over to the next pair. Arcs
  // are restricted to those from the given points here; a test that wants the others has to turn
  // this off again.
  void Prepare(const Recipe& iFirst, const Recipe& iSecond) {
    _First = Create(iFirst);
    _Second = Create(iSecond);
    _Operator = CreateIntersection(&_Factory, _First, _Second);
    _Operator->SetFilletSpec(true);
  }

  /// Without signs, both ways.
  void SetPoints(const std::vector<ZIMMathPoint>& iPoints, const std::vector<ZIMIntersectionSign>& iSigns = {}) {
    // Entry k of both lists is the same point seen on each surface. Modes set on the operator stay
    // as they are, so points can be exchanged between runs.
    ZIMSetOfSurParams onFirst, onSecond;
    for (const ZIMMathPoint& point : iPoints) {
      onFirst.push_back(ParamOn(_First, point));
      onSecond.push_back(ParamOn(_Second, point));
    }
    _Operator->SetStartingPoints(onFirst, onSecond, iSigns, iSigns.empty());
  }

  // The count is checked without stopping, and the operator is then moved to its first curve.
  // Signatures and point numbers asked for afterwards refer to that curve, so they must be read
  // before the next run.
  ZIMEdgeCurve* RunForOneCurve() {
    _Operator->Run();
    EXPECT_EQ(_Operator->GetNumberOfCurves(), 1);
    _Operator->NextCurve();
    return _Operator->GetEdgeCurve();
  }

  // Ratio 0 is the start of the curve and 1 its end; the result is taken back through the
  // placement so that it compares with untransformed points.
  ZIMMathPoint At(const ZIMCurve* iCurve, double iRatio) const {
    return _Placement.ToLocal(iCurve->EvalPoint(ZIMCrvParam(iRatio, iCurve->GetLimits())));
  }
  static double GetLength(const ZIMCurve* iCurve) {
    return iCurve->GetLength(iCurve->GetStartLimit(), iCurve->GetEndLimit());
  }

  // iNumbers are the positions in the list given to SetPoints of the points where the arc starts
  // and ends. The tests expect 3 for an end that is none of the given points, and {1, 0} for an
  // arc that runs from the second to the first.
  void ExpectArc(const ZIMEdgeCurve* iCurve, const ZIMMathPoint& iStart, const ZIMMathPoint& iEnd,
                 std::array<int, 2> iNumbers) {
    EXPECT_LE(At(iCurve, 0).DistanceTo(iStart), kAccuracy) << At(iCurve, 0);
    EXPECT_LE(At(iCurve, 1).DistanceTo(iEnd), kAccuracy) << At(iCurve, 1);
    EXPECT_LE(iCurve->GetGap(), kAccuracy);
    std::array<int, 2> numbers{};
    _Operator->GetStartingPointsIndex(numbers[0], numbers[1]);
    EXPECT_EQ(numbers, iNumbers);
  }

  // Declared before the operator, which holds its address: members are destroyed in reverse order,
  // so the factory outlives the operator.
  ZIMGeoFactory _Factory;
  ZIMMathAxis _Placement;
  ZIMSurface* _First = nullptr;
  ZIMSurface* _Second = nullptr;
  std::unique_ptr<ZIMIntersectionSurSurWithInits> _Operator;
};

// Parameters 0 to 5: the even ones are analytic and the odd ones NURBS, and 2 to 5 are placed at
// random.
INSTANTIATE_TEST_SUITE_P(Placements, SurfaceIntersectionAt, testing::Range(0, 6));

TEST_P(SurfaceIntersectionAt, TheEndArcOfAFilletLeavesItsStartAsTheSignatureSays) {
  // At the start, the normals -x and +z have the product +y, and the arc leaves along -y.
  const ZIMMathPoint top(0, 10, 0), front(0, 0, -10);
  Prepare(Plane({}, -kX), Round(top, kX, 10));
  // A sign tells on which side of the product of the normals the arc leaves its point. At the
  // front the normals are -x and -y with the product +z, and the arc leaves upwards, hence
  // positive.
  SetPoints({top, front}, {kNegative, kPositiveInexact});
  const ZIMEdgeCurve* arc = RunForOneCurve();
  ExpectArc(arc, top, front, {0, 1});
  EXPECT_EQ(_Operator->GetSignatureOn(_First), kNegative);
  EXPECT_NEAR(GetLength(arc), 5 * ZIMPI, kAccuracy);
  // The quarter circle is recognised as one only between analytic surfaces; NURBS copies give a
  // general curve.
  EXPECT_EQ(arc->GetMathCircle().has_value(), !IsNurbs());
  EXPECT_EQ(arc, _Operator->GetEdgeCurve());

  SetPoints({top}, {kNegative});
  ExpectArc(RunForOneCurve(), top, front, {0, 3});
  // At the top a positive sign points along +y, off the round, so the arc can leave only from the
  // front and the numbers come out as {1, 0}.
  SetPoints({top, front}, {kPositive, kPositive});
  ExpectArc(RunForOneCurve(), front, top, {1, 0});

  SetPoints({top}, {kPositive});
  _Operator->Run();
  EXPECT_EQ(_Operator->GetNumberOfCurves(), 0);
  // The same point and sign that gave nothing now give the whole arc, since arcs are no longer
  // restricted to those leaving the point.
  _Operator->SetFilletSpec(false);
  EXPECT_NEAR(GetLength(RunForOneCurve()), 5 * ZIMPI, kAccuracy);
}

TEST_P(SurfaceIntersectionAt, WhereNoArcLeavesThePointsAllArcsAreGivenUnlessOnlyArcsFromThemAreAsked) {
  // The plane y = 0 meets the cylinder in the lines z = 10 and z = -10, which end with it at x = -40 and x = 40.
  Recipe plane = Plane({}, kY);
  // Turns the square so that two of its sides are perpendicular to x; otherwise the lines would
  // not end at x = -40 and 40.
  plane.start = kX;
  Prepare(plane, Cylinder({}, kX, 10));
  _Operator->SetFilletSpec(false);
  _Operator->Run();
  // Kept with their directions, to be compared with the runs below, which must return the same
  // lines in the same order.
  std::vector<std::array<ZIMMathPoint, 2>> lines;
  while (_Operator->NextCurve()) {
    const ZIMEdgeCurve* line = _Operator->GetEdgeCurve();
    lines.push_back({At(line, 0), At(line, 1)});
    EXPECT_NEAR(GetLength(line), 80, kAccuracy);
    EXPECT_EQ(_Operator->GetSignatureOn(_First), kPositive);
  }
  ASSERT_EQ(lines.size(), 2u);

  // From the end of a line, one sign leaves along it and the other nowhere.
  const ZIMMathPoint end(-40, 0, 10);
  int nbLeaving = 0;
  for (const ZIMIntersectionSign sign : {kPositive, kNegative}) {
    // The end of the loop body turns this on, so it has to be reset for the second sign.
    _Operator->SetFilletSpec(false);
    SetPoints({end}, {sign});
    _Operator->Run();
    // At (-40, 0, 10) the normals +y and +z have the product +x, which leads into the line; the
    // opposite sign leads off the plane. The test asks only that exactly one of the signs leaves.
    if (_Operator->GetNumberOfCurves() == 1) {
      ++nbLeaving;
      _Operator->NextCurve();
      ExpectArc(_Operator->GetEdgeCurve(), end, {40, 0, 10}, {0, 3});
      continue;
    }
    ASSERT_EQ(_Operator->GetNumberOfCurves(), 2);
    for (const std::array<ZIMMathPoint, 2>& line : lines) {
      ASSERT_TRUE(_Operator->NextCurve());
      EXPECT_LE(At(_Operator->GetEdgeCurve(), 0).DistanceTo(line[0]), kAccuracy);
      EXPECT_LE(At(_Operator->GetEdgeCurve(), 1).DistanceTo(line[1]), kAccuracy);
      EXPECT_EQ(_Operator->GetSignatureOn(_First), kPositive);
    }
    // With the same point and sign as just before, the restriction turns the two fallback lines
    // into no curve at all.
    _Operator->SetFilletSpec(true);
    _Operator->Run();
    EXPECT_EQ(_Operator->GetNumberOfCurves(), 0);
  }
  EXPECT_EQ(nbLeaving, 1);
}

TEST_P(SurfaceIntersectionAt, FilletsMitreFromThePointWhereTheyAreTangent) {
  // Equal radii, half the radius, a very small one and one that is nearly equal to 8.
  for (const double radius : {8.0, 4.0, 0.05, 7.9}) {
    SCOPED_TRACE(radius);
    // The smaller round ends after its quarter, at x = radius and z = -radius, and the first round
    // has y² = 64 - (8 - radius)² at that height. For radius 4 the arc ends at (4, -6.93, -4).
    const ZIMMathPoint top(0, 0, 0), bottom(radius, -std::sqrt(64 - (8 - radius) * (8 - radius)), -radius);
    Prepare(Round(top, kX, 8), Round(top, kY, radius));
    // Both normals are +z at the top, so their product vanishes and no sign can be given there.
    SetPoints({top}, {kUnknown});
    const ZIMEdgeCurve* mitre = RunForOneCurve();
    ExpectArc(mitre, top, bottom, {0, 3});
    // Two analytic cylinders of equal radius meet in an ellipse; in the other cases the curve is a
    // fitted spline.
    EXPECT_EQ(mitre->GetRefCurve()->IsATypeOf(kPNurbsType), IsNurbs() || radius != 8);
    // At the bottom the normals' product has a positive z, against the arc.
    EXPECT_EQ(_Operator->GetSignatureOn(_First), kNegative);

    ZIMMathDirection tangent;
    ASSERT_TRUE(_Operator->ComputeMyUniqueTangentVector(tangent));
    // Near the top the rounds fall as y² / 16 and x² / (2 radius). They agree where x : y is
    // sqrt(radius) : sqrt(8), and only y < 0 lies on the first quarter. For radius 4 the direction
    // is (2, -2.83).
    EXPECT_LE(_Placement.ToLocal(tangent.AsVector()).GetAngleTo({std::sqrt(radius), -std::sqrt(8.0), 0}), 1e-6);

    SetPoints({bottom, top}, {kPositive, kNegative});
    ExpectArc(RunForOneCurve(), bottom, top, {0, 1});
    SetPoints({bottom}, {kPositive});
    ExpectArc(RunForOneCurve(), bottom, top, {0, 3});
    SetPoints({top}, {kPositive});
    _Operator->Run();
    EXPECT_EQ(_Operator->GetNumberOfCurves(), 0);
  }
}

TEST_P(SurfaceIntersectionAt, FilletsThatMissTangencyWithinTheResolutionStillMitre) {
  // The second round is lifted or lowered by this much, so the tops no longer touch exactly,
  // though they stay within 1e-3.
  for (const double drop : {2e-5, -2e-5, 5e-4, -5e-4}) {
    SCOPED_TRACE(drop);
    Prepare(Round({}, kX, 8), Round({0, 0, drop}, kY, 6));
    SetPoints({{}}, {kNegativeInexact});
    const ZIMEdgeCurve* mitre = RunForOneCurve();
    EXPECT_LE(At(mitre, 0).DistanceTo({}), kAccuracy);
    EXPECT_NEAR(At(mitre, 1).GetX(), 6, kAccuracy);
    // The curve may miss the surfaces by an amount in proportion to the drop: at 5e-4 the bound is
    // about 1e-3.
    EXPECT_LE(mitre->GetGap(), 2 * std::abs(drop) + kAccuracy);

    // Runs the mitre backwards from its computed far end; it must come back to the origin, which
    // is point 1 of the list.
    SetPoints({At(mitre, 1), {}}, {kPositive, kNegativeInexact});
    int first = 0, last = 0;
    EXPECT_LE(At(RunForOneCurve(), 1).DistanceTo({}), kAccuracy);
    _Operator->GetStartingPointsIndex(first, last);
    EXPECT_EQ(last, 1);
  }
}

TEST_P(SurfaceIntersectionAt, FittedBlendsMitreAndOnlyTouchTheirSupports) {
  ZIMSurface* wave = Create({.kind = Recipe::kWave, .start = kX});
  // Rolls a ball of radius 8 between the wave and a wall and returns the blend over the full range
  // of the piece. The result is a fitted surface also where the supports are analytic.
  const auto blendWith = [&](const Recipe& iWall) {
    const ZIMConstantFilletTool law(8);
    const auto connect =
        CreateConnect(&_Factory, nullptr, wave, -1, Create(iWall), -1, &law, ZIMSkillValue::kRunAtCreation);
    connect->NextPiece();
    ZIMConnectPiece* piece = connect->GetPiece();
    return piece->ComputeSurface(piece->GetStartParam(0), piece->GetEndParam(0), 0, kConnectAllBorders, 0, 1).surface;
  };
  _First = blendWith({.origin = {0, -20, 0}, .axis = -kY, .reach = 90});
  _Second = blendWith({.origin = {20, 0, 0}, .axis = kX, .reach = 90});
  // Made directly, because the blends are no recipes that Prepare could build. The restriction to
  // arcs from given points is therefore not set, and no points are needed.
  _Operator = CreateIntersection(&_Factory, _First, _Second);
  const ZIMEdgeCurve* mitre = RunForOneCurve();
  EXPECT_LE(mitre->GetGap(), 5 * kAccuracy);
  // One ball touches the wave and both walls, and the mitre starts at its top.
  const ZIMMathPoint top = At(mitre, 0).GetZ() > At(mitre, 1).GetZ() ? At(mitre, 0) : At(mitre, 1);
  const ZIMMathPoint center = top - 8 * _Placement.ToLocal(wave->EvalNormal(ParamOn(wave, top))->AsVector());
  // The centre lies 8 inside both walls: 20 - 8 = 12 in x and -20 + 8 = -12 in y.
  EXPECT_NEAR(center.GetX(), 12, 1e-3);
  EXPECT_NEAR(center.GetY(), -12, 1e-3);

  _Operator = CreateIntersection(&_Factory, _First, wave);
  // A blend only touches its support, so without the tangent solutions there would be no curve of
  // crossing to expect here. The kUnknown signature below belongs to such a curve, along which the
  // normals have no product.
  _Operator->SetTangentSol(true);
  EXPECT_GT(GetLength(RunForOneCurve()), 80);
  EXPECT_EQ(_Operator->GetSignatureOn(wave), kUnknown);
}

TEST_P(SurfaceIntersectionAt, OnEqualCylindersASignedPointSelectsOneEllipseAndOneDirection) {
  Recipe upright = Cylinder({}, kZ, 10), level = Cylinder({}, kX, 10);
  // Moves the seams of both cylinders away from the points used below, so that no arc ends at a
  // seam instead of at the branching point.
  upright.start = {-1, -0.2, 0};
  level.start = {0, -0.3, -1};
  Prepare(upright, level);
  // There the normals are +x and +z, with the product -y.
  const ZIMMathPoint start(10, 0, 10), branching(0, 10, 0);
  for (const ZIMIntersectionSign sign : {kPositive, kNegative}) {
    SetPoints({start}, {sign});
    const ZIMEdgeCurve* arc = RunForOneCurve();
    // The cylinders meet in two ellipses, in the planes x = z and x = -z, which cross at (0, ±10,
    // 0). A positive sign leaves (10, 0, 10) along -y and stops at (0, -10, 0); a negative one
    // stops at (0, 10, 0).
    ExpectArc(arc, start, {0, -10.0 * GetSignFamily(sign), 0}, {0, 3});
    EXPECT_EQ(_Operator->GetSignatureOn(_First), sign);
    EXPECT_NEAR(At(arc, 0.4).GetX(), At(arc, 0.4).GetZ(), kAccuracy);
  }

  // Just beside this point on the ellipse x = z, at (e, 10, e), the product of the normals is
  // close to (10 e, 0, 10 e), which leads away for either sign of e. On the ellipse x = -z it
  // leads back. So positive selects both halves of the first ellipse.
  SetPoints({branching}, {kPositive});
  _Operator->Run();
  EXPECT_EQ(_Operator->GetNumberOfCurves(), 2);
  while (_Operator->NextCurve()) {
    const ZIMMathPoint near = At(_Operator->GetEdgeCurve(), 0.1);
    EXPECT_EQ(_Operator->GetSignatureOn(_First), kPositive);
    EXPECT_NEAR(near.GetX(), near.GetZ(), kAccuracy);
  }
  ZIMMathDirection tangent;
  SetPoints({branching});
  // Four half-branches leave the point, so no single tangent exists.
  EXPECT_FALSE(_Operator->ComputeMyUniqueTangentVector(tangent));
}

// Surfaces made again of the same definitions in one factory, as a fillet made again makes them, leave the point where
// they are tangent in the known direction again, and so do those of another placement met in between, whose
// parameters and boxes are those of the first.
TEST_P(SurfaceIntersectionAt, TheDirectionWhereFilletsAreTangentHoldsForSurfacesMadeAgain) {
  // The seed differs from that of the fixture, so this placement is not the fixture's own.
  std::mt19937 random(GetParam() + 1);
  const ZIMMathAxis other = DrawPlacement(random);
  const ZIMMathPoint top(0, 0, 0);
  // The parameters of the point, which each placement of the surfaces puts at its own top.
  std::array<ZIMSetOfSurParams, 2> params;
  for (const ZIMMathAxis& placement : {_Placement, other, _Placement, other}) {
    std::array<ZIMSurface*, 2> surfaces = {Round(top, kX, 8).Create(_Factory, placement, IsNurbs()),
                                           Round(top, kY, 4).Create(_Factory, placement, IsNurbs())};
    // Filled in the first pass only. The later surfaces get the same parameters, which mark the
    // top of each, whatever its placement.
    for (std::size_t k = 0; k < 2 && params[k].empty(); ++k)
      params[k].push_back(NearestOnSurface(placement.ToWorld(top), surfaces[k], surfaces[k]->GetLimits()).param);
    const std::unique_ptr<ZIMIntersectionSurSurWithInits> intersection =
        CreateIntersection(&_Factory, surfaces[0], surfaces[1]);
    intersection->SetFilletSpec(true);
    intersection->SetStartingPoints(params[0], params[1], {kUnknown}, false);
    ZIMMathDirection tangent;
    ASSERT_TRUE(intersection->ComputeMyUniqueTangentVector(tangent));
    // With the radii 8 and 4 the direction is (sqrt(4), -sqrt(8), 0), in the coordinates of this
    // pass's own placement.
    EXPECT_LE(placement.ToLocal(tangent.AsVector()).GetAngleTo({2, -std::sqrt(8.0), 0}), 1e-6);
  }
}

TEST_P(SurfaceIntersectionAt, AnArcThatOnlyTouchesOrRunsAlongASideIsInside) {
  // The circle of radius 40 touches all four sides of the square.
  Recipe square = Plane({}, kZ), cylinder = Cylinder({0, 0, -40}, kZ, 40);
  // Sets the sides of the square along x and y and the seam of the cylinder at (40, 0), where the
  // arc below ends. The cylinder reaches up to z = 0 only, so the circle also runs along its
  // border.
  square.start = cylinder.start = kX;
  Prepare(square, cylinder);
  SetPoints({{0, 40, 0}}, {kPositive});
  const ZIMEdgeCurve* arc = RunForOneCurve();
  ExpectArc(arc, {0, 40, 0}, {40, 0, 0}, {0, 3});
  // The product of z and y is -x, so the arc goes round by (-40, 0) and (0, -40) to the seam:
  // three quarters of 80 pi. Touching the sides on the way must not cut it.
  EXPECT_NEAR(GetLength(arc), 60 * ZIMPI, 10 * kAccuracy);

  // From outside, it only touches.
  cylinder.origin = {0, 80, 0};
  Prepare(square, cylinder);
  SetPoints({{0, 40, 0}});
  _Operator->Run();
  EXPECT_EQ(_Operator->GetNumberOfCurves(), 0);
}

TEST_P(SurfaceIntersectionAt, ALoopReturnsToItsPointOrClosesAwayFromTwo) {
  Prepare(Plane({0, 6, 0}, kY), {.kind = Recipe::kSphere, .radius = 10, .start = kX});
  const ZIMMathPoint east(8, 6, 0), north(0, 6, 8);
  // The plane cuts the sphere in a circle of radius sqrt(100 - 36) = 8. At the east point the
  // product of the normals is along -z, so negative starts towards the north, and the loop of
  // length 16 pi comes back to point 0.
  SetPoints({east}, {kNegative});
  const ZIMEdgeCurve* loop = RunForOneCurve();
  ExpectArc(loop, east, east, {0, 0});
  EXPECT_NEAR(GetLength(loop), 16 * ZIMPI, 10 * kAccuracy);

  for (const auto& points : {std::vector{east, north}, std::vector{north, east}}) {
    SetPoints(points);
    // While cutting is on, the curve is only the quarter between the two points, 8 * pi / 2 = 4
    // pi, in the order in which they are given.
    _Operator->SetNonCutting(false);
    const ZIMEdgeCurve* quarter = RunForOneCurve();
    ExpectArc(quarter, points[0], points[1], {0, 1});
    EXPECT_NEAR(GetLength(quarter), 4 * ZIMPI, 10 * kAccuracy);

    _Operator->SetNonCutting(true);
    const ZIMEdgeCurve* whole = RunForOneCurve();
    EXPECT_TRUE(whole->IsClosed());
    // Without cutting, the points no longer bound the curve but are reported as parameters on the
    // whole circle, still 4 pi apart.
    const ZIMSetOfCrvParams params = _Operator->GetStartingParams();
    ASSERT_EQ(params.size(), 2u);
    EXPECT_NEAR(whole->GetLength(params[0], params[1]), 4 * ZIMPI, 10 * kAccuracy);
  }
}

TEST_P(SurfaceIntersectionAt, PointsAGapApartAreConvergedAndFarOnesSkipped) {
  Prepare(Plane({}, kZ), {.kind = Recipe::kWave, .axis = kY});
  // SetPoints would use one point for both surfaces; here each surface gets its own, up to about
  // 0.11 apart, so that the start has to be converged onto the intersection.
  _Operator->SetStartingPoints({ParamOn(_First, {-10, 2, 0}), ParamOn(_First, {12, 1, 0})},
                               {ParamOn(_Second, {-10, 2, 0.05}), ParamOn(_Second, {12.1, 1, -0.05})}, {}, true);
  _Operator->SetNonCutting(true);
  const ZIMEdgeCurve* curve = RunForOneCurve();
  ASSERT_EQ(_Operator->GetExitNumero().Size(), 2);
  for (const int number : {0, 1}) {
    ZIMCrvParam param;
    // The converged points lie on the curve within 0.5 in x of where they were given, under the
    // number of the point they came from.
    ASSERT_TRUE(_Operator->GetExitPoint(number, param));
    EXPECT_TRUE(param.RefersTo(curve));
    EXPECT_NEAR(_Placement.ToLocal(curve->EvalPoint(param)).GetX(), number == 0 ? -10 : 12, 0.5);
  }
  EXPECT_GT(GetLength(curve), 80);

  // The sphere ends at z = 1, one unit above the plane, so there is nothing to converge to and the
  // point is dropped.
  Prepare(Plane({}, kZ), {.kind = Recipe::kSphere, .origin = {0, 0, 11}, .axis = kX, .radius = 10});
  SetPoints({{1, 0, 0.5}});
  _Operator->Run();
  EXPECT_EQ(_Operator->GetNumberOfCurves(), 0);
}

TEST_P(SurfaceIntersectionAt, ArcsStartAndEndAtPoles) {
  Prepare(Plane({}, kY), {.kind = Recipe::kSphere, .radius = 10});
  const ZIMMathPoint north(0, 0, 10), south(0, 0, -10);
  // At the north pole the normals +y and +z have the product +x, so positive leaves on the side of
  // x > 0; at the south pole the product is -x and the same meridian leaves negatively. Its middle
  // is therefore (10, 0, 0).
  SetPoints({north, south}, {kPositive, kNegative});
  const ZIMEdgeCurve* meridian = RunForOneCurve();
  ExpectArc(meridian, north, south, {0, 1});
  EXPECT_NEAR(At(meridian, 0.5).GetX(), 10, kAccuracy);
}

TEST_P(SurfaceIntersectionAt, ACurveOfTangencyIsFollowedFromItsPoints) {
  Prepare(Plane({}, kZ), Round({}, kX, 8));
  // The surfaces touch along the line y = 0 and do not cross, so the curve exists only among the
  // tangent solutions.
  _Operator->SetTangentSol(true);
  SetPoints({{-5, 0, 0}, {20, 0, 0}});
  ExpectArc(RunForOneCurve(), {-5, 0, 0}, {20, 0, 0}, {0, 1});
  EXPECT_EQ(_Operator->GetSignatureOn(_First), kUnknown);

  // Where a straight fillet goes on round a corner, their common section starts where both are flat along it.
  Prepare(Round({}, kX, 8),
          {.kind = Recipe::kTorus, .origin = {0, 12, -8}, .radius = 12, .second = 8, .start = -kY, .turn = 1});
  _Operator->SetTangentSol(true);
  SetPoints({{0, 0, 0}, {0, -8, -8}}, {kPositive, kNegative});
  _Operator->Run();
  ASSERT_TRUE(_Operator->NextCurve());
  // The start of the torus has its tube centre at (0, 0, -8), on the axis of the straight round.
  // The common section is a quarter circle of radius 8 in the plane x = 0.
  EXPECT_NEAR(GetLength(_Operator->GetEdgeCurve()), 4 * ZIMPI, 1e-3);
  EXPECT_NEAR(At(_Operator->GetEdgeCurve(), 0.3).GetX(), 0, 1e-3);
}

TEST_P(SurfaceIntersectionAt, BranchesAreFoundWhereTheCurvaturesDoNotShowThem) {
  // A ring that touches a cylinder from inside.
  const Recipe ring{.kind = Recipe::kTorus, .radius = 20, .second = 5, .start = -kX};
  Prepare(ring, {.kind = Recipe::kCylinder, .axis = kY, .radius = 25, .start = -kX});
  SetPoints({{25, 0, 0}});
  _Operator->Run();
  EXPECT_EQ(_Operator->GetNumberOfCurves(), 0);

  // On top of a tube that leaves the ring straight on, a crossing meets their common section.
  Prepare(ring, {.kind = Recipe::kCylinder, .origin = {20, 0, 0}, .axis = kY, .radius = 5, .start = -kZ});
  _Operator->SetTangentSol(true);
  SetPoints({{20, 0, 5}});
  _Operator->Run();
  int nbTangent = 0, nbCrossing = 0;
  while (_Operator->NextCurve()) {
    // Curves of tangency have no signature and are told from crossings by that. The common section
    // leaves the point on two sides and so does the crossing, which makes two of each.
    ++(_Operator->GetSignatureOn(_First) == kUnknown ? nbTangent : nbCrossing);
    EXPECT_LE(_Operator->GetEdgeCurve()->GetGap(), 10 * kAccuracy);
  }
  EXPECT_EQ(nbTangent, 2);
  EXPECT_EQ(nbCrossing, 2);
}

TEST_P(SurfaceIntersectionAt, AnExtendedCurveStaysOnBothSurfacesAndKeepsItsPoints) {
  const std::pair<Recipe, Recipe> pairs[] = {{Plane({}, {1, 0, 1}), Cylinder({}, kZ, 10)},
                                             {Plane({}, kZ), Cylinder({}, kZ, 10)},
                                             {Cylinder({}, kY, 15), Cylinder({0, 0, 15}, kZ, 10)}};
  for (auto [first, second] : pairs) {
    // Puts the seam of the second cylinder at y = -10, where the last extension has to stop.
    second.start = -kY;
    Prepare(first, second);
    const double z = first.kind == Recipe::kPlane ? 0 : 15;
    // The second point is only near the surfaces and is projected. It makes the short starting arc
    // run from x = 0 towards +x.
    SetPoints({{0, 10, z}, {1, 10, z}});
    auto* curve = static_cast<ZIMIntCurve*>(RunForOneCurve());
    const ZIMCrvLimits old = curve->GetLimits();
    const ZIMMathPoint middle = curve->EvalPoint(ZIMCrvParam(0.5, old));

    // False extends at the start and true at the end. The returned parameter is the new limit, so
    // the length from it to the old limit must be the amount asked for.
    EXPECT_NEAR(curve->GetLength(ExtendIntCurve(curve, false, 7), old.GetLow()), 7, 1e-3);
    EXPECT_NEAR(curve->GetLength(old.GetHigh(), ExtendIntCurve(curve, true, 0.3)), 0.3, 1e-3);
    ZIMSurLimits half = _Second->GetLimits();
    // Takes a quarter of the u range off each side. With the seam at -y, the part from (10, 0)
    // through (0, 10) to (-10, 0) remains, so the extension by 1000 stops at x = 10.
    half.Widen(-half.GetSizeU() / 4, 0);
    ExtendIntCurve(curve, true, 1000, _First->GetLimits(), half);
    EXPECT_NEAR(At(curve, 1).GetX(), 10, kAccuracy);
    ExtendIntCurve(curve, true, 1000);
    EXPECT_NEAR(At(curve, 1).GetY(), -10, kAccuracy) << "it stops at the seam";
    EXPECT_LE(curve->GetGap(), kAccuracy);
    // The old parameters must still give the same points after the extensions, as points on the
    // curve are kept by parameter.
    EXPECT_LE(curve->EvalPoint(ZIMCrvParam(0.5, old)).DistanceTo(middle), 1e-12);
  }
}

TEST_P(SurfaceIntersectionAt, TheTangentModeFollowsItsGuides) {
  // A round sunk by 0.02 under a plane; the guides are 0.03 apart and opposed.
  Prepare(Plane({}, kZ), Round({0, 0, -0.02}, kX, 8));
  ZIMPCurve* onPlane = _Factory.CreatePLine(ParamOn(_First, {-20, 0.03, 0}), ParamOn(_First, {20, 0.03, 0}), _First);
  ZIMPCurve* onRound = _Factory.CreatePLine(ParamOn(_Second, {20, 0, 0}), ParamOn(_Second, {-20, 0, 0}), _Second);
  SetPoints({{20.05, 0, 0}, {-20, 0, 0}});
  _Operator->SetOnlyTangentComputation(true);
  // The -1 says that the guides run in opposite directions. The last two numbers select point 1 as
  // the start and point 0 as the end, so the curve runs from x = -20 to 20.05.
  _Operator->UseGuidePCurves(onPlane, onRound, onPlane->GetLimits(), onRound->GetLimits(), -1, 0.1, 1, 0);
  const ZIMEdgeCurve* curve = RunForOneCurve();
  EXPECT_EQ(_Operator->GetExitNumero()[0], 1);
  EXPECT_LE(At(curve, 0).DistanceTo({-20, 0, 0}) + At(curve, 1).DistanceTo({20.05, 0, 0}), kAccuracy);
  for (const double ratio : {0.13, 0.5, 0.8}) {
    // The curve in space lies on the plane, and its image on the round is 0.02 lower at the same
    // ratio, not at the nearest point of the guide 0.03 aside.
    const ZIMMathVector offset = At(curve, ratio) - At(curve->GetPCurve(_Second), ratio);
    EXPECT_LE((offset - 0.02 * kZ).Norm(), 10 * kAccuracy);
  }

  // One closed surface given twice, along its seam.
  ZIMSurface* tube = Create(Cylinder({}, kZ, 10));
  const double period = tube->GetLimits().GetHighU();
  ZIMPCurve *low = _Factory.CreatePLine({0, -5}, {0, 5}, tube),
            *high = _Factory.CreatePLine({period, -5}, {period, 5}, tube);
  _Operator = CreateIntersection(&_Factory, tube, tube);
  // Both lists describe the same two points in space, one at u = 0 and the other at the full
  // period. Projection as in SetPoints could not tell these sides apart.
  _Operator->SetStartingPoints({{0, -5}, {0, 5}}, {{period, -5}, {period, 5}}, {}, true);
  _Operator->SetOnlyTangentComputation(true);
  _Operator->UseGuidePCurves(low, high, low->GetLimits(), high->GetLimits(), 1, 0.1, 0, 1);
  const std::vector<ZIMPCurve*> sides = RunForOneCurve()->GetPCurves(tube);
  ASSERT_EQ(sides.size(), 2u);
  // The surface occurs twice, so the edge has two parameter curves on it. They must stay on their
  // own sides, one period or 20 pi apart, and not fall onto one side.
  EXPECT_NEAR(sides[1]->EvalSurParam(1.0).GetParamU() - sides[0]->EvalSurParam(1.0).GetParamU(), period, kAccuracy);
}

TEST_P(SurfaceIntersectionAt, WithoutGuidesTheTangentModeGivesTheCurvesOfTangencyAlone) {
  // The plane z = 0 touches the cylinder along the line y = 0; the plane z = -4 cuts it in two lines.
  struct Row {
    double height;
    int nbCurves, nbTangent;
  };
  // The cylinder has its top at z = 0. At z = -4 the plane cuts it at y = ±sqrt(64 - 16), two
  // crossings and no tangency.
  for (const Row& row : {Row{0, 1, 1}, Row{-4, 2, 0}}) {
    Recipe plane = Plane({0, 0, row.height}, kZ);
    plane.start = kX;
    Prepare(plane, Cylinder({0, 0, -8}, kX, 8));
    // Tangent solutions are given in addition to crossings, so both rows find their curves; the
    // mode set below drops the crossings.
    _Operator->SetTangentSol(true);
    _Operator->Run();
    EXPECT_EQ(_Operator->GetNumberOfCurves(), row.nbCurves);

    _Operator->SetOnlyTangentComputation(true);
    _Operator->Run();
    ASSERT_EQ(_Operator->GetNumberOfCurves(), row.nbTangent);
    if (row.nbTangent == 0) continue;
    const ZIMEdgeCurve* line = RunForOneCurve();
    EXPECT_NEAR(GetLength(line), 80, kAccuracy);
    EXPECT_LE(std::hypot(At(line, 0.3).GetY(), At(line, 0.3).GetZ()), kAccuracy);
    EXPECT_EQ(_Operator->GetSignatureOn(_First), kUnknown);
  }
}

TEST_P(SurfaceIntersectionAt, NearlyTangentBlendsMeetAlongTheirEndSections) {
  struct Row {
    double kink, drop;
    bool meet;
  };
  for (const Row& row : {Row{0, 0, true}, Row{0.002, 0, true}, Row{0.03, 0, true}, Row{0, 0.01, false}}) {
    SCOPED_TRACE(row.kink + row.drop);
    // The second round turns off by the kink about the middle of their common section.
    Prepare(Round({}, kX, 8), Round({0, 0, -row.drop}, {1, row.kink, 0}, 8));
    const ZIMSurLimits limits = _First->GetLimits();
    // Both guides run across the rounds at v = 0, from the top at u = 0 to the bottom at the high
    // end of u.
    ZIMPCurve* first = _Factory.CreatePLine({0, 0}, {limits.GetHighU(), 0}, _First);
    ZIMPCurve* second = _Factory.CreatePLine({0, 0}, {limits.GetHighU(), 0}, _Second);
    ZIMIntersectionSurSurTg joint(&_Factory, nullptr, _First, _Second, first, second, limits, limits,
                                  first->GetLimits(), second->GetLimits(), ZIMSkillValue::kRunOnRequest);
    for (const int end : {0, 1}) {
      ZIMSurParam onFirst(end * limits.GetHighU(), 0), onSecond = onFirst;
      const int status = joint.SmoothSharpStatus(end);
      // At the top both normals are +z whatever the kink. At the bottom they differ by the kink:
      // 0.03 radians is 1.7 degrees, above half a degree, so status 0, while 0.002 still counts as
      // smooth.
      EXPECT_EQ(status, end == 1 && row.kink > ZIMHalfDegree ? 0 : 1);
      // The lowest bit tells whether the end was converged. A drop of 0.01 separates the tops, but
      // at the bottom the surfaces are vertical and the drop only slides one along the other, so
      // that end still meets.
      EXPECT_EQ(joint.CheckAndReconvergeInit(end, status, onFirst, onSecond) & 1, row.meet || end == 1);
      joint.SetInitType(end, status);
    }
    if (!row.meet) {
      EXPECT_THROW(joint.Run(), ZIMError);
      continue;
    }
    joint.Run();
    ZIMPointOnEdgeCurve *start = nullptr, *end = nullptr;
    const ZIMEdgeCurve* curve = joint.GetEdgeCurve(start, end);
    EXPECT_LE(curve->GetGap(), 10 * kAccuracy);
    EXPECT_LE(_Placement.ToLocal(start->GetMathPoint()).DistanceTo({}), kAccuracy);
    // The bottom line of the second round is turned by the kink about the middle and crosses that
    // of the first at x = 4 * kink, to first order. For 0.03 this is 0.12.
    EXPECT_LE(_Placement.ToLocal(end->GetMathPoint()).DistanceTo({4 * row.kink, -8, -8}), 1e-3);
  }
}

TEST_P(SurfaceIntersectionAt, TheTangentsAtATangencyAreWhereTheCurvaturesAgree) {
  // The first round falls as y² / 16. A round of radius 2 about y falls as x² / 4, equal for y =
  // ±2 x; a plane agrees along x alone. A sphere of radius 3 falls faster in each direction, and
  // the same round agrees in each, so neither yields a distinct tangent.
  const std::pair<Recipe, std::vector<ZIMMathVector>> rows[] = {
      {Round({}, kY, 2), {{1, 2, 0}, {1, -2, 0}}},
      {Plane({}, -kZ), {kX}},
      {{.kind = Recipe::kSphere, .origin = {0, 0, -3}, .axis = kX, .radius = 3}, {}},
      {Round({}, kX, 8), {}}};
  for (const auto& [other, expected] : rows) {
    Prepare(Round({}, kX, 8), other);
    const ZIMSurParam param = ParamOn(_First, {});
    EXPECT_TRUE(ZIMIntersectionIsNull(_First, _Second, param, ParamOn(_Second, {})));
    // Points only 0.002 apart no longer count as one tangency.
    EXPECT_FALSE(ZIMIntersectionIsNull(_First, _Second, param, ParamOn(_Second, {0.002, 0, 0})));
    const auto singular =
        ZIMCreateTangentSurSurSingular(&_Factory, nullptr, _First, param, _Second, ParamOn(_Second, {}));
    singular->Run();
    ASSERT_EQ(singular->GetNumberOfTangents(), static_cast<int>(expected.size()));
    const ZIMSurEvalLocal local = _First->Eval(param, 1);
    for (const ZIMMathVector& direction : expected) {
      int count = 0;
      for (int k = 0; k < singular->GetNumberOfTangents(); ++k) {
        const ZIMMathVector2D tangent = singular->GetTangent(k);
        // The tangents come as components in u and v of the first surface, so its derivatives are
        // needed to compare them with directions in space.
        count += (tangent[0] * local.GetDerivU() + tangent[1] * local.GetDerivV())
                     .IsParallel(_Placement.ToWorld(direction), 1e-6);
      }
      EXPECT_EQ(count, 1);
    }
  }
}

TEST_P(SurfaceIntersectionAt, ThreeSurfacesMeetNearTheStartOrSayWhyNot) {
  struct Row {
    Recipe third;
    ZIMHomotopyDiag diagnostic;
  };
  // The sphere, the plane and the cylinder share (-6, 8, 0): 36 + 64 = 100 and 36 + 0 = 36. The
  // plane z = 0.1 is parallel to the first and shares nothing with it. The small plane x = -6
  // covers z from 4 to 6 only, so the solution lies outside it.
  const Row rows[] = {
      {{.kind = Recipe::kSphere, .origin = {0, 8, 0}, .radius = 6}, ZIMHomotopyDiag::kConverged},
      {Plane({0, 0, 0.1}, kZ), ZIMHomotopyDiag::kSingular},
      {{.kind = Recipe::kPlane, .origin = {-6, 8, 5}, .axis = kX, .reach = 1}, ZIMHomotopyDiag::kDiverged}};
  Prepare(Plane({}, kZ), Cylinder({}, kZ, 10));
  for (const Row& row : rows) {
    // Only a spline has maximal limits that can fall short.
    ZIMSurface* third =
        row.third.Create(_Factory, _Placement, IsNurbs() || row.diagnostic == ZIMHomotopyDiag::kDiverged);
    // Each surface starts from its own point near the solution; the three need not agree.
    const ZIMInitialPoint3Sur start(ParamOn(_First, {-6.3, 8, 0}), ParamOn(_Second, {-6, 7, 0.4}),
                                    ParamOn(third, {-6, 8.5, 1}));
    const auto homotopy = CreateHomotopy3Sur(&_Factory, nullptr, _First, 0, 0, _Second, 0, 0, third, 0, 0, start,
                                             ZIMSkillValue::kRunAtCreation);
    ASSERT_EQ(homotopy->GetDiagnostic(), row.diagnostic);
    // Parameters are read for a converged result only; in the other rows the loop does not run.
    for (int rank = 1; rank <= 3 && row.diagnostic == ZIMHomotopyDiag::kConverged; ++rank) {
      const ZIMMathPoint point = std::array{_First, _Second, third}[rank - 1]->EvalPoint(homotopy->GetSurParam(rank));
      EXPECT_LE(_Placement.ToLocal(point).DistanceTo({-6, 8, 0}), 1e-9);
    }
  }
}

TEST_P(SurfaceIntersectionAt, SurfacesMeetInABoxOnlyWhereTheyCrossTouchOrCoincide) {
  struct Row {
    Recipe other;
    ZIMMathPoint center;
    bool meet;
  };
  // The second and third rows have a box that holds one of the surfaces while the other passes 4
  // away. The plane at x = 10 touches the cylinder; at 10.01 the gap exceeds the 1e-3 allowed. The
  // last cylinder coincides with the first where their heights overlap.
  const Row rows[] = {{Plane({}, kZ), {0, 10, 0}, true},
                      {Plane({}, kZ), {0, 6, 0}, false},
                      {Plane({}, kZ), {0, 10, 4}, false},
                      {Plane({10, 0, 0}, kX), {10, 0, 7}, true},
                      {Plane({10.01, 0, 0}, kX), {10, 0, 7}, false},
                      {Cylinder({0, 0, 5}, kZ, 10), {0, -10, 0}, true}};
  for (const Row& row : rows) {
    Prepare(Cylinder({}, kZ, 10), row.other);
    // The box is aligned to the world axes, not to the placement. Inflated by 1, its corners are
    // about 1.73 from the centre, well short of the distance 4 in the rows that must miss, so the
    // answers hold for any rotation.
    ZIMMathBox box(_Placement.ToWorld(row.center), _Placement.ToWorld(row.center));
    box.Inflate(1);
    EXPECT_EQ(IsSurfaceIntersecting(_First, _First->GetLimits(), _Second, _Second->GetLimits(), box, 1e-3), row.meet)
        << row.center;
  }
}

}  // namespace
