// The small questions that callers ask of points and p-curves.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>

#include "base/ZIMError.h"
#include "geometry/ZIMCartesianPoint.h"
#include "geometry/ZIMPNurbs.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMPointOnSurface.h"
#include "geoops/distance/ZIMConfusion.h"
#include "geoops/distance/ZIMDistanceMin.h"
#include "geoops/distance/ZIMInclusion.h"
#include "geoops/distance/ZIMProjection.h"
#include "geoops/distance/closest_approach.h"
#include "support/connect_scene.h"

namespace {

constexpr double kTolerance = 1e-3;
constexpr double kAccuracy = 1e-7;

class SmallQueries : public testing::Test, protected ConnectScene {
 protected:
  SmallQueries() : ConnectScene(14) {}

  ZIMPCurve* Line(const ZIMSurParam& iFrom, const ZIMSurParam& iTo) { return Segment(_Floor, iFrom, iTo); }
  ZIMPCurve* Arc(const ZIMSurParam& iCenter, double iStart, double iEnd) {
    return factory.CreatePCircle(5, iCenter, iStart, iEnd, _Floor);
  }
  /// An S about the x axis, which it crosses at 0, 15 and 30.
  ZIMPCurve* Wave(double iHeight) {
    return factory.CreatePNurbs(_Floor, ZIMKnotVector::Clamped(3, {0, 30}),
                                {{0, 0}, {10, iHeight}, {20, -iHeight}, {30, 0}});
  }

