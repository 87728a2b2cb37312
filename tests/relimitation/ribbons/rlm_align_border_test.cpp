// A relimitation ribbon of the plane z = 8 (the skin, support 1) along an open shell of three sides of a cube of side
// 10 (support 2): the front y = 0, the right x = 10 and the back y = 10, whose vertical edges at x = 0 are free. In the
// align mode the sections that follow the effective part across those free edges are taken in, each converted into a
// section of the other kind on the same tracks: beyond the free edge onto the face's loop extension, and back.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "frame/ZIMRibTopOp.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "support/relimitation_sections.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

namespace {

constexpr double kTolerance = 1e-6;

class RlmAlignBorderTest : public CubeAndSheetTest {
 protected:
  RlmAlignBorderTest() {
    for (const ZIMMathPoint& onSide : {kFront, kRight, kBack})
      _Sides.Append(FindFaceThrough(_Cube, onSide, kTolerance));
    _Open = ZIMCreateOpenShell(_Cube, _Sides);
    _Creation = _Factory.CreateBody();
    const ZIMListPtrZIMBody bodies = {_Sheet, _Open};
    const ZIMListPtrZIMDomain domains = {_Sheet->GetFirstShell(), _Open->GetFirstShell()};
    const ZIMRawCollint orientations = {1, 1};
    _MacroTool = std::make_unique<ZIMRlmMacroTool>(&_Config);
    _MacroTool->Set(_Creation, 1, kSolIn, &bodies, &domains, &orientations, nullptr, true);
    // The ribbon operator keeps the loop extensions.
    _Operator = std::make_unique<ZIMRibTopOp>(&_Config, nullptr, _Creation);
    _MacroTool->SetRibTopOp(_Operator.get());
    _MacroTool->SetAlignMode(true);
    // The border edges of the relimiting faces are the free edges of the open shell.
    ZIMListPtrZIMEdge borders;
    for (ZIMEdge* edge : _Open->GetEdges()) {
      ZIMListPtrZIMFace bounded;
      TopologicalBasic::GetBnddFaces(edge, _Open, bounded);
      if (bounded.Size() == 1) borders.Append(edge);
    }
    _MacroTool->SetListOfBrdrEdgesOfRelimitFaces(borders);
  }

  ~RlmAlignBorderTest() override {
    _Ribbon.reset();
    _MacroTool.reset();
    _Operator.reset();
    _Factory.Remove(_Creation, ZIMRemoveMode::kWithDependencies);
    _Factory.Remove(_Open, ZIMRemoveMode::kWithDependencies);
  }

  /// The relimiting support on the side through the point; optionally moved across the side's free edge at x = 0 onto
  /// the complementary face of its loop extension, and turned back, as the align mode leaves it, so that its sections
  /// run the same way as on the side.
  ZIMTopRibSupport SideSupport(const ZIMMathPoint& iOnSide, bool iOnExtension) {
    ZIMFace* face = FindFaceThrough(_Open, iOnSide, kTolerance);
    ZIMTopRibSupport side(face, 1, kSupportRolling, kSolAny);
    if (iOnExtension) {
      ZIMEdge* freeEdge = nullptr;
      for (ZIMEdge* edge : face->GetEdges())
        if (edge->GetStartVertex()->GetMathPoint().GetX() < kTolerance &&
            edge->GetEndVertex()->GetMathPoint().GetX() < kTolerance)
          freeEdge = edge;
      ZIMListPtrZIMTopRibSupport made;
      _MacroTool->SwitchToLoopExtension(&side, made, 2, freeEdge, nullptr, nullptr);
      side.SwitchOrientation();
      side.SetSolType(kSolAny);
    }
    return side;
  }

  /// The piece of the skin against that relimiting support whose track starts at the point, in or out of the support's
  /// face; the caller owns it. Null when there is none.
  ZIMTopRibNuplet* PieceFrom(const ZIMTopRibSupport& iSide, const ZIMMathPoint& iStart) {
    return ComputePiece(_MacroTool.get(), _Sheet->GetFaces().First(), iSide, [&](ZIMTopRibNuplet& iPiece) {
      return iPiece.GetEndVertex(kAtStart, 1)->GetMathPoint().DistanceTo(iStart) < kTolerance;
    });
  }

  static constexpr ZIMMathPoint kFront{5, 0, 5};
  static constexpr ZIMMathPoint kRight{10, 5, 5};
  static constexpr ZIMMathPoint kBack{5, 10, 5};

