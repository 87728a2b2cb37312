#include "geometry/kept_spans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "geometry/ZIMCircle.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMKnotVector.h"
#include "geometry/ZIMNurbsSurface.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPNurbs.h"
#include "geometry/ZIMPlane.h"

namespace {

// What is kept of a stretch of a modifiable curve is worked out again once the curve is reshaped in place.
TEST(KeptSpans, AReshapedCurveIsSampledAndBoxedAgain) {
  ZIMGeoFactory factory;
  ZIMPlane* plane = factory.CreatePlane(ZIMMathPlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
  ZIMPNurbs* curve = factory.CreatePNurbs(plane, ZIMKnotVector(2, {0, 10}, {3, 3}), {{0, 0}, {5, 0}, {10, 0}});
  ASSERT_TRUE(curve && curve->IsModifiable());

  // Straight, it stays on the axis; then it is bent through (5, -3).
  const ZIMMathBox straight = GetKeptBox(*curve, 0, 10);
  const std::vector<double> before = GetKeptSamples(*curve, 0, 10)->values;
  EXPECT_EQ(before, curve->GetSampleValues(ZIMCrvLimits(0, 10)));
  EXPECT_NEAR(straight.GetLow()[1], 0, 1e-12);

  curve->Deform(curve->CreateParam(5), {5, -3}, curve->CreateParam(0));
  const ZIMMathBox bent = GetKeptBox(*curve, 0, 10);
  const std::vector<double> fresh = curve->GetSampleValues(ZIMCrvLimits(0, 10));
  const std::shared_ptr<const ZIMCurveSamples> kept = GetKeptSamples(*curve, 0, 10);
  EXPECT_EQ(kept->values, fresh);
  ASSERT_EQ(kept->points.size(), fresh.size());
  for (std::size_t i = 0; i < fresh.size(); ++i) EXPECT_EQ(kept->points[i], curve->EvalPoint(fresh[i])) << i;
  EXPECT_LE(std::ranges::min(kept->points, {}, [](const ZIMMathPoint& iPoint) { return iPoint[1]; })[1], -1);
  EXPECT_EQ(bent.GetLow(), curve->GetBox(ZIMCrvLimits(0, 10)).GetLow());
  EXPECT_LE(bent.GetLow()[1], -3 + 1e-9);
}

std::uint64_t Bits(double iValue) { return std::bit_cast<std::uint64_t>(iValue); }

// A stretch is told by the bits of its ends: the two zeros start two stretches, whose samples differ in sign at the
// start, as they do when worked out afresh.
TEST(KeptSpans, AStretchFromMinusZeroIsNotOneFromPlusZero) {
  ZIMGeoFactory factory;
  ZIMCircle* circle = factory.CreateCircle(5, ZIMMathPlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), -1, 1);
  ASSERT_TRUE(circle);
  for (const double start : {0.0, -0.0, 0.0}) {
    SCOPED_TRACE(std::signbit(start) ? "-0" : "+0");
    const ZIMCurveSamples fresh = ZIMCurveSamples::Of(*circle, ZIMCrvLimits(start, 1));
    const std::shared_ptr<const ZIMCurveSamples> kept = GetKeptSamples(*circle, start, 1);
    ASSERT_EQ(kept->values.size(), fresh.values.size());
    ASSERT_EQ(Bits(kept->values.front()), Bits(fresh.values.front()));
    for (int axis : {0, 1, 2}) EXPECT_EQ(Bits(kept->points.front()[axis]), Bits(fresh.points.front()[axis])) << axis;
  }
}

// A p-curve keeps the box of a stretch while its surface keeps its spans: spans appended where the curve runs past the
// end of its surface raise it.
TEST(KeptSpans, APCurvesBoxFollowsTheSpansOfItsSurface) {
  ZIMGeoFactory factory;
  const ZIMKnotVector linear(1, {0, 1}, {2, 2});
  ZIMNurbsSurface* surface = factory.CreateNurbsSurface(linear, linear, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}});
  ZIMPLine* line = factory.CreatePLine({0.2, 0.2}, {1.8, 0.8}, surface, ZIMCrvLimits(0, 1));
  ASSERT_TRUE(surface && line);
  const ZIMCrvLimits whole(0, 1);
  EXPECT_NEAR(line->GetBox(whole).GetHigh()[2], 0, 1e-12);

  surface->Append(true, {ZIMKnotVector(1, {1, 2}, {2, 2}), linear, {{1, 0, 0}, {1, 1, 0}, {2, 0, 1}, {2, 1, 1}}});
  EXPECT_GE(line->GetBox(whole).GetHigh()[2], 0.8 - 1e-9);
}

// So do the samples and the box of a stretch that the factory keeps for a p-curve, modifiable or frozen: its points
// past the end of the surface rise with the spans appended there.
TEST(KeptSpans, APCurvesKeptSamplesAndBoxFollowTheSpansOfItsSurface) {
  for (const bool isFrozen : {false, true}) {
    SCOPED_TRACE(isFrozen ? "frozen" : "modifiable");
    ZIMGeoFactory factory;
    const ZIMKnotVector linear(1, {0, 1}, {2, 2});
    ZIMNurbsSurface* surface = factory.CreateNurbsSurface(linear, linear, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}});
    ZIMPLine* line = factory.CreatePLine({0.2, 0.2}, {1.8, 0.8}, surface, ZIMCrvLimits(0, 1));
    ASSERT_TRUE(surface && line);
    if (isFrozen) line->Freeze();
    EXPECT_NEAR(GetKeptBox(*line, 0, 1).GetHigh()[2], 0, 1e-12);
    EXPECT_NEAR(GetKeptSamples(*line, 0, 1)->points.back()[2], 0, 1e-12);

    surface->Append(true, {ZIMKnotVector(1, {1, 2}, {2, 2}), linear, {{1, 0, 0}, {1, 1, 0}, {2, 0, 1}, {2, 1, 1}}});
    EXPECT_EQ(GetKeptBox(*line, 0, 1).GetHigh(), line->GetBox(ZIMCrvLimits(0, 1)).GetHigh());
    const std::shared_ptr<const ZIMCurveSamples> kept = GetKeptSamples(*line, 0, 1);
    ASSERT_FALSE(kept->values.empty());
    EXPECT_EQ(kept->points.back(), line->EvalPoint(kept->values.back()));
    EXPECT_NEAR(kept->points.back()[2], 0.8, 1e-9);
  }
}

}  // namespace
