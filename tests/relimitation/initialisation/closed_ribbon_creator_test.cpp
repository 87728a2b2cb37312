// The creator of the relimitation ribbons of a closed ribbon, on a cube of side 10 and a capped cylinder of radius 2
// through its top: the supports it takes from a boundary loop, and the initial sections it finds on them; and the
// elements it keeps at a junction, on the cube and on the cube with a boss on its top.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "frame/ZIMRibTopOp.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMMathTransformation.h"
#include "relimitation/initialisation/ZIMCreatRlmRibOnClosedRibbon.h"
#include "relimitation/initialisation/ZIMRelimCandidateFaces.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMCuttingScope.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMSmartBodyDuplicator.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/measures.h"
#include "topops/body_builders.h"
#include "topops/builders/ZIMProfile.h"

namespace {

constexpr double kSide = 10;
constexpr double kRadius = 2;
constexpr double kNear = 1e-6;

/// The steps of the creator, which are protected, read one by one.
class OpenCreator : public ZIMCreatRlmRibOnClosedRibbon {
 public:
  using ZIMCreatRlmRibOnClosedRibbon::CreateSupports;
  using ZIMCreatRlmRibOnClosedRibbon::GetInitFacesFromCandidates;
  using ZIMCreatRlmRibOnClosedRibbon::SetSupportCellsAndOrientations;
  using ZIMCreatRlmRibOnClosedRibbon::ZIMCreatRlmRibOnClosedRibbon;

  const ZIMListPtrZIMCell& RelimitingFaces() const { return _RelimitingFaces; }
  const ZIMRawCollint& RelimitingOrientations() const { return _RelimitingOrientations; }
  const ZIMListPtrZIMEdge& RelimitingBorderEdges() const { return _RelimitingBorderEdges; }
  const ZIMListPtrZIMCell& ComplementaryFaces() const { return _ComplementaryFaces; }
  const ZIMRawCollint& ComplementaryOrientations() const { return _ComplementaryOrientations; }
  const ZIMListPtrZIMEdge& ComplementaryBorderEdges() const { return _ComplementaryBorderEdges; }
  const ZIMListPtrZIMCell& SkinFaces() const { return _SkinFaces; }
  const ZIMRawCollint& SkinOrientations() const { return _SkinOrientations; }
  const ZIMRawCollint& Types() const { return _Types; }
  const ZIMListPtrZIMFace& InitialRelimFaces() const { return _InitialRelimFaces; }
  bool IsInnerAndOuterJunction() const { return _IsInnerAndOuterJunction; }
};

/// The cube and the cylinder skin, from z = 5 up to z = 15 and closed by a disc at the top, copied into one working
/// body; the cylinder comes in two halves. The macro tool of the convex side relimits the skin as support 1 against
/// the cube, for a ribbon operator.
class ClosedRibbonCreatorTest : public testing::Test {
 protected:
  ClosedRibbonCreatorTest()
      : ClosedRibbonCreatorTest([](ZIMGeoFactory* ioFactory) { return ZIMCreateBox(ioFactory, kSide, kSide, kSide); }) {
  }

  /// The same with another solid in place of the cube, built in the test's factory.
  explicit ClosedRibbonCreatorTest(ZIMBody* (*iBuildSolid)(ZIMGeoFactory*))
      : _Cube(iBuildSolid(&_Factory)), _CubeSnapshot(_Cube) {
    ZIMBody* upright = ZIMCreatePrism(&_Factory, ZIMProfile::Circle(kSide / 2, kSide / 2, kRadius), kSide);
    ZIMBody* solid = ZIMCreatePlacedCopy(upright, ZIMMathTransformation::Translation({0, 0, kSide / 2}));
    ZIMListPtrZIMFace kept = solid->GetFaces();
    kept.RemoveIf([](const ZIMFace* iFace) { return iFace->GetBoundingBox().GetHigh().GetZ() < kSide / 2 + kNear; });
    _Skin = ZIMCreateOpenShell(solid, kept);
    for (ZIMBody* removed : {upright, solid}) _Factory.Remove(removed, ZIMRemoveMode::kWithDependencies);

    _Work = _Factory.CreateBody();
    for (ZIMBody* input : {_Cube, _Skin}) {
      input->GetFirstShell()->Touch(input);
      _Work->CreateSmartDuplicator(input)->Run();
    }
    _CubeShell = _Work->GetShells()[1];
    _SkinShell = _Work->GetShells()[2];

    const ZIMListPtrZIMBody bodies = {_Work, _Work};
    const ZIMListPtrZIMDomain domains = {_SkinShell, _CubeShell};
    _Operator = std::make_unique<ZIMRibTopOp>(ZIMTopData(&_Config, &_Journal), _Work);
    _MacroTool = std::make_unique<ZIMRlmMacroTool>(&_Config);
    _MacroTool->Set(_Work, 1, kSolIn, &bodies, &domains, nullptr, nullptr, false);
    _MacroTool->SetRibTopOp(_Operator.get());

    _Loop = std::make_unique<ZIMRelimCandidateFaces>(&_Config);
    _Loop->SetBody(_Work);
    _Loop->SetShell(_CubeShell);
  }

