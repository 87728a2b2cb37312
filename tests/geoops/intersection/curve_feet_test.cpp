#include "geometry/curve_feet.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geoops/intersection/curve_curve_seeds.h"
#include "math/constants.h"
#include "support/curve_recipes.h"

namespace {

constexpr double kRadius = 5;
constexpr double kAccuracy = 1e-9;

TEST(CurveFeet, KeptSamplesGiveTheFeetOfAFreshSearch) {
  ZIMGeoFactory factory;
  const ZIMMathPoint points[] = {{6, 8, 0}, {-6, 0.5, 0}, {0.1, -7, 1}, {4, 0, -2}, {0, 0, 3}, {30, 40, 0}};
  for (const ZIMCurve* curve : {CurveRecipe::Arc({}, kRadius, 10, 300).Create(factory, {}, true),
                                CurveRecipe::Arc({}, kRadius, 10, 300).Create(factory),
                                CurveRecipe::Segment({-3, 1, 0}, {9, 2, 0}).Create(factory, {}, true),
                                CurveRecipe::Segment({-3, 1, 0}, {9, 2, 0}).Create(factory)}) {
    const ZIMCrvLimits limits = curve->GetLimits();
    const ZIMCurveSpan span{curve, limits.GetLowValue(), limits.GetHighValue()};
    for (const ZIMMathPoint& point : points) {
      const double fresh = curve->FindNearestParam(point, limits).GetValue();
      EXPECT_EQ(span.FindFoot(point), fresh) << point;
      EXPECT_EQ(
          FindNearestParamAmong(*curve, point, limits, [&]() -> const ZIMCurveSamples& { return span.GetSamples(); })
              .GetValue(),
          fresh)
          << point;
    }
  }
  // On the arc, the foot of a point of the plane lies on its ray from the centre.
  const ZIMCurve* arc = CurveRecipe::Arc({}, kRadius, 10, 300).Create(factory, {}, true);
  const ZIMCurveSpan span{arc, arc->GetLimits().GetLowValue(), arc->GetLimits().GetHighValue()};
  EXPECT_LE(span.At(span.FindFoot({6, 8, 0})).DistanceTo({3, 4, 0}), kAccuracy);
  EXPECT_LE(span.At(span.FindFoot({-12, 0, 0})).DistanceTo({-5, 0, 0}), kAccuracy);
}

TEST(CurveFeet, SamplesKeepTheTangentsAtTheirValues) {
  ZIMGeoFactory factory;
  // A spline that turns enough to be halved, and a line, whose two samples are taken without evaluating it.
  const ZIMCurve* spline = CurveRecipe::Arc({}, kRadius, 10, 300).Create(factory, {}, true);
  const ZIMCurveSamples samples = ZIMCurveSamples::Of(*spline, spline->GetLimits());
  EXPECT_EQ(samples.values, spline->GetSampleValues(spline->GetLimits()));
  ASSERT_EQ(samples.tangents.size(), samples.values.size());
  for (std::size_t i = 0; i < samples.values.size(); ++i) {
    const ZIMCrvEvalLocal local = spline->EvalAt(samples.values[i], 1);
    EXPECT_EQ(samples.tangents[i].point, local.point) << i;
    EXPECT_EQ(samples.tangents[i].first, local.first) << i;
  }
  const ZIMCurve* line = CurveRecipe::Segment({-3, 1, 0}, {9, 2, 0}).Create(factory);
  EXPECT_TRUE(ZIMCurveSamples::Of(*line, line->GetLimits()).tangents.empty());
}

TEST(CurveFeet, ASpanSamplesItsRangeAnewWhenTheRangeChanges) {
  ZIMGeoFactory factory;
  const ZIMCurve* arc = CurveRecipe::Arc({}, kRadius, 0, 360).Create(factory, {}, true);
  ZIMCurveSpan span{arc, arc->GetLimits().GetLowValue(), arc->GetLimits().GetHighValue()};
  const ZIMMathPoint point{-6, 0.5, 0};
  EXPECT_LE(span.At(span.FindFoot(point)).DistanceTo(ZIMMathPoint{} + kRadius * ZIMMathVector(-6, 0.5, 0).Normalized()),
            1e-6);

  // A quarter turn now: the foot is the end of the quarter, as a search over the quarter alone finds it.
  span.high = span.low + kRadius * ZIMPI / 2;
  const double foot = span.FindFoot(point);
  EXPECT_LE(foot, span.high);
  EXPECT_EQ(foot, arc->FindNearestParam(point, ZIMCrvLimits(span.low, span.high)).GetValue());
  EXPECT_LE(span.At(foot).DistanceTo({0, kRadius, 0}), kAccuracy);
}

// The closed form keeps what it learnt of the curves last asked about; a curve whose components are replaced in place
// is then a circle elsewhere, or a line, and its feet are those of its new shape.
TEST(CurveFeet, ACurveRefilledInPlaceHasTheFeetOfItsNewShape) {
  ZIMGeoFactory factory;
  const ZIMMathPoint point{6, 8, 0};
  const auto onCircle = [&](const ZIMMathPoint& iCenter) { return iCenter + kRadius * (point - iCenter).Normalized(); };
  const ZIMMathPoint from{-3, 1, 0}, to{9, 2, 0};
  const ZIMMathVector chord = to - from;
  const ZIMMathPoint onSegment = from + chord * (Dot(point - from, chord) / chord.SquareNorm());
  ZIMEdgeCurve* curve = factory.CreateSimCurve(CurveRecipe::Arc({}, kRadius).Create(factory));
  const ZIMCurve* other = CurveRecipe::Arc({0, 0, 4}, kRadius).Create(factory);
  const struct {
    ZIMCurve* component;
    ZIMMathPoint foot;
  } shapes[] = {{nullptr, onCircle({})},
                {CurveRecipe::Arc({10, 0, 0}, kRadius).Create(factory), onCircle({10, 0, 0})},
                {CurveRecipe::Segment(from, to).Create(factory), onSegment},
                {CurveRecipe::Arc({}, kRadius).Create(factory), onCircle({})}};
  for (const auto& [component, foot] : shapes) {
    if (component) curve->SetComponents({{component}});
    for (int asking = 0; asking < 2; ++asking) {
      EXPECT_LE(curve->EvalPoint(curve->FindNearestParam(point, curve->GetLimits())).DistanceTo(foot), kAccuracy);
      // Another curve asked between two askings of this one.
      EXPECT_LE(other->EvalPoint(other->FindNearestParam(point, other->GetLimits())).DistanceTo({3, 4, 4}), kAccuracy);
    }
  }
}

}  // namespace
