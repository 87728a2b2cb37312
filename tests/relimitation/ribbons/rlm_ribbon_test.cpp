// A relimitation ribbon of the plane z = 8 (the skin, support 1) round the four sides of a cube of side 10 (support 2):
// the states of its ends, its cuts at vertices and splits between sections, and what it reports to the journal and the
// sewing.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMQRXJournalItem.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMMathAxis.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "support/body_checks.h"
#include "support/error_codes.h"
#include "support/relimitation_sections.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topops/body_builders.h"

namespace {

constexpr double kTolerance = 1e-6;
constexpr double kSide = CubeUnderSheetTest::kSide;

double Distance(const ZIMVertex* iFirst, const ZIMVertex* iSecond) {
  return iFirst->GetMathPoint().DistanceTo(iSecond->GetMathPoint());
}

class RlmRibbonTest : public CubeUnderSheetTest {
 protected:
  ~RlmRibbonTest() override {
    _Pieces.clear();
    _Ribbon.reset();
  }

  ZIMFace* SideAt(const ZIMMathPoint& iPoint) const { return FindFaceThrough(_Cube, iPoint, kTolerance); }
  ZIMFace* SheetFace() const { return _Sheet->GetFaces().First(); }

  /// The in-section of the sheet on the side through the point; the caller owns it.
  ZIMRlmNuplet* Solve(const ZIMMathPoint& iOnSide) {
    return ComputeInSection(_MacroTool.get(), _Sheet->GetFaces().First(), SideAt(iOnSide), 1);
  }

  /// The ribbon of the four sections, front, right, back and left; false when one could not be computed.
  bool MakeRibbon() {
    ZIMListPtrZIMTopRibNuplet sections;
    for (const ZIMMathPoint& onSide :
         {ZIMMathPoint(5, 0, 5), ZIMMathPoint(10, 5, 5), ZIMMathPoint(5, 10, 5), ZIMMathPoint(0, 5, 5)}) {
      ZIMRlmNuplet* section = Solve(onSide);
      if (!section || !section->GetTrackEdge(1) || !section->IsSingleTrack()) {
        delete section;
        for (ZIMTopRibNuplet* made : sections) delete made;
        return false;
      }
      sections.Append(section);
    }
    _Ribbon = std::make_unique<ZIMRlmRib>();
    _Ribbon->SetMacroTool(_MacroTool.get());
    _Ribbon->SetList(sections, 1, sections.Size(), kForward);
    return true;
  }

  /// A new vertex on the track of section iIndex, at that share of the way from its end -1 to its end +1.
  ZIMVertex* VertexOnSection(int iIndex, double iShare) {
    return ::VertexOnSection(_Creation, _Ribbon->GetNuplet(iIndex), iShare);
  }

