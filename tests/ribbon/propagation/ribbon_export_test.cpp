#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "base/ZIMError.h"
#include "geometry/ZIMQRXJournalList.h"
#include "support/ribbon_on_box.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMWire.h"

namespace {

using RibbonExportTest = RibbonOnBoxTest;

/// The positions in the ribbon of the exit sections that the macro tool holds, under a ribbon number.
std::vector<int> ExitsOf(const ZIMTopRib& iRibbon, const ZIMTopRibMacroTool& iMacroTool, int iRibNumber) {
  std::vector<int> exits;
  for (int exit = 1; exit <= iMacroTool.GetNbExitNuplet(); ++exit) {
    ZIMTopRib* ribbon = nullptr;
    ZIMTopRibNuplet* section = iMacroTool.GetExitNuplet(exit, &ribbon);
    EXPECT_EQ(ribbon, &iRibbon);
    if (iMacroTool.GetNumRibOfExit(exit) == iRibNumber) exits.push_back(iRibbon.GetNupletIndex(section));
  }
  return exits;
}

std::pair<int, int> PartToExport(const ZIMTopRib& iRibbon, int iDir) {
  int first = 0, last = 0;
  const bool isLeft = iRibbon.PartToExport(iDir, first, last);
  EXPECT_EQ(isLeft, first <= last);
  return {first, last};
}

TEST_F(RibbonExportTest, TheExportedPartGrowsOutwardsAndNamesTheExits) {
  OpenRib& ribbon = MakeRibbon(MakeSections(10));
  using Range = std::pair<int, int>;
  // Nothing exported yet: all is left at the start, the end section alone at the end.
  EXPECT_EQ(PartToExport(ribbon, kBackward), Range(1, 10));
  EXPECT_EQ(PartToExport(ribbon, kForward), Range(10, 10));

  ribbon.UpdateExportedPart(kForward, 3, 7, false);
  EXPECT_EQ(Range(ribbon.LastExported(kBackward), ribbon.LastExported(kForward)), Range(3, 7));
  EXPECT_EQ(PartToExport(ribbon, kBackward), Range(1, 2));
  EXPECT_EQ(PartToExport(ribbon, kForward), Range(8, 10));

  ZIMTopRibMacroTool& macroTool = *_Scene->GetMacroTool();
  ribbon.SetExit(kForward, nullptr, 4);
  EXPECT_EQ(ExitsOf(ribbon, macroTool, 4), std::vector<int>({1, 2, 3, 8, 9, 10}));
  ribbon.SetExit(kBackward, &macroTool, 4);
  EXPECT_EQ(ExitsOf(ribbon, macroTool, 4), std::vector<int>({1, 2, 7, 8, 9, 10}));
  OffsetMacroTool other(_Scene->GetConfig(), {});
  ribbon.SetExit(kForward, &other, 4);
  EXPECT_EQ(ExitsOf(ribbon, macroTool, 4), std::vector<int>({1, 2, 7, 8, 9, 10}));
  EXPECT_EQ(other.GetNbExitNuplet(), 0);
  try {
    ribbon.SetExit(0, nullptr, 4);
    ADD_FAILURE() << "a direction 0 was taken";
  } catch (const ZIMError& error) {
    EXPECT_EQ(error.GetCode(), kCodeBadArgument);
  }

  // The part only grows, at the side named.
  ribbon.UpdateExportedPart(kForward, 0, 5, false);
  ribbon.UpdateExportedPart(kForward, 2, 0, false);
  EXPECT_EQ(Range(ribbon.LastExported(kBackward), ribbon.LastExported(kForward)), Range(3, 7));
  ribbon.UpdateExportedPart(kBackward, 2, 9, false);
  EXPECT_EQ(Range(ribbon.LastExported(kBackward), ribbon.LastExported(kForward)), Range(2, 7));
  ribbon.RazExportedPart();
  EXPECT_EQ(Range(ribbon.LastExported(kBackward), ribbon.LastExported(kForward)), Range(0, 0));
  EXPECT_EQ(PartToExport(ribbon, kForward), Range(10, 10));
}

TEST_F(RibbonExportTest, OnlyAnEndThatLostOneOfItsSupportsIsCompleted) {
  const struct {
    int first, second;
    bool isToComplete;
    int lost;
  } ends[] = {{kSolIn, kSolIn, false, 0},
              {kSolIn, kSolOut, true, 2},
              {kSolOut, kSolConfused, true, 1},
              {kSolOut, kSolOut, false, 0},
              {kSolIn | kSolConfused, kSolAny, true, 2}};
  for (const auto& [first, second, isToComplete, lost] : ends) {
    SCOPED_TRACE(testing::Message() << first << " " << second);
    OpenRib& ribbon = MakeRibbon(MakeSections(1));
    ribbon.GetNuplet(1)->SetSolType(first, 1);
    ribbon.GetNuplet(1)->SetSolType(second, 2);
    int support = -1;
    EXPECT_EQ(ribbon.IsNupletToBeCompleted(1, support), isToComplete);
    EXPECT_EQ(support, lost);
    // Once completed, never again; the support that ran out is still told.
    ribbon.GetNuplet(1)->SetAlreadyCompleted(true);
    EXPECT_FALSE(ribbon.IsNupletToBeCompleted(1, support));
    EXPECT_EQ(support, lost);
  }

  // The end section, or the one beyond it that the ribbon holds aside.
  OpenRib& ribbon = MakeRibbon(MakeSections(3), 1, 2);
  ribbon.GetNuplet(3)->SetSolType(kSolOut, 1);
  ribbon.GetNuplet(3)->SetSolType(kSolIn, 2);
  for (const int index : {1, 2}) ribbon.GetNuplet(index)->SetSolType(kSolIn);
  int support = 0;
  EXPECT_EQ(ribbon.IsToBeCompleted(kForward, support), 3);
  EXPECT_EQ(support, 1);
  EXPECT_EQ(ribbon.IsToBeCompleted(kBackward, support), 0);
  EXPECT_TRUE(ribbon.SetIsCompleted(kForward));
  EXPECT_FALSE(ribbon.SetIsCompleted(kForward));
  EXPECT_EQ(ribbon.IsToBeCompleted(kForward, support), 0);
  EXPECT_FALSE(ribbon.GetNuplet(1)->HasAlreadyBeenCompleted());
}

TEST_F(RibbonExportTest, ATrackSharedBySectionsIsJournaledOnceWithTheEndsOfTheRibbon) {
  OpenRib& ribbon = MakeFrontRibbonWithSharedTracks();
  ZIMQRXJournalList journal(_Scene->GetConfig());
  ZIMListPtrZIMEdge edges;
  ribbon.RecordAllCreatedEdges(&journal, 1, 4, &edges, 0, kJournalStartVertex | kJournalEndVertex, false, nullptr);

  // Three tracks on each support, the one in the middle shared by two sections, and the two ends of each chain.
  EXPECT_EQ(edges.Size(), 6);
  int nbEdges = 0;
  std::multiset<int> infos;
  for (const ZIMQRXJournalItem* item : journal.GetItems()) {
    const ZIMListPtrZIMGeometry& sources = item->GetFirstObjs();
    EXPECT_TRUE(sources.Contains(Top()) && sources.Contains(Front()));
    if (const ZIMEdge* edge = ZIMCast<ZIMEdge>(item->GetConstructedObject())) {
      EXPECT_TRUE(edges.Contains(edge));
      EXPECT_FALSE(item->GetAssociatedInfo());
      ++nbEdges;
      continue;
    }
    const ZIMVertex* vertex = ZIMCast<ZIMVertex>(item->GetConstructedObject());
    ASSERT_TRUE(vertex && item->GetAssociatedInfo());
    const int info = item->GetAssociatedInfo()->GetNumber();
    infos.insert(info);
    // The start of the ribbon is the start of its first section; its ends are 20 beyond the box.
    const int end = info == 1 ? kAtStart : kAtEnd;
    const ZIMTopRibNuplet* section = ribbon.GetNuplet(info == 1 ? 1 : 4);
    EXPECT_TRUE(vertex == section->GetEndVertex(end, 1) || vertex == section->GetEndVertex(end, 2));
    EXPECT_NEAR(std::abs(vertex->GetMathPoint().GetX() - 50), 70, 1e-9);
    EXPECT_EQ(sources.Size(), 3);
  }
  EXPECT_EQ(nbEdges, 6);
  EXPECT_EQ(infos, std::multiset<int>({1, 1, 2, 2}));

  // Without its ends, each track alone has the number 1.
  ZIMQRXJournalList plain(_Scene->GetConfig());
  ribbon.RecordAllCreatedEdges(&plain, 2, 3, nullptr, 1, 0, true, nullptr);
  ASSERT_EQ(plain.GetItems().Size(), 1);
  EXPECT_EQ(plain.GetItems()[1]->GetFirstObjs(), ZIMListPtrZIMGeometry({Top()}));
  EXPECT_EQ(plain.GetItems()[1]->GetAssociatedInfo()->GetNumber(), 1);
  try {
    ribbon.RecordAllCreatedEdges(&plain, 3, 5, nullptr, 0, 0, false, nullptr);
    ADD_FAILURE() << "a range beyond the end was taken";
  } catch (const ZIMError& error) {
    EXPECT_EQ(error.GetCode(), kCodeBadArgument);
  }
}

TEST_F(RibbonExportTest, TheTracksThatAreInMakeOneWireForEachSupport) {
  OpenRib& ribbon = MakeFrontRibbonWithSharedTracks();
  ZIMListPtrZIMDomain wires;
  ribbon.CreateWiresWithTracks(wires, true, 0, true);
  ASSERT_EQ(wires.Size(), 2);
  // On the top at y = 10, on the front at z = 30, along the whole edge.
  for (int support = 1; support <= 2; ++support) {
    SCOPED_TRACE(support);
    const ZIMWire* wire = ZIMCast<ZIMWire>(wires[support]);
    ASSERT_TRUE(wire && wire->GetNbCells() == 1);
    EXPECT_TRUE(_Scene->GetCreationBody()->HasDomain(wire));
    const ZIMEdge* edge = wire->GetEdge(1);
    EXPECT_EQ(edge, ribbon.GetNuplet(2)->GetTrackEdge(support));
    EXPECT_NEAR(edge->GetLength(), 100, 1e-9);
    const ZIMMathPoint start = edge->GetStartVertex()->GetMathPoint();
    EXPECT_NEAR(support == 1 ? start.GetY() : start.GetZ(), support == 1 ? 10 : 30, 1e-9);
    _Scene->GetCreationBody()->RemoveDomain(wires[support]);
  }

  // One body for each section, each holding a copy of its track.
  ZIMListPtrZIMBody bodies;
  ribbon.CreateBodiesWithTracksOnSupport(1, bodies, true);
  EXPECT_EQ(bodies.Size(), 4);
  for (ZIMBody* body : bodies) _Factory.Remove(body, ZIMRemoveMode::kWithDependencies);
}

}  // namespace
