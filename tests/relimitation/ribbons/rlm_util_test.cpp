// The relimitation utility on a cube of side 10, whose side x = 0 is the relimiting face of a section with the plane
// z = 8: the faces round a corner, the classification of directions at a corner, the walk to the extrapolation vertex,
// where a cell lies on the border loop, the angular order of the supports offered at a corner, and the geometry of the
// first section of an extrapolation ribbon that follows an edge of the cube up to exit contacts.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "frame/ZIMRibTopOp.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMCrvParam.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMMathAxis.h"
#include "math/ZIMMathDirection.h"
#include "math/constants.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmUtil.h"
#include "relimitation/ribbons/complement_test.h"
#include "relimitation/ribbons/surrounding_faces.h"
#include "ribbon/intersection/ZIMIntRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "support/body_checks.h"
#include "support/relimitation_sections.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/cell_geometry.h"
#include "topops/body_builders.h"

namespace {

constexpr double kTolerance = 1e-6;

class RlmUtilTest : public CubeAndSheetTest {
 protected:
  ~RlmUtilTest() override {
    _Sections.clear();
    _MacroTools.clear();
    _RibTopOps.clear();
    for (ZIMBody* body : _CreationBodies) _Factory.Remove(body, ZIMRemoveMode::kWithDependencies);
  }

  ZIMShell* CubeShell() const { return _Cube->GetFirstShell(); }

  ZIMVertex* VertexAt(const ZIMMathPoint& iPoint) const {
    for (ZIMFace* face : _Cube->GetFaces())
      for (ZIMVertex* vertex : face->GetVertices())
        if (vertex->GetMathPoint().DistanceTo(iPoint) < kTolerance) return vertex;
    return nullptr;
  }
  /// The edge of the cube from one corner to another.
  ZIMEdge* EdgeBetween(const ZIMMathPoint& iA, const ZIMMathPoint& iB) const {
    ZIMVertex* a = VertexAt(iA);
    ZIMVertex* b = VertexAt(iB);
    for (ZIMFace* face : _Cube->GetFaces())
      for (ZIMEdge* edge : face->GetEdges())
        if ((edge->GetStartVertex() == a && edge->GetEndVertex() == b) ||
            (edge->GetStartVertex() == b && edge->GetEndVertex() == a))
          return edge;
    return nullptr;
  }
  /// The face of the cube on which the point lies, inside it.
  ZIMFace* FaceAt(const ZIMMathPoint& iPoint) const {
    for (ZIMFace* face : _Cube->GetFaces()) {
      const std::vector<ZIMSurParam> params = face->GetSurface()->GetParams(iPoint);
      if (face->GetBoundingBox().IsContaining(iPoint, kTolerance) && !params.empty() &&
          face->GetSurface()->EvalPoint(params.front()).DistanceTo(iPoint) < kTolerance)
        return face;
    }
    return nullptr;
  }

  /// A section of the sheet (support 1, the skin) on the side x = 0, of that solution type there.
  ZIMRlmNuplet* MakeSection(ZIMSoftwareConfiguration* iConfig, int iSideSolType) {
    ZIMBody* creation = _CreationBodies.emplace_back(_Factory.CreateBody());
    const ZIMListPtrZIMBody bodies = {_Sheet, _Cube};
    const ZIMListPtrZIMDomain domains = {_Sheet->GetFirstShell(), CubeShell()};
    const ZIMRawCollint orientations = {1, 1};
    auto& macroTool = _MacroTools.emplace_back(std::make_unique<ZIMRlmMacroTool>(iConfig));
    macroTool->Set(creation, 1, kSolIn, &bodies, &domains, &orientations, nullptr, true);
    macroTool->SetRibTopOp(_RibTopOps.emplace_back(std::make_unique<ZIMRibTopOp>(iConfig, nullptr, creation)).get());
    ZIMTopRibSupport skin(_Sheet->GetFaces().First(), 1, kSupportRolling, kSolAny);
    ZIMTopRibSupport side(FaceAt({0, 5, 5}), 1, kSupportRolling, iSideSolType);
    const ZIMListPtrZIMTopRibSupport supports = {&skin, &side};
    ZIMTopRibTool* tool = macroTool->GetTool(supports);
    auto* section = dynamic_cast<ZIMRlmNuplet*>(tool->CreateNuplet(supports));
    section->SetTool(tool);
    return _Sections.emplace_back(section).get();
  }