  std::unique_ptr<ZIMRlmRib> _Ribbon;
  std::vector<std::unique_ptr<ZIMRlmRib>> _Pieces;
};

// The end states are bit sets of which each end has its own bits; a direction other than +1 stands for the start,
// except for the extrapolation directions.
TEST(RlmRibbonEnds, EachEndKeepsItsOwnStates) {
  ZIMRlmRib ribbon;
  EXPECT_TRUE(ribbon.HasFreeEnd(kBackward) && ribbon.HasFreeEnd(kForward));
  EXPECT_TRUE(ribbon.HasToExtrPropag(kBackward) && ribbon.HasToExtrPropag(kForward));
  EXPECT_TRUE(ribbon.HasValidEnd(kForward, 0));
  EXPECT_EQ(ribbon.GetOrientation(), 1);
  EXPECT_EQ(CodeOrIdOf([&] { ribbon.HasToExtrPropag(0); }), kCodeBadArgument);

  ribbon.SetInvalidEnd(kForward, ZIMRlmRib::kInvalidReason2);
  ribbon.SetInvalidEnd(kForward, ZIMRlmRib::kInvalidReason2);
  EXPECT_FALSE(ribbon.HasValidEnd(kForward, 0));
  EXPECT_FALSE(ribbon.HasValidEnd(kForward, ZIMRlmRib::kInvalidReason2));
  EXPECT_TRUE(ribbon.HasValidEnd(kForward, ZIMRlmRib::kInvalidReason1));
  EXPECT_TRUE(ribbon.HasValidEnd(kBackward, 0));
  EXPECT_TRUE(ribbon.HasValidEndExceptFor(kForward, ZIMRlmRib::kInvalidReason2));
  ribbon.UnsetInvalidEnd(kForward, 0);
  EXPECT_TRUE(ribbon.HasValidEnd(kForward, 0));

  ribbon.UnsetFreeDir(kBackward);
  EXPECT_FALSE(ribbon.HasFreeEnd(0));
  EXPECT_TRUE(ribbon.HasFreeEnd(kForward));
  ribbon.SetFreeEnd(0);
  EXPECT_TRUE(ribbon.HasFreeEnd(kBackward));
  EXPECT_EQ(CodeOrIdOf([&] { ribbon.UnsetFreeDir(0); }), kCodeBadArgument);

  ribbon.SetInactiveBecauseOfSpecs(kForward);
  ribbon.UnsetInactiveBecauseOfSpecs(kForward);
  EXPECT_EQ(ribbon.IsInactiveBecauseOfSpecs(kForward), 0);
  EXPECT_EQ(ribbon.IsInactiveBecauseOfSpecs(0), 1);
  ribbon.UnsetInactiveBecauseOfSpecs(0);
  EXPECT_EQ(ribbon.IsInactiveBecauseOfSpecs(0), 0);
}

TEST_F(RlmRibbonTest, SectionsKnowTheirOwnerWhileTheyAreInTheRibbon) {
  ASSERT_TRUE(MakeRibbon());
  for (int index = 1; index <= 4; ++index) EXPECT_EQ(_Ribbon->GetRlmNuplet(index)->GetOwnerRib(), _Ribbon.get());
  int start = 0, end = 0, index = 2;
  ZIMListPtrZIMTopRibNuplet extracted = _Ribbon->ExtractFrom(index, kForward, start, end);
  ASSERT_EQ(extracted.Size(), 2);
  for (ZIMTopRibNuplet* section : extracted) EXPECT_EQ(dynamic_cast<ZIMRlmNuplet*>(section)->GetOwnerRib(), nullptr);
  EXPECT_EQ(_Ribbon->GetRlmNuplet(2)->GetOwnerRib(), _Ribbon.get());
  for (ZIMTopRibNuplet* section : extracted) delete section;

  std::ostringstream text;
  ZIMQRXOutput out(&text);
  _Ribbon->Dump(out, 0);
  EXPECT_NE(text.str().find("-- Nup[2]_"), std::string::npos);
  EXPECT_NE(text.str().find("(= _EndOfRib)"), std::string::npos);
}

// Cut vertices on one section come out from its end -1 to its end +1 whatever order they were given in; each piece is
// a clone of a range of sections whose end vertices are the cuts.
TEST_F(RlmRibbonTest, CutsAtVerticesOrderThemAlongTheRibbon) {
  ASSERT_TRUE(MakeRibbon());
  struct Case {
    double first;
    double second;
  };
  for (const Case& test : {Case{0.25, 0.75}, Case{0.75, 0.25}}) {
    SCOPED_TRACE(test.first);
    ZIMTopRibNuplet* third = _Ribbon->GetNuplet(3);
    ZIMVerticesOnNuplet cuts = {{VertexOnSection(3, test.first), 3, 0, nullptr},
                                {VertexOnSection(3, test.second), 3, 0, nullptr}};
    std::vector<std::unique_ptr<ZIMRlmRib>> pieces = _Ribbon->CutRib(cuts);
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_NEAR(Distance(cuts[0].vertex, third->GetEndVertex(kAtStart, 1)), 0.25 * kSide, kTolerance);
    EXPECT_NEAR(Distance(cuts[1].vertex, third->GetEndVertex(kAtStart, 1)), 0.75 * kSide, kTolerance);

    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0]->GetSize(), 3);
    EXPECT_EQ(pieces[1]->GetSize(), 1);
    EXPECT_EQ(pieces[2]->GetSize(), 2);
    for (int support = 1; support <= 2; ++support) {
      EXPECT_EQ(pieces[0]->GetLastNupletInList(kForward)->GetEndVertex(kAtEnd, support), cuts[0].vertex);
      EXPECT_EQ(pieces[1]->GetNuplet(1)->GetEndVertex(kAtStart, support), cuts[0].vertex);
      EXPECT_EQ(pieces[1]->GetNuplet(1)->GetEndVertex(kAtEnd, support), cuts[1].vertex);
      EXPECT_EQ(pieces[2]->GetNuplet(1)->GetEndVertex(kAtStart, support), cuts[1].vertex);
    }
    // The ribbon itself is left as it was.
    EXPECT_EQ(_Ribbon->GetSize(), 4);
    EXPECT_NEAR(Distance(third->GetEndVertex(kAtStart, 1), third->GetEndVertex(kAtEnd, 1)), kSide, kTolerance);
  }

  // A cut at the ribbon's start vertex removes the piece before it.
  ZIMVertex* start = _Ribbon->GetNuplet(1)->GetEndVertex(kAtStart, 1);
  ZIMVerticesOnNuplet atStart = {{start, 1, 0, nullptr}};
  std::vector<std::unique_ptr<ZIMRlmRib>> pieces = _Ribbon->CutRib(atStart);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0]->GetSize(), 4);
  EXPECT_EQ(pieces[0]->GetNuplet(1)->GetEndVertex(kAtStart, 1), start);
}

