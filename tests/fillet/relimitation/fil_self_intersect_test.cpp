// The fillet self-intersection's bookkeeping on the box [0, 100] x [0, 60] x [0, 40]: which self-relimitation ribbons
// it deletes with their start vertices, and whether an edge chain lies between the chains that keep ribbons.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <utility>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/relimitation/ZIMFilSelfIntersect.h"
#include "fillet/relimitation/ZIMRlmBlend.h"
#include "frame/ZIMBlendTopOp.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "support/body_checks.h"
#include "support/relimitation_sections.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

constexpr double kTolerance = 1e-9;

/// A fillet self-intersection whose self-relimitation lists the test fills and reads.
class ProbeSelfIntersect : public ZIMFilSelfIntersect {
 public:
  using ZIMFilSelfIntersect::ZIMFilSelfIntersect;

  void AddSelfRelimitation(std::unique_ptr<ZIMRlmRib> iRibbon, ZIMCell* iCell, int iDirection, int iEndState) {
    _SelfRelimRibs.push_back(std::move(iRibbon));
    _SelfRelimCells.Append(iCell);
    _SelfRelimDirections.Append(iDirection);
    _SelfRelimEndStates.Append(iEndState);
  }
  const std::vector<std::unique_ptr<ZIMRlmRib>>& Ribs() const { return _SelfRelimRibs; }
  const ZIMListPtrZIMCell& Cells() const { return _SelfRelimCells; }
  const ZIMRawCollint& Directions() const { return _SelfRelimDirections; }
  const ZIMRawCollint& EndStates() const { return _SelfRelimEndStates; }
};

class FilSelfIntersectTest : public testing::Test {
 protected:
  FilSelfIntersectTest()
      : _Box(ZIMCreateBox(&_Factory, 100, 60, 40)),
        _Snapshot(_Box),
        _Journal(&_Config),
        _Operator(std::make_unique<ZIMBlendTopOp>(&_Config, &_Journal, _Box)),
        _Relimitation(std::make_unique<ZIMRlmBlend>(true, _Operator.get())),
        _SelfIntersect(std::make_unique<ProbeSelfIntersect>(_Relimitation.get(), _Operator.get())) {}

  ~FilSelfIntersectTest() override {
    _SelfIntersect.reset();
    _Relimitation.reset();
    _Operator.reset();
    EXPECT_TRUE(_Snapshot.IsUnchanged());
  }

  /// The box vertex at the point.
  ZIMVertex* VertexAt(const ZIMMathPoint& iPoint) const {
    for (ZIMVertex* vertex : _Box->GetVertices())
      if (vertex->GetMathPoint().DistanceTo(iPoint) < kTolerance) return vertex;
    return nullptr;
  }

  /// The box edge between the two corners.
  ZIMEdge* EdgeBetween(const ZIMMathPoint& iFirst, const ZIMMathPoint& iSecond) const {
    ZIMVertex* first = VertexAt(iFirst);
    ZIMVertex* second = VertexAt(iSecond);
    for (ZIMEdge* edge : _Box->GetEdges()) {
      if ((edge->GetStartVertex() == first && edge->GetEndVertex() == second) ||
          (edge->GetStartVertex() == second && edge->GetEndVertex() == first))
        return edge;
    }
    return nullptr;
  }

  /// The one-edge chain of that edge: the box's edges meet at right angles.
  std::unique_ptr<ZIMEdgeRibbon> ChainOf(const ZIMMathPoint& iFirst, const ZIMMathPoint& iSecond) {
    ZIMEdge* edge = EdgeBetween(iFirst, iSecond);
    EXPECT_TRUE(edge);
    return std::make_unique<ZIMEdgeRibbon>(edge, _Box, nullptr, &_Config, ZIMBody::ZIMPropagationTypePr3::kMinimal,
                                           nullptr, nullptr);
  }

  ZIMGeoFactory _Factory;
  ZIMSoftwareConfiguration _Config;
  ZIMBody* _Box;
  BodySnapshot _Snapshot;
  ZIMQRXJournalList _Journal;
  std::unique_ptr<ZIMBlendTopOp> _Operator;
  std::unique_ptr<ZIMRlmBlend> _Relimitation;
  std::unique_ptr<ProbeSelfIntersect> _SelfIntersect;
};