  std::vector<ZIMBody*> _CreationBodies;
  std::vector<std::unique_ptr<ZIMRibTopOp>> _RibTopOps;
  std::vector<std::unique_ptr<ZIMRlmMacroTool>> _MacroTools;
  std::vector<std::unique_ptr<ZIMRlmNuplet>> _Sections;
};

// Round the corner (0, 0, 10), from one edge of the top to the other, the arc that does not hold the top is the front
// y = 0 then the side x = 0, each with its edges at the corner in the order of the turn.
TEST_F(RlmUtilTest, SurroundingFacesRunFromTheFirstEdgeToTheSecond) {
  ZIMVertex* corner = VertexAt({0, 0, 10});
  ZIMFace* top = FaceAt({5, 5, 10});
  ZIMFace* front = FaceAt({5, 0, 5});
  ZIMFace* side = FaceAt({0, 5, 5});
  ZIMEdge* alongX = EdgeBetween({0, 0, 10}, {10, 0, 10});
  ZIMEdge* alongY = EdgeBetween({0, 0, 10}, {0, 10, 10});
  ZIMEdge* vertical = EdgeBetween({0, 0, 10}, {0, 0, 0});
  ASSERT_TRUE(corner && top && front && side && alongX && alongY && vertical);

  struct Case {
    ZIMEdge* first;
    ZIMEdge* second;
    std::vector<std::array<void*, 3>> expected;
  };
  const std::vector<Case> cases = {
      {alongX, alongY, {{front, alongX, vertical}, {side, vertical, alongY}}},
      {alongY, alongX, {{side, alongY, vertical}, {front, vertical, alongX}}},
  };
  for (const Case& row : cases) {
    ZIMRlmFacesData records;
    ASSERT_TRUE(GetSurroundingFaces(&_Config, _Cube, CubeShell(), corner, top, row.first, top, row.second, records));
    ASSERT_EQ(records.size(), row.expected.size());
    for (std::size_t index = 0; index < records.size(); ++index) {
      SCOPED_TRACE(index);
      EXPECT_EQ(records[index].face, row.expected[index][0]);
      EXPECT_EQ(records[index].firstEdge, row.expected[index][1]);
      EXPECT_EQ(records[index].secondEdge, row.expected[index][2]);
      EXPECT_EQ(std::abs(records[index].orientation), 1);
    }
  }
  // From the top to the front across the edge they share, the other way round the corner passes the side.
  ZIMRlmFacesData across;
  ASSERT_TRUE(GetSurroundingFaces(&_Config, _Cube, CubeShell(), corner, top, alongY, front, vertical, across));
  ASSERT_EQ(across.size(), 1u);
  EXPECT_EQ(across.front().face, side);
  ZIMRlmFacesData none;
  EXPECT_FALSE(GetSurroundingFaces(&_Config, _Cube, CubeShell(), corner, top, alongX, top, alongX, none));
  EXPECT_TRUE(none.empty());
}

// On the top at the corner (0, 0, 10), whose edges run along x and y: a direction into the quadrant stays in, one out
// of it leaves, one along an edge is confused with it, and one that leaves across either edge is out.
TEST_F(RlmUtilTest, DirectionsAtACornerAreInOutOrAlongTheBorder) {
  ZIMVertex* corner = VertexAt({0, 0, 10});
  ZIMFace* top = FaceAt({5, 5, 10});
  ZIMEdge* alongX = EdgeBetween({0, 0, 10}, {10, 0, 10});
  ZIMEdge* alongY = EdgeBetween({0, 0, 10}, {0, 10, 10});
  ASSERT_TRUE(corner && top && alongX && alongY);
  struct Case {
    ZIMMathVector direction;
    int expected;
    int tangentSides;
  };
  const std::vector<Case> cases = {
      {{1, 1, 0}, kSolIn, 0},
      {{-1, -1, 0}, kSolOut, 0},
      {{1, -1, 0}, kSolOut, 0},
      {{1, 0, 0}, kSolIn | kSolConfused, 1},
      {{0, 1, 0}, kSolIn | kSolConfused, 2},
      {{-1, 0, 0}, kSolOut | kSolConfused, 1},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(testing::Message() << row.direction);
    ZIMMathDirection direction(row.direction);
    int tangentSides = -1;
    EXPECT_EQ(
        CheckIfComplementNeeded(&_Config, corner, top, alongX, alongY, nullptr, direction, nullptr, &tangentSides),
        row.expected);
    EXPECT_EQ(tangentSides, row.tangentSides);
  }

  // Along the edge y = 0 beyond the corner, the direction leaves the top across the other edge.
  ZIMMathDirection beyond(0, 0, 1);
  EXPECT_EQ(CheckIfComplementNeeded(&_Config, corner, top, alongX, alongY, alongX, beyond), kSolOut);
  EXPECT_NEAR(beyond.GetX(), -1, kTolerance);
  ZIMMathDirection other(0, 0, 1);
  EXPECT_THROW(CheckIfComplementNeeded(&_Config, corner, top, alongX, nullptr, alongY, other), ZIMError);

  // A plane does not bend across any direction.
  ZIMFace* side = FaceAt({0, 5, 5});
  ZIMMathDirection inward(1, 1, 0);
  EXPECT_EQ(CheckIfComplementNeeded(&_Config, corner, alongX, top, side, inward, _Cube), kSolConfused);
}

// An out-section on the side x = 0 stops at each corner of it, so from an edge the walk stops at the edge's end, and
// the inverted search at its other end; an in-section passes convex corners, and the walk comes round without vertex.
TEST_F(RlmUtilTest, TheSearchStopsAtTheCornerAheadAndInvertsItsWay) {
  ZIMFace* side = FaceAt({0, 5, 5});
  ZIMEdge* start = EdgeBetween({0, 0, 10}, {0, 10, 10});
  ASSERT_TRUE(side && start);

  ZIMRlmUtil util(&_Config, MakeSection(&_Config, kSolOut), kAtEnd, nullptr);
  std::array<ZIMVertex*, 2> found{};
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) util.InvertExtrapolVertexSearchDirection();
    ZIMEdge* arriving = nullptr;
    ZIMEdge* leaving = nullptr;
    found[pass] =
        util.GetExtrapolationVertex(start, arriving, leaving, nullptr, nullptr, nullptr, false, nullptr, false);
    ASSERT_TRUE(found[pass]);
    EXPECT_TRUE(TopologicalBasic::IsOnBorder(found[pass], start));
    EXPECT_EQ(arriving, start);
    ASSERT_TRUE(leaving);
    EXPECT_NE(leaving, start);
    EXPECT_TRUE(TopologicalBasic::IsOnBorder(leaving, side));
    EXPECT_TRUE(TopologicalBasic::IsOnBorder(found[pass], leaving));
    // The edge that leaves the vertex along the walk is the one the walk would leave by.
    EXPECT_EQ(util.GetAdjacentEdge(kForward, found[pass]), leaving);
    EXPECT_EQ(util.GetAdjacentEdge(kBackward, found[pass]), start);
  }
  EXPECT_NE(found[0], found[1]);

  ZIMRlmUtil inside(&_Config, MakeSection(&_Config, kSolIn), kAtEnd, nullptr);
  ZIMEdge* arriving = start;
  ZIMEdge* leaving = start;
  int location = 5;
  EXPECT_EQ(inside.GetExtrapolationVertex(start, arriving, leaving, start, &location, nullptr, false, nullptr, false),
            nullptr);
  EXPECT_EQ(arriving, nullptr);
  EXPECT_EQ(leaving, nullptr);
  EXPECT_EQ(location, 0);
}

