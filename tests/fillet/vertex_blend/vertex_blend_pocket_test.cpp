// A vertex blend in the floor corner (25, 15, 20) of the pocket [25, 75] x [15, 45] x [20, 40] dug in the box
// [0, 100] x [0, 60] x [0, 40], whose three concave edges there are filleted with radius 4 in one run.
//
// The fillet of the floor edge along x rolls on the floor z = 20 and the wall y = 15, tangent to them at y = 15 + r
// and z = 20 + r; a setback s along that edge cuts its two tracks at x = 25 + s, and likewise for the two other edges.
// Without setbacks the tracks of neighbouring fillets cross at the corners of the cube of side r in the corner.

#include "fillet/vertex_blend/vertex_blend_box.h"

namespace {

using namespace vertex_blend_box;

constexpr double kPocketRadius = 4;
const ZIMMathPoint kFloorCorner(25, 15, 20);

class VertexBlendInAPocketCorner : public testing::Test {
 protected:
  VertexBlendInAPocketCorner()
      : _Body(ZIMCreateBoss(ZIMCreateBox(&_Factory, 100, 60, 40), ZIMProfile({{25, 15}, {75, 15}, {75, 45}, {25, 45}}),
                            40, -20)),
        _Snapshot(_Body),
        _Journal(&_Config) {
    gFill = {};
    // Along x, up the corner, along y: each fillet's first side faces the next one.
    for (const ZIMMathPoint& point : {ZIMMathPoint(50, 15, 20), ZIMMathPoint(25, 15, 30), ZIMMathPoint(25, 30, 20)})
      _Edges.push_back(EdgeAt(_Body, point));
  }
  ~VertexBlendInAPocketCorner() override { EXPECT_TRUE(_Snapshot.IsUnchanged()); }

  /// Fillets the three edges with a vertex blend whose setback points lie at iSetback from the corner along each edge;
  /// the fill must succeed and makes nothing, so the run raises the surface error.
  void Run(SpecMode iSpecMode, double iSetback, Raised& oRaised) {
    std::vector<std::unique_ptr<ZIMBlendVertexSpec>> owned;
    ZIMListPtrZIMDynFilletBlendVertexSpec specs;
    for (ZIMEdge* edge : _Edges) {
      const bool atStart = edge->GetStartVertex()->GetMathPoint().DistanceTo(kFloorCorner) < kTolerance;
      const double ratio = atStart ? iSetback / edge->GetLength() : 1 - iSetback / edge->GetLength();
      owned.push_back(std::make_unique<ZIMBlendVertexSpec>(edge, ratio, atStart ? 1 : -1, 0.0));
      specs.Append(owned.back().get());
    }
    ZIMBlendVertex blend(iSpecMode, specs);
    blend.SetCornerMode(CornerMode::kEnabledMustSucceed);
    ZIMBlendParams params;
    params.SetVertexBlending(true);
    params.SetReconfigFillFunction(&RecordAndRefuse);
    params.AddBlendVertex(&blend);
    std::vector<std::unique_ptr<ZIMEdgeFilletRibbon>> ribbons;
    ZIMMultiRibbonFillet fillet(_Body, _Factory.CreateBody(), &_Config, &_Journal, true);
    for (ZIMEdge* edge : _Edges) {
      ribbons.push_back(std::make_unique<ZIMEdgeFilletRibbon>(kPocketRadius, edge, _Body, _Body, &_Config,
                                                              Type::kTangency, &params, nullptr));
      fillet.AppendEdgeFillet(ribbons.back().get(), &params);
    }
    try {
      fillet.Run(ZIMTopOpPrevisualization::kOff);
    } catch (const ZIMError& error) {
      oRaised.key = error.GetMsgId();
      for (const ZIMQRXDiagnosis& diagnosis : error.GetDiagnosisList())
        oRaised.diagnoses.emplace_back(diagnosis.GetMsgId());
    }
    EXPECT_FALSE(blend.GetDiag().HasBeenCreated());
  }

  ZIMSoftwareConfiguration _Config;
  ZIMGeoFactory _Factory;
  ZIMBody* _Body;
  BodySnapshot _Snapshot;
  ZIMQRXJournalList _Journal;
  std::vector<ZIMEdge*> _Edges;
};

// The boundary handed to the fill is one closed chain of edges on faces, through the points that the setbacks place
// on the concave fillets' tracks, or through the corners of the cube of side r.
TEST_F(VertexBlendInAPocketCorner, TheBoundaryRunsThroughTheSetbackPoints) {
  for (ZIMEdge* edge : _Edges) ASSERT_TRUE(edge);
  const double r = kPocketRadius, x = kFloorCorner.GetX(), y = kFloorCorner.GetY(), z = kFloorCorner.GetZ();
  struct Case {
    const char* name;
    SpecMode mode;
    double setback;
    std::vector<ZIMMathPoint> corners;
  };
  const double s = 10;
  const std::vector<Case> cases = {
      {"ratios",
       SpecMode::kRatio,
       s,
       {{x + s, y + r, z},
        {x + s, y, z + r},
        {x + r, y, z + s},
        {x, y + r, z + s},
        {x, y + s, z + r},
        {x + r, y + s, z}}},
      {"no setback", kNoSetbackMode, 0, {{x, y + r, z + r}, {x + r, y + r, z}, {x + r, y, z + r}}},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    gFill = {};
    Raised raised;
    Run(item.mode, item.setback, raised);
    EXPECT_EQ(raised.key, kSurfaceError);
    EXPECT_EQ(raised.diagnoses, std::vector<std::string>{kTrackError});
    ASSERT_EQ(gFill.edges.size(), item.corners.size());
    std::vector<ZIMMathPoint> starts;
    for (std::size_t index = 0; index < gFill.edges.size(); ++index) {
      const HandedEdge& edge = gFill.edges[index];
      EXPECT_TRUE(edge.hasFace);
      EXPECT_LT(edge.points.back().DistanceTo(gFill.edges[(index + 1) % gFill.edges.size()].points.front()),
                kTolerance);
      starts.push_back(edge.points.front());
    }
    for (const ZIMMathPoint& corner : item.corners) EXPECT_EQ(CountNear(starts, corner), 1);
  }
}

}  // namespace