// Four self-relimitation ribbons starting at four corners of the top face; the second is kept without a skin face.
// Deleting the first and the third removes exactly those entries from the four lists, which stay in step, and keeps
// the start vertices of the deleted ribbons for the relimitation to destroy.
TEST_F(FilSelfIntersectTest, RemovingRibbonsKeepsTheListsInStepAcrossAnEmptyCell) {
  const std::array<ZIMMathPoint, 4> corners = {ZIMMathPoint(0, 0, 40), ZIMMathPoint(100, 0, 40),
                                               ZIMMathPoint(100, 60, 40), ZIMMathPoint(0, 60, 40)};
  ZIMListPtrZIMVertex starts;
  for (const ZIMMathPoint& corner : corners) starts.Append(VertexAt(corner));
  ZIMListPtrZIMFace faces = _Box->GetFaces();
  ASSERT_EQ(faces.Size(), 6);
  const std::array<ZIMCell*, 4> cells = {faces[1], nullptr, faces[3], faces[4]};
  const std::array<int, 4> directions = {1, -1, 1, -1};
  const std::array<int, 4> endStates = {ZIMSelfIntersect::kEndElsewhere, ZIMSelfIntersect::kEndAtCrossing,
                                        ZIMSelfIntersect::kEndElsewhere, ZIMSelfIntersect::kEndElsewhere};
  std::array<ZIMRlmRib*, 4> ribbons = {};
  for (std::size_t rank = 0; rank < 4; ++rank) {
    auto ribbon = std::make_unique<ZIMRlmRib>();
    ribbons[rank] = ribbon.get();
    _SelfIntersect->AddSelfRelimitation(std::move(ribbon), cells[rank], directions[rank], endStates[rank]);
  }

  // Nothing listed: nothing changes, and no vertex list is made.
  _SelfIntersect->RemoveRibsAndKeepVertices({}, starts);
  EXPECT_EQ(_SelfIntersect->Ribs().size(), 4u);
  EXPECT_EQ(_SelfIntersect->GetSelfRelimVerticesToRemove(), nullptr);

  _SelfIntersect->RemoveRibsAndKeepVertices({3, 1, 3}, starts);
  ASSERT_EQ(_SelfIntersect->Ribs().size(), 2u);
  EXPECT_EQ(_SelfIntersect->Ribs()[0].get(), ribbons[1]);
  EXPECT_EQ(_SelfIntersect->Ribs()[1].get(), ribbons[3]);
  EXPECT_EQ(_SelfIntersect->Cells(), (ZIMListPtrZIMCell{nullptr, faces[4]}));
  EXPECT_EQ(_SelfIntersect->Directions(), (ZIMRawCollint{-1, -1}));
  EXPECT_EQ(_SelfIntersect->EndStates(),
            (ZIMRawCollint{ZIMSelfIntersect::kEndAtCrossing, ZIMSelfIntersect::kEndElsewhere}));
  const ZIMListPtrZIMVertex* removed = _SelfIntersect->GetSelfRelimVerticesToRemove();
  ASSERT_TRUE(removed);
  EXPECT_EQ(*removed, (ZIMListPtrZIMVertex{starts[1], starts[3]}));
}

// The top edge y = 0 lies between kept chains when each of its two corners ends exactly one of them.
TEST_F(FilSelfIntersectTest, AnEdgeChainLiesBetweenKeptChainsWhenEachEndMeetsExactlyOne) {
  const std::unique_ptr<ZIMEdgeRibbon> front = ChainOf({0, 0, 40}, {100, 0, 40});
  const std::unique_ptr<ZIMEdgeRibbon> left = ChainOf({0, 0, 40}, {0, 60, 40});
  const std::unique_ptr<ZIMEdgeRibbon> right = ChainOf({100, 0, 40}, {100, 60, 40});
  const std::unique_ptr<ZIMEdgeRibbon> back = ChainOf({0, 60, 40}, {100, 60, 40});
  const std::unique_ptr<ZIMEdgeRibbon> upright = ChainOf({0, 0, 0}, {0, 0, 40});
  for (const ZIMEdgeRibbon* chain : {front.get(), left.get(), right.get(), back.get(), upright.get()})
    ASSERT_TRUE(chain->IsValid());

  struct Case {
    const char* name;
    ZIMListPtrZIMEdgeRibbon kept;
    bool between;
  };
  const Case cases[] = {
      {"both ends met", {left.get(), right.get()}, true},
      {"one end met", {left.get(), back.get()}, false},
      {"no end met", {back.get()}, false},
      {"nothing kept", {}, false},
  };
  for (const Case& row : cases)
    EXPECT_EQ(_SelfIntersect->IsSABetweenKeptSAs(front.get(), row.kept), row.between) << row.name;

  // Two kept chains ending at one corner leave the choice undetermined.
  unsigned code = 0;
  try {
    _SelfIntersect->IsSABetweenKeptSAs(front.get(), {left.get(), upright.get(), right.get()});
  } catch (const ZIMError& error) {
    code = error.GetCode();
  }
  EXPECT_EQ(code, kCodeImpossibleState);
}

