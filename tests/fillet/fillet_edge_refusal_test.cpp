// A radius too large for the two faces of an edge: 70 on the box [0, 100] x [0, 60] x [0, 40] at its edge y = 0,
// z = 40, and on the re-entrant edge x = 20, y = 20 of the prism of height 100 on the L (0, 0), (60, 0), (60, 20),
// (20, 20), (20, 60), (0, 60). No ball of that radius touches both faces. With implicit keep edges the ball rolls on
// the far edges of the two faces instead; without them nothing starts and the blend operator refuses the fillet.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/operator/ZIMFilletEdge.h"
#include "frame/ZIMBlendTopOp.h"
#include "geometry/ZIMGeoFactory.h"
#include "geoops/connect/ZIMConnect.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "support/body_checks.h"
#include "support/connect_checks.h"
#include "support/fillet_runs.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

constexpr double kTolerance = 1e-6;

/// A fillet on one edge of a solid, and the closed form of its ball: for a point of the edge at parameter s along it,
/// the ball's centre and its two contacts.
struct Case {
  std::string name;
  std::function<ZIMBody*(ZIMGeoFactory*)> build;
  ZIMMathPoint edgeStart, edgeEnd;
  /// Evaluated at the coordinate t that runs along the edge.
  std::function<ZIMMathPoint(double)> center, contact1, contact2;
  /// The coordinate along the edge of a point.
  std::function<double(const ZIMMathPoint&)> along;
  /// The support orientation that the convexity of the edge gives.
  int orientation;
  /// With implicit keep edges, the centre of the ball of radius 70 that rolls on the far edges of the two faces:
  /// sqrt(70^2 - (chord / 2)^2) from the middle of their chord, across it. On the box the chord, from (y, z) = (0, 0)
  /// to (60, 40), is sqrt(5200) long; on the prism, from (x, y) = (60, 20) to (20, 60), sqrt(3200), along the diagonal.
  std::function<ZIMMathPoint(double)> keepCenter;
};

const double kHalfChordNormal = std::sqrt(4900 - 5200 / 4.) / std::sqrt(5200.);
const double kAlongDiagonal = std::sqrt(4900 - 3200 / 4.) / std::sqrt(2.);

const Case kCases[] = {
    {"convex box edge", [](ZIMGeoFactory* iFactory) { return ZIMCreateBox(iFactory, 100, 60, 40); },
     ZIMMathPoint(0, 0, 40), ZIMMathPoint(100, 0, 40), [](double x) { return ZIMMathPoint(x, 10, 30); },
     [](double x) { return ZIMMathPoint(x, 10, 40); }, [](double x) { return ZIMMathPoint(x, 0, 30); },
     [](const ZIMMathPoint& p) { return p.GetX(); }, +1,
     [](double x) { return ZIMMathPoint(x, 30 + 40 * kHalfChordNormal, 20 - 60 * kHalfChordNormal); }},
    {"concave prism edge",
     [](ZIMGeoFactory* iFactory) {
       return ZIMCreatePrism(iFactory, ZIMProfile{{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 60}, {0, 60}}, 100);
     },
     ZIMMathPoint(20, 20, 0), ZIMMathPoint(20, 20, 100), [](double z) { return ZIMMathPoint(30, 30, z); },
     [](double z) { return ZIMMathPoint(30, 20, z); }, [](double z) { return ZIMMathPoint(20, 30, z); },
     [](const ZIMMathPoint& p) { return p.GetZ(); }, -1,
     [](double z) { return ZIMMathPoint(40 + kAlongDiagonal, 40 + kAlongDiagonal, z); }},
};

/// The body of a case, its edge ribbon with one radius, and the blend operator that the initialisation runs under.
class FilletEdgeRefusal : public testing::TestWithParam<Case> {
 protected:
  FilletEdgeRefusal() : _Body(GetParam().build(&_Factory)), _Snapshot(_Body) {
    _Edge = EdgeBetween(_Body, GetParam().edgeStart, GetParam().edgeEnd, kTolerance);
    _Working = _Factory.CreateBody();
    _Operator = std::make_unique<ZIMBlendTopOp>(&_Config, nullptr, _Working);
  }
  ~FilletEdgeRefusal() override {
    _Init.reset();
    _Operator.reset();
    _Ribbon.reset();
    EXPECT_TRUE(_Snapshot.IsUnchanged());
  }