  ZIMListPtrZIMFace _Sides;
  ZIMBody* _Open = nullptr;
  ZIMBody* _Creation = nullptr;
  std::unique_ptr<ZIMRlmMacroTool> _MacroTool;
  std::unique_ptr<ZIMRibTopOp> _Operator;
  std::unique_ptr<ZIMRlmRib> _Ribbon;
};

/// One section of a ribbon: the side it is computed against, where its track starts, and whether the relimiting support
/// is on the side's loop extension.
struct PieceAt {
  ZIMMathPoint onSide;
  ZIMMathPoint start;
  bool onExtension = false;
};

struct AlignCase {
  const char* name;
  int dir;
  std::vector<PieceAt> pieces;
  int start, end;  // the effective part before the walk, from whose end in dir it starts
  int converted;   // the index of the section beyond the free edge, which the walk converts and takes in
};

// Each walk ends at the section it converts, at an end of the list or inside it: the next one leaves no more through a
// free edge. The converted section stands in the same place on the same tracks, of the other kind: in to out beyond the
// free edge, with its relimiting support on the complementary face of the face's loop extension, turned over twice and
// its align switch turned over; out to in back on the face, turned over twice, remembering the complementary face it
// left. In both, the track on the relimiting support is recorded on the new face.
TEST_F(RlmAlignBorderTest, SectionsBeyondAFreeEdgeAreConvertedAndTakenIn) {
  const ZIMMathPoint backStart(0, 10, 8), rightStart(10, 10, 8), frontStart(10, 0, 8), frontFreeEnd(0, 0, 8);
  const AlignCase cases[] = {
      {"in to out, forwards",
       kForward,
       {{kBack, backStart}, {kRight, rightStart}, {kFront, frontStart}, {kFront, frontFreeEnd}},
       1,
       3,
       4},
      {"in to out, backwards",
       kBackward,
       {{kBack, {-2, 10, 8}}, {kBack, backStart}, {kRight, rightStart}, {kFront, frontStart}},
       2,
       4,
       1},
      {"in to out, backwards, after a section beyond",
       kBackward,
       {{kBack, {-4.8, 10, 8}, true},
        {kBack, {-2, 10, 8}},
        {kBack, backStart},
        {kRight, rightStart},
        {kFront, frontStart}},
       3,
       5,
       2},
      {"out to in, backwards", kBackward, {{kFront, frontStart, true}, {kFront, frontFreeEnd, true}}, 2, 2, 1},
  };
  for (const AlignCase& row : cases) {
    SCOPED_TRACE(row.name);
    ZIMListPtrZIMTopRibNuplet sections;
    for (const PieceAt& piece : row.pieces) {
      ZIMTopRibNuplet* section = PieceFrom(SideSupport(piece.onSide, piece.onExtension), piece.start);
      ASSERT_TRUE(section);
      sections.Append(section);
    }
    _Ribbon = std::make_unique<ZIMRlmRib>();
    _Ribbon->SetMacroTool(_MacroTool.get());
    _Ribbon->SetList(sections, row.start, row.end, kForward);

    ZIMRlmNuplet* before = _Ribbon->GetRlmNuplet(row.converted);
    ASSERT_FALSE(before->IsInOrConfused(2));
    const int kindBefore = before->GetRlmType();
    ZIMEdge* tracks[2] = {before->GetTrackEdge(1), before->GetTrackEdge(2)};
    const ZIMTopRibSupport supportBefore(*before->GetSupp(2));
    const int skinOrientation = before->GetSupp(1)->GetOrientation();

    int end = row.dir == kForward ? row.end : row.start;
    _Ribbon->AddFollowingNupletsForAlign(row.dir, end);
    EXPECT_EQ(end, row.converted);
    EXPECT_EQ(_Ribbon->GetStartOfRib(), row.dir == kForward ? row.start : row.converted);
    EXPECT_EQ(_Ribbon->GetEndOfRib(), row.dir == kForward ? row.converted : row.end);
    ASSERT_EQ(_Ribbon->GetSize(), static_cast<int>(row.pieces.size()));

    ZIMRlmNuplet* after = _Ribbon->GetRlmNuplet(row.converted);
    EXPECT_EQ(after->GetRlmType(), kindBefore == ZIMRlmNuplet::kRlmIn ? ZIMRlmNuplet::kRlmOut : ZIMRlmNuplet::kRlmIn);
    EXPECT_TRUE(after->IsInOrConfused(1) && after->IsInOrConfused(2));
    EXPECT_EQ(after->GetTrackEdge(1), tracks[0]);
    EXPECT_EQ(after->GetTrackEdge(2), tracks[1]);
    EXPECT_EQ(after->GetSupp(1)->GetOrientation(), skinOrientation);
    const ZIMTopRibSupport* relimiting = after->GetSupp(2);
    EXPECT_EQ(relimiting->GetOrientation(), supportBefore.GetOrientation());
    if (kindBefore == ZIMRlmNuplet::kRlmIn) {
      EXPECT_EQ(relimiting->GetOldSuppCell(), supportBefore.GetSuppCell());
      EXPECT_EQ(relimiting->GetSuppCell(), relimiting->GetComplementaryFace());
      EXPECT_NE(relimiting->IsSwitchForAlignMode(), supportBefore.IsSwitchForAlignMode());
    } else {
      EXPECT_EQ(relimiting->GetSuppCell(), supportBefore.GetOldSuppCell());
      EXPECT_FALSE(relimiting->HasLoopExtension());
      EXPECT_EQ(relimiting->IsSwitchForAlignMode(), supportBefore.IsSwitchForAlignMode());
      ZIMFace* left = nullptr;
      int side = 0;
      after->GetComplFaceForConversion(2, left, side);
      EXPECT_EQ(left, supportBefore.GetSuppCell());
      EXPECT_EQ(side, 1);
    }
    ZIMListPtrZIMCell hosts;
    _MacroTool->GetTopologicalOperator()->GetAllCellSupports(tracks[1], hosts);
    EXPECT_TRUE(hosts.Contains(relimiting->GetSuppCell()));
    _Ribbon.reset();
  }
}

}  // namespace