// With no ribbon initialisation and no skin-skin operation, the self-intersection is in the multi-ribbon mode; and a
// missing operator is refused.
TEST_F(FilSelfIntersectTest, ModeIsFixedAtConstructionAndAnOperatorIsRequired) {
  EXPECT_FALSE(_SelfIntersect->IsSkinSkinMode());
  EXPECT_EQ(_SelfIntersect->GetBlendTopOp(), _Operator.get());
  EXPECT_EQ(_SelfIntersect->GetRlmBlend(), _Relimitation.get());
  unsigned code = 0;
  try {
    ProbeSelfIntersect withoutOperator(_Relimitation.get(), nullptr);
  } catch (const ZIMError& error) {
    code = error.GetCode();
  }
  EXPECT_EQ(code, kCodeImpossibleState);
}

// The test vertex of a loop comparison on the relimitation section of the sheet z = 8 against the side x = 10 of the
// cube of side 10: at 0.4 of the way along the track from the section's start to its end, with the direction across
// the track, (end - start) x (the side's outer normal +x); a concave fillet reverses it.
class TestVertexOnTrack : public CubeUnderSheetTest {
 protected:
  TestVertexOnTrack()
      : _Journal(&_Config),
        _Operator(std::make_unique<ZIMBlendTopOp>(&_Config, &_Journal, _Cube)),
        _Relimitation(std::make_unique<ZIMRlmBlend>(true, _Operator.get())),
        _SelfIntersect(std::make_unique<ProbeSelfIntersect>(_Relimitation.get(), _Operator.get())) {}

  ~TestVertexOnTrack() override {
    _Section.reset();
    _SelfIntersect.reset();
    _Relimitation.reset();
    _Operator.reset();
  }

  ZIMQRXJournalList _Journal;
  std::unique_ptr<ZIMBlendTopOp> _Operator;
  std::unique_ptr<ZIMRlmBlend> _Relimitation;
  std::unique_ptr<ProbeSelfIntersect> _SelfIntersect;
  std::unique_ptr<ZIMRlmNuplet> _Section;
};

TEST_F(TestVertexOnTrack, LiesAtFourTenthsWithTheDirectionAcrossTheTrack) {
  ZIMFace* side = FindFaceThrough(_Cube, {kSide, 5, 5}, kTolerance);
  ASSERT_TRUE(side);
  _Section.reset(ComputeInSection(_MacroTool.get(), _Sheet->GetFaces().First(), side, 1));
  ASSERT_TRUE(_Section);
  const ZIMMathPoint start = _Section->GetEndVertex(kAtStart, 2)->GetMathPoint();
  const ZIMMathPoint end = _Section->GetEndVertex(kAtEnd, 2)->GetMathPoint();
  // The track crosses the whole side at the height of the sheet.
  EXPECT_NEAR(start.DistanceTo(end), kSide, 1e-6);
  EXPECT_NEAR(start.GetX(), kSide, 1e-6);
  EXPECT_NEAR(start.GetZ(), 8, 1e-6);
  const ZIMMathVector along = (end - start) * (1 / kSide);
  const ZIMMathVector across = Cross(along, ZIMMathVector(1, 0, 0));

  for (const short convexity : {short(1), short(-1)}) {
    ZIMMathVector direction;
    ZIMVertex* vertex = nullptr;
    ASSERT_TRUE(_SelfIntersect->CreateTestVertexOnTrack(convexity, _Section.get(), 2, direction, vertex));
    ASSERT_TRUE(vertex);
    EXPECT_LT(vertex->GetMathPoint().DistanceTo(start + along * (0.4 * kSide)), 1e-6) << vertex->GetMathPoint();
    const double length = std::sqrt(direction.SquareNorm());
    ASSERT_GT(length, 0);
    EXPECT_LT(std::sqrt((direction * (1 / length) - across * convexity).SquareNorm()), 1e-9) << convexity;
    _Factory.Remove(vertex);
  }
}

}  // namespace
