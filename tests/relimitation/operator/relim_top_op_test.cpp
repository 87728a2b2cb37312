// The shell relimitation operator on a cube of side 10 trimmed by a plane sheet: its initial edges, and the errors of
// its run.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "frame/ZIMRibTopOp.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMQRXJournalList.h"
#include "relimitation/operator/ZIMRelimTopOp.h"
#include "support/body_checks.h"
#include "support/error_codes.h"
#include "support/relimitation_cases.h"
#include "support/sample_bodies.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMCuttingScope.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMSmartBodyDuplicator.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topops/ZIMTopTouchDownSkin.h"
#include "topops/body_builders.h"

namespace {

constexpr double kSide = 10;
constexpr double kNear = 1e-6;

/// A cube from the origin and a sheet that overhangs it, both copied into one working body as the drivers do.
class RelimOnCubeTest : public testing::Test {
 protected:
  RelimOnCubeTest() : _Cube(ZIMCreateBox(&_Factory, kSide, kSide, kSide)), _CubeSnapshot(_Cube) {}

  ~RelimOnCubeTest() override {
    _Factory.Remove(_Work, ZIMRemoveMode::kWithDependencies);
    EXPECT_TRUE(_CubeSnapshot.IsUnchanged());
    EXPECT_EQ(ZIMTopCutting::GetNbActiveCuttings(&_Factory), 0);
  }

  /// The sheet on the plane through the three points (its normal by the right hand), 30 by 30 about the cube.
  void MakeWork(const ZIMMathPoint& iOrigin, const ZIMMathPoint& iAlongU, const ZIMMathPoint& iThird) {
    ZIMPlane* plane = _Factory.CreatePlane(iOrigin, iAlongU, iThird);
    _Sheet = ZIMCreateSheet(plane, ZIMSurLimits(ZIMSurParam(0, 0), ZIMSurParam(30, 30)));
    _Work = _Factory.CreateBody();
    for (ZIMBody* input : {_Cube, _Sheet}) {
      input->GetFirstShell()->Touch(input);
      _Work->CreateSmartDuplicator(input)->Run();
    }
    _RelimitingShell = _Work->GetShells()[1];
    _SkinShell = _Work->GetShells()[2];
  }

  /// The operator with the plain orientations: the result keeps the matter on the side of the skin's normal.
  std::unique_ptr<ZIMRelimTopOp> MakeOperator() {
    auto op = std::make_unique<ZIMRelimTopOp>(ZIMTopData(&_Config, &_Journal), _Work, _SkinShell, _RelimitingShell,
                                              ZIMListPtrZIMShell{}, 1, -1, std::span<const short>{});
    op->SetListOfCoveredFaces(_RelimitingShell->GetFaces());
    return op;
  }

