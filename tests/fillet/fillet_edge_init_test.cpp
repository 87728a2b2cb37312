// The initialisation of an edge fillet finds the initial sections of its ribbon between the two faces of the edge.
//
// Convex: the box [0, 100] x [0, 60] x [0, 40], radius 10 on the edge y = 0, z = 40. The ball's centre runs along
// (x, 10, 30); it touches the top along y = 10 and the front along z = 30.
// Concave: the prism of height 100 on the L (0, 0), (60, 0), (60, 20), (20, 20), (20, 60), (0, 60), radius 10 on its
// re-entrant edge x = 20, y = 20. The ball rolls outside the matter, its centre along (30, 30, z); it touches the
// face y = 20 along x = 30 and the face x = 20 along y = 30.
// On a curved face: the prism of height 40 on the outline (0, 0), (100, 0), a half circle of radius 30 round (100, 30),
// (100, 60), (0, 60), radius 10 on the top edge of the half cylinder. The centre runs 20 from the axis at height 30;
// the ball touches the top 20 from the axis and the cylinder at height 30.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/version_levels.h"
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
#include "support/fillet_runs.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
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
    {"convex arc edge",
     [](ZIMGeoFactory* iFactory) {
       return ZIMCreatePrism(iFactory, ZIMProfile{{0, 0}, {100, 0}, ZIMProfile::Arc(130, 30), {100, 60}, {0, 60}}, 40);
     },
     ZIMMathPoint(100, 0, 40), ZIMMathPoint(100, 60, 40),
     [](double a) { return ZIMMathPoint(100 + 20 * std::cos(a), 30 + 20 * std::sin(a), 30); },
     [](double a) { return ZIMMathPoint(100 + 20 * std::cos(a), 30 + 20 * std::sin(a), 40); },
     [](double a) { return ZIMMathPoint(100 + 30 * std::cos(a), 30 + 30 * std::sin(a), 30); },
     [](const ZIMMathPoint& p) { return std::atan2(p.GetY() - 30, p.GetX() - 100); }, +1},
};

/// The body of a case, its edge ribbon with one radius, and the blend operator that the initialisation runs under.
class FilletEdgeInit : public testing::TestWithParam<Case> {
 protected:
  FilletEdgeInit() : _Body(GetParam().build(&_Factory)), _Snapshot(_Body) {
    _Edge = EdgeBetween(_Body, GetParam().edgeStart, GetParam().edgeEnd, kTolerance);
    _Working = _Factory.CreateBody();
    _Operator = std::make_unique<ZIMBlendTopOp>(&_Config, nullptr, _Working);
  }
  ~FilletEdgeInit() override {
    _Init.reset();
    _Operator.reset();
    _Ribbon.reset();
    EXPECT_TRUE(_Snapshot.IsUnchanged());
  }

  ZIMFilletEdge& MakeInit(double iRadius,
                          ZIMBody::ZIMPropagationTypePr3 iType = ZIMBody::ZIMPropagationTypePr3::kMinimal) {
    _Ribbon = std::make_unique<ZIMEdgeRibbon>(_Edge, _Body, nullptr, &_Config, iType, nullptr, nullptr);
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

TEST_P(FilletEdgeInit, TheInitialEdgeMovesAlongTheTangentChainUntilEveryEdgeWasTried) {
  ASSERT_TRUE(_Edge);
  ZIMFilletEdge& init = MakeInit(10, ZIMBody::ZIMPropagationTypePr3::kTangency);
  ASSERT_TRUE(init.Init());
  // The adjacent faces were the supports of the section search, and no other face was.
  const ZIMListPtrZIMFace faces = init.GetBoundingFaces();
  ASSERT_EQ(faces.Size(), 2);
  for (ZIMFace* face : _Body->GetFaces()) EXPECT_EQ(init.IsInitCell(face), faces.Contains(face) ? 1 : 0);

  // The box and the L have chains of one edge; the top of the half cylinder is tangent to its two straight neighbours.
  const ZIMListPtrZIMEdge chain = *_Ribbon->GetMacroEdge();
  ASSERT_EQ(chain.Size(), GetParam().name == "convex arc edge" ? 3 : 1);
  ZIMListPtrZIMEdge visited = {init.GetInitialEdge()};
  int trial = 0;
  while (!init.FindNextInitialEdge(++trial)) {
    ASSERT_LE(trial, chain.Size());
    EXPECT_TRUE(chain.Contains(init.GetInitialEdge()));
    EXPECT_TRUE(visited.AppendIfAbsent(init.GetInitialEdge()));
    // The bounding faces follow the new initial edge.
    for (ZIMFace* face : init.GetBoundingFaces()) EXPECT_TRUE(face->GetEdges().Contains(init.GetInitialEdge()));
  }
  EXPECT_EQ(visited.Size(), chain.Size());
}

TEST_P(FilletEdgeInit, TheSameBallStartsTheFilletAtOlderLevels) {
  const Case& row = GetParam();
  ASSERT_TRUE(_Edge);
  for (const int level : std::initializer_list<int>{
           0, ZIMQRXVersionLevel_Fillet_InitWithLimiting, ZIMQRXVersionLevel_Fillet_KeepEdgeInitCorrection,
           ZIMQRXVersionLevel_Fillet_NewInitialisationOfShiftedTracks_3, ZIMQRXVersionLevel_Fillet_R17SP1,
           ZIMQRXVersionLevel_Fillet_R18SP3}) {
    ZIMSoftwareConfiguration config(level);
    ZIMBody* working = _Factory.CreateBody();
    ZIMBlendTopOp blendOperator(&config, nullptr, working);
    ZIMEdgeRibbon ribbon(_Edge, _Body, nullptr, &config, ZIMBody::ZIMPropagationTypePr3::kMinimal, nullptr, nullptr);
    ASSERT_TRUE(ribbon.AddSpec(10, _Edge));
    ZIMFilletEdge init(&ribbon, working, nullptr);
    blendOperator.Append(&init);
    ASSERT_TRUE(init.Init()) << level;
    ZIMBlendRib* rib = init.GetRib(1) ? init.GetRib(1)->GetAsBlendRib() : nullptr;
    ASSERT_TRUE(rib) << level;
    ASSERT_GE(rib->GetStartOfRib(), 1) << level;
    for (int index = rib->GetStartOfRib(); index <= rib->GetEndOfRib(); ++index) {
      auto* section = dynamic_cast<ZIMBlendNuplet*>(rib->GetNuplet(index));
      ASSERT_TRUE(section && section->GetConnectPiece()) << level << " " << index;
      const ZIMMathPoint center = connect_checks::Center(*section->GetConnectPiece(), 0.5);
      EXPECT_LT(center.DistanceTo(row.center(row.along(center))), kTolerance) << level << " " << index;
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
