#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "base/ZIMError.h"
#include "base/faults.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMQRXJournalList.h"
#include "ribbon/model/ZIMTopRibNupletConnexion.h"
#include "ribbon/propagation/connection.h"
#include "ribbon/propagation/continuity.h"
#include "ribbon/propagation/hermetisation.h"
#include "support/ribbon_on_box.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMWire.h"

namespace {

/// Along the front edge of the top, each solution gives three pieces: A out for 20, B in for 100, C out for 20.
class RibbonJointChecksTest : public RibbonOnBoxTest {
 protected:
  RibbonJointChecksTest() : _First(Solve(Front())), _Second(Solve(Front())) {}

  /// Of the first solution, or with a 2 of the second: "A", "B2".
  ZIMTopRibNuplet* Piece(const std::string& iName) const {
    const ZIMListPtrZIMTopRibNuplet& pieces = iName.size() > 1 ? _Second : _First;
    return pieces[iName[0] - 'A' + 1];
  }

  ZIMListPtrZIMTopRibNuplet _First;
  ZIMListPtrZIMTopRibNuplet _Second;
};

TEST_F(RibbonJointChecksTest, SectionsMeetWhenTheirEndsCoincideOrTheSupportIsSkipped) {
  const ZIMRawCollint bothSupports = {1, 2};
  const struct {
    const char* first;
    const char* second;
    const ZIMRawCollint* skipped;
    bool rollingOnly;
    bool isContinuous;
    double gap;
  } cases[] = {
      // One vertex on each support, or two at the same place.
      {"A", "B", nullptr, false, true, 0},
      {"B", "C2", nullptr, false, true, 0},
      // A and C are the whole of B apart, which nothing allows; a skipped support is not measured, unless only the
      // rolling supports are compared.
      {"A", "C", nullptr, false, false, 100},
      {"A", "C", &bothSupports, false, true, 0},
      {"A", "C", &bothSupports, true, false, 100},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.first) + " then " + row.second);
    ZIMJointRecord record = std::make_unique<ZIMTopRibNupletConnexion>(2);
    ZIMRawColldouble gaps;
    EXPECT_EQ(ZIMTopRibCheckContinuity(nullptr, Piece(row.first), kAtEnd, Piece(row.second), kAtStart, record,
                                       row.skipped, row.rollingOnly, &gaps),
              row.isContinuous);
    EXPECT_FALSE(record);
    ASSERT_EQ(gaps.Size(), 2);
    for (const double gap : gaps) EXPECT_NEAR(gap, row.gap, 1e-6);
  }
}

TEST_F(RibbonJointChecksTest, AConnectionKeepsTheVertexOfTheFirstUnlessTheSecondIsLocked) {
  const struct {
    bool locksSecond;
    bool keepsSecond;
  } cases[] = {{false, false}, {true, true}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.locksSecond);
    ZIMTopRibNuplet* first = Solve(Front())[2];
    ZIMTopRibNuplet* second = Solve(Front())[3];
    if (row.locksSecond) second->LockSol();
    std::vector<ZIMVertex*> kept;
    for (int support = 1; support <= 2; ++support) {
      ZIMVertex* firstEnd = first->GetEndVertex(kAtEnd, support);
      ZIMVertex* secondStart = second->GetEndVertex(kAtStart, support);
      ASSERT_NE(firstEnd, secondStart);
      kept.push_back(row.keepsSecond ? secondStart : firstEnd);
    }
    ZIMListPtrZIMTopRibNuplet firstList = {first}, secondList = {second};
    ZIMTopRibConnectNuplet(firstList, kAtEnd, 1, secondList, kAtStart, 1, nullptr);
    for (int support = 1; support <= 2; ++support) {
      EXPECT_EQ(first->GetEndVertex(kAtEnd, support), kept[support - 1]);
      EXPECT_EQ(second->GetEndVertex(kAtStart, support), kept[support - 1]);
      // The merged vertex bounds both tracks.
      const ZIMEdge* track = second->GetTrackEdge(support);
      EXPECT_TRUE(track->GetStartVertex() == kept[support - 1] || track->GetEndVertex() == kept[support - 1]);
    }
  }

  // Two locked solutions cannot give up a vertex.
  ZIMTopRibNuplet* first = Solve(Front())[2];
  ZIMTopRibNuplet* second = Solve(Front())[3];
  first->LockSol();
  second->LockSol();
  ZIMListPtrZIMTopRibNuplet firstList = {first}, secondList = {second};
  try {
    ZIMTopRibConnectNuplet(firstList, kAtEnd, 1, secondList, kAtStart, 1, nullptr);
    ADD_FAILURE() << "two locked sections were merged";
  } catch (const ZIMError& error) {
    EXPECT_EQ(error.GetCode(), kCodeBadArgument);
  }
}