// Where a cell lies against the vertex found and the cell the walk started from, on the loop of the side x = 0.
TEST_F(RlmUtilTest, CellLocationsAlongTheBorderLoop) {
  ZIMEdge* start = EdgeBetween({0, 0, 10}, {0, 10, 10});
  ZIMEdge* bottom = EdgeBetween({0, 0, 0}, {0, 10, 0});
  ZIMEdge* onTop = EdgeBetween({10, 0, 10}, {10, 10, 10});
  ZIMEdge* onBack = EdgeBetween({10, 10, 10}, {0, 10, 10});
  ASSERT_TRUE(start && bottom && onTop && onBack);
  ZIMRlmUtil util(&_Config, MakeSection(&_Config, kSolOut), kAtEnd, nullptr);
  ZIMEdge* arriving = nullptr;
  ZIMEdge* leaving = nullptr;
  ZIMVertex* vertex =
      util.GetExtrapolationVertex(start, arriving, leaving, nullptr, nullptr, nullptr, false, nullptr, false);
  ASSERT_TRUE(vertex);

  const auto locate = [&](ZIMCell* iA, ZIMCell* iB) {
    int location = 7;
    util.GetCellLocation(iA, nullptr, false, vertex, nullptr, false, iB, nullptr, false, location);
    return location;
  };
  EXPECT_EQ(locate(vertex, vertex), kCellIsTheVertex);
  EXPECT_EQ(locate(vertex, bottom), kCellAwayFromTheWay);
  EXPECT_EQ(locate(start, vertex), kCellIsTheVertex);
  // Walking on from the vertex, the rest of the loop comes before the start edge.
  EXPECT_EQ(locate(start, leaving), kCellAwayFromTheWay);
  EXPECT_EQ(locate(start, bottom), kCellAwayFromTheWay);
  // A cell off the loop is never met before the start edge; with neither on the loop the walk comes round.
  EXPECT_EQ(locate(start, onTop), kCellOnTheWay);
  EXPECT_EQ(locate(onBack, onTop), kCellNotLocated);

  // On one edge, the parameters decide from the level on: beyond the start, away from the vertex, is not on the way.
  ZIMCrvParam atVertex;
  ASSERT_TRUE(TopologicalBasic::GetGeometryOn(vertex, start, atVertex));
  ZIMCrvParam low, high;
  ASSERT_TRUE(start->GetParams(low, high));
  const double middle = (low.GetValue() + high.GetValue()) / 2;
  const double away = middle + (middle - atVertex.GetValue()) / 2;
  const double between = (middle + atVertex.GetValue()) / 2;
  const ZIMCrvParam fromParam = start->GetCurve()->CreateParam(middle);
  const ZIMCrvParam awayParam = start->GetCurve()->CreateParam(away);
  const ZIMCrvParam betweenParam = start->GetCurve()->CreateParam(between);
  for (const bool isOld : {false, true}) {
    ZIMSoftwareConfiguration old(0);
    ZIMRlmUtil onLevel(isOld ? &old : &_Config, MakeSection(isOld ? &old : &_Config, kSolOut), kAtEnd, nullptr);
    int location = 7;
    onLevel.GetCellLocation(start, &fromParam, true, vertex, &atVertex, true, start, &awayParam, true, location);
    EXPECT_EQ(location, isOld ? kCellOnTheWay : kCellAwayFromTheWay);
    onLevel.GetCellLocation(start, &fromParam, true, vertex, &atVertex, true, start, &betweenParam, true, location);
    EXPECT_EQ(location, kCellOnTheWay);
  }
}

