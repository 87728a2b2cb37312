// Vertex blends whose corner face cannot be made, or is made badly: the errors of the run, where they point, and what
// the fill function was handed on the way. The input box is left as it was.

#include "fillet/vertex_blend/vertex_blend_box.h"
#include "geometry/ZIMFilletSurface.h"

namespace {

using namespace vertex_blend_box;

/// The faces of the body that lie on fillet surfaces: the skin, which stays after an error only when the operator was
/// told not to trim.
int CountSkinFaces(const ZIMBody* iBody) {
  return static_cast<int>(std::ranges::count_if(
      iBody->GetFaces(), [](const ZIMFace* iFace) { return ZIMCast<ZIMFilletSurface>(iFace->GetSurface()); }));
}

// Where the fill must succeed and the function makes nothing, the fill is tried as a corner and again as a twisted
// zone (a function that throws is not asked again), then the surface error is raised, located on one wire of the chain
// it was handed, and the skin is left in the body untrimmed. That chain is closed, each edge lies on a face, and its
// corners are where the setbacks place them.
TEST_F(VertexBlendAtABoxCorner, TheBoundaryRunsThroughTheSetbackPoints) {
  struct Case {
    const char* name;
    SpecMode specMode;
    double setback;
    std::optional<double> expectedSetback;
    ZIMFillFunction fill;
    std::vector<int> fillTypes;
  };
  const std::vector<int> twoTries = {ZIMTopFillingTool::kCornerFill, ZIMTopFillingTool::kTwistZoneFill};
  const std::vector<Case> cases = {
      {"ratios, mode 0", SpecMode::kRatio, 20, 20, &RecordAndRefuse, twoTries},
      {"ratios, mode 1", SpecMode::kRatioOther, 25, 25, &RecordAndRefuse, twoTries},
      {"no setback", kNoSetbackMode, 20, std::nullopt, &RecordAndRefuse, twoTries},
      {"a fill that throws", SpecMode::kRatio, 20, 20, &RecordAndThrow, {ZIMTopFillingTool::kCornerFill}},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    gFill = {};
    const auto blend = BlendAtCorner(item.specMode, CornerMode::kEnabledMustSucceed, item.setback);
    Raised raised;
    EXPECT_FALSE(Run(blend.get(), item.fill, raised));
    EXPECT_EQ(raised.key, kSurfaceError);
    EXPECT_EQ(raised.diagnoses, std::vector<std::string>{kTrackError});
    EXPECT_EQ(gFill.fillTypes, item.fillTypes);
    EXPECT_FALSE(blend->GetDiag().HasBeenCreated());
    ASSERT_TRUE(raised.workingBody);
    EXPECT_EQ(CountSkinFaces(raised.workingBody), 3);

    const std::vector<ZIMMathPoint> expected = ExpectedCorners(item.expectedSetback);
    ASSERT_EQ(gFill.edges.size(), expected.size());
    std::vector<ZIMMathPoint> starts;
    for (std::size_t index = 0; index < gFill.edges.size(); ++index) {
      const HandedEdge& edge = gFill.edges[index];
      const HandedEdge& next = gFill.edges[(index + 1) % gFill.edges.size()];
      EXPECT_TRUE(edge.hasFace);
      EXPECT_LT(edge.points.back().DistanceTo(next.points.front()), kTolerance);
      starts.push_back(edge.points.front());
    }
    for (const ZIMMathPoint& corner : expected) EXPECT_EQ(CountNear(starts, corner), 1);

    ASSERT_EQ(raised.locations.size(), 1u);
    int wires = 0;
    EXPECT_EQ(CountWireEdges(raised.locations.front(), &wires), static_cast<int>(expected.size()));
    EXPECT_EQ(wires, 1);
  }
}

// A face beyond the limits, or twisted, is a surface error even where the fill may fail.
TEST_F(VertexBlendAtABoxCorner, APoorFaceIsAnErrorInEveryMode) {
  struct Case {
    const char* name;
    double g0;
    double g1Degrees;
    bool twisted;
  };
  const std::vector<Case> cases = {
      {"G0 beyond 0.1", 0.11, 0, false},
      {"G1 of 3 degrees", 0, 3, false},
      {"twisted", 0, 0, true},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    gFill = {};
    gFill.g0 = item.g0;
    gFill.g1Degrees = item.g1Degrees;
    gFill.twisted = item.twisted;
    const auto blend = BlendAtCorner(kNoSetbackMode, CornerMode::kEnabledMayFail, 0);
    Raised raised;
    EXPECT_FALSE(Run(blend.get(), &FillOnTheBall, raised));
    EXPECT_EQ(raised.key, kSurfaceError);
    EXPECT_EQ(raised.diagnoses, std::vector<std::string>{kTrackError});
    EXPECT_TRUE(blend->GetDiag().HasBeenCreated());
    EXPECT_NEAR(blend->GetDiag().GetG1Deviation(), item.g1Degrees, 1e-12);
  }
}

// Given out of order, each fillet's first side faces the previous fillet: the links between the setbacks of
// neighbours find no track on the faces, and the track error is located on the border of that corner alone, one wire
// per track edge that was built; the skin is left in the body untrimmed.
TEST_F(VertexBlendAtABoxCorner, TracksThatCannotBeBuiltRaiseTheTrackError) {
  std::swap(_Edges[1], _Edges[2]);
  const auto blend = BlendAtCorner(SpecMode::kRatio, CornerMode::kEnabledMustSucceed, 20);
  Raised raised;
  EXPECT_FALSE(Run(blend.get(), &RecordAndRefuse, raised));
  EXPECT_EQ(raised.key, kTrackError);
  EXPECT_EQ(raised.diagnoses, std::vector<std::string>{kTrackError});
  EXPECT_EQ(gFill.calls, 0);
  ASSERT_TRUE(raised.workingBody);
  EXPECT_EQ(CountSkinFaces(raised.workingBody), 3);
  ASSERT_EQ(raised.locations.size(), 1u);
  int wires = 0;
  // The three tracks across the fillets' ends were built.
  EXPECT_EQ(CountWireEdges(raised.locations.front(), &wires), 3);
  EXPECT_EQ(wires, 3);
}

}  // namespace