TEST_F(RibbonJointChecksTest, AnOverlapOnAFaceIsCutBackToWhereTheSecondTrackBegins) {
  // The second half of another solution's B follows the whole of B: its start, half way along B, is where both
  // tracks must stop.
  ZIMTopRibNuplet* half = nullptr;
  ZIMCrvParam start, end;
  ASSERT_TRUE(Piece("B2")->GetEndParam(kAtStart, 1, start) && Piece("B2")->GetEndParam(kAtEnd, 1, end));
  Piece("B2")->SplitAtParam(ZIMCrvParam(0.5, start, end), 1, half);
  ASSERT_TRUE(half);
  const double middleX = XAt(half, kAtStart, 1);
  EXPECT_NEAR(std::abs(middleX - 50), 0, 1e-9);
  OpenRib& ribbon = MakeRibbon({Piece("B"), half});

  for (int support = 1; support <= 2; ++support) {
    SCOPED_TRACE(support);
    const ZIMRibTrackEnd before{&ribbon, 1, support, kAtEnd}, after{&ribbon, 2, support, kAtStart};
    ASSERT_TRUE(ComputeHermetizationOnCommonSupport(before, after, ZIMHermetisationMode::kRecord));
    ASSERT_TRUE(ribbon.GetJoint(2));
    EXPECT_TRUE(ribbon.GetJoint(2)->hasHermetisationData);
    const ZIMTopRibSuppConnexion* record = ribbon.GetJoint(2)->GetSupp(support - 1);
    ASSERT_TRUE(record && record->hermetisation.start && record->hermetisation.end);
    EXPECT_FALSE(record->needsHealing);

    // Both parameters stand for the start of the second track, one on each p-curve.
    const ZIMEdgeCurve* firstCurve = ribbon.GetNuplet(1)->GetTrackEdge(support)->GetCurve();
    const ZIMEdgeCurve* secondCurve = half->GetTrackEdge(support)->GetCurve();
    const ZIMMathPoint target = half->GetEndVertex(kAtStart, support)->GetMathPoint();
    for (const auto& [curve, param] :
         {std::pair(firstCurve, *record->hermetisation.start), std::pair(secondCurve, *record->hermetisation.end)}) {
      ZIMEdgeCurveIterator leaves(curve, true);
      const ZIMCurve* onIt = nullptr;
      while (const ZIMCurve* leaf = leaves.Next())
        if (param.RefersTo(leaf)) onIt = leaf;
      ASSERT_TRUE(onIt);
      EXPECT_NEAR(onIt->EvalPoint(param).DistanceTo(target), 0, 1e-6);
    }
  }

  // Record mode between two ribbons computes the same, and records nothing.
  ZIMTopRibNuplet* third = Solve(Front())[2];
  ZIMTopRibNuplet* otherHalf = nullptr;
  ASSERT_TRUE(third->GetEndParam(kAtStart, 1, start) && third->GetEndParam(kAtEnd, 1, end));
  third->SplitAtParam(ZIMCrvParam(0.5, start, end), 1, otherHalf);
  ASSERT_TRUE(otherHalf);
  OpenRib& other = MakeRibbon({otherHalf});
  const ZIMRibTrackEnd before{&ribbon, 1, 1, kAtEnd}, after{&other, 1, 1, kAtStart};
  EXPECT_TRUE(ComputeHermetizationOnCommonSupport(before, after, ZIMHermetisationMode::kRecord));
  EXPECT_FALSE(other.GetJoint(1));
}