// (1, 2, 3, 4) cuts after section 1 and then after section 3: pieces 1, 2-3 and 4, with joined inner ends.
TEST_F(RlmRibbonTest, MultiSplitCutsAtTheOddEntries) {
  ASSERT_TRUE(MakeRibbon());
  ZIMCell* tracks[5] = {nullptr};
  for (int index = 1; index <= 4; ++index) tracks[index] = _Ribbon->GetNuplet(index)->GetTrack(1);
  ZIMRawCollint indices = {1, 2, 3, 4};
  _Ribbon->MultiSplitRibbonAtIndex(indices, _Pieces);

  ASSERT_EQ(_Pieces.size(), 2u);
  ASSERT_EQ(_Ribbon->GetSize(), 1);
  ASSERT_EQ(_Pieces[0]->GetSize(), 2);
  ASSERT_EQ(_Pieces[1]->GetSize(), 1);
  EXPECT_EQ(_Ribbon->GetNuplet(1)->GetTrack(1), tracks[1]);
  EXPECT_EQ(_Pieces[0]->GetNuplet(1)->GetTrack(1), tracks[2]);
  EXPECT_EQ(_Pieces[0]->GetNuplet(2)->GetTrack(1), tracks[3]);
  EXPECT_EQ(_Pieces[1]->GetNuplet(1)->GetTrack(1), tracks[4]);

  EXPECT_FALSE(_Ribbon->HasFreeEnd(kForward) || _Ribbon->HasToPropag(kForward));
  EXPECT_TRUE(_Ribbon->HasFreeEnd(kBackward));
  EXPECT_FALSE(_Pieces[0]->HasFreeEnd(kBackward) || _Pieces[0]->HasFreeEnd(kForward));
  EXPECT_FALSE(_Pieces[1]->HasFreeEnd(kBackward));
  EXPECT_TRUE(_Pieces[1]->HasFreeEnd(kForward));
  for (int index = 1; index <= _Pieces[0]->GetSize(); ++index)
    EXPECT_EQ(_Pieces[0]->GetRlmNuplet(index)->GetOwnerRib(), _Pieces[0].get());
}

