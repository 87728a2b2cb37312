// The arcs of a closed form clipped to the boxes of two surfaces, all of them or those that given points mark.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geoops/intersection/surfaces/closed_forms.h"
#include "geoops/intersection/surfaces/exact_arcs.h"
#include "math/constants.h"

namespace {

constexpr double kRadius = 5;
/// The cylinder's seam lies well away from both arcs.
constexpr double kSeam = 1;
/// Where the circle meets the sides v = 1 and v = -1 of the plane's strip: u = +/- sqrt(r^2 - 1).
const double kEndU = std::sqrt(kRadius * kRadius - 1);

bool IsMarked(const ZIMSurSurArc& iArc) {
  for (const ZIMArcSample& sample : iArc.samples) {
    if (sample.given != kNoGivenPoint) return true;
  }
  return false;
}

void ExpectSameArc(const ZIMSurSurArc& iA, const ZIMSurSurArc& iB) {
  EXPECT_EQ(iA.signature, iB.signature);
  EXPECT_EQ(iA.isClosed, iB.isClosed);
  ASSERT_EQ(iA.samples.size(), iB.samples.size());
  for (std::size_t k = 0; k < iA.samples.size(); ++k) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(iA.samples[k].param), std::bit_cast<std::uint64_t>(iB.samples[k].param));
    EXPECT_EQ(iA.samples[k].point, iB.samples[k].point);
    EXPECT_EQ(iA.samples[k].given, iB.samples[k].given);
  }
}

/// Points given on the plane at these (u, v), or none where the value is not set.
struct MarkedArcsCase {
  const char* name;
  std::vector<std::optional<ZIMSurParam>> givenUV;
  std::size_t nbMarked;
};

class ClosedFormClip : public testing::TestWithParam<MarkedArcsCase> {};

// The plane x = 0 cuts the cylinder of axis x in a circle, which crosses the plane's box, a strip along its u axis, in
// two arcs: one about u = +r, the other about u = -r, each ending where it meets the strip's sides v = -1 and v = 1.
TEST_P(ClosedFormClip, MakesOfTheArcsThoseThatTheGivenPointsMarkAsItMakesAllOfThem) {
  ZIMGeoFactory factory;
  const ZIMCylinder* cylinder =
      factory.CreateCylinder(ZIMMathAxis({0, 0, 0}, {0, 1, 0}, {0, 0, 1}), kRadius, -20, 20, kSeam, kSeam + ZIM2PI);
  const ZIMPlane* plane = factory.CreatePlane({0, 0, 0}, {1, 0, 0});
  const ZIMSurfacePair pair({cylinder, plane}, {cylinder->GetLimits(), ZIMSurLimits(-10, -1, 10, 1)});
  const std::optional<ZIMClosedForm> form = IntersectInClosedForm(*cylinder, *plane);
  ASSERT_TRUE(form);

  // Halfway round the cylinder from its seam, on the plane.
  const ZIMSurLimits& limits = cylinder->GetLimits();
  const ZIMSurParam middle((limits.GetLowU() + limits.GetHighU()) / 2, 0);
  std::vector<std::optional<ZIMPairPoint>> given;
  for (const std::optional<ZIMSurParam>& onPlane : GetParam().givenUV) {
    if (!onPlane) {
      given.emplace_back();
      continue;
    }
    const ZIMMathPoint point = plane->EvalPoint(*onPlane);
    given.push_back(MakePairPoint(*cylinder->InvertNear(point, middle), *onPlane));
  }

  const std::vector<ZIMSurSurArc> all = ClipClosedForm(pair, *form, given);
  const std::vector<ZIMSurSurArc> marked = ClipClosedForm(pair, *form, given, ZIMClippedArcs::kMarked);
  ASSERT_EQ(all.size(), 2u);
  std::vector<const ZIMSurSurArc*> expected;
  for (const ZIMSurSurArc& arc : all) {
    if (IsMarked(arc)) expected.push_back(&arc);
  }
  ASSERT_EQ(expected.size(), GetParam().nbMarked);
  ASSERT_EQ(marked.size(), expected.size());
  for (std::size_t k = 0; k < marked.size(); ++k) ExpectSameArc(marked[k], *expected[k]);
}

INSTANTIATE_TEST_SUITE_P(
    Points, ClosedFormClip,
    testing::Values(MarkedArcsCase{"OnOneArc", {ZIMSurParam(kRadius, 0)}, 1},
                    MarkedArcsCase{"OnBoth", {ZIMSurParam(-kRadius, 0), std::nullopt, ZIMSurParam(kRadius, 0)}, 2},
                    MarkedArcsCase{"OffBoth", {ZIMSurParam(0, 0)}, 0}, MarkedArcsCase{"Unset", {std::nullopt}, 0},
                    // At both ends of one arc and at an end of the other, where they meet the sides of the strip.
                    MarkedArcsCase{
                        "AtEnds", {ZIMSurParam(kEndU, 1), ZIMSurParam(kEndU, -1), ZIMSurParam(-kEndU, -1)}, 2}),
    [](const testing::TestParamInfo<MarkedArcsCase>& iInfo) { return iInfo.param.name; });

}  // namespace