TEST_F(RibbonJointChecksTest, APointOnAnEdgeCurveMovesToAParameterOfIt) {
  ZIMEdge* track = Piece("B")->GetTrackEdge(1);
  ZIMEdgeCurve* curve = track->GetCurve();
  ZIMCrvParam start, end;
  ASSERT_TRUE(track->GetParams(start, end));
  const ZIMCrvParam middle(0.5, start, end);

  // The nearest point of the track to a point 3 off its middle, square to it, is that middle.
  const ZIMMathPoint onTrack = curve->EvalPoint(middle);
  ZIMCrvParam foot;
  double distance = -1;
  ASSERT_TRUE(ZIMTopRibDistanceMin(&_Factory, ZIMMathPoint(onTrack.GetX(), onTrack.GetY() + 3, onTrack.GetZ()), curve,
                                   foot, nullptr, &distance));
  EXPECT_NEAR(distance, 3, 1e-9);
  EXPECT_NEAR(curve->EvalPoint(foot).DistanceTo(onTrack), 0, 1e-9);
  ZIMCrvParam untouched(7.0);
  EXPECT_FALSE(ZIMTopRibDistanceMin(&_Factory, onTrack, nullptr, untouched));
  EXPECT_EQ(untouched.GetValue(), 7.0);

  // The track's start moves to its middle, and the track is half as long.
  ZIMPointOnEdgeCurve* point = track->GetPoint(kSideStart);
  ASSERT_TRUE(UpdatePoecWithParam(curve, middle, point, nullptr));
  EXPECT_NEAR(point->GetMathPoint().DistanceTo(onTrack), 0, 1e-9);
  EXPECT_NEAR(track->GetLength(), 50, 1e-9);

  // A point of another curve does not move.
  ZIMPointOnEdgeCurve* elsewhere = Piece("B")->GetTrackEdge(2)->GetPoint(kSideStart);
  const ZIMMathPoint before = elsewhere->GetMathPoint();
  EXPECT_FALSE(UpdatePoecWithParam(curve, start, elsewhere, nullptr));
  EXPECT_NEAR(elsewhere->GetMathPoint().DistanceTo(before), 0, 0);
}

TEST_F(RibbonJointChecksTest, ExportMakesOneWirePerSupportAndPerChain) {
  const struct {
    const char* name;
    ZIMTrackSelection selection;
    bool skipsMiddle;
    int support;
    int nbWires;
    int nbEdgesPerWire;
  } cases[] = {
      {"all tracks", ZIMTrackSelection::kEveryTrack, false, 0, 2, 3},
      {"tracks that are in", ZIMTrackSelection::kRollingAndIn, false, 0, 2, 1},
      {"a skipped middle", ZIMTrackSelection::kEveryTrack, true, 0, 4, 1},
      {"one support", ZIMTrackSelection::kEveryTrack, false, 2, 1, 3},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    OpenRib& ribbon = MakeRibbon(Solve(Front()));
    ZIMQRXJournalList journal(_Scene->GetConfig());
    ZIMListPtrZIMDomain wires;
    const ZIMListPtrZIMTopRibNuplet skipped = {ribbon.GetNuplet(2)};
    ribbon.ExportRibbonTracks(&journal, wires, row.selection, 1, 0, row.skipsMiddle ? &skipped : nullptr, false,
                              row.support, false);

    ASSERT_EQ(wires.Size(), row.nbWires);
    ZIMListPtrZIMEdge exported;
    for (ZIMDomain* domain : wires) {
      const ZIMWire* wire = ZIMCast<ZIMWire>(domain);
      ASSERT_TRUE(wire);
      EXPECT_TRUE(_Scene->GetCreationBody()->HasDomain(wire));
      EXPECT_EQ(wire->GetNbCells(), row.nbEdgesPerWire);
      for (int position = 1; position <= wire->GetNbCells(); ++position) exported.Append(wire->GetEdge(position));
    }
    // Every exported edge is in the journal, each chain with its two end vertices.
    int nbJournaledEdges = 0, nbJournaledVertices = 0;
    for (const ZIMQRXJournalItem* item : journal.GetItems()) {
      if (const ZIMEdge* edge = ZIMCast<ZIMEdge>(item->GetConstructedObject())) {
        EXPECT_TRUE(exported.Contains(edge));
        ++nbJournaledEdges;
      } else if (ZIMCast<ZIMVertex>(item->GetConstructedObject())) {
        ++nbJournaledVertices;
      }
    }
    EXPECT_EQ(nbJournaledEdges, exported.Size());
    EXPECT_EQ(nbJournaledVertices, 2 * row.nbWires);
    for (ZIMDomain* domain : wires) _Scene->GetCreationBody()->RemoveDomain(domain);
  }
}

