/*
 * Checks where curves meet other curves and surfaces. Tables of recipes give each case with its
 * contacts computed by hand; a loop builds the case again as analytic geometry and as splines, at
 * several placements, runs the search and hands the result to one shared checker. The checker
 * compares points in space, tangency, order and overlap length, so one expected row serves
 * whatever form, order or placement was built. Separate tests then cover splines that leave a
 * line, a wave, an ellipse, curves on a closed cylinder, self-intersections and unbounded lines.
 */
#include "geoops/intersection/curve_contacts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMEllipse.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPNurbs.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMPointOnCurve.h"
#include "geoops/intersection/ZIMIntersectionCrvCrv.h"
#include "geoops/intersection/ZIMIntersectionCrvSur.h"
#include "support/curve_recipes.h"
#include "support/surface_pairs.h"

namespace {

constexpr double kTolerance = 1e-3;
// How near a found point must be to the expected one when the shapes really meet. Rows whose
// shapes only pass within the tolerance replace it by kTolerance, because the contact may then lie
// anywhere in the gap.
constexpr double kAccuracy = 1e-6;
/// Rounding moves a tangent contact by about its square root.
constexpr double kTangentAccuracy = 1e-5;
// Draw 0 is the identity, so a failure there can be read in the coordinates of the table; the
// other three are random.
constexpr int kPlacements = 4;

constexpr auto Segment = CurveRecipe::Segment;
// With the default angles this is a full circle whose closing point lies at iCenter + iRadius
// along x. The default second direction puts it in a plane of constant z; passing z instead stands
// it up in a plane of constant y.
CurveRecipe Arc(ZIMMathPoint iCenter, double iRadius, double iStart = 0, double iEnd = 360,
                ZIMMathVector iSecond = {0, 1, 0}) {
  return CurveRecipe::Arc(iCenter, iRadius, iStart, iEnd, iSecond);
}

// What a case must give, in coordinates before the placement. The order of the points does not
// matter, since the checker looks for the nearest. Overlaps are compared by their total length
// alone, so an overlap split in two pieces still passes.
struct Expected {
  std::vector<ZIMMathPoint> points{};
  int nbTangent = 0;
  double overlapLength = 0;
  double accuracy = kAccuracy;
};

// iParamOf is a pointer to the member that holds the parameter on iCurve. It applies to contacts
// and to the ends of overlaps alike, which lets curve-curve and curve-surface results share this
// check. iCurve has to be the curve that this member refers to, otherwise the points are evaluated
// on the wrong curve.
template <class Contacts, class ParamOf>
void ExpectContacts(const Contacts& iContacts, const Expected& iExpected, const ZIMMathAxis& iPlacement,
                    const ZIMCurve* iCurve, const ParamOf& iParamOf) {
  // Equal counts together with a near point for each expected one make a one-to-one match, as the
  // expected points lie farther apart than the accuracy: a contact reported twice leaves another
  // one missing or the count too high. On failure this leaves the checker only, and the caller
  // goes on with its own checks.
  ASSERT_EQ(iContacts.points.size(), iExpected.points.size()) << iContacts.overlaps.size() << " overlaps";
  for (const ZIMMathPoint& point : iExpected.points) {
    double nearest = ZIMdoubleMax;
    for (const auto& found : iContacts.points) {
      nearest =
          std::min(nearest, iCurve->EvalPoint(std::invoke(iParamOf, found)).DistanceTo(iPlacement.ToWorld(point)));
    }
    // One tangent contact in a case loosens the check for its other points too, as the row does
    // not say which of them is tangent.
    EXPECT_LE(nearest, iExpected.accuracy + (iExpected.nbTangent > 0 ? kTangentAccuracy : 0)) << point;
  }
  EXPECT_EQ(std::ranges::count_if(iContacts.points, [](const auto& iFound) { return iFound.tangent; }),
            iExpected.nbTangent);
  // Contacts must come in rising order of the parameter on iCurve; equal neighbours would pass
  // here.
  EXPECT_TRUE(std::ranges::is_sorted(iContacts.points, std::less(), iParamOf));
  // A row without overlap expects 0, so a tangent contact wrongly stretched into an overlap fails
  // here even if the points agree.
  double length = 0;
  for (const auto& overlap : iContacts.overlaps) {
    length += iCurve->GetLength(std::invoke(iParamOf, overlap.start), std::invoke(iParamOf, overlap.end));
  }
  EXPECT_NEAR(length, iExpected.overlapLength, iExpected.accuracy);
}

// Both recipes and the expected points are given before the placement, which the test applies to
// the three alike.
struct CurveCase {
  const char* name;
  CurveRecipe first, second;
  Expected expected;
};

// Rows come in pairs around a limit. A circle of radius 7 centred at y = 7.0005 misses the axis by
// 0.0005 and counts as one tangent contact; at 7.002 it misses. A circle of radius 5 centred at y
// = 4.9975 dips 0.0025 under the axis, beyond the tolerance, and gives two crossings at x =
// ±sqrt(25 - 4.9975²) = ±0.158094. Arcs over 0 to 270 and 180 to 450 degrees share two quarters, 2
// * 2.5 pi = 5 pi.
std::vector<CurveCase> MakeCurveCases() {
  // The turned circle is the same circle closing at (0, 5, 0) instead of (5, 0, 0), so that a
  // contact at (5, 0, 0) lies inside its range.
  const CurveRecipe axis = Segment({-20, 0, 0}, {20, 0, 0}), circle = Arc({}, 5), turned = Arc({}, 5, 90, 450);
  return {
      {"lines cross", axis, Segment({1, -3, 0}, {5, 1, 0}), {{{4, 0, 0}}}},
      {"lines cross flatly", axis, Segment({-9, -0.02, 0}, {11, 0.02, 0}), {{{1, 0, 0}}, 1}},
      {"lines skew", axis, Segment({1, -3, 0.002}, {5, 1, 0.002}), {}},
      {"lines skew within the tolerance",
       axis,
       Segment({1, -3, 0.0009}, {5, 1, 0.0009}),
       {{{4, 0, 0}}, 0, 0, kTolerance}},
      {"line stops just short", axis, Segment({3, 5, 0}, {3, 0.0008, 0}), {{{3, 0, 0}}, 0, 0, kTolerance}},
      {"lines at a corner", axis, Segment({20, 0, 0}, {25, 7, 1}), {{{20, 0, 0}}}},
      {"lines end to end", axis, Segment({20, 0, 0}, {30, 0, 0}), {{{20, 0, 0}}, 1}},
      {"lines overlap", axis, Segment({30, 0, 0}, {12, 0, 0}), {{}, 0, 8}},
      {"lines overlap a little", axis, Segment({19.99, 0, 0}, {30, 0, 0}), {{}, 0, 0.01}},
      {"lines overlap with a gap", axis, Segment({-3, 0.0005, 0}, {4, 0.0005, 0}), {{}, 0, 7}},
      {"secant", Segment({-9, 3, 0}, {9, 3, 0}), circle, {{{-4, 3, 0}, {4, 3, 0}}}},
      {"through the closing point", axis, circle, {{{-5, 0, 0}, {5, 0, 0}}}},
      {"line pierces the circle", Segment({3, 4, -2}, {3, 4, 6}), circle, {{{3, 4, 0}}}},
      {"line pierces the circle aslant", Segment({1, 4, -2}, {5, 4, 2}), circle, {{{3, 4, 0}}}},
      {"line pierces the plane just beside the circle",
       Segment({3, 4.0006, -2}, {3, 4.0006, 6}),
       circle,
       {{{3, 4.0006, 0}}, 0, 0, kTolerance}},
      {"line pierces the plane inside the circle", Segment({3, 3.99, -2}, {3, 3.99, 6}), circle, {}},
      {"line pierces the circle flatly and passes it again",
       Segment({-9, 3, -0.0013}, {9, 3, 0.0005}),
       circle,
       {{{-4, 3, -0.0008}, {4, 3, 0}}, 0, 0, kTolerance}},
      {"tangent", axis, Arc({1, 7, 0}, 7), {{{1, 0, 0}}, 1}},
      {"tangent at the closing point", Segment({5, -4, 0}, {5, 9, 0}), circle, {{{5, 0, 0}}, 1}},
      {"tangent, a little inside", axis, Arc({1, 6.9995, 0}, 7), {{{1, 0, 0}}, 1, 0, kTolerance}},
      {"tangent, a little outside", axis, Arc({1, 7.0005, 0}, 7), {{{1, 0, 0}}, 1, 0, kTolerance}},
      {"nearly tangent", axis, Arc({0, 4.9975, 0}, 5), {{{-0.158094, 0, 0}, {0.158094, 0, 0}}}},
      {"misses", axis, Arc({1, 7.002, 0}, 7), {}},
      {"arc leaves the line", axis, Arc({1, 7, 0}, 7, 270, 350), {{{1, 0, 0}}, 1}},
      {"arc continues the line", axis, Arc({20, 7, 0}, 7, 270, 350), {{{20, 0, 0}}, 1}},
      {"arc leaves just before the end", axis, Arc({19.95, 7, 0}, 7, 270, 350), {{{19.95, 0, 0}}, 1}},
      {"cusp", axis, Arc({20, 50, 0}, 50, 250, 270), {{{20, 0, 0}}, 1}},
      {"circles cross", circle, Arc({8, 0, 0}, 5), {{{4, 3, 0}, {4, -3, 0}}}},
      {"circles touch outside", circle, Arc({6, 8, 0}, 5), {{{3, 4, 0}}, 1}},
      {"circles touch inside", circle, Arc({0.6, 0.8, 0}, 4), {{{3, 4, 0}}, 1}},
      {"great circles", circle, Arc({}, 5, 10, 370, {0, 1, 1}), {{{5, 0, 0}, {-5, 0, 0}}}},
      // Their closing points lie away from where they meet.
      {"circles in crossing planes", turned, Arc({8, 0, 0}, 3, 90, 450, {0, 0, 1}), {{{5, 0, 0}}}},
      {"circle touches the other's plane on it", turned, Arc({5, 0, 3}, 3, 0, 360, {0, 0, 1}), {{{5, 0, 0}}}},
      {"circles in crossing planes pass apart", turned, Arc({8.002, 0, 0}, 3, 90, 450, {0, 0, 1}), {}},
      {"circles in crossing planes pass within the tolerance",
       turned,
       Arc({8.0008, 0, 0}, 3, 90, 450, {0, 0, 1}),
       {{{5.0004, 0, 0}}, 0, 0, kTolerance}},
      {"circles in planes at a small angle touch beside where they cross",
       turned,
       Arc({2.502, 0, 0}, 2.5, 90, 450, {0, 0.999992, 0.004}),
       {{{4.99816, -0.13848, -0.00055}, {4.99816, 0.13848, 0.00055}}, 0, 0, kTolerance}},
      {"concentric", circle, Arc({}, 4), {}},
      {"circles pass outside within the tolerance",
       circle,
       Arc({10.0008, 0, 0}, 5),
       {{{5.0004, 0, 0}}, 1, 0, kTolerance}},
      {"one circle", circle, circle, {{}, 0, 10 * ZIMPI}},
      {"one circle, turned and reversed", circle, Arc({}, 5, 70, 430, {0, -1, 0}), {{}, 0, 10 * ZIMPI}},
      {"two halves", Arc({}, 5, 0, 180), Arc({}, 5, 180, 360), {{{5, 0, 0}, {-5, 0, 0}}, 2}},
      {"arcs overlap and touch", Arc({}, 5, 0, 270), Arc({}, 5, 180, 360), {{{5, 0, 0}}, 1, 2.5 * ZIMPI}},
      {"arcs overlap twice", Arc({}, 5, 0, 270), Arc({}, 5, 180, 450), {{}, 0, 5 * ZIMPI}},
  };
}

TEST(CurveContacts, CurvesMeetAlikeInAnyFormOrderAndPlacement) {
  // The fixed seed repeats the same draws on each run, while the generator runs on from row to
  // row, so that rows get different placements.
  std::mt19937 random(11);
  for (const CurveCase& row : MakeCurveCases()) {
    for (int draw = 0; draw < kPlacements; ++draw) {
      const ZIMMathAxis placement = draw == 0 ? ZIMMathAxis() : DrawPlacement(random);
      // The form is a set of bits: 1 builds the first recipe as a spline, 2 the second, and 4
      // exchanges the curves. Form 6, for instance, asks for the spline of the second recipe
      // against the analytic first.
      for (int form = 0; form < 8; ++form) {
        SCOPED_TRACE(testing::Message() << row.name << ", placement " << draw << ", form " << form);
        ZIMGeoFactory factory;
        const ZIMCurve* first = row.first.Create(factory, placement, form & 1);
        const ZIMCurve* second = row.second.Create(factory, placement, form & 2);
        // The exchange comes before the search, so param1 belongs to whichever curve is now first.
        // The expected points need no change, being points in space.
        if (form & 4) std::swap(first, second);
        const ZIMCurveContacts found =
            IntersectCurves(first, first->GetLimits(), second, second->GetLimits(), kTolerance);
        ExpectContacts(found, row.expected, placement, first, &ZIMCurveContact::param1);
        // The checker saw only the first curve; this ties param2 to the same contact.
        for (const ZIMCurveContact& contact : found.points) {
          EXPECT_LE(second->EvalPoint(contact.param2).DistanceTo(contact.point), kTolerance);
        }
        for (const ZIMCurveOverlap& overlap : found.overlaps) {
          // Both curves must cover the same stretch, so an overlap whose ends were paired with
          // wrong parameters on the second curve shows up as a different length.
          EXPECT_NEAR(second->GetLength(overlap.start.param2, overlap.end.param2),
                      first->GetLength(overlap.start.param1, overlap.end.param1), kAccuracy);
        }
      }
    }
  }
}

TEST(CurveContacts, AFittedArcStillEndsExactlyOnItsTangent) {
  ZIMGeoFactory factory;
  std::vector<ZIMMathPoint> points;
  // The points follow a circle of radius 10 about (0, 10) from its lowest point over 1.5 radians,
  // lowered by 1e-5. The curve therefore starts just under the line y = 0 and crosses it at about
  // x = sqrt(2 * 10 * 1e-5) = 0.014, yet within the tolerance this is one contact.
  for (int k = 0; k <= 30; ++k) points.emplace_back(10 * std::sin(k * 0.05), 10 - 10 * std::cos(k * 0.05) - 1e-5, 0);
  // The end tangents are those of the circle at 0 and at 1.5 radians, so the fitted curve leaves
  // along the line.
  const ZIMCurve* fitted = factory.CreateInterpolation(points, {{1, 0, 0}, {std::cos(1.5), std::sin(1.5), 0}});
  const ZIMCurve* line = factory.CreateLine(ZIMMathPoint(), ZIMMathDirection(1, 0, 0));
  const ZIMCurveContacts touch = IntersectCurves(fitted, fitted->GetLimits(), line, line->GetMaxLimits(), kTolerance);
  ASSERT_EQ(touch.points.size(), 1u);
  // Compared exactly: the contact has to be the start limit itself, not the crossing 0.014 farther
  // on.
  EXPECT_EQ(touch.points[0].param1, fitted->GetStartLimit());
  EXPECT_TRUE(touch.overlaps.empty());

  const ZIMCurve* circle = Arc({0, 10, 0}, 10, 300, 400).Create(factory);
  const ZIMCurveContacts along = IntersectCurves(circle, circle->GetLimits(), fitted, fitted->GetLimits(), kTolerance);
  EXPECT_TRUE(along.points.empty());
  ASSERT_EQ(along.overlaps.size(), 1u);
  // The circle starts at 300 degrees, which is pi / 6 past its lowest point, and the fitted curve
  // ends 1.5 radians past it. They share 10 * (1.5 - pi / 6), about 9.76.
  EXPECT_NEAR(along.overlaps[0].GetLimits1().GetLength(), 15 - 10 * ZIMPI / 6, 1e-4);
}

TEST(CurveContacts, AnOverlapEndsWhereASplineTurnsAway) {
  ZIMGeoFactory factory;
  // The pole (10, 0, 0) joins two pieces of degree 2. The first is straight along y = 0; the
  // second leaves it tangentially and is still within the tolerance at about x = 10.14. The
  // overlap must nevertheless end at the joint, which gives 10 - 2 = 8.
  const ZIMCurve* hook = factory.CreateNurbsCurve(ZIMKnotVector::Clamped(2, {0, 10, 20}, 2),
                                                  {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {15, 0, 0}, {18, 5, 0}});
  const ZIMCurve* line = Segment({2, 0, 0}, {30, 0, 0}).Create(factory);
  ExpectContacts(IntersectCurves(line, line->GetLimits(), hook, hook->GetLimits(), kTolerance), {{}, 0, 8}, {}, line,
                 &ZIMCurveContact::param1);
}

// A wave that crosses a line ten times: the contacts outgrow the room the result holds inside, and every crossing
// is kept once, in the order of the line, on both curves.
TEST(CurveContacts, ALineAcrossAWaveMeetsItAtEachCrossingInTurn) {
  ZIMGeoFactory factory;
  std::vector<ZIMMathPoint> points;
  for (int k = 0; k <= 200; ++k) points.emplace_back(0.125 * k, 3 * std::sin(0.125 * k * ZIM2PI / 5 + 0.4), 0);
  const ZIMCurve* wave = factory.CreateInterpolation(points, {});
  const ZIMCurve* line = Segment({-1, 0, 0}, {26, 0, 0}).Create(factory);
  // The x of the wave grows along it, so the crossings come in the same order on either curve and
  // one list serves both runs.
  for (const bool isLineFirst : {true, false}) {
    SCOPED_TRACE(isLineFirst ? "line first" : "wave first");
    const ZIMCurve* first = isLineFirst ? line : wave;
    const ZIMCurve* second = isLineFirst ? wave : line;
    const ZIMCurveContacts found = IntersectCurves(first, first->GetLimits(), second, second->GetLimits(), kTolerance);
    EXPECT_TRUE(found.overlaps.empty());
    std::vector<ZIMMathPoint> expected;
    // The sine vanishes where 2 pi x / 5 + 0.4 = n pi, that is at x = 2.5 n - 1 / pi. For n = 1
    // this is 2.18 and for n = 10 it is 24.68, still on the wave, which ends at 25; n = 0 would
    // lie before its start.
    for (int n = 1; n <= 10; ++n) expected.emplace_back(2.5 * n - 1 / ZIMPI, 0, 0);
    ExpectContacts(found, {expected, 0, 0, 1e-3}, {}, first, &ZIMCurveContact::param1);
    for (const ZIMCurveContact& contact : found.points) {
      EXPECT_LE(second->EvalPoint(contact.param2).DistanceTo(contact.point), kTolerance);
    }
  }
}

// An ellipse of radii 6 and 3 about the origin of the plane z = 0, and lines through its plane or along it.
TEST(CurveContacts, LinesMeetAnEllipseWhereTheyCrossItsPlane) {
  ZIMGeoFactory factory;
  // The range starts at 0.3, so the closing point is neither of the axis ends (6, 0, 0) and (0, 3,
  // 0) where the rows expect contacts.
  const ZIMCurve* ellipse = factory.CreateEllipse(6, 3, ZIMMathPlane(), 0.3, 0.3 + ZIM2PI);
  struct Row {
    const char* name;
    ZIMMathPoint from, to;
    Expected expected;
  };
  const Row rows[] = {
      {"through it", {6, 0, -2}, {6, 0, 3}, {{{6, 0, 0}}}},
      {"aslant through it", {0, 1, -2}, {0, 5, 2}, {{{0, 3, 0}}}},
      {"through its plane within the tolerance", {0, 3.0008, -2}, {0, 3.0008, 3}, {{{0, 3.0008, 0}}, 0, 0, kTolerance}},
      {"through its plane beside it", {0, 3.002, -2}, {0, 3.002, 3}, {}},
      {"through its plane inside it", {1, 1, -2}, {1, 1, 3}, {}},
      {"along it", {-9, 3, 0.0001}, {9, 3, 0.0001}, {{{0, 3, 0.0001}}, 1, 0, kTolerance}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ZIMCurve* line = Segment(row.from, row.to).Create(factory);
    ExpectContacts(IntersectCurves(line, line->GetLimits(), ellipse, ellipse->GetLimits(), kTolerance), row.expected,
                   {}, line, &ZIMCurveContact::param1);
    // The same pair in the other order, with the parameters now read on the ellipse.
    ExpectContacts(IntersectCurves(ellipse, ellipse->GetLimits(), line, line->GetLimits(), kTolerance), row.expected,
                   {}, ellipse, &ZIMCurveContact::param1);
  }
}

TEST(CurveContacts, PCurvesDoNotMeetAcrossASeam) {
  ZIMGeoFactory factory;
  ZIMSurface* cylinder = factory.CreateCylinder({}, 2, 0, 10, 0, ZIM2PI);
  // The circumference for radius 2, which is also the range of u: u = 0 and u = turn are one line
  // in space but two lines in the parameters.
  const double turn = 4 * ZIMPI;
  ZIMPCurve* seam = factory.CreatePLine({turn, 0}, {turn, 10}, cylinder);
  const auto run = [&](const ZIMSurParam& iFrom, const ZIMSurParam& iTo) {
    ZIMPCurve* other = factory.CreatePLine(iFrom, iTo, cylinder);
    return ZIMCreateIntersection(&factory, nullptr, other, other->GetLimits(), seam, seam->GetLimits(),
                                 ZIMSkillValue::kRunAtCreation);
  };
  // This line coincides with the seam in space yet lies a full turn away in u, so nothing is
  // found. The next one lies at u = turn itself and shares v from 4 to 10.
  EXPECT_EQ(run({0, 0}, {0, 10})->GetNumberOfCurves(), 0);
  EXPECT_EQ(run({turn, 12}, {turn, 4})->GetNumberOfCurves(), 1);
  EXPECT_EQ(run({0, 1}, {3, 5})->GetNumberOfPoints(), 0);
  // Both curves start on the seam line in space at u = 0 and end at (turn, 3). Only the end may
  // count, hence one point.
  for (double startV : {3, 1}) {  // a parallel and a helix
    const auto intersection = run({0, startV}, {turn, 3});
    ASSERT_EQ(intersection->GetNumberOfPoints(), 1);
    EXPECT_EQ(intersection->GetPointOnCurve(seam), nullptr);
    ASSERT_TRUE(intersection->NextPoint());
    // A parameter of at least one turn tells the far end from the start at u = 0.
    EXPECT_GE(intersection->GetCurveParam(1).GetValue(), turn);
    EXPECT_NEAR(intersection->GetPointOnCurve(seam)->GetParam().GetValue(), 3, kAccuracy);
  }
}

TEST(CurveContacts, SelfIntersectionsLeaveOutTheClosingPoint) {
  ZIMGeoFactory factory;
  ZIMSurface* plane = factory.CreatePlane(ZIMMathPlane());
  const auto count = [&](const std::vector<ZIMSurParam>& iPoles) {
    const ZIMPCurve* curve = factory.CreatePNurbs(plane, ZIMKnotVector::Clamped(3, {0, 30}), iPoles);
    const auto search = ZIMCreateAutoIntersectionPCrv(&factory, nullptr, curve, curve->GetLimits());
    search->Run();
    return search->GetNumberOfSelfIntersection();
  };
  // The inner poles pass over each other, so the curve crosses itself once, at (5, 3), for the
  // ratios t with t (1 - t) = 0.1, about 0.113 and 0.887. With the last pole at the origin only
  // the closing point is shared, and the third curve merely waves.
  EXPECT_EQ(count({{0, 0}, {20, 10}, {-10, 10}, {10, 0}}), 1);
  EXPECT_EQ(count({{0, 0}, {20, 10}, {-10, 10}, {0, 0}}), 0);
  EXPECT_EQ(count({{0, 0}, {5, 10}, {10, -10}, {15, 0}}), 0);
}

struct SurfaceCase {
  const char* name;
  CurveRecipe curve;
  SurfaceRecipe surface;
  Expected expected;
};

// The plane is a square from -10 to 10, so a line from x = -30 to 4 shares 14 with it, and the
// cylinder spans z from -10 to 10. The line in flat contact with the torus gets an accuracy of
// 0.1: the surface falls away from it by about x⁴ / 16000, which reaches the tolerance only at x =
// 2, so the position is poorly determined.
std::vector<SurfaceCase> MakeSurfaceCases() {
  using enum SurfaceRecipe::Kind;
  const ZIMMathVector x(1, 0, 0), z(0, 0, 1);
  const SurfaceRecipe plane{kPlane, {}, z, 0, 0, 10, x}, cylinder{kCylinder, {}, z, 5, 0, 10, x};
  // The radius is 10 at z = 0 and the slope 45 degrees, which puts the apex at z = -10. The reach
  // runs along the ruling, and 10 * sqrt(2) is its length from the apex to z = 0.
  const SurfaceRecipe cone{kCone, {}, z, 10, ZIMPI / 4, 10 * std::sqrt(2.0), x};
  const SurfaceRecipe sphere{kSphere, {}, z, 5, 0, 0, x}, torus{kTorus, {}, z, 20, 5, 0, x};
  return {
      {"line through plane", Segment({0, 0, -2}, {3, 6, 4}), plane, {{{1, 2, 0}}}},
      {"line through a corner", Segment({10, 10, -2}, {10, 10, 4}), plane, {{{10, 10, 0}}}},
      {"line beside plane", Segment({10.002, 0, -2}, {10.002, 0, 4}), plane, {}},
      {"line ends on plane", Segment({0, 0, 3}, {1, 2, 0}), plane, {{{1, 2, 0}}}},
      {"line in plane", Segment({-30, 1, 0}, {4, 1, 0}), plane, {{}, 0, 14}},
      {"line along a border", Segment({-30, 10, 0}, {40, 10, 0}), plane, {{}, 0, 20}},
      {"circle through plane", Arc({0, 1, 3}, 5, 0, 360, z), plane, {{{4, 1, 0}, {-4, 1, 0}}}},
      {"circle touches plane", Arc({2, 1, 5}, 5, 7, 367, z), plane, {{{2, 1, 0}}, 1}},
      {"circle dips in plane", Arc({2, 1, 4.9995}, 5, 7, 367, z), plane, {{{2, 1, 0}}, 1, 0, kTolerance}},
      {"circle half in plane", Arc({10, 0, 0}, 4), plane, {{}, 0, 4 * ZIMPI}},
      {"circle touches a border", Arc({14, 0, 0}, 4, 7, 367), plane, {{{10, 0, 0}}, 1}},
      {"line through cylinder", Segment({-90, 3, 1}, {70, 3, 1}), cylinder, {{{4, 3, 1}, {-4, 3, 1}}}},
      {"line through the seam", Segment({-9, 0, 1}, {7, 0, 1}), cylinder, {{{5, 0, 1}, {-5, 0, 1}}}},
      {"line touches cylinder", Segment({-9, 5, -8}, {6, 5, 7}), cylinder, {{{0, 5, 1}}, 1}},
      {"line touches at the seam", Segment({5, -9, -8}, {5, 6, 7}), cylinder, {{{5, 0, 1}}, 1}},
      {"ruling", Segment({3, 4, -30}, {3, 4, 2}), cylinder, {{}, 0, 12}},
      {"seam", Segment({5, 0, -30}, {5, 0, 30}), cylinder, {{}, 0, 20}},
      {"axis", Segment({0, 0, -30}, {0, 0, 30}), cylinder, {}},
      {"parallel over the seam", Arc({0, 0, 2}, 5, 100, 460), cylinder, {{}, 0, 10 * ZIMPI}},
      {"line through cone", Segment({-30, 6, 0}, {20, 6, 0}), cone, {{{8, 6, 0}, {-8, 6, 0}}}},
      {"ruling through the apex", Segment({0, -5, -15}, {0, 10, 0}), cone, {{}, 0, 10 * std::sqrt(2.0), kTolerance}},
      {"line through the poles", Segment({0, 0, -9}, {0, 0, 30}), sphere, {{{0, 0, 5}, {0, 0, -5}}}},
      {"line touches sphere", Segment({-7, 3, 4}, {9, 3, 4}), sphere, {{{0, 3, 4}}, 1}},
      {"circle on sphere", Arc({0, 3, 0}, 4, 0, 360, z), sphere, {{}, 0, 8 * ZIMPI}},
      {"circle over both poles", Arc({}, 5, 30, 390, z), sphere, {{}, 0, 10 * ZIMPI}},
      {"line in flat contact with torus", Segment({-9, 20, 5}, {7, 20, 5}), torus, {{{0, 20, 5}}, 1, 0, 0.1}},
      {"line through torus",
       Segment({0, -40, 3}, {0, 50, 3}),
       torus,
       {{{0, -24, 3}, {0, -16, 3}, {0, 16, 3}, {0, 24, 3}}}},
      {"line on top of torus", Segment({12, -40, 5}, {12, 50, 5}), torus, {{{12, -16, 5}, {12, 16, 5}}, 2}},
      {"meridian of torus", Arc({-20, 0, 0}, 5, 30, 390, z), torus, {{}, 0, 10 * ZIMPI}},
  };
}

TEST(CurveContacts, CurvesMeetSurfacesAlikeInAnyFormAndPlacement) {
  std::mt19937 random(12);
  for (const SurfaceCase& row : MakeSurfaceCases()) {
    for (int draw = 0; draw < kPlacements; ++draw) {
      const ZIMMathAxis placement = draw == 0 ? ZIMMathAxis() : DrawPlacement(random);
      // Bit 1 builds the curve as a spline and bit 2 the surface. There is no exchange here, as
      // the curve is always the first argument.
      for (int form = 0; form < 4; ++form) {
        SCOPED_TRACE(testing::Message() << row.name << ", placement " << draw << ", form " << form);
        ZIMGeoFactory factory;
        const ZIMCurve* curve = row.curve.Create(factory, placement, form & 1);
        const ZIMSurface* surface = row.surface.Create(factory, placement, form & 2);
        const ZIMCurveSurfaceContacts found =
            IntersectCurveSurface(curve, curve->GetLimits(), surface, surface->GetLimits(), kTolerance);
        ExpectContacts(found, row.expected, placement, curve, &ZIMCurveSurfaceContact::curveParam);
        for (const ZIMCurveSurfaceContact& contact : found.points) {
          // Evaluating the surface again shows that the surface parameters belong to the reported
          // point, also at a seam or a pole, where several parameters give one point.
          EXPECT_LE(surface->EvalPoint(contact.surfaceParam).DistanceTo(contact.point), kTolerance);
        }
      }
    }
  }
}

TEST(CurveContacts, AnUnboundedLineFindsThePointThatItWasDrawnThrough) {
  std::mt19937 random(13);
  std::uniform_real_distribution<double> ratio(0, 1);
  for (const SurfacePairCase& row : GetSurfacePairCases()) {
    for (bool asNurbs : {false, true}) {
      ZIMGeoFactory factory;
      ZIMSurface* surface = row.second.Create(factory, DrawPlacement(random), asNurbs);
      const double u = ratio(random), v = ratio(random);
      // The two ratios place the target anywhere within the limits of the surface, so the expected
      // hit is known without solving anything.
      const ZIMSurParam param(u, v, surface->GetLimits());
      const ZIMMathPoint target = surface->EvalPoint(param);
      const ZIMMathDirection direction = DrawPlacement(random).GetFirstDirection();
      constexpr double kGrazingSine = 0.05;  // two crossings may then be one contact
      // The dot product is the sine of the angle between line and surface; below 0.05, about 2.9
      // degrees, the pair is left out. The draws are already made by then, so skipping does not
      // shift those of later rows.
      if (std::abs(Dot(direction, surface->EvalNormal(param).value())) < kGrazingSine) continue;
      const auto intersection =
          ZIMCreateIntersection(&factory, nullptr, factory.CreateLine(target - 70 * direction, direction), surface);
      intersection->Run();
      int hits = 0;
      while (intersection->NextPoint()) hits += intersection->GetPoint().DistanceTo(target) <= kAccuracy;
      // Other crossings of the same line lie away from the target and are not counted. A lost
      // contact gives 0 and a doubled one 2.
      EXPECT_EQ(hits, 1) << row.name << " " << asNurbs;
    }
  }
}

}  // namespace