  ZIMFilletEdge& MakeInit(double iRadius) {
    _Ribbon = std::make_unique<ZIMEdgeRibbon>(_Edge, _Body, nullptr, &_Config, ZIMBody::ZIMPropagationTypePr3::kMinimal,
                                              nullptr, nullptr);
    EXPECT_TRUE(_Ribbon->AddSpec(iRadius, _Edge));
    _Init = std::make_unique<ZIMFilletEdge>(_Ribbon.get(), _Working, nullptr);
    _Operator->Append(_Init.get());
    return *_Init;
  }

  ZIMSoftwareConfiguration _Config;
  ZIMGeoFactory _Factory;
  ZIMBody* _Body;
  BodySnapshot _Snapshot;
  ZIMEdge* _Edge = nullptr;
  ZIMBody* _Working = nullptr;
  std::unique_ptr<ZIMBlendTopOp> _Operator;
  std::unique_ptr<ZIMEdgeRibbon> _Ribbon;
  std::unique_ptr<ZIMFilletEdge> _Init;
};

}  // namespace

// A ball too large for the faces of the edge has no contact on them. Without implicit keep edges nothing starts, and
// the blend operator refuses the fillet with the initialisation's key.

TEST_P(FilletEdgeRefusal, WithoutImplicitKeepEdgesARadiusTooLargeFindsNoInitialSection) {
  ASSERT_TRUE(_Edge);
  ZIMFilletEdge& init = MakeInit(70);
  init.GetKeepEdges()->SetImplicitMode(false);
  EXPECT_FALSE(init.Init());
}

TEST_P(FilletEdgeRefusal, TheBlendOperatorRefusesItWithTheInitialisationKey) {
  ASSERT_TRUE(_Edge);
  MakeInit(70).GetKeepEdges()->SetImplicitMode(false);
  std::string key;
  try {
    _Operator->Run(1);
  } catch (const ZIMError& error) {
    key = std::string(error.GetMsgId());
  }
  EXPECT_EQ(key, "TopOpIntRibbonInitialization");
}

TEST_P(FilletEdgeRefusal, WithImplicitKeepEdgesTheBallRollsOnTheFarEdgesOfTheFaces) {
  const Case& row = GetParam();
  ASSERT_TRUE(_Edge);
  ZIMFilletEdge& init = MakeInit(70);
  ASSERT_TRUE(init.GetKeepEdges()->GetImplicitMode());
  ASSERT_TRUE(init.Init());
  EXPECT_TRUE(init.IsImplicitKeepInitialisationDone());
  ZIMBlendRib* ribbon = init.GetRib(1) ? init.GetRib(1)->GetAsBlendRib() : nullptr;
  ASSERT_TRUE(ribbon);
  ASSERT_GE(ribbon->GetStartOfRib(), 1);
  for (int index = ribbon->GetStartOfRib(); index <= ribbon->GetEndOfRib(); ++index) {
    auto* section = dynamic_cast<ZIMBlendNuplet*>(ribbon->GetNuplet(index));
    ASSERT_TRUE(section);
    // Both supports are kept edges, which the initialisation made implicit keep edges.
    for (int support = 1; support <= 2; ++support) {
      auto* edge = ZIMCast<ZIMEdge>(section->GetSupp(support)->GetSuppCell());
      ASSERT_TRUE(edge) << index << " " << support;
      EXPECT_NE(init.GetKeepEdges()->Locate(edge), 0) << index << " " << support;
    }
    const ZIMConnectPiece* piece = section->GetConnectPiece();
    ASSERT_TRUE(piece);
    const ZIMMathPoint center = connect_checks::Center(*piece, 0.5);
    EXPECT_LT(center.DistanceTo(row.keepCenter(row.along(center))), kTolerance) << index << " " << center;
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, FilletEdgeRefusal, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& iInfo) {
                           std::string name = iInfo.param.name;
                           for (char& letter : name)
                             if (letter == ' ') letter = '_';
                           return name;
                         });