TEST_F(RibbonJointChecksTest, TheSectionsBeyondTheEffectivePartGo) {
  const struct {
    int direction;
    int start, end;
    std::vector<const char*> left;
    int newStart, newEnd;
  } cases[] = {
      {0, 2, 2, {"B"}, 1, 1},
      {kBackward, 2, 2, {"B", "C"}, 1, 1},
      {kForward, 2, 2, {"A", "B"}, 2, 2},
      {0, 1, 3, {"A", "B", "C"}, 1, 3},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::to_string(row.direction) + " from " + std::to_string(row.start));
    const ZIMListPtrZIMTopRibNuplet pieces = Solve(Front());
    OpenRib& ribbon = MakeRibbon(pieces, row.start, row.end);
    ribbon.RemoveUnusedNuplets(row.direction, true, true);
    ZIMListPtrZIMTopRibNuplet expected;
    for (const char* name : row.left) expected.Append(pieces[name[0] - 'A' + 1]);
    EXPECT_EQ(ribbon.GetNupletList(), expected);
    EXPECT_EQ(ribbon.GetStartOfRib(), row.newStart);
    EXPECT_EQ(ribbon.GetEndOfRib(), row.newEnd);
  }

  OpenRib& ribbon = MakeRibbon(Solve(Front()));
  ribbon.SetType(ZIMRibClosure::kRuledOut);
  ribbon.RemoveAllNuplets();
  EXPECT_EQ(ribbon.GetSize(), 0);
  EXPECT_EQ(ribbon.GetStartOfRib(), 0);
  EXPECT_EQ(ribbon.GetEndOfRib(), 0);
  EXPECT_EQ(ribbon.GetType(), ZIMRibClosure::kUndecided);
}

TEST_F(RibbonJointChecksTest, TheExportedSectionsLetGoOfTheirContactsBeforeAnySectionGoes) {
  // The exported part is B and C; the contact at B's start holds A's track, which goes with A.
  const ZIMListPtrZIMTopRibNuplet pieces = Solve(Front());
  OpenRib& ribbon = MakeRibbon(pieces);
  ribbon.UpdateExportedPart(kForward, 2, 3, false);
  pieces[2]->SetLinkCell(kAtStart, pieces[1]->GetTrack(1), 1);
  const std::size_t reports = ZIMGetNullReportCount();
  ribbon.RemoveAllNuplets();
  EXPECT_EQ(ribbon.GetSize(), 0);
  // The link is let go of while its cell is there: a removed one would be reported.
  EXPECT_EQ(ZIMGetNullReportCount(), reports);
}

TEST_F(RibbonJointChecksTest, TheToolForgetsAPreviousSectionThatGoesWithTheRibbonAndKeepsOneThatStays) {
  // One tool serves every section of the family; the first solution's B lies in no ribbon.
  const struct {
    const char* previous;
    bool isForgotten;
  } cases[] = {{"A2", true}, {"C2", true}, {"B", false}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.previous);
    OpenRib& ribbon = MakeRibbon(_Second);
    ZIMTopRibTool* tool = _Second[1]->GetTool();
    tool->SetPrevNuplet(Piece(row.previous));
    ribbon.RemoveAllNuplets();
    EXPECT_EQ(tool->GetPrevNuplet(), row.isForgotten ? nullptr : Piece("B"));
    tool->SetPrevNuplet(nullptr);
    _Second = Solve(Front());
  }
}

TEST_F(RibbonJointChecksTest, ARangeThatRunsBackOverTheRibbonIsRemovedWhole) {
  // The second solution's B, grown after the first's, lies on it from end to end.
  OpenRib& ribbon = MakeRibbon({Piece("B"), Piece("B2")});
  const int directions[] = {kForward};
  int ranges[] = {2, 2};
  EXPECT_TRUE(ribbon.RemoveSelfIntersecting(1, directions, ranges, false));
  EXPECT_EQ(ribbon.GetNupletList(), ZIMListPtrZIMTopRibNuplet({Piece("B")}));
  EXPECT_EQ(ribbon.GetStartOfRib(), 1);
  EXPECT_EQ(ribbon.GetEndOfRib(), 1);
  // The range is gone, and designates no section.
  EXPECT_EQ(ranges[0], 0);
  EXPECT_EQ(ranges[1], 0);

  // Nothing overlaps a ribbon of pieces end to end.
  OpenRib& chain = MakeRibbon(Solve(Front()));
  int lastTwo[] = {2, 3};
  EXPECT_FALSE(chain.RemoveSelfIntersecting(1, directions, lastTwo, false));
  EXPECT_EQ(chain.GetSize(), 3);
}

}  // namespace