  ZIMGeoFactory _Factory;
  ZIMSoftwareConfiguration _Config;
  ZIMQRXJournalList _Journal{&_Config};
  ZIMBody* _Cube;
  BodySnapshot _CubeSnapshot;
  ZIMBody* _Sheet = nullptr;
  ZIMBody* _Work = nullptr;
  ZIMShell* _RelimitingShell = nullptr;
  ZIMShell* _SkinShell = nullptr;
};

TEST_F(RelimOnCubeTest, PlaneAcrossTheCubeGivesTheSquareOfItsSectionOnBothSides) {
  // A horizontal and a tilted plane: the section is a closed polygon round the four side faces.
  struct Case {
    ZIMMathPoint origin, alongU, third;
    /// Of the plane, along x.
    double slope;
  };
  for (const Case& row :
       {Case{{-10, -10, 8}, {-10, 20, 8}, {20, -10, 8}, 0}, Case{{-10, -10, 6}, {-10, 20, 6}, {20, -10, 12}, 0.2}}) {
    SCOPED_TRACE(row.slope);
    if (_Work) _Factory.Remove(_Work, ZIMRemoveMode::kWithDependencies);
    MakeWork(row.origin, row.alongU, row.third);
    // A driver holds the scope that leaves no record of the pre-phase active.
    const ZIMCuttingScope cuttings(&_Factory);
    const std::unique_ptr<ZIMRelimTopOp> op = MakeOperator();
    ASSERT_TRUE(op->IntersectSkinWithCoveredFaces());

    // Each edge of the section starts a relimitation on each side of it.
    ZIMListPtrZIMEdge edges;
    op->GetListOfRelimitationEdges(edges);
    ASSERT_EQ(edges.Size(), 8);
    ZIMListPtrZIMEdge distinct = edges;
    EXPECT_EQ(distinct.RemoveDuplicates(), 4);
    double length = 0;
    for (ZIMEdge* edge : distinct) {
      length += edge->GetLength();
      for (ZIMVertex* vertex : {edge->GetStartVertex(), edge->GetEndVertex()}) {
        const ZIMMathPoint point = vertex->GetMathPoint();
        EXPECT_NEAR(point.GetZ(), 8 + row.slope * point.GetX(), kNear);
      }
    }
    EXPECT_NEAR(length, 2 * kSide + 2 * kSide * std::sqrt(1 + row.slope * row.slope), kNear);
  }
}

TEST_F(RelimOnCubeTest, RelimitationOnlyModeThroughCompleteRunIsTheIntersectionError) {
  MakeWork({-10, -10, 8}, {-10, 20, 8}, {20, -10, 8});
  const std::unique_ptr<ZIMRelimTopOp> op = MakeOperator();
  op->SetOnlyRelimitationMode();
  EXPECT_EQ(IdOf([&] { op->CompleteRun(true); }), kErrorTangentIntersection);
  // The inputs are left as they were given: no record stays active, the shells keep their faces.
  EXPECT_EQ(_RelimitingShell->GetFaces().Size(), 6);
  EXPECT_EQ(_SkinShell->GetFaces().Size(), 1);
}

TEST_F(RelimOnCubeTest, RelimitationOnlyRunsTheLoopOfEitherSideOnTheCallersEdges) {
  for (const short convexity : {-1, 1}) {
    SCOPED_TRACE(convexity);
    if (_Work) _Factory.Remove(_Work, ZIMRemoveMode::kWithDependencies);
    MakeWork({-10, -10, 8}, {-10, 20, 8}, {20, -10, 8});
    const ZIMCuttingScope cuttings(&_Factory);
    ZIMTopologicalOperator intersector(&_Factory, ZIMTopData(&_Config), _Work);
    std::vector<ZIMScar> scars;
    // The wires of the crossing hold the caller's edges.
    ZIMBody* crossing = intersector.IntersectShells(_SkinShell, _RelimitingShell, _Work, _Work, scars);
    ASSERT_EQ(scars.size(), 1U);
    const ZIMListPtrZIMEdge section = scars.front().edges;
    {
      const std::unique_ptr<ZIMRelimTopOp> op = MakeOperator();
      op->SetOnlyRelimitationMode();
      std::vector<ZIMRelimTopOp::InitialEdgeList> lists(1);
      lists.front().convexity = convexity;
      lists.front().edges = section;
      op->SetListOfInitialEdges(std::move(lists));
      op->Run(ZIMRelimTopOp::kLeaveIncomplete);
      // The closed section needs no propagation, and the relimitation alone cuts nothing.
      ZIMListPtrZIMEdge edges;
      op->GetListOfRelimitationEdges(edges);
      EXPECT_EQ(edges, section);
      EXPECT_EQ(_SkinShell->GetFaces().Size(), 1);
    }
    for (ZIMEdge* edge : section) EXPECT_FALSE(edge->IsRemoved());
    intersector.RemoveBody(crossing);
  }
}

TEST_F(RelimOnCubeTest, IsolatedSkinLeavesTheSupportAndComesApartInItsConnectedPieces) {
  MakeWork({-10, -10, 20}, {-10, 20, 20}, {20, -10, 20});
  // A second piece, apart from the first, in the same skin shell.
  ZIMBody* other = ZIMCreateSheet(_Factory.CreatePlane({-10, -10, 30}, {-10, 20, 30}, {20, -10, 30}),
                                  ZIMSurLimits(ZIMSurParam(0, 0), ZIMSurParam(30, 30)));
  _SkinShell->AddCell(other->GetFaces().First(), 1);
  const ZIMListPtrZIMFace supportFaces = _RelimitingShell->GetFaces();
  ZIMRibTopOp op(ZIMTopData(&_Config, &_Journal), _Work);
  op.IsolateSkin(_SkinShell, _RelimitingShell);

  const ZIMListPtrZIMShell shells = _Work->GetShells();
  ASSERT_EQ(shells.Size(), 2);
  for (ZIMShell* shell : shells) EXPECT_EQ(shell->GetFaces().Size(), 1);
  EXPECT_EQ(shells.First(), _SkinShell);
  for (ZIMFace* face : supportFaces) {
    EXPECT_FALSE(_Work->GetFaces().Contains(face));
    ZIMListPtrZIMGeometry images;
    _Journal.FindLasts(face, images);
    EXPECT_TRUE(images.IsEmpty());
  }
  EXPECT_TRUE(IsValidOpenBody(_Work));
  _Factory.Remove(other, ZIMRemoveMode::kWithDependencies);
}

/// A skin that stands on the cube, with edges laid on it beforehand.
class RelimAlreadyLaidTest : public relimitation_cases::RelimCasesTest {};

TEST_F(RelimAlreadyLaidTest, EdgesLaidAlongTheOpenEndOfACylinderStartItsRelimitation) {
  // The open end of the cylinder rests on the covered top. Each edge laid there runs along an edge of the skin, whose
  // face stands among the edge's supports next to that edge, as built and with every face turned.
  for (const bool invertsFaces : {false, true}) {
    SCOPED_TRACE(invertsFaces);
    MakeWorkOnCube(CreateCappedCylinderSkin(&_Factory, 5, 5, 2, kSide, 15, CylinderCap::kAtTop),
                   relimitation_cases::Placement{std::nullopt, invertsFaces});
    const ZIMCuttingScope cuttings(&_Factory);
    const std::unique_ptr<ZIMTopTouchDownSkin> touchDown = ZIMCreateTouchDownSkin(
        &_Factory, ZIMTopData(&_Config, _Journal.get()), _Work, _RelimitingShell, _Work, _SkinShell);
    touchDown->Run();
    std::vector<ZIMListPtrZIMEdge> groups;
    touchDown->GetResult(groups);
    ASSERT_FALSE(groups.empty());
    std::vector<ZIMRawCollint> convexities;
    for (const ZIMListPtrZIMEdge& group : groups) {
      convexities.emplace_back();
      for (int index = 1; index <= group.Size(); ++index) convexities.back().Append(1);
    }

    const std::unique_ptr<ZIMRelimTopOp> op = MakeOperator(_RelimitingShell->GetFaces());
    op->SetListOfAlreadyLaidOnEdges(groups, convexities, false);
    ASSERT_TRUE(op->AlreadyLaidOnEdgesOnSkin());
    ZIMListPtrZIMEdge edges;
    op->GetListOfRelimitationEdges(edges);
    double length = 0;
    for (ZIMEdge* edge : edges) {
      length += edge->GetLength();
      for (ZIMVertex* vertex : {edge->GetStartVertex(), edge->GetEndVertex()})
        EXPECT_NEAR(vertex->GetMathPoint().GetZ(), kSide, kNear);
    }
    EXPECT_NEAR(length, 2 * relimitation_cases::kPi * 2, kNear);
  }
}

TEST(RelimErrorsTest, DiagnosisIsLocatedOnTheCellsThatLive) {
  ZIMGeoFactory factory;
  ZIMBody* cube = ZIMCreateBox(&factory, kSide, kSide, kSide);
  const ZIMListPtrZIMEdge edges = cube->GetEdges();
  ZIMBody* work = factory.CreateBody();
  ZIMEdge* lost = work->CopyEdge(edges[1]);
  factory.Remove(lost, ZIMRemoveMode::kWithDependencies);
  const ZIMListPtrZIMCell cells = {edges[2], cube->GetVertices()[1], cube->GetFaces()[1], lost};
  for (const int code : {kErrorInitialization, kErrorTangentIntersection, kErrorLocalAmbiguity}) {
    const ZIMError error = MakeDiagError(code, &factory, cells);
    EXPECT_EQ(error.GetId(), code);
    EXPECT_TRUE(error.IsAKindOf("ZIMTopOpInError"));
    ASSERT_EQ(error.GetDiagnosisList().Size(), 1);
    EXPECT_EQ(error.GetDiagnosisList().First().GetFirstLocation().Size(), 3);
  }
}

/// A face of the plane z = 0 and one of the plane y = 0 that meet at the segment from the origin to (2, 0, 0), of an
/// edge that both use or of one each, the first reaching along the x axis from x = 2 to 8; and a square far above them.
struct SkinCrossingRow {
  std::string_view name;
  bool sharesEdge;
  /// The second face's corners in its (x, z) after the origin and (2, 0).
  std::vector<ZIMSurParam> corners;
  /// The length of the stretch where the two cross, 0 for none.
  double crossing;
};

class SkinCrossings : public testing::TestWithParam<SkinCrossingRow> {};

TEST_P(SkinCrossings, AreFoundWhateverTheFacesShare) {
  const SkinCrossingRow& row = GetParam();
  // The far face first, the two faces' boxes are known before their pair is tried; last, they are not.
  for (const bool isFarFirst : {true, false}) {
    SCOPED_TRACE(isFarFirst);
    ZIMGeoFactory factory;
    ZIMSoftwareConfiguration config;
    BodySketch sketch(&factory);
    ZIMPlane* flat = factory.CreatePlane(ZIMMathPoint(0, 0, 0), ZIMMathPoint(1, 0, 0), ZIMMathPoint(0, 1, 0));
    ZIMPlane* upright = factory.CreatePlane(ZIMMathPoint(0, 0, 0), ZIMMathPoint(1, 0, 0), ZIMMathPoint(0, 0, 1));
    ZIMPlane* above = factory.CreatePlane(ZIMMathPoint(0, 0, 100), ZIMMathPoint(1, 0, 100), ZIMMathPoint(0, 1, 100));
    const auto addFarFace = [&] {
      sketch.AddFace(above, {sketch.AddPolygon(above, {{0, 0}, {1, 0}, {1, 1}, {0, 1}})});
    };
    const auto loopFrom = [&](ZIMPlane* iPlane, const ZIMOrientedCell& iStart, std::vector<ZIMSurParam> iCorners) {
      BodySketch::Loop loop{iStart};
      iCorners.insert(iCorners.begin(), ZIMSurParam(2, 0));
      iCorners.emplace_back(0, 0);
      for (std::size_t index = 1; index < iCorners.size(); ++index)
        loop.push_back(sketch.AddLine(iPlane, iCorners[index - 1], iCorners[index]));
      return loop;
    };
    if (isFarFirst) addFarFace();
    const ZIMOrientedCell shared{
        sketch.AddEdge({factory.CreatePLine({0, 0}, {2, 0}, flat), factory.CreatePLine({0, 0}, {2, 0}, upright)})};
    sketch.AddFace(flat, {loopFrom(flat, shared, {{3, -2}, {8, -2}, {8, 5}, {0, 5}})});
    const ZIMOrientedCell own = row.sharesEdge ? shared : sketch.AddLine(upright, {0, 0}, {2, 0});
    sketch.AddFace(upright, {loopFrom(upright, own, row.corners)});
    if (!isFarFirst) addFarFace();

    ZIMRibTopOp skinOperator(&config, nullptr, sketch.GetBody());
    ZIMListPtrZIMBody crossings;
    EXPECT_EQ(skinOperator.IntersectSkinFaces(sketch.GetShell(), crossings), row.crossing > 0);
    double length = 0;
    for (const ZIMBody* crossing : crossings) {
      for (const ZIMEdge* edge : crossing->GetEdges()) length += edge->GetLength();
    }
    EXPECT_NEAR(length, row.crossing, kNear);
  }
}

const SkinCrossingRow kSkinCrossingRows[] = {
    {"SideBySide", true, {{2, 3}, {0, 3}}, 0},
    {"SideBySideAndCrossingBeyond", true, {{3, -2}, {9, -2}, {9, 3}, {0, 3}}, 6},
    {"ApartAndCrossing", false, {{3, -2}, {9, -2}, {9, 3}, {0, 3}}, 6},
};

INSTANTIATE_TEST_SUITE_P(Skins, SkinCrossings, testing::ValuesIn(kSkinCrossingRows),
                         [](const testing::TestParamInfo<SkinCrossingRow>& iInfo) {
                           return std::string(iInfo.param.name);
                         });

}  // namespace