  ~ClosedRibbonCreatorTest() override {
    _Loop.reset();
    _MacroTool.reset();
    _Operator.reset();
    _Factory.Remove(_Work, ZIMRemoveMode::kWithDependencies);
    EXPECT_TRUE(_CubeSnapshot.IsUnchanged());
    EXPECT_EQ(ZIMTopCutting::GetNbActiveCuttings(&_Factory), 0);
  }

  /// The face of the cube whose surface passes through the point.
  ZIMFace* CubeFaceAt(const ZIMMathPoint& iPoint) const {
    for (ZIMFace* face : _CubeShell->GetFaces()) {
      const std::vector<ZIMSurParam> params = face->GetSurface()->GetParams(iPoint);
      if (face->GetBoundingBox().IsContaining(iPoint, kNear) && !params.empty() &&
          face->GetSurface()->EvalPoint(params.front()).DistanceTo(iPoint) < kNear)
        return face;
    }
    return nullptr;
  }
  ZIMFace* Top() const { return CubeFaceAt({5, 5, kSide}); }
  ZIMListPtrZIMFace CylinderHalves() const {
    ZIMListPtrZIMFace halves = _SkinShell->GetFaces();
    halves.RemoveIf([](const ZIMFace* iFace) { return iFace->IsPlanar(); });
    return halves;
  }

  /// The boundary loop of the cube's four sides along the top: each top edge, with its side face inside and the top
  /// across. The edges are convex, so the convex side relimits on the top itself.
  void MakeLoopAlongTheTop() {
    for (ZIMEdge* edge : _Work->GetEdges()) {
      if (!_CubeShell->Contains(edge)) continue;
      const ZIMMathPoint start = edge->GetStartVertex()->GetMathPoint();
      const ZIMMathPoint end = edge->GetEndVertex()->GetMathPoint();
      if (std::abs(start.GetZ() - kSide) > kNear || std::abs(end.GetZ() - kSide) > kNear) continue;
      ZIMFace* side = GetAdjFace(edge, Top(), _Work, _CubeShell);
      _Loop->AddBorderElement(edge, side, Top());
      _SideFaces.Append(side);
    }
  }

  std::unique_ptr<OpenCreator> MakeCreator(short iSide) {
    auto creator =
        std::make_unique<OpenCreator>(_Work, _Work, _CubeShell, _SkinShell, 1, _SideFaces, iSide, /*iConnect*/ false);
    creator->SetRlmMacroTool(_MacroTool.get());
    creator->SetRelimInitType(ZIMRelimInit::RelimInitType::kOpen);
    creator->SetParting(nullptr, false);
    creator->AddRelimCandidates(_Loop.get());
    return creator;
  }