// At the corner (0, 0, 10) of the side x = 0, with the reference edge the top edge of the side leaving the corner: a
// support along it comes first, then those turning away from the side, across the edge, before those turning into it.
// Every entry goes with its support.
TEST_F(RlmUtilTest, SupportsAreSortedByTheirAngleToTheReferenceEdge) {
  ZIMVertex* corner = VertexAt({0, 0, 10});
  ZIMEdge* reference = EdgeBetween({0, 0, 10}, {0, 10, 10});
  ZIMFace* side = FaceAt({0, 5, 5});
  ZIMFace* top = FaceAt({5, 5, 10});
  ZIMFace* front = FaceAt({5, 0, 5});
  ASSERT_TRUE(corner && reference && side && top && front);
  ZIMRlmUtil util(&_Config, MakeSection(&_Config, kSolOut), kAtEnd, nullptr);

  // Against the edge, into the side (-z), along the edge (+y), and out of the side across it (+z).
  const std::vector<ZIMMathVector> ways = {{0, -1, 0}, {0, 0, -1}, {0, 1, 0}, {0, 0, 1}};
  const std::vector<int> expectedOrder = {2, 3, 0, 1};
  ZIMExtrapolationCandidates candidates;
  candidates.supports = std::make_unique<ZIMTopRibSupCand>();
  std::vector<ZIMMathDirection> directions;
  std::vector<ZIMFace*> faces = {top, front, top, front};
  for (std::size_t index = 0; index < ways.size(); ++index) {
    ASSERT_TRUE(candidates.supports->Add(
        std::make_unique<ZIMTopRibSupport>(faces[index], static_cast<int>(index) % 2 ? 1 : -1, kSupportGuide, kSolIn),
        true));
    candidates.orientations.Append(static_cast<int>(index) + 1);
    candidates.smoothSides.Append(10 * (static_cast<int>(index) + 1));
    candidates.contacts.push_back(std::make_unique<ZIMSupContact>(corner, corner, nullptr, faces[index], 16));
    directions.emplace_back(ways[index]);
  }
  const std::vector<ZIMSupContact*> contacts = {candidates.contacts[0].get(), candidates.contacts[1].get(),
                                                candidates.contacts[2].get(), candidates.contacts[3].get()};
  const std::vector<ZIMTopRibSupport*> supports = {
      candidates.supports->ReadSupportCandidate(1), candidates.supports->ReadSupportCandidate(2),
      candidates.supports->ReadSupportCandidate(3), candidates.supports->ReadSupportCandidate(4)};

  ZIMRlmFacesData records;
  std::unique_ptr<ZIMTopRibSupCand> switches;
  util.SortRelimitationSupports(corner, reference, records, {}, candidates, directions, switches);
  EXPECT_FALSE(switches);
  for (std::size_t position = 0; position < expectedOrder.size(); ++position) {
    SCOPED_TRACE(position);
    const int from = expectedOrder[position];
    EXPECT_EQ(candidates.supports->ReadSupportCandidate(static_cast<int>(position) + 1), supports[from]);
    EXPECT_EQ(candidates.orientations[static_cast<int>(position) + 1], from + 1);
    EXPECT_EQ(candidates.smoothSides[static_cast<int>(position) + 1], 10 * (from + 1));
    EXPECT_EQ(candidates.contacts[position].get(), contacts[from]);
    EXPECT_NEAR(Dot(directions[position], ways[from]), 1, kTolerance);
  }
}

