// The border of a vertex blend across each fillet, at the release levels before and after the one from which two
// setback points given on edges are joined directly. Before it, each setback point is first compared with the point
// reported across the fillet from the other side, and the border runs along the fillet's side to it when they differ.
// On the box the fillet's cross-section through a setback point is the plane normal to its edge there, which holds the
// other setback point too: the report lands on it, nothing is added, and both levels hand the fill the same border.
// Then how the ends of two fillets at a vertex see each other: tangent within the angular resolution, or not.

#include <cmath>
#include <numbers>

#include "base/version_levels.h"
#include "fillet/operator/ZIMFilletEdge.h"
#include "fillet/relimitation/ZIMRlmBlend.h"
#include "fillet/vertex_blend/ZIMBlendSmoothEdge.h"
#include "fillet/vertex_blend/ZIMBlendSmoothIntersect.h"
#include "fillet/vertex_blend/vertex_blend_box.h"
#include "frame/ZIMBlendTopOp.h"
#include "support/error_codes.h"
#include "support/fillet_runs.h"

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

// The prism's top edges meet at (50, 0, 40) 0.3 degrees short of a straight line, within the angular resolution of
// half a degree; the first meets the upright edge at (0, 0, 40) at a right angle. Each end is set on a ribbon that is
// not yet relimited: Set finds the ribbon and the sides, then throws for want of relimitation ribbons.
TEST(BlendEdgesAtAVertex, TangentWithinTheAngularResolution) {
  constexpr double kBend = 0.3;
  const double rise = 50 * std::tan(kBend * std::numbers::pi / 180);
  ZIMSoftwareConfiguration config;
  ZIMGeoFactory factory;
  ZIMBody* body = ZIMCreatePrism(&factory, ZIMProfile{{0, 0}, {50, 0}, {100, rise}, {100, 60}, {0, 60}}, 40);
  const BodySnapshot snapshot(body);
  const ZIMMathPoint bend(50, 0, 40), square(0, 0, 40);
  ZIMEdge* left = EdgeBetween(body, square, bend, kTolerance);
  ZIMEdge* right = EdgeBetween(body, bend, {100, rise, 40}, kTolerance);
  ZIMEdge* upright = EdgeBetween(body, {0, 0, 0}, square, kTolerance);
  ASSERT_TRUE(left && right && upright);

  ZIMBody* working = factory.CreateBody();
  ZIMBlendTopOp blendOperator(&config, nullptr, working);
  std::vector<std::unique_ptr<ZIMEdgeRibbon>> ribbons;
  std::vector<std::unique_ptr<ZIMFilletEdge>> inits;
  for (ZIMEdge* edge : {left, right, upright}) {
    ribbons.push_back(std::make_unique<ZIMEdgeRibbon>(edge, body, nullptr, &config, Type::kMinimal, nullptr, nullptr));
    ASSERT_TRUE(ribbons.back()->AddSpec(5, edge));
    inits.push_back(std::make_unique<ZIMFilletEdge>(ribbons.back().get(), working, nullptr));
    blendOperator.Append(inits.back().get());
    ASSERT_TRUE(inits.back()->Init() && inits.back()->GetRib(1));
    blendOperator.Append(inits.back()->GetRib(1));
  }
  ZIMRlmBlend relimitation(true, &blendOperator);
  ZIMBlendSmoothIntersect driver(&relimitation, body, nullptr, nullptr);

  struct End {
    ZIMEdge* edge;
    ZIMMathPoint at;
  };
  std::vector<std::unique_ptr<ZIMBlendSmoothEdge>> ends;
  for (const End& end : {End{left, bend}, End{right, bend}, End{left, square}, End{upright, square}}) {
    const int direction = end.edge->GetStartVertex()->GetMathPoint().DistanceTo(end.at) < kTolerance ? 1 : -1;
    ZIMBlendSmoothEdge& blendEdge = *ends.emplace_back(std::make_unique<ZIMBlendSmoothEdge>(&driver, nullptr));
    EXPECT_EQ(CodeOrIdOf([&] { blendEdge.Set(end.edge, direction, 0); }), kCodeBadArgument);
    ZIMVertex* vertex = blendEdge.RetrieveStartVertex();
    ASSERT_TRUE(vertex);
    EXPECT_LT(vertex->GetMathPoint().DistanceTo(end.at), kTolerance);
  }
  double angle = -1;
  EXPECT_TRUE(ends[0]->IsTangent(ends[1].get(), &angle));
  EXPECT_NEAR(angle, kBend, 1e-9);
  EXPECT_FALSE(ends[0]->IsPointed(ends[1].get()));
  EXPECT_FALSE(ends[2]->IsTangent(ends[3].get(), &angle));
  EXPECT_NEAR(angle, 90, 1e-9);
  ends.clear();
  EXPECT_TRUE(snapshot.IsUnchanged());
}

}  // namespace