// Each track is one edge on both supports, reported once, as made from the sheet and the side; without the rolling
// support type a section is passed over unless the support is named.
TEST_F(RlmRibbonTest, JournalReportsEachTrackOnceFromItsTwoFaces) {
  ASSERT_TRUE(MakeRibbon());
  {
    ZIMQRXJournalList journal(&_Config);
    ZIMListPtrZIMEdge edges;
    _Ribbon->RecordCreatedEdges(&journal, 0, &edges, nullptr);
    ASSERT_EQ(edges.Size(), 4);
    for (int index = 1; index <= 4; ++index) {
      ZIMEdge* edge = edges[index];
      EXPECT_EQ(edge, _Ribbon->GetNuplet(index)->GetTrackEdge(1));
      ZIMListPtrZIMGeometry origins;
      journal.FindFirsts(edge, origins);
      EXPECT_TRUE(origins.Contains(SheetFace()));
      EXPECT_TRUE(origins.Contains(_Ribbon->GetNuplet(index)->GetSupp(2)->GetSuppCell()));
    }
    const ZIMListPtrZIMQRXJournalItem items = journal.GetItems();
    ASSERT_EQ(items.Size(), 4);
    for (int index = 1; index <= 4; ++index) {
      EXPECT_EQ(items[index]->GetConstructedObject(), edges[index]);
      ASSERT_TRUE(items[index]->GetAssociatedInfo().has_value());
      EXPECT_EQ(items[index]->GetAssociatedInfo()->GetNumber(), 1);
    }
  }
  for (int support = 1; support <= 2; ++support)
    _Ribbon->GetNuplet(1)->GetSupp(support)->SetSupportType(kSupportUntyped);
  for (const int support : {0, 1}) {
    ZIMQRXJournalList journal(&_Config);
    ZIMListPtrZIMEdge edges;
    _Ribbon->RecordCreatedEdges(&journal, support, &edges, nullptr);
    EXPECT_EQ(edges.Size(), support == 0 ? 3 : 4);
  }
  ZIMListPtrZIMEdge none;
  _Ribbon->RecordCreatedEdges(nullptr, 0, &none, nullptr);
  EXPECT_TRUE(none.IsEmpty());
}

// The relimiting sides are all covered, and the sections end on the four vertical edges of the cube.
TEST_F(RlmRibbonTest, CoveredSupportsAndTheBorderEdgesAtTheirEnds) {
  ASSERT_TRUE(MakeRibbon());
  ZIMListPtrZIMTopRibSupport covered;
  ZIMListPtrZIMFace faces;
  ZIMListPtrZIMEdge edges;
  _Ribbon->GetCoveredRelimitationSupports(covered, faces, &edges);
  ASSERT_EQ(covered.Size(), 4);
  for (int index = 1; index <= 4; ++index) EXPECT_EQ(covered[index], _Ribbon->GetNuplet(index)->GetSupp(2));
  EXPECT_TRUE(faces.IsEmpty());
  ASSERT_EQ(edges.Size(), 4);
  for (ZIMEdge* edge : edges) {
    const ZIMMathPoint start = edge->GetStartVertex()->GetMathPoint();
    const ZIMMathPoint end = edge->GetEndVertex()->GetMathPoint();
    EXPECT_NEAR(start.DistanceTo(end), kSide, kTolerance);
    EXPECT_NEAR(start.GetX(), end.GetX(), kTolerance);
    EXPECT_NEAR(start.GetY(), end.GetY(), kTolerance);
    EXPECT_TRUE(_Cube->GetEdges().Contains(edge));
  }

  ZIMListPtrZIMTopRibSupport relimited;
  _Ribbon->GetRelimitedSupports(relimited);
  _Ribbon->GetRelimitedSupports(relimited);
  ASSERT_EQ(relimited.Size(), 4);
  for (int index = 1; index <= 4; ++index) EXPECT_EQ(relimited[index], _Ribbon->GetNuplet(index)->GetSupp(1));

  ZIMWire* wire = _Creation->CreateWire();
  _Ribbon->PutEdgesInWire(wire);
  EXPECT_EQ(wire->GetNbCells(), 4);
  for (int index = 1; index <= 4; ++index) EXPECT_TRUE(wire->Contains(_Ribbon->GetNuplet(index)->GetTrackEdge(2)));
  EXPECT_EQ(CodeOrIdOf([&] { _Ribbon->PutEdgesInWire(nullptr); }), kCodeMissingWire);
}

