// Vertex blends whose corner is closed by a face that the fill function makes on the ball at the corner.

#include "fillet/vertex_blend/vertex_blend_box.h"

namespace {

using namespace vertex_blend_box;

// On the ball the fill makes the corner's face, and the result is the box with its corner rounded: a valid solid of
// the volume in closed form. A face whose deviations reach the limits exactly is accepted.
TEST_F(VertexBlendAtABoxCorner, AFaceOnTheBallRoundsTheCorner) {
  gFill.g0 = 0.1;
  gFill.g1Degrees = 2.0;
  const auto blend = BlendAtCorner(kNoSetbackMode, CornerMode::kEnabledMustSucceed, 0);
  Raised raised;
  ZIMBody* result = Run(blend.get(), &FillOnTheBall, raised);
  EXPECT_EQ(raised.key, "");
  ASSERT_TRUE(result);
  const double r = kRadius;
  const double removed =
      (1 - std::numbers::pi / 4) * r * r * (100 + 60 + 40 - 3 * r) + (1 - std::numbers::pi / 6) * r * r * r;
  ExpectValidSolid(result, 100 * 60 * 40 - removed, 1e-6 * removed);
  // The box's six faces, the three fillets and the ball's octant.
  EXPECT_EQ(result->GetFaces().Size(), 6 + 3 + 1);
  const ZIMBlendVertexDiag& diagnosis = blend->GetDiag();
  EXPECT_TRUE(diagnosis.HasBeenCreated());
  EXPECT_NEAR(diagnosis.GetG0Deviation(), 0.1, 1e-12);
  EXPECT_NEAR(diagnosis.GetG1Deviation(), 2.0, 1e-12);
  // The octant bends away from its normal: offsets of half the radius either way keep it whole.
  EXPECT_TRUE(diagnosis.GetIsOffsetabilityAcceptable());
  EXPECT_EQ(gFill.calls, 1);
}

}  // namespace
