// Vertex blends whose corner face is not made: the fillets' emergency faces close the corner.

#include "fillet/vertex_blend/vertex_blend_box.h"

namespace {

using namespace vertex_blend_box;

// Disabled, the corner is never filled; where the fill may fail and fails, as where it throws, the corner falls back
// the same way: the fillets' ends close it with their emergency faces, and no error is raised.
TEST_F(VertexBlendAtABoxCorner, WithoutAFaceTheFilletEndsCloseTheCorner) {
  struct Case {
    const char* name;
    CornerMode mode;
    ZIMFillFunction fill;
    int calls;
  };
  const std::vector<Case> cases = {
      {"disabled", CornerMode::kDisabled, &RecordAndRefuse, 0},
      {"may fail, refused", CornerMode::kEnabledMayFail, &RecordAndRefuse, 2},
      {"may fail, thrown", CornerMode::kEnabledMayFail, &RecordAndThrow, 1},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    gFill = {};
    const auto blend = BlendAtCorner(SpecMode::kRatio, item.mode, 20);
    Raised raised;
    ZIMBody* result = Run(blend.get(), item.fill, raised);
    EXPECT_EQ(raised.key, "");
    ASSERT_TRUE(result);
    ExpectValidSolid(result);
    EXPECT_EQ(gFill.calls, item.calls);
    EXPECT_FALSE(blend->GetDiag().HasBeenCreated());
    // The box's six faces, the three fillets and one emergency face at each fillet's end.
    EXPECT_EQ(result->GetFaces().Size(), 6 + 3 + 3);
  }
}

}  // namespace