  ZIMSurface* _Floor = Level(0);
  ZIMSurface* _Tube = Upright(5, 0, 10);
};

TEST_F(SmallQueries, PointsAreConfusedInSpace) {
  const ZIMPoint* onTube = factory.CreatePointOnSurface(_Tube, {10 * ZIMPI, 3});
  for (double height : {3.0009, 3.0011}) {
    const ZIMPoint* free = factory.CreateCartesianPoint(place * ZIMMathPoint(5, 0, height));
    EXPECT_EQ(ZIMCreateConfusion(&factory, nullptr, onTube, free, kTolerance)->GetConfusion(), height < 3.001);
  }
}

TEST_F(SmallQueries, AStretchRunsAlongAnotherOrIsAbsorbed) {
  ZIMPCurve* axis = Line({0, 0}, {30, 0});
  const struct {
    ZIMPCurve *first, *second;
    bool isConfused, isAbsorbed;
  } rows[] = {{Line({20, 0.05}, {5, -0.05}), axis, true, false},
              {axis, Line({20, 0}, {5, 0}), false, false},
              {Line({5, 0}, {20, 0.15}), axis, false, false},
              {Line({5, -0.05}, {5, 0.05}), axis, false, true},
              {Line({5, 1}, {5.1, 1}), axis, false, false},
              {Wave(0.2), axis, true, false},
              {axis, Wave(0.2), true, false},
              {Wave(3), axis, false, false},
              {axis, Wave(3), false, false}};
  int number = 0;
  for (const auto& [first, second, isConfused, isAbsorbed] : rows) {
    SCOPED_TRACE(number++);
    const auto confusion = ZIMCreateConfusion(&factory, nullptr, first, first->GetLimits(), second, second->GetLimits(),
                                              nullptr, nullptr, 0.1);
    EXPECT_EQ(confusion->GetConfusion(), isConfused);
    EXPECT_EQ(confusion->IsAbsorbed(), isAbsorbed);
  }
}

TEST_F(SmallQueries, ParametersLieOnPCurvesOnTheirOwnSideOfASeam) {
  const double turn = 10 * ZIMPI;
  ZIMPCurve* parallel = Segment(_Tube, {0, 3}, {turn, 3});
  ZIMEdgeCurve* edge = factory.CreateSimCurve(parallel);
  const struct {
    ZIMSurParam param;
    bool isOnParallel, isOnLowSeam;
  } rows[] = {{{7, 3.0009}, true, false}, {{7, 3.0011}, false, false}, {{0.0005, 3}, true, true},
              {{turn, 3}, true, false},   {{0, 10.0009}, false, true}, {{0, 10.0011}, false, false}};
  for (const auto& [param, isOnParallel, isOnLowSeam] : rows) {
    SCOPED_TRACE(testing::Message() << param);
    EXPECT_EQ(IsParamIncludedInPLine(&factory, nullptr, _Tube, kTolerance, param, {0, 0}, {0, 10}), isOnLowSeam);
    const auto inclusion = ZIMCreateInclusion(&factory, nullptr, param, parallel, edge, kTolerance);
    ASSERT_EQ(inclusion->GetNumberOfPoints(), isOnParallel ? 1 : 0);
    if (!inclusion->NextPoint()) continue;
    EXPECT_NEAR(inclusion->GetPointOnEdgeCurve()->GetParam(parallel).GetValue(), param[0], kAccuracy);
  }
  for (double v = 0.1; v < 9; v += 0.7) {
    EXPECT_TRUE(IsParamIncludedInPLine(&factory, nullptr, _Floor, 0, {3, v}, {3, 1e5}, {3, -1e5})) << v;
  }
}

TEST_F(SmallQueries, TheNearestPointMayLieBeyondTheEndsOnTheNearestTurn) {
  ZIMPCurve *line = Line({0, 0}, {10, 0}), *arc = Arc({0, 0}, 0, 1);
  const struct {
    ZIMPCurve* curve;
    std::optional<ZIMCrvLimits> limits;
    ZIMMathPoint point;
    double param, distance;
  } rows[] = {{line, {}, {14, 0, 3}, 14, 3},
              {line, line->GetLimits(), {14, 0, 3}, 10, 5},
              {line, ZIMCrvLimits(2, 2), {5, 4, 0}, 2, 5},
              {arc, {}, {9 * std::cos(1.2), 9 * std::sin(1.2), 3}, 6, 5},
              {arc, {}, {9 * std::cos(0.2), -9 * std::sin(0.2), 3}, -1, 5},
              {Wave(3), ZIMCrvLimits(15, 15), {18, 4, 0}, 15, 5},
              {Wave(3), {}, {15, 0, 2}, 15, 2}};
  for (const auto& [curve, limits, point, param, distance] : rows) {
    const auto minimum = CreateDistanceMin(&factory, place * point, curve);
    if (limits) minimum->SetLimits(*limits);
    minimum->Run();
    EXPECT_NEAR(minimum->GetParam().GetValue(), param, kAccuracy) << point;
    EXPECT_NEAR(minimum->GetDistance(), distance, kAccuracy) << point;
  }

  const ZIMMathPoint undefined(NAN, 0, 0);
  EXPECT_THROW(CreateDistanceMin(&factory, undefined, line)->Run(), ZIMError);
  EXPECT_THROW(ZIMCreateProjection(&factory, nullptr, undefined, _Tube), ZIMError);
}

TEST_F(SmallQueries, AnEdgeIsMatchedAtARatioFromItsStart) {
  ZIMPCurve* line = Line({0, 0}, {10, 0});
  ZIMPCurve* slope = Line({0, 1}, {20, 5});
  for (const auto& [ratio, distance] : {std::pair(0.8, 1.8), {0.2, std::hypot(6, 4.2)}}) {
    double found = 0;
    EXPECT_TRUE(EdgeMatchingWithX(&factory, nullptr, slope, slope->GetEndLimit(), slope->GetStartLimit(), ratio, line,
                                  line->GetLimits(), false, found));
    EXPECT_NEAR(found, distance, kAccuracy);
  }
}

TEST_F(SmallQueries, PCurvesReconvergeToTheMeetingBesideTheirStart) {
  ZIMPCurve *axis = Line({0, 0}, {30, 0}), *crossing = Arc({15, -3}, 0, ZIMPI);
  const ZIMCrvParam unset;
  const struct {
    ZIMPCurve* other;
    ZIMCrvParam onAxis, onOther;
    double x, gap;
  } rows[] = {{crossing, ZIMCrvParam(18), ZIMCrvParam(4), 19, 0},
              {crossing, ZIMCrvParam(12), ZIMCrvParam(11), 11, 0},
              {crossing, ZIMCrvParam(18), unset, 19, 0},
              {crossing, ZIMCrvParam(12), unset, 11, 0},
              {crossing, unset, ZIMCrvParam(4), 19, 0},
              {crossing, unset, ZIMCrvParam(11), 11, 0},
              {Arc({15, -5}, 0, ZIMPI), ZIMCrvParam(16), ZIMCrvParam(7), 15, 0},
              {Arc({15, -5.2}, 0, ZIMPI), ZIMCrvParam(16), ZIMCrvParam(7), 15, 0.2},
              {Arc({15, -5.2}, 0, ZIMPI), unset, unset, 15, 0.2},
              {Line({30, 0.01}, {40, 0.03}), ZIMCrvParam(30), ZIMCrvParam(0), 25, 0},
              {Wave(3), ZIMCrvParam(13), ZIMCrvParam(12), 15, 0}};
  for (auto [other, onAxis, onOther, x, gap] : rows) {
    SCOPED_TRACE(testing::Message() << onAxis << ", " << onOther);
    ASSERT_EQ(ZIMSpecialPCrvPCrvInitReconv(nullptr, axis, other, axis->GetMaxLimits(), other->GetMaxLimits(), onAxis,
                                           onOther),
              0);
    EXPECT_NEAR(onAxis.GetValue(), x, 0.1 * kTolerance);
    EXPECT_NEAR(axis->EvalPoint(onAxis).DistanceTo(other->EvalPoint(onOther)), gap, kAccuracy);
  }
}

}  // namespace