// A section that runs over the end section on the same curve, to the same vertices, turns back; the next side does not.
TEST_F(RlmRibbonTest, SectionsOnTheSameTrackTurnBack) {
  ASSERT_TRUE(MakeRibbon());
  ZIMTopRibNuplet* first = _Ribbon->GetNuplet(1);
  const std::unique_ptr<ZIMTopRibNuplet> copy(first->Clone());
  EXPECT_TRUE(_Ribbon->CheckReturnBack(first, kForward, copy.get()));
  EXPECT_FALSE(_Ribbon->CheckReturnBack(first, kForward, _Ribbon->GetNuplet(2)));
  EXPECT_FALSE(_Ribbon->CheckIfNupletReturnedOnInitial(copy.get()));

  bool atEnd = false, atStart = false;
  EXPECT_TRUE(_Ribbon->HasCommonVertices(_Ribbon.get(), atEnd, atStart));
  EXPECT_TRUE(atEnd && atStart);
  ZIMListPtrZIMTopRibNuplet tangent;
  ZIMRawCollint sides;
  _Ribbon->GetTangentDesignNuplets(tangent, sides);
  EXPECT_TRUE(tangent.IsEmpty());
}

// From the section on the front side, the ribbon grows round the cube in either direction, from side to side across the
// vertical edges, and comes back to the vertex where it started: four sections of length 10 on four sides.
TEST_F(RlmRibbonTest, PropagationRunsRoundTheCubeAndCloses) {
  for (const int dir : kBothEnds) {
    SCOPED_TRACE(dir);
    ZIMRlmNuplet* front = Solve({5, 0, 5});
    ASSERT_TRUE(front);
    ZIMListPtrZIMTopRibNuplet sections = {front};
    _Ribbon = std::make_unique<ZIMRlmRib>();
    _Ribbon->SetMacroTool(_MacroTool.get());
    _Ribbon->SetList(sections, 1, 1, kForward);
    _Ribbon->SetDirection(dir);
    _Ribbon->ContinueRibbon(dir, ZIMTopRibPropagation::kNormal);

    ASSERT_EQ(_Ribbon->GetSize(), 4);
    ASSERT_EQ(_Ribbon->GetStartOfRib(), 1);
    ASSERT_EQ(_Ribbon->GetEndOfRib(), 4);
    ZIMListPtrZIMCell sides;
    for (int index = 1; index <= 4; ++index) {
      ZIMRlmNuplet* section = _Ribbon->GetRlmNuplet(index);
      EXPECT_EQ(section->GetRlmType(), ZIMRlmNuplet::kRlmIn);
      EXPECT_EQ(section->GetOwnerRib(), _Ribbon.get());
      EXPECT_NEAR(Distance(section->GetEndVertex(kAtStart, 1), section->GetEndVertex(kAtEnd, 1)), kSide, kTolerance);
      EXPECT_NEAR(section->GetEndVertex(kAtEnd, 1)->GetMathPoint().GetZ(), 8, kTolerance);
      EXPECT_EQ(section->GetSupp(1)->GetSuppCell(), SheetFace());
      sides.AppendIfAbsent(section->GetSupp(2)->GetSuppCell());
      // Consecutive sections share their vertex, and the last one comes back to the first.
      const int next = index == 4 ? 1 : index + 1;
      EXPECT_EQ(section->GetEndVertex(kAtEnd, 1), _Ribbon->GetNuplet(next)->GetEndVertex(kAtStart, 1));
    }
    EXPECT_EQ(sides.Size(), 4);
    _Ribbon.reset();
  }
}

