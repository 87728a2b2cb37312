/*
 * Checks nearest distance, projection feet, inclusions, loop position and sense, curves laid on
 * surfaces and confusions of curves. The expected values come from closed forms, from a second
 * form of the same shape that has to give the same answer, or from samples that no true minimum
 * can exceed. Shapes are built from small recipes whose last Create argument selects the spline
 * copy, so one recipe yields both sides of a comparison. Random cases use fixed seeds. Queries
 * created to run on request need their limits set, then Run, before a result is read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMEllipse.h"
#include "geometry/ZIMNurbsCurve.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"
#include "geoops/distance/ZIMConfusion.h"
#include "geoops/distance/ZIMCurveStretch.h"
#include "geoops/distance/ZIMDistanceMin.h"
#include "geoops/distance/ZIMInclusion.h"
#include "geoops/distance/ZIMLayDownCrvSur.h"
#include "geoops/distance/ZIMProjection.h"
#include "geoops/distance/ZIMTryConfusionCrvCrv.h"
#include "geoops/distance/pcurve_loop.h"
#include "support/curve_recipes.h"
#include "support/surface_pairs.h"

namespace {

using enum SurfaceRecipe::Kind;
// The tolerance handed to the queries. Several test points sit just on either side of it, such as
// 0.0009 and 0.0011 off a circle, so changing it means changing them.
constexpr double kTolerance = 1e-3;
// How closely a computed value must match its expected one. It is far tighter than kTolerance, so
// an error as large as the query tolerance still fails.
constexpr double kAccuracy = 1e-7;
constexpr ZIMMathVector kX(1, 0, 0), kZ(0, 0, 1);
// The expected distances further down are worked out from these sizes: radius 5 for the tube and
// the ball, and a ring whose section of radius 5 is centred 20 from the axis.
const SurfaceRecipe kFlat{kPlane, {}, kZ, 0, 0, 10, kX}, kTube{kCylinder, {}, kZ, 5, 0, 10, kX},
    kFunnel{kCone, {}, kZ, 10, ZIMPI / 6, 20, kX}, kBall{kSphere, {}, kZ, 5, 0, 0, kX},
    kRing{kTorus, {}, kZ, 20, 5, 0, kX};

// The braced list evaluates its three draws from left to right, so x is drawn first. Constructor
// parentheses would leave that order open, and a seed could then stand for different points.
ZIMMathPoint DrawPoint(std::mt19937& ioRandom, double iReach) {
  std::uniform_real_distribution<double> coordinate(-iReach, iReach);
  return {coordinate(ioRandom), coordinate(ioRandom), coordinate(ioRandom)};
}

// Two independent checks per draw: the spline copy must give the same distance as the recipe's own
// form, and a coarse grid must not find a nearer point.
TEST(Distance, NearestPointsOfSurfacesAgreeWithTheirCopiesAndBeatAGrid) {
  std::mt19937 random(21);
  // The recipe is taken by value because its turn is changed for each draw.
  for (SurfaceRecipe recipe :
       {kFlat, kTube, kFunnel, kBall, kRing, SurfaceRecipe{kWave}, SurfaceRecipe{kExtrudedWave}}) {
    for (int draw = 0; draw < 40; ++draw) {
      SCOPED_TRACE(testing::Message() << "kind " << recipe.kind << ", draw " << draw);
      ZIMGeoFactory factory;
      // Even draws make a full turn, which closes the surface on itself; odd draws stop at 2.5
      // radians, so the nearest point can also lie on a border.
      recipe.turn = draw % 2 == 0 ? ZIM2PI : 2.5;
      // The placement and the point come from the same generator, so swapping these two lines
      // would change the cases drawn.
      const ZIMMathAxis placement = DrawPlacement(random);
      const ZIMMathPoint point = placement.ToWorld(DrawPoint(random, 30));
      const auto measure = [&](ZIMSurface* iSurface) {
        return CreateDistanceMin(&factory, point, iSurface, ZIMSkillValue::kRunAtCreation)->GetDistance();
      };
      ZIMSurface* surface = recipe.Create(factory, placement);
      const double distance = measure(surface);
      EXPECT_NEAR(measure(recipe.Create(factory, placement, true)), distance, kAccuracy);
      double sampled = ZIMdoubleMax;
      for (int i = 0; i <= 20; ++i) {
        for (int j = 0; j <= 20; ++j) {
          sampled = std::min(sampled, surface->EvalPoint({i / 20.0, j / 20.0, surface->GetLimits()}).DistanceTo(point));
        }
      }
      // The check is one-sided: a grid point is on the surface, so its distance is at least the
      // true minimum. A search stuck in a farther local minimum shows up here as too large a
      // value.
      EXPECT_LE(distance, sampled + kAccuracy);
    }
  }
}

// Fixed points in awkward places. The first is about 0.17 from the axis of a sphere of radius 3,
// close under its pole; the last lies almost on the torus itself, about 3.58 from its axis.
TEST(Distance, PointsBesidePolesAndSeamsOfSplinesFindTheirFeet) {
  const std::pair<SurfaceRecipe, ZIMMathPoint> rows[] = {
      {{kSphere, {}, kZ, 3, 0, 0, kX}, {-0.0821416, -0.14381, 2.91884}},
      {{kSphere, {}, kZ, 3, 0, 0, kX}, {0.0569974, -0.417574, 2.63266}},
      {{kCone, {}, kZ, 2, ZIMPI / 4, std::sqrt(8.0), kX}, {0.257708, -0.429646, -2.33471}},
      {{kTorus, {}, kZ, 3, 1, 0, kX}, {-1.40176, -3.29803, -0.812065}}};
  for (const auto& [recipe, point] : rows) {
    ZIMGeoFactory factory;
    const ZIMSurface *exact = recipe.Create(factory), *copy = recipe.Create(factory, {}, true);
    // Each form is searched over its own limits, since the two need not share a parametrization;
    // only the distances are compared.
    EXPECT_NEAR(NearestOnSurface(point, copy, copy->GetLimits()).distance,
                NearestOnSurface(point, exact, exact->GetLimits()).distance, kAccuracy)
        << point;
  }
}

// Compares two curves in both forms and in both orders, then samples the first curve against the
// second.
TEST(Distance, ClosestApproachesAgreeBetweenFormsAndBeatSampling) {
  std::mt19937 random(22);
  const auto drawCurve = [&](bool iIsArc) {
    const ZIMMathPoint from = DrawPoint(random, 8), to = DrawPoint(random, 8);
    // The second point is reused to shape the arc. With coordinates between -8 and 8 the radius
    // stays between 1 and 17 and the end angle between 68 and 372 degrees, so the arc is never
    // empty nor a whole turn.
    return iIsArc ? CurveRecipe::Arc(from, 9 + to[0], 20, 220 + 19 * to[1], to.AsVector())
                  : CurveRecipe::Segment(from, to);
  };
  for (int draw = 0; draw < 200; ++draw) {
    ZIMGeoFactory factory;
    // The two low bits of the draw choose the kinds, so the 200 draws go evenly through the four
    // pairings of segment and arc.
    const CurveRecipe first = drawCurve(draw & 1), second = drawCurve(draw & 2);
    const auto measure = [&](ZIMCurve* iFirst, ZIMCurve* iSecond) {
      return CreateDistanceMin(&factory, iFirst, iSecond, ZIMSkillValue::kRunAtCreation)->GetDistance();
    };
    ZIMCurve *curve1 = first.Create(factory), *curve2 = second.Create(factory);
    const double distance = measure(curve1, curve2);
    // The copies are passed in swapped order, so this also checks that the distance does not
    // depend on which curve comes first.
    EXPECT_NEAR(measure(second.Create(factory, {}, true), first.Create(factory, {}, true)), distance, kAccuracy)
        << draw;
    for (int i = 0; i <= 50; ++i) {
      const ZIMMathPoint point = curve1->EvalPoint(ZIMCrvParam(i / 50.0, curve1->GetLimits()));
      // A bound from above again: the nearest approach of the curves cannot exceed the distance
      // from any one point of the first to the second.
      ASSERT_LE(distance, NearestOnCurve(point, curve2, curve2->GetLimits()).distance + kAccuracy) << draw;
    }
  }
}

TEST(Distance, ProjectionsGiveEveryFootNearestFirst) {
  for (bool asNurbs : {false, true}) {
    ZIMGeoFactory factory;
    // An ASSERT in this lambda leaves the lambda only, so after a wrong count the calls that
    // follow still run.
    const auto expect = [&](const ZIMMathPoint& iPoint, auto* iShape, const std::vector<double>& iDistances) {
      const auto projection = ZIMCreateProjection(&factory, nullptr, iPoint, iShape);
      ASSERT_EQ(projection->GetNumberOfPoints(), std::ssize(iDistances)) << iPoint << asNurbs;
      for (double distance : iDistances) {
        // NextPoint has to be called before the first distance is read, and the feet are expected
        // in the order of the list, nearest first.
        projection->NextPoint();
        EXPECT_NEAR(projection->GetDistance(), distance, kAccuracy);
      }
    };
    ZIMCurve* segment = CurveRecipe::Segment({}, {4, 0, 0}).Create(factory, {}, asNurbs);
    // The foot on the line would be at x = 5, past the end at 4, so there is none; the end point
    // itself, in the next row, does count as a foot at distance 0.
    expect({5, 1, 0}, segment, {});
    expect({4, 0, 0}, segment, {0});
    // The point is 10 from the centre, so the near foot is at 10 - 5 and the far one at 10 + 5.
    expect({6, 8, 0}, CurveRecipe::Arc({}, 5).Create(factory, {}, asNurbs), {5, 15});
    expect({-6, 0, 0}, CurveRecipe::Arc({}, 5).Create(factory, {}, asNurbs), {1, 11});
    expect({11, 0, 3}, kFlat.Create(factory, {}, asNurbs), {});
    expect({6, 8, 1}, kTube.Create(factory, {}, asNurbs), {5, 15});
    // The length of (2, 3, 6) is 7, hence 7 - 5 and 7 + 5.
    expect({2, 3, 6}, kBall.Create(factory, {}, asNurbs), {2, 12});
    // The point is 30 from the axis in the ring's middle plane, which cuts the ring at radii 15
    // and 25 on both sides: 30 - 25, 30 - 15, 30 + 15 and 30 + 25.
    expect({18, 24, 0}, kRing.Create(factory, {}, asNurbs), {5, 15, 45, 55});
  }
}

TEST(Distance, APointOnACurveIsMeasuredOnlyWithinTheLimitsSet) {
  struct Case {
    ZIMMathPoint point;
    double nearest;               // within a quarter to a half of the segment
    std::vector<double> normals;  // the feet there
  };
  // The limits keep x between 1 and 2. From (4, 1) the nearest point is the end x = 2, at sqrt(2^2
  // + 1^2), and no foot is inside. The origin lies on the segment but outside the limits, so it is
  // 1 away from x = 1 and has no foot either.
  const Case cases[] = {
      {{4, 1, 0}, std::sqrt(5.0), {}},
      {{1.5, 1, 0}, 1, {1}},
      {{0, 0, 0}, 1, {}},
  };
  ZIMGeoFactory factory;
  ZIMCurve* segment = CurveRecipe::Segment({}, {4, 0, 0}).Create(factory, {});
  const ZIMCrvLimits limits(ZIMCrvParam(0.25, segment->GetLimits()), ZIMCrvParam(0.5, segment->GetLimits()));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point);
    const auto distance = CreateDistanceMin(&factory, c.point, segment);
    // Without the run-at-creation argument nothing has been computed yet, and asking for the
    // parameter throws instead of returning a default.
    EXPECT_FALSE(distance->HasResult());
    EXPECT_THROW(distance->GetParam(), ZIMGeometricObjectsInternalError);
    distance->SetLimits(limits);
    distance->Run();
    ASSERT_TRUE(distance->HasResult());
    EXPECT_NEAR(distance->GetDistance(), c.nearest, kAccuracy);
    // Evaluating the returned parameter ties it to the distance: a right distance with a wrong
    // parameter would fail here.
    EXPECT_NEAR(segment->EvalPoint(distance->GetParam()).DistanceTo(c.point), c.nearest, kAccuracy);
    const auto projection = ZIMCreateProjection(&factory, nullptr, c.point, segment, ZIMSkillValue::kRunOnRequest);
    projection->SetLimits(limits);
    projection->Run();
    ASSERT_EQ(projection->GetNumberOfPoints(), std::ssize(c.normals));
    for (double normal : c.normals) {
      ASSERT_TRUE(projection->NextPoint());
      EXPECT_NEAR(projection->GetDistance(), normal, kAccuracy);
      EXPECT_NEAR(segment->EvalPoint(projection->GetParam()).DistanceTo(c.point), normal, kAccuracy);
    }
  }
}

// A point on a closed curve's seam is included once for each end that lies within the tolerance.
TEST(Distance, InclusionsCountBothSidesOfASeam) {
  for (bool asNurbs : {false, true}) {
    ZIMGeoFactory factory;
    const auto count = [&](const ZIMMathPoint& iPoint, const auto& iRecipe) {
      return ZIMCreateInclusion(&factory, nullptr, iPoint, iRecipe.Create(factory, {}, asNurbs), kTolerance)
          ->GetNumberOfPoints();
    };
    const CurveRecipe circle = CurveRecipe::Arc({}, 5);
    EXPECT_EQ(count({3, 4, 0.0009}, circle), 1);
    EXPECT_EQ(count({3, 4, 0.0011}, circle), 0);
    EXPECT_EQ(count({5, 0, 0}, circle), 2);
    EXPECT_EQ(count({5, 0.0005, 0}, circle), 2);
    // Off the seam by 0.002 the point is still on the circle within tolerance, but the other end
    // is now too far away to count.
    EXPECT_EQ(count({5, 0.002, 0}, circle), 1);
    // The point is 0.0005 above the top edge at z = 10, so the tolerance reaches past the border.
    EXPECT_EQ(count({3, 4, 10.0005}, kTube), 1);
    EXPECT_EQ(count({5, 0.0005, 1}, kTube), 2);
    // A pole counts once, although a whole side of the parameter domain maps to it.
    EXPECT_EQ(count({0, 0, 5}, kBall), 1);
    // Both seams of the ring meet here, so two parameters in one direction combine with two in the
    // other.
    EXPECT_EQ(count({25, 0, 0}, kRing), 4);
  }
}

TEST(Distance, LoopsKnowTheirInsideAndTheirSense) {
  ZIMGeoFactory factory;
  ZIMSurface* plane = factory.CreatePlane(ZIMMathPlane());
  // The bottom segment and the upper half circle make a half disc, walked counter-clockwise.
  std::vector<ZIMPCurve*> curves{factory.CreatePLine({-5, 0}, {5, 0}, plane),
                                 factory.CreatePCircle(5, {0, 0}, 0, ZIMPI, plane)};
  std::vector starts{curves[0]->GetStartLimit(), curves[1]->GetStartLimit()};
  std::vector ends{curves[0]->GetEndLimit(), curves[1]->GetEndLimit()};
  for (int sense : {1, -1}) {
    const auto position = [&](const ZIMSurParam& iParam) {
      ZIMPositionPtLoop query(&factory, nullptr, iParam, curves, starts, ends, kTolerance);
      query.Run();
      return query.GetPosition();
    };
    // The points are near (3, 4), which is on the circle: at radii of about 4.998 and 5.002 they
    // are clear of the tolerance, while (3, 4.0005) is within it.
    EXPECT_EQ(position({2.998, 3.999}), ZIMPositionPtLoop::kInside);
    EXPECT_EQ(position({3.002, 4.001}), ZIMPositionPtLoop::kOutside);
    EXPECT_EQ(position({3, 4.0005}), ZIMPositionPtLoop::kOnLoop);
    // This point is on the line of the bottom segment but beyond its end, where a count of
    // crossings could easily go wrong.
    EXPECT_EQ(position({-7, 0}), ZIMPositionPtLoop::kOutside);
    const ZIMLoopArc arcs[] = {{curves[0], starts[0], ends[0]}, {curves[1], starts[1], ends[1]}};
    // Half the area of a circle of radius 5 is 12.5 pi, and its sign follows the sense of the
    // walk.
    EXPECT_NEAR(SignedAreaInUV(arcs), sense * 12.5 * ZIMPI, kAccuracy);
    const auto orientation = ZIMCreateOrientationLoop(&factory, nullptr, curves, starts, ends);
    orientation->Run();
    EXPECT_EQ(orientation->GetOrientation(), sense);
    // Swapping the ends turns the loop round for the second pass. With two pieces the loop still
    // closes without changing their order; with more, the order would have to be reversed too. The
    // lambda above captures both vectors by reference, so it sees the change.
    std::swap(starts, ends);
  }
}

namespace {

/// The count of the rays cast from the point across the loop, each arc's box as a border keeps it.
std::optional<int> CountByRay(const ZIMSurParam& iParam, const std::vector<ZIMLoopArc>& iLoop) {
  std::vector<ZIMSurLimits> boxes;
  // One box per arc, in the order of the loop, since the two lists are passed side by side.
  for (const ZIMLoopArc& arc : iLoop) boxes.push_back(arc.curve->GetUVBox(ZIMCrvLimits(arc.start, arc.end)));
  return FindWindingNumberByRay(iParam, iLoop, boxes);
}

}  // namespace

// A square [0, 10] x [0, 10] with a half disc of radius 5 on its top side, its bottom side in twenty pieces: most
// pieces are far from any one point, and the count must not depend on how the walk round them is summed, nor on
// whether the crossings of a ray with the pieces in its way count it.
TEST(Distance, WindingNumbersCountTheTurnsRoundALoopOfManyPieces) {
  ZIMGeoFactory factory;
  ZIMSurface* plane = factory.CreatePlane(ZIMMathPlane());
  std::vector<ZIMPCurve*> curves;
  for (int piece = 0; piece < 20; ++piece)
    curves.push_back(factory.CreatePLine({piece * 0.5, 0}, {piece * 0.5 + 0.5, 0}, plane));
  // The pieces must join end to start: up the right side, over the half disc from (10, 10) to (0,
  // 10), then down the left side.
  curves.push_back(factory.CreatePLine({10, 0}, {10, 10}, plane));
  curves.push_back(factory.CreatePCircle(5, {5, 10}, 0, ZIMPI, plane));
  curves.push_back(factory.CreatePLine({0, 10}, {0, 0}, plane));
  std::vector<ZIMLoopArc> once, twice, backwards;
  for (const ZIMPCurve* curve : curves) once.push_back({curve, curve->GetStartLimit(), curve->GetEndLimit()});
  twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  // Both the order of the pieces and the ends of each are reversed, so that they still join.
  for (auto arc = once.rbegin(); arc != once.rend(); ++arc) backwards.push_back({arc->curve, arc->end, arc->start});

  struct Row {
    ZIMSurParam param;
    bool isInside;
  };
  // Some points are inside the box of the half disc but not in it: (9.6, 13) is about 5.49 from
  // its centre (5, 10), and (0.2, 11.5) about 5.03, while (8.5, 13.5) is about 4.95 and so inside.
  const Row rows[] = {{{5, 5}, true},      {{0.3, 0.01}, true}, {{9.99, 9.99}, true}, {{5, 14.9}, true},
                      {{8.5, 13.5}, true}, {{9.6, 13}, false},  {{5, 15.1}, false},   {{5, -0.01}, false},
                      {{10.01, 5}, false}, {{-3, 12}, false},   {{30, -20}, false},   {{0.75, 10.5}, true},
                      {{0.2, 11.5}, false}};
  for (const auto& [param, isInside] : rows) {
    EXPECT_EQ(WindingNumber(param, once), isInside ? 1 : 0) << param;
    EXPECT_EQ(WindingNumber(param, twice), isInside ? 2 : 0) << param;
    EXPECT_EQ(WindingNumber(param, backwards), isInside ? -1 : 0) << param;
    EXPECT_EQ(CountByRay(param, once), isInside ? 1 : 0) << param;
    EXPECT_EQ(CountByRay(param, twice), isInside ? 2 : 0) << param;
    EXPECT_EQ(CountByRay(param, backwards), isInside ? -1 : 0) << param;
  }
  // A point on a corner, or on a piece, is left to the walk.
  for (const ZIMSurParam& onLoop : {ZIMSurParam(10, 0), ZIMSurParam(2.25, 0), ZIMSurParam(5, 15)})
    EXPECT_EQ(CountByRay(onLoop, once), std::nullopt) << onLoop;
}

// A whole circle, and three quarters of one closed by their chord, walked both ways: a point inside a circle's box
// turns round by the arc's chord and by a whole turn when it lies between the arc and the chord.
TEST(Distance, WindingNumbersCountTheTurnsRoundArcsOfCircles) {
  ZIMGeoFactory factory;
  ZIMSurface* plane = factory.CreatePlane(ZIMMathPlane());
  const ZIMPCurve* circle = factory.CreatePCircle(2, {1, 1}, 0, 2 * ZIMPI, plane);
  const ZIMPCurve* arc = factory.CreatePCircle(2, {1, 1}, 0, 1.5 * ZIMPI, plane);
  // The arc ends at (1, -1) and started at (3, 1), so this chord closes it.
  const ZIMPCurve* chord = factory.CreatePLine({1, -1}, {3, 1}, plane);
  const std::vector<ZIMLoopArc> whole{{circle, circle->GetStartLimit(), circle->GetEndLimit()}};
  const std::vector<ZIMLoopArc> major{{arc, arc->GetStartLimit(), arc->GetEndLimit()},
                                      {chord, chord->GetStartLimit(), chord->GetEndLimit()}};
  const auto backwards = [](const std::vector<ZIMLoopArc>& iLoop) {
    std::vector<ZIMLoopArc> reversed;
    for (auto piece = iLoop.rbegin(); piece != iLoop.rend(); ++piece)
      reversed.push_back({piece->curve, piece->end, piece->start});
    return reversed;
  };
  struct Row {
    ZIMSurParam param;
    bool isInWhole, isInMajor;
  };
  // The chord lies on x - y = 2. For (2.6, 0.4) the difference is 2.2, which puts it in the circle
  // but beyond the chord; for (1.9, 0.1) it is 1.8, so it is inside both loops.
  const Row rows[] = {{{1, 1}, true, true},        {{2.6, 0.4}, true, false}, {{1.9, 0.1}, true, true},
                      {{2.2, -0.1}, true, false},  {{-0.9, 1}, true, true},   {{1, 3.1}, false, false},
                      {{3.2, -0.2}, false, false}, {{2.9, 1.5}, true, true}};
  for (const auto& [param, isInWhole, isInMajor] : rows) {
    EXPECT_EQ(WindingNumber(param, whole), isInWhole ? 1 : 0) << param;
    EXPECT_EQ(WindingNumber(param, backwards(whole)), isInWhole ? -1 : 0) << param;
    EXPECT_EQ(WindingNumber(param, major), isInMajor ? 1 : 0) << param;
    EXPECT_EQ(WindingNumber(param, backwards(major)), isInMajor ? -1 : 0) << param;
    EXPECT_EQ(CountByRay(param, major), isInMajor ? 1 : 0) << param;
    EXPECT_EQ(CountByRay(param, backwards(major)), isInMajor ? -1 : 0) << param;
    EXPECT_EQ(CountByRay(param, whole), isInWhole ? 1 : 0) << param;
    EXPECT_EQ(CountByRay(param, backwards(whole)), isInWhole ? -1 : 0) << param;
  }

  // The same circle in two halves, seen from points on the line of their common chord, inside and outside.
  const ZIMPCurve* upper = factory.CreatePCircle(2, {1, 1}, 0, ZIMPI, plane);
  const ZIMPCurve* lower = factory.CreatePCircle(2, {1, 1}, ZIMPI, 2 * ZIMPI, plane);
  const std::vector<ZIMLoopArc> halves{{upper, upper->GetStartLimit(), upper->GetEndLimit()},
                                       {lower, lower->GetStartLimit(), lower->GetEndLimit()}};
  // The halves meet at (-1, 1) and (3, 1). From a point between these the two ends lie in opposite
  // directions, a half turn whose sign the ends alone cannot tell.
  const std::pair<ZIMSurParam, bool> onChord[] = {
      {{1, 1}, true}, {{-0.6, 1}, true}, {{2.9, 1}, true}, {{3.1, 1}, false}, {{-1.2, 1}, false}};
  for (const auto& [param, isInside] : onChord) {
    EXPECT_EQ(WindingNumber(param, halves), isInside ? 1 : 0) << param;
    EXPECT_EQ(WindingNumber(param, backwards(halves)), isInside ? -1 : 0) << param;
    // A point inside on the line of a chord is counted by the chords of the halves of each arc.
    EXPECT_EQ(CountByRay(param, halves), isInside ? 1 : 0) << param;
    EXPECT_EQ(CountByRay(param, backwards(halves)), isInside ? -1 : 0) << param;
  }
}

TEST(Distance, LaidCurvesKeepTheirParameterAndAreCutAtSeams) {
  ZIMGeoFactory factory;
  // A plane at 45 degrees to the tube's axis cuts it in an ellipse with half axes 5 sqrt 2 and 5,
  // the one laid on the tube below.
  const ZIMMathPlane slanted({}, {1, 0, 1}, {0, 1, 0});
  // Each row gives the number of pieces and the type expected. An arc from 90 to 450 degrees
  // passes the seam midway and is cut in two; one from 0 to 360 starts and ends there and stays
  // whole.
  const struct {
    ZIMCurve* curve;
    ZIMSurface* surface;
    int count;
    ZIMGeometricType type;
  } rows[] = {
      {CurveRecipe::Segment({-30, 1, 0}, {4, 2, 0}).Create(factory), kFlat.Create(factory), 1, kPLineType},
      {CurveRecipe::Arc({1, 2, 0}, 3, 40, 400, {0, -1, 0}).Create(factory), kFlat.Create(factory), 1, kPCircleType},
      {CurveRecipe::Arc({0, 0, 2}, 5).Create(factory), kTube.Create(factory), 1, kPLineType},
      {CurveRecipe::Arc({0, 0, 2}, 5, 90, 450).Create(factory), kTube.Create(factory), 2, kPLineType},
      {CurveRecipe::Arc({}, 5, 90, 270, kZ).Create(factory), kBall.Create(factory), 1, kPLineType},
      {factory.CreateEllipse(5 * std::sqrt(2.0), 5, slanted), kTube.Create(factory), 1, kPImageType},
      {CurveRecipe::Arc({0, 3, 0}, 4, 0, 360, kZ).Create(factory, {}, true), kBall.Create(factory), 1, kPNurbsType},
      {CurveRecipe::Arc({0, 0, 3}, 24, 90, 450).Create(factory), kRing.Create(factory, {}, true), 2, kPNurbsType},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(&row - rows);
    const auto layDown = ZIMCreateLayDownCrvSur(&factory, nullptr, row.curve, row.curve->GetLimits(), row.surface,
                                                row.surface->GetLimits());
    EXPECT_EQ(layDown->GetNumberOfCurves(), row.count);
    while (layDown->NextCurve()) {
      ZIMCrvLimits limits;
      const ZIMPCurve* laid = layDown->GetPCurve(limits);
      EXPECT_TRUE(laid->IsATypeOf(row.type));
      for (int i = 0; i <= 37; ++i) {
        const ZIMCrvParam param(i / 37.0, limits);
        // The same parameter goes to both curves, so this fails if the laid curve has the right
        // shape but runs at another pace.
        ASSERT_LE(laid->EvalPoint(param).DistanceTo(row.curve->EvalPoint(param)), 0.01 * kTolerance);
        ASSERT_TRUE(row.surface->GetLimits().IsContaining(laid->EvalSurParam(param), kAccuracy));
      }
    }
  }
}

// The samples of a stretch are kept for the next search of the same stretch: a curve deformed in between must be
// sampled afresh, so that every sample lies on the curve as it is.
TEST(Distance, AStretchOfADeformedCurveIsSampledAfresh) {
  ZIMGeoFactory factory;
  ZIMNurbsCurve* curve = factory.CreateInterpolation({{0, 0, 0}, {10, 4, 0}, {20, -3, 0}, {30, 5, 2}, {40, 0, 0}}, {});
  ASSERT_TRUE(curve && curve->IsModifiable());
  // Taken once and used before and after the deformation, so that the same stretch is asked for
  // each time.
  const ZIMCrvLimits limits = curve->GetLimits();
  const auto expectOnCurve = [&](const char* iState) {
    const ZIMCurveStretch stretch(curve, limits);
    ASSERT_GT(stretch.GetSamples().size(), 2u);
    for (const ZIMCurveStretch::Sample& sample : stretch.GetSamples())
      EXPECT_LT(sample.point.DistanceTo(curve->EvalPoint(sample.value)), kAccuracy) << iState << " at " << sample.value;
  };
  expectOnCurve("as made");
  expectOnCurve("asked again");
  const ZIMCrvParam middle(0.5, limits);
  const ZIMMathPoint before = curve->EvalPoint(middle);
  curve->Deform(middle, before + ZIMMathVector(0, 0, 15), ZIMCrvParam(0.0, limits));
  // Makes sure the curve has really moved; otherwise old samples would still lie on it and the
  // last check would prove nothing.
  ASSERT_GT(curve->EvalPoint(middle).DistanceTo(before), 1);
  expectOnCurve("deformed");
}

TEST(Distance, ConfusionsGoAlongTheCurve) {
  ZIMGeoFactory factory;
  ZIMCurve* circle = CurveRecipe::Arc({}, 5).Create(factory);
  const ZIMEdgeCurve* edge = factory.CreateSimCurve(circle);
  const ZIMCrvParam start = edge->GetStartLimit();
  // The ends of the closed circle are the same point in space, but a whole turn apart along the
  // curve, so they are not confused.
  EXPECT_FALSE(ZIMCreateConfusion(&factory, nullptr, start, edge->GetEndLimit(), edge, kTolerance)->GetConfusion());
  EXPECT_TRUE(ZIMCreateConfusion(&factory, nullptr, start, start + 0.0005, edge, kTolerance)->GetConfusion());

  // This arc runs the other way, from 270 down to 180 degrees of the first circle, and lies 0.03
  // above it, within the 0.1 given to the search.
  ZIMCurve* beside = CurveRecipe::Arc({0, 0, 0.03}, 5, 90, 180, {0, -1, 0}).Create(factory, {}, true);
  ZIMTryConfusionCrvCrv search(&factory, nullptr, circle, circle->GetLimits(), beside, beside->GetLimits(), 0.1);
  search.Run();
  ASSERT_EQ(search.GetNumberOfConfusions(), 1);
  const ZIMEdgeCurve* merged = search.GetEdgeCurve();
  ASSERT_NE(merged, nullptr);
  // The circle's parameter is arc length, so with radius 5 the common part from 180 to 270 degrees
  // goes from 5 pi to 7.5 pi.
  EXPECT_NEAR(merged->GetStartLimit().GetValue(), 5 * ZIMPI, kAccuracy);
  EXPECT_NEAR(merged->GetEndLimit().GetValue(), 7.5 * ZIMPI, kAccuracy);
  // As the two run in opposite senses, the start of the merged edge corresponds to the end of the
  // second curve.
  EXPECT_NEAR(merged->GetEquivalentParam(merged->GetStartLimit(), circle, beside) - beside->GetEndLimit(), 0,
              kAccuracy);
}

}  // namespace