// The first section of an extrapolation ribbon from a vertex inside the upright edge x = y = 0 of the cube, between the
// side x = 0 (the relimiting side) and the front y = 0, towards two exit contacts at one vertex of that edge. The side
// is not known yet, so the curve is followed in the box of the edge on the front, widened across the edge, up to the
// exit: the vertex is not the edge's end, and the curve leaves it against the way the edge runs on it. The exit's end
// vertex takes the point reached on the curve, the geometry describes the curve and uses the exit, and the strategy
// becomes that of the extrapolated curve; an exit the other way is not reached, and gives no geometry.
TEST_F(RlmUtilTest, AFirstSectionFollowsTheEdgeCurveUpToTheExits) {
  ZIMFace* side = FaceAt({0, 5, 5});
  ZIMFace* front = FaceAt({5, 0, 5});
  ZIMEdge* upright = EdgeBetween({0, 0, 0}, {0, 0, 10});
  ASSERT_TRUE(side && front && upright);
  short onCurve = 0;
  ZIMEdgeCurve* curve = upright->GetCurve(&onCurve);
  ZIMCrvParam low, high;
  ASSERT_TRUE(curve && upright->GetParams(low, high));
  const ZIMCrvParam atVertex(0.6, low, high);
  const int leaving = -onCurve;

  for (const double share : {0.3, 0.9}) {
    SCOPED_TRACE(share);
    ZIMRlmUtil util(&_Config, MakeSection(&_Config, kSolOut), kAtEnd, nullptr);
    ZIMBody* creation = _CreationBodies.back();
    ZIMVertex* vertex = TopologicalBasic::CreateVertexOnEdge(creation, upright, atVertex);
    const ZIMCrvParam atExit(share, low, high);
    ZIMVertex* exit = TopologicalBasic::CreateVertexOnEdge(creation, upright, atExit);
    ZIMSupContact contact(vertex, nullptr, upright, side);
    ZIMSupContacts exits = {ZIMSupContact(exit, nullptr, upright, side), ZIMSupContact(exit, nullptr, upright, front)};
    ZIMTopRibSupport relimiting(side, 1, kSupportGuide, kSolIn);
    ZIMTopRibSupport next(front, 1, kSupportRolling, kSolIn);

    int ribbonSide = 0;
    ZIMIntRibGeoNuplet* geometry = nullptr;
    StrategyForExtrapolation strategy = StrategyForExtrapolation::kCurveToEnd;
    util.GetExtrapolGeoNuplet(vertex, &contact, nullptr, {&relimiting, &next}, 1, &exits, false, ribbonSide, geometry,
                              strategy);
    const std::unique_ptr<ZIMIntRibGeoNuplet> owned(geometry);
    EXPECT_EQ(std::abs(ribbonSide), 1);
    EXPECT_EQ(strategy, StrategyForExtrapolation::kCurveExtrapolatedForward);

    const bool isAhead = (atExit.GetValue() - atVertex.GetValue()) * leaving > 0;
    const std::vector<ZIMPointOnEdgeCurve*> onExit = exit->GetMacroPoint()->GetPointsOnCurve(curve);
    if (!isAhead) {
      EXPECT_FALSE(geometry);
      EXPECT_EQ(onExit.size(), 1u);
      continue;
    }
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->GetEdgeCurve(), curve);
    EXPECT_EQ(geometry->GetIndexOfUsedInit(), 0);
    EXPECT_EQ(geometry->GetIndexOfUsedExit(), 1);
    ASSERT_EQ(onExit.size(), 2u);
    EXPECT_LT(onExit.back()->GetMathPoint().DistanceTo(exit->GetMathPoint()), kTolerance);
  }
}

}  // namespace