  ZIMGeoFactory _Factory;
  ZIMSoftwareConfiguration _Config;
  ZIMQRXJournalList _Journal{&_Config};
  ZIMBody* _Cube;
  BodySnapshot _CubeSnapshot;
  ZIMBody* _Skin = nullptr;
  ZIMBody* _Work = nullptr;
  ZIMShell* _CubeShell = nullptr;
  ZIMShell* _SkinShell = nullptr;
  std::unique_ptr<ZIMRibTopOp> _Operator;
  std::unique_ptr<ZIMRlmMacroTool> _MacroTool;
  std::unique_ptr<ZIMRelimCandidateFaces> _Loop;
  ZIMListPtrZIMFace _SideFaces;
};

// The loop's edges are convex: the convex side relimits on the top itself, the concave side beyond the top's border,
// on the complementary face of its loop extension. Four elements on one face give one face to relimit against.
TEST_F(ClosedRibbonCreatorTest, SupportsOfEachSideComeFromTheLoopAlongTheTop) {
  const ZIMCuttingScope cuttings(&_Factory);
  MakeLoopAlongTheTop();
  ASSERT_EQ(_Loop->GetNumberOfBorderEdges(), 4);
  ZIMListPtrZIMEdge loopEdges;
  _Loop->GetListOfBorderEdges(loopEdges);
  short topSide = 0;
  ZIMTopTools::GetShell(Top(), _Work, &topSide);

  struct Row {
    short side;
    int type;
    bool isOnTop;
  };
  for (const Row row : {Row{1, ZIMCreatRlmRibOnClosedRibbon::kOnRelimFace, true},
                        Row{-1, ZIMCreatRlmRibOnClosedRibbon::kBeyondBorder, false}}) {
    SCOPED_TRACE(row.side);
    std::unique_ptr<OpenCreator> creator = MakeCreator(row.side);
    ASSERT_TRUE(creator->GetInitFacesFromCandidates());
    EXPECT_EQ(creator->Types(), (ZIMRawCollint{row.type, row.type, row.type, row.type}));
    creator->SetSupportCellsAndOrientations();

    // One face, with the first element's edge; its orientation is the top's side in the cube's shell either way:
    // support 2 turns it over, and a complementary face turns it over again.
    const ZIMListPtrZIMCell& faces = row.isOnTop ? creator->RelimitingFaces() : creator->ComplementaryFaces();
    const ZIMListPtrZIMEdge& edges =
        row.isOnTop ? creator->RelimitingBorderEdges() : creator->ComplementaryBorderEdges();
    const ZIMRawCollint& orientations =
        row.isOnTop ? creator->RelimitingOrientations() : creator->ComplementaryOrientations();
    EXPECT_EQ((row.isOnTop ? creator->ComplementaryFaces() : creator->RelimitingFaces()).Size(), 0);
    ASSERT_EQ(faces.Size(), 1);
    EXPECT_EQ(edges, (ZIMListPtrZIMEdge{loopEdges[1]}));
    EXPECT_EQ(orientations, (ZIMRawCollint{topSide}));
    auto* face = ZIMCast<ZIMFace>(faces[1]);
    ASSERT_NE(face, nullptr);
    if (row.isOnTop) {
      EXPECT_EQ(face, Top());
    } else {
      EXPECT_NE(face, Top());
      EXPECT_TRUE(face->GetSurface()->HasSameGeometry(Top()->GetSurface()));
    }

    // Every face of the skin shell, on its side there, turned over for support 2.
    const int nbSkinFaces = _SkinShell->GetFaces().Size();
    ASSERT_EQ(nbSkinFaces, 3);
    ASSERT_EQ(creator->SkinFaces().Size(), nbSkinFaces);
    for (int position = 1; position <= nbSkinFaces; ++position) {
      auto* skinFace = ZIMCast<ZIMFace>(creator->SkinFaces()[position]);
      EXPECT_TRUE(_SkinShell->Owns(skinFace));
      EXPECT_EQ(creator->SkinOrientations()[position], row.side * GetSideFaceVsShell(_SkinShell, skinFace));
    }

    ZIMCreatRlmRibOnClosedRibbon::Supports skin, relimiting, complementary;
    creator->CreateSupports(skin, relimiting, complementary);
    ASSERT_EQ(skin.size(), 3u);
    for (int position = 1; position <= nbSkinFaces; ++position)
      EXPECT_EQ(skin[static_cast<std::size_t>(position - 1)]->GetSuppCell(), creator->SkinFaces()[position]);
    const ZIMCreatRlmRibOnClosedRibbon::Supports& against = row.isOnTop ? relimiting : complementary;
    EXPECT_TRUE((row.isOnTop ? complementary : relimiting).empty());
    ASSERT_EQ(against.size(), 1u);
    EXPECT_EQ(against[0]->GetSuppCell(), face);
    EXPECT_EQ(against[0]->HasLoopExtension(), !row.isOnTop);
    EXPECT_EQ(against[0]->GetOldSuppCell(), row.isOnTop ? nullptr : Top());
  }
}

// At a junction each element is typed by its own border edge: the top's edges are all convex, so every element keeps
// the type of the side, on the top or beyond it. The sides across the edges have a single loop, and no element goes.
TEST_F(ClosedRibbonCreatorTest, AtAJunctionEachElementIsTypedByItsOwnEdge) {
  const ZIMCuttingScope cuttings(&_Factory);
  MakeLoopAlongTheTop();
  ZIMListPtrZIMEdge loopEdges;
  _Loop->GetListOfBorderEdges(loopEdges);
  ASSERT_TRUE(_Loop->AddJunctionVertex(loopEdges[1]->GetStartVertex()));
  ASSERT_EQ(_Loop->GetNbJunctionVertex(), 1);
  for (const short side : {1, -1}) {
    SCOPED_TRACE(side);
    std::unique_ptr<OpenCreator> creator = MakeCreator(side);
    ASSERT_TRUE(creator->GetInitFacesFromCandidates());
    const int type =
        side == 1 ? ZIMCreatRlmRibOnClosedRibbon::kOnRelimFace : ZIMCreatRlmRibOnClosedRibbon::kBeyondBorder;
    EXPECT_EQ(creator->Types(), (ZIMRawCollint{type, type, type, type}));
    EXPECT_EQ(creator->InitialRelimFaces(), (ZIMListPtrZIMFace{Top(), Top(), Top(), Top()}));
    EXPECT_FALSE(creator->IsInnerAndOuterJunction());
  }
}

/// The cube with a boss of height 2 on its top, from (7.5, 1) to (9, 2.5), clear of the cylinder: the top has a hole.
class BossedCubeCreatorTest : public ClosedRibbonCreatorTest {
 protected:
  BossedCubeCreatorTest()
      : ClosedRibbonCreatorTest([](ZIMGeoFactory* ioFactory) {
          return ZIMCreateBoss(ZIMCreateBox(ioFactory, kSide, kSide, kSide), ZIMProfile::Rectangle(7.5, 1, 9, 2.5),
                               kSide, 2);
        }) {}

