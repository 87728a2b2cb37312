// The initialisation of an edge fillet finds the initial sections of its ribbon between the two faces of the edge.
//
// Convex: the box [0, 100] x [0, 60] x [0, 40], radius 10 on the edge y = 0, z = 40. The ball's centre runs along
// (x, 10, 30); it touches the top along y = 10 and the front along z = 30.
// Concave: the prism of height 100 on the L (0, 0), (60, 0), (60, 20), (20, 20), (20, 60), (0, 60), radius 10 on its
// re-entrant edge x = 20, y = 20. The ball rolls outside the matter, its centre along (30, 30, z); it touches the
// face y = 20 along x = 30 and the face x = 20 along y = 30.

#include <gtest/gtest.h>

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
#include "support/body_checks.h"
#include "support/connect_checks.h"
#include "topology/ZIMBody.h"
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
};

const Case kCases[] = {
    {"convex box edge", [](ZIMGeoFactory* iFactory) { return ZIMCreateBox(iFactory, 100, 60, 40); },
     ZIMMathPoint(0, 0, 40), ZIMMathPoint(100, 0, 40), [](double x) { return ZIMMathPoint(x, 10, 30); },
     [](double x) { return ZIMMathPoint(x, 10, 40); }, [](double x) { return ZIMMathPoint(x, 0, 30); },
     [](const ZIMMathPoint& p) { return p.GetX(); }, +1},
    {"concave prism edge",
     [](ZIMGeoFactory* iFactory) {
       return ZIMCreatePrism(iFactory, ZIMProfile{{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 60}, {0, 60}}, 100);
     },
     ZIMMathPoint(20, 20, 0), ZIMMathPoint(20, 20, 100), [](double z) { return ZIMMathPoint(30, 30, z); },
     [](double z) { return ZIMMathPoint(30, 20, z); }, [](double z) { return ZIMMathPoint(20, 30, z); },
     [](const ZIMMathPoint& p) { return p.GetZ(); }, -1},
};

ZIMEdge* FindEdge(ZIMBody* iBody, const ZIMMathPoint& iA, const ZIMMathPoint& iB) {
  for (ZIMEdge* edge : iBody->GetEdges()) {
    const ZIMMathPoint start = edge->GetStartVertex()->GetMathPoint();
    const ZIMMathPoint end = edge->GetEndVertex()->GetMathPoint();
    if ((start.DistanceTo(iA) < kTolerance && end.DistanceTo(iB) < kTolerance) ||
        (start.DistanceTo(iB) < kTolerance && end.DistanceTo(iA) < kTolerance))
      return edge;
  }
  return nullptr;
}

/// The body of a case, its edge ribbon with one radius, and the blend operator that the initialisation runs under.
class FilletEdgeInit : public testing::TestWithParam<Case> {
 protected:
  FilletEdgeInit() : _Body(GetParam().build(&_Factory)), _Snapshot(_Body) {
    _Edge = FindEdge(_Body, GetParam().edgeStart, GetParam().edgeEnd);
    _Working = _Factory.CreateBody();
    _Operator = std::make_unique<ZIMBlendTopOp>(&_Config, nullptr, _Working);
  }
  ~FilletEdgeInit() override {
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

TEST_P(FilletEdgeInit, FindsTheClosedFormBallBetweenTheTwoFacesOfTheEdge) {
  const Case& row = GetParam();
  ASSERT_TRUE(_Edge);
  ZIMFilletEdge& init = MakeInit(10);
  ASSERT_TRUE(init.Init());
  EXPECT_EQ(init.GetInitialEdge(), _Edge);
  EXPECT_DOUBLE_EQ(init.GetRadius(), 10);
  // The convexity of the edge about the matter orients both supports.
  ASSERT_TRUE(init.GetMacroTool());
  EXPECT_EQ(init.GetMacroTool()->GetSupportOrientation(1), row.orientation);
  EXPECT_EQ(init.GetMacroTool()->GetSupportOrientation(2), row.orientation);

  ZIMTopRib* first = init.GetRib(1);
  ASSERT_TRUE(first);
  ZIMBlendRib* ribbon = first->GetAsBlendRib();
  ASSERT_TRUE(ribbon);
  ASSERT_GE(ribbon->GetStartOfRib(), 1);
  ASSERT_LE(ribbon->GetStartOfRib(), ribbon->GetEndOfRib());
  EXPECT_TRUE(ribbon->HasNupletIn());
  for (int index = ribbon->GetStartOfRib(); index <= ribbon->GetEndOfRib(); ++index) {
    auto* section = dynamic_cast<ZIMBlendNuplet*>(ribbon->GetNuplet(index));
    ASSERT_TRUE(section);
    EXPECT_NE(section->GetGlobalSolType() & kSolIn, 0) << index;
    const ZIMConnectPiece* piece = section->GetConnectPiece();
    ASSERT_TRUE(piece) << index;
    for (const double ratio : {0.0, 0.5, 1.0}) {
      const ZIMMathPoint center = connect_checks::Center(*piece, ratio);
      const double t = row.along(center);
      EXPECT_LT(center.DistanceTo(row.center(t)), kTolerance) << index << " " << ratio;
      // Which face is support 1 is the initialisation's choice; the two contacts are the ball's two.
      const ZIMMathPoint a = connect_checks::Contact(*piece, 0, ratio);
      const ZIMMathPoint b = connect_checks::Contact(*piece, 1, ratio);
      const bool inOrder = a.DistanceTo(row.contact1(t)) < kTolerance && b.DistanceTo(row.contact2(t)) < kTolerance;
      const bool crossed = a.DistanceTo(row.contact2(t)) < kTolerance && b.DistanceTo(row.contact1(t)) < kTolerance;
      EXPECT_TRUE(inOrder || crossed) << index << " " << ratio << " " << a << " " << b;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, FilletEdgeInit, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& iInfo) {
                           std::string name = iInfo.param.name;
                           for (char& letter : name)
                             if (letter == ' ') letter = '_';
                           return name;
                         });
