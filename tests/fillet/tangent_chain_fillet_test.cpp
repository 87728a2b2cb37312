// A round of radius 5 along a tangent chain, through the public operator. The prism's outline runs along y = 0 to
// (100, 0), round a half circle of radius 30 about (100, 30) and back along y = 60; the top edges there meet smoothly
// and end at the sharp corners of the side x = 0, which the fillet meets square. Each straight edge loses
// (1 - pi/4) r^2 of matter per unit length. Round the arc the removed section turns about the circle's axis: by Pappus
// it removes pi times its area times the distance of its centroid from the axis, which lies r (5/6 - pi/4) / (1 - pi/4)
// inside the rim. The result gains one fillet face per edge of the chain, whichever edge is given.

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>

#include "base/ZIMSoftwareConfiguration.h"
#include "frame/ZIMDynFillet.h"
#include "geometry/ZIMFilletSurface.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMMathBox.h"
#include "support/body_checks.h"
#include "support/fillet_runs.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/measures.h"
#include "topops/body_builders.h"

namespace {

constexpr double kRadius = 5;
constexpr double kStraight = 100;
constexpr double kRim = 30;
constexpr double kPi = std::numbers::pi;
constexpr double kSection = (1 - kPi / 4) * kRadius * kRadius;
constexpr double kCentroidInside = kRadius * (5.0 / 6 - kPi / 4) / (1 - kPi / 4);
constexpr double kRemoved = kSection * (2 * kStraight + kPi * (kRim - kCentroidInside));

struct SeedCase {
  std::string name;
  /// A point of the edge that is given.
  ZIMMathPoint onEdge;
};

std::ostream& operator<<(std::ostream& ioStream, const SeedCase& iCase) { return ioStream << iCase.name; }

class TangentChainFillet : public testing::TestWithParam<SeedCase> {};

TEST_P(TangentChainFillet, RoundsTheWholeChain) {
  ZIMSoftwareConfiguration config;
  ZIMGeoFactory factory;
  ZIMBody* prism = ZIMCreatePrism(
      &factory,
      ZIMProfile{{0, 0}, {kStraight, 0}, ZIMProfile::Arc(kStraight + kRim, kRim), {kStraight, 2 * kRim}, {0, 2 * kRim}},
      40);
  ASSERT_TRUE(prism);
  const double volume = ComputeVolume(prism);
  EXPECT_NEAR(volume, kStraight * 2 * kRim * 40 + kPi * kRim * kRim / 2 * 40, 1e-6 * volume);
  ZIMEdge* seed = EdgeAt(prism, GetParam().onEdge);
  ASSERT_TRUE(seed);
  const BodySnapshot snapshot(prism);

  ZIMBody* result = nullptr;
  {
    std::unique_ptr<ZIMDynFillet> fillet = ZIMCreateDynFillet(&factory, ZIMTopData(&config), prism);
    const ZIMDynEdgeFilletRibbon ribbon(ZIMListPtrZIMEdge{seed}, {ZIMDynFilletRadius(kRadius)});
    fillet->Append(&ribbon);
    EXPECT_EQ(fillet->Run(), 0);
    result = fillet->GetResult();
  }
  ASSERT_TRUE(result);
  ExpectValidSolid(result, volume - kRemoved, 1e-6 * volume);
  // Three fillet faces join the six; the three edges give way to six tracks, two transversal edges join the fillet
  // faces and the side x = 0 gains two arcs; the four top vertices of the chain each become two.
  EXPECT_EQ(result->GetFaces().Size(), 9);
  EXPECT_EQ(result->GetEdges().Size(), 19);
  EXPECT_EQ(result->GetVertices().Size(), 12);
  int nbFillets = 0;
  for (ZIMFace* face : result->GetFaces()) {
    const auto* surface = ZIMCast<ZIMFilletSurface>(face->GetSurface());
    if (!surface) continue;
    ++nbFillets;
    EXPECT_TRUE(surface->IsConstantRadius());
  }
  EXPECT_EQ(nbFillets, 3);
  EXPECT_TRUE(snapshot.IsUnchanged());
}

INSTANTIATE_TEST_SUITE_P(Seeds, TangentChainFillet,
                         testing::Values(SeedCase{"FrontEdge", {50, 0, 40}}, SeedCase{"Arc", {130, 30, 40}},
                                         SeedCase{"BackEdge", {50, 60, 40}}),
                         [](const testing::TestParamInfo<SeedCase>& iInfo) { return iInfo.param.name; });

}  // namespace