  /// With a junction at an end of the loop's first edge, the creator of the convex side, after it took its initial
  /// faces from the loop.
  std::unique_ptr<OpenCreator> CreatorAtAJunction() {
    ZIMListPtrZIMEdge loopEdges;
    _Loop->GetListOfBorderEdges(loopEdges);
    EXPECT_TRUE(_Loop->AddJunctionVertex(loopEdges[1]->GetStartVertex()) ||
                _Loop->AddJunctionVertex(loopEdges[1]->GetEndVertex()));
    std::unique_ptr<OpenCreator> creator = MakeCreator(1);
    EXPECT_TRUE(creator->GetInitFacesFromCandidates());
    return creator;
  }
};

// A junction whose elements lie across the top both on its outer loop (along the cube's sides) and on its hole (along
// the boss's walls) starts from the hole: the boss's walls remain, each typed by its concave foot.
TEST_F(BossedCubeCreatorTest, AJunctionOnTheOuterLoopAndOnAHoleStartsFromTheHole) {
  const ZIMCuttingScope cuttings(&_Factory);
  ZIMListPtrZIMFace walls;
  for (ZIMEdge* edge : _Work->GetEdges()) {
    const bool isOnTop = std::abs(edge->GetStartVertex()->GetMathPoint().GetZ() - kSide) < kNear &&
                         std::abs(edge->GetEndVertex()->GetMathPoint().GetZ() - kSide) < kNear;
    if (!_CubeShell->Contains(edge) || !isOnTop) continue;
    ZIMFace* other = GetAdjFace(edge, Top(), _Work, _CubeShell);
    if (!other) continue;
    _Loop->AddBorderElement(edge, Top(), other);
    _SideFaces.Append(Top());
    if (other->GetBoundingBox().GetHigh().GetZ() > kSide + kNear) walls.Append(other);
  }
  ASSERT_EQ(_Loop->GetNumberOfBorderEdges(), 8);
  ASSERT_EQ(walls.Size(), 4);
  const std::unique_ptr<OpenCreator> creator = CreatorAtAJunction();
  EXPECT_TRUE(creator->IsInnerAndOuterJunction());
  ASSERT_EQ(creator->InitialRelimFaces().Size(), 4);
  for (ZIMFace* face : creator->InitialRelimFaces()) EXPECT_TRUE(walls.Contains(face));
  const int beyond = ZIMCreatRlmRibOnClosedRibbon::kBeyondBorder;
  EXPECT_EQ(creator->Types(), (ZIMRawCollint{beyond, beyond, beyond, beyond}));
}

// A junction whose elements all lie across outer loops: the top, which the cube's convex sides and the boss's concave
// foot both bound, is typed both ways and goes; the boss's top, bounded by convex edges alone, remains.
TEST_F(BossedCubeCreatorTest, AJunctionDropsTheFaceWhoseEdgesAreTypedBothWays) {
  const ZIMCuttingScope cuttings(&_Factory);
  ZIMFace* bossTop = CubeFaceAt({8.25, 1.75, kSide + 2});
  ASSERT_TRUE(bossTop);
  for (ZIMEdge* edge : _Work->GetEdges()) {
    const double z = edge->GetStartVertex()->GetMathPoint().GetZ();
    const bool isLevel = std::abs(edge->GetEndVertex()->GetMathPoint().GetZ() - z) < kNear;
    ZIMFace* face = std::abs(z - kSide) < kNear ? Top() : (std::abs(z - kSide - 2) < kNear ? bossTop : nullptr);
    if (!_CubeShell->Contains(edge) || !isLevel || !face) continue;
    ZIMFace* other = GetAdjFace(edge, face, _Work, _CubeShell);
    _Loop->AddBorderElement(edge, other, face);
    _SideFaces.Append(other);
  }
  ASSERT_EQ(_Loop->GetNumberOfBorderEdges(), 12);
  const std::unique_ptr<OpenCreator> creator = CreatorAtAJunction();
  EXPECT_FALSE(creator->IsInnerAndOuterJunction());
  EXPECT_EQ(creator->InitialRelimFaces(), (ZIMListPtrZIMFace{bossTop, bossTop, bossTop, bossTop}));
  const int onFace = ZIMCreatRlmRibOnClosedRibbon::kOnRelimFace;
  EXPECT_EQ(creator->Types(), (ZIMRawCollint{onFace, onFace, onFace, onFace}));
}

// Each half of the cylinder meets the top along half the circle: one ribbon each, ready to run both ways.
TEST_F(ClosedRibbonCreatorTest, TheTopMakesARibbonOnEachHalfOfTheCircle) {
  const ZIMCuttingScope cuttings(&_Factory);
  MakeLoopAlongTheTop();
  std::unique_ptr<OpenCreator> creator = MakeCreator(1);
  creator->Run();

  bool isSingleBest = false;
  bool isSeveralBest = true;
  ZIMListPtrZIMRlmRib* container = creator->GetInitialRibsContainer(isSingleBest, isSeveralBest);
  EXPECT_TRUE(creator->UseInitsContainer());
  EXPECT_TRUE(isSingleBest);
  EXPECT_FALSE(isSeveralBest);
  ASSERT_NE(container, nullptr);
  std::vector<std::unique_ptr<ZIMRlmRib>> ribs;
  for (ZIMRlmRib* rib : *container) ribs.emplace_back(rib);
  ASSERT_EQ(ribs.size(), 2u);

  const ZIMListPtrZIMFace halves = CylinderHalves();
  ZIMListPtrZIMFace skinFaces;
  double length = 0;
  for (const std::unique_ptr<ZIMRlmRib>& rib : ribs) {
    // A new ribbon from the skin's side, to run both ways.
    EXPECT_EQ(rib->GetTypeOfRlmRib(), ZIMRlmRib::kTypeFromNewSection);
    EXPECT_EQ(rib->GetOrientation(), -1);
    EXPECT_TRUE(rib->HasToPropag(kForward));
    EXPECT_TRUE(rib->HasToPropag(kBackward));

    // Its sections lie on one half and on the top, on the circle where they meet.
    ASSERT_GE(rib->GetStartOfRib(), 1);
    for (int index = rib->GetStartOfRib(); index <= rib->GetEndOfRib(); ++index) {
      ZIMTopRibNuplet* section = rib->GetNuplet(index);
      EXPECT_EQ(section->GetSolType(), kSolIn);
      skinFaces.AppendIfAbsent(ZIMCast<ZIMFace>(section->GetSupp(1)->GetSuppCell()));
      EXPECT_EQ(section->GetSupp(2)->GetSuppCell(), Top());
      ZIMEdge* track = section->GetTrackEdge(2);
      ASSERT_NE(track, nullptr);
      length += ComputeLength(track);
      for (ZIMVertex* vertex : {track->GetStartVertex(), track->GetEndVertex()}) {
        const ZIMMathPoint point = vertex->GetMathPoint();
        EXPECT_NEAR(std::hypot(point.GetX() - kSide / 2, point.GetY() - kSide / 2), kRadius, kNear);
        EXPECT_NEAR(point.GetZ(), kSide, kNear);
      }
    }
  }
  EXPECT_EQ(skinFaces.Size(), 2);
  for (ZIMFace* half : halves) EXPECT_TRUE(skinFaces.Contains(half));
  EXPECT_NEAR(length, 2 * std::numbers::pi * kRadius, 1e-3);
}

// Beyond the top's border the cylinder, which stands inside the top, meets nothing: no ribbon, and no error. With a
// complementary face to start from, the ribbon would come alone, with the other lists as its alternatives.
TEST_F(ClosedRibbonCreatorTest, BeyondTheTopTheCylinderMeetsNothing) {
  const ZIMCuttingScope cuttings(&_Factory);
  MakeLoopAlongTheTop();
  std::unique_ptr<OpenCreator> creator = MakeCreator(-1);
  creator->Run();
  bool isSingleBest = false;
  bool isSeveralBest = true;
  EXPECT_EQ(creator->GetInitialRibsContainer(isSingleBest, isSeveralBest), nullptr);
  EXPECT_FALSE(creator->UseInitsContainer());
}

}  // namespace