// In align mode the relimiting candidates on covered faces go, the out ones when the skin is offered nothing or every
// relimiting candidate is covered. What follows goes by what the section was offered: a relimiting side emptied of its
// covered candidates is not offered the relimiting support reversed; one that was offered nothing is.
TEST_F(RlmRibbonTest, AlignModeReversesTheRelimitingSupportOnlyWhenNothingWasOffered) {
  ASSERT_TRUE(MakeRibbon());
  ZIMFace* right = SideAt({10, 5, 5});
  _MacroTool->SetCoveredFaces({right}, false);
  _MacroTool->SetAlignMode(true);
  for (const bool offersCovered : {true, false}) {
    SCOPED_TRACE(offersCovered);
    ZIMTopRibNuplet* section = _Ribbon->GetNuplet(offersCovered ? 1 : 3);
    section->GetSupCand(kForward, 1)
        ->AddIfNew(std::make_unique<ZIMTopRibSupport>(SheetFace(), 1, kSupportRolling, kSolIn));
    if (offersCovered)
      section->GetSupCand(kForward, 2)
          ->AddIfNew(std::make_unique<ZIMTopRibSupport>(right, 1, kSupportRolling, kSolOut));
    _Ribbon->ModifyOrderOfCandForTweakAndAlign(kForward, section);

    EXPECT_EQ(section->GetSupCand(kForward, 1)->GetNbSupportCandidates(), 1);
    const ZIMTopRibSupCand* relimiting = section->GetSupCand(kForward, 2);
    if (offersCovered) {
      EXPECT_EQ(relimiting->GetNbSupportCandidates(), 0);
      continue;
    }
    ASSERT_EQ(relimiting->GetNbSupportCandidates(), 1);
    const ZIMTopRibSupport* reversed = relimiting->ReadSupportCandidate(1);
    const ZIMTopRibSupport* current = section->GetSupp(2);
    EXPECT_EQ(reversed->GetSuppCell(), current->GetSuppCell());
    EXPECT_EQ(reversed->GetOrientation(), -current->GetOrientation());
    EXPECT_NE(reversed->IsSwitchForAlignMode(), current->IsSwitchForAlignMode());
  }
}

// In align mode the sections that follow the effective end across border edges, on both supports, are taken in one by
// one towards either end; with no border edge where they enter, none is.
TEST_F(RlmRibbonTest, AlignModeTakesInTheFollowingSectionsOnBothSupportsAcrossBorderEdges) {
  ZIMListPtrZIMEdge verticals;
  for (ZIMEdge* edge : _Cube->GetEdges())
    if (std::abs(edge->GetStartVertex()->GetMathPoint().GetZ() - edge->GetEndVertex()->GetMathPoint().GetZ()) > 1)
      verticals.Append(edge);
  ASSERT_EQ(verticals.Size(), 4);
  _MacroTool->SetAlignMode(true);
  struct Row {
    int dir;
    bool isAlongBorder;
    int start, end;  // the effective part after it
  };
  for (const Row& row : {Row{kForward, true, 2, 4}, Row{kBackward, true, 1, 3}, Row{kForward, false, 2, 3},
                         Row{kBackward, false, 2, 3}}) {
    SCOPED_TRACE(testing::Message() << row.dir << " " << row.isAlongBorder);
    ASSERT_TRUE(MakeRibbon());
    _Ribbon->SetStartOfRib(2);
    _Ribbon->SetEndOfRib(3, kForward);
    _MacroTool->SetListOfBrdrEdgesOfRelimitFaces(row.isAlongBorder ? verticals : ZIMListPtrZIMEdge{});
    int end = row.dir == kForward ? 3 : 2;
    _Ribbon->AddFollowingNupletsForAlign(row.dir, end);
    EXPECT_EQ(end, row.dir == kForward ? row.end : row.start);
    EXPECT_EQ(_Ribbon->GetStartOfRib(), row.start);
    EXPECT_EQ(_Ribbon->GetEndOfRib(), row.end);
    EXPECT_EQ(_Ribbon->GetSize(), 4);
  }
}

}  // namespace
