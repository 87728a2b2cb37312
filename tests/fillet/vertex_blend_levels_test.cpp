// The border of a vertex blend across each fillet, at the release levels before and after the one from which two
// setback points given on edges are joined directly. Before it, each setback point is first compared with the point
// reported across the fillet from the other side, and the border runs along the fillet's side to it when they differ.
// On the box the fillet's cross-section through a setback point is the plane normal to its edge there, which holds the
// other setback point too: the report lands on it, nothing is added, and both levels hand the fill the same border.

#include "base/version_levels.h"
#include "fillet/vertex_blend_box.h"

namespace {

using namespace vertex_blend_box;

TEST_F(VertexBlendAtABoxCorner, ReportedSetbacksFaceTheirPartnersAcrossEachFillet) {
  struct Case {
    const char* name;
    int level;
  };
  const std::vector<Case> cases = {
      {"joined directly", ZIMQRXNewestLevel},
      {"aligned with the reports first", ZIMQRXVersionLevel_Fillet_R17SP3 - 1},
  };
  constexpr double kSetback = 20;
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    _Config = ZIMSoftwareConfiguration(item.level);
    gFill = {};
    const auto blend = BlendAtCorner(SpecMode::kRatio, CornerMode::kEnabledMustSucceed, kSetback);
    Raised raised;
    EXPECT_FALSE(Run(blend.get(), &RecordAndRefuse, raised));
    EXPECT_EQ(raised.key, kSurfaceError);

    const std::vector<ZIMMathPoint> expected = ExpectedCorners(kSetback);
    ASSERT_EQ(gFill.edges.size(), expected.size());
    std::vector<ZIMMathPoint> starts;
    for (std::size_t index = 0; index < gFill.edges.size(); ++index) {
      const HandedEdge& edge = gFill.edges[index];
      const HandedEdge& next = gFill.edges[(index + 1) % gFill.edges.size()];
      EXPECT_LT(edge.points.back().DistanceTo(next.points.front()), kTolerance);
      starts.push_back(edge.points.front());
    }
    for (const ZIMMathPoint& corner : expected) EXPECT_EQ(CountNear(starts, corner), 1);
  }
}

}  // namespace
