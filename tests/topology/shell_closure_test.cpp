// The border of a set of cells, and the closure of a shell: frozen shells remember it, modifiable ones see each edit.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/gapped_bodies.h"
#include "topology/BoundingOfDomain.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"
#include "topops/builders/ZIMProfile.h"

namespace {

class ShellClosure : public testing::Test {
 protected:
  ZIMListPtrZIMCell Border(const ZIMListPtrZIMCell& iCells, ZIMListPtrZIMCell oCells = {}) {
    ZIMBody::GetBorderCells(iCells, oCells);
    return oCells;
  }

  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  ZIMShell* shell = box->GetFirstShell();
  ZIMFace* top = FaceCenteredAt(box, {50, 30, 40});
  ZIMFace* front = FaceCenteredAt(box, {50, 0, 20});
  ZIMEdge* topFront = EdgeCenteredAt(box, {50, 0, 40});
  ZIMEdge* topBack = EdgeCenteredAt(box, {50, 60, 40});
};

TEST_F(ShellClosure, TheBorderIsWhatIsUsedOnceInOrderOfFirstUse) {
  const ZIMListPtrZIMCell topEdges = top->GetLoop(1)->GetEdges();
  ZIMListPtrZIMCell topAndFront = topEdges;
  topAndFront.RemoveEvery(topFront);
  for (ZIMEdge* edge : front->GetLoop(1)->GetEdges())
    if (edge != topFront) topAndFront.Append(edge);
  // Without one edge the loop is a chain whose ends are that edge's vertices, met as the chain is walked.
  ZIMListPtrZIMCell chain = topEdges, chainEnds;
  chain.RemoveEvery(topBack);
  for (ZIMCell* cell : chain) {
    for (const short side : {kSideStart, kSideEnd}) {
      ZIMVertex* end = static_cast<ZIMEdge*>(cell)->GetVertex(side);
      if (end == topBack->GetStartVertex() || end == topBack->GetEndVertex()) chainEnds.AppendIfAbsent(end);
    }
  }
  ASSERT_EQ(chainEnds.Size(), 2);
  ZIMListPtrZIMCell facesAndEdge = topEdges;
  facesAndEdge.Append(topBack->GetStartVertex());
  facesAndEdge.Append(topBack->GetEndVertex());

  struct Row {
    const char* name;
    ZIMListPtrZIMCell cells;
    ZIMListPtrZIMCell border;
  };
  const std::vector<Row> rows{
      {"the whole shell", ZIMListPtrZIMCell(box->GetFaces()), {}},
      {"one face", {top}, topEdges},
      {"one face twice, and a null", {top, nullptr, top}, topEdges},
      {"two faces that share an edge", {top, front}, topAndFront},
      {"a closed loop of edges", topEdges, {}},
      {"an open chain of edges", chain, chainEnds},
      {"a face and one of its edges", {top, topBack}, facesAndEdge},
  };
  for (const Row& row : rows) {
    // Asked twice: a mark left behind by the first count would change the second.
    for (int round = 1; round <= 2; ++round) EXPECT_EQ(Border(row.cells), row.border) << row.name << ", " << round;
  }
  EXPECT_EQ(Border({top}, {topBack}).Size(), 4) << "a border cell listed already is not added again";
}

TEST_F(ShellClosure, AFrozenShellKeepsItsAnswerAndAModifiableOneSeesEachEdit) {
  ASSERT_FALSE(shell->IsModifiable());
  EXPECT_TRUE(shell->IsClosed());
  EXPECT_TRUE(shell->IsClosed());
  const ZIMBody* lid = ZIMCreateOpenShell(box, {top});
  EXPECT_FALSE(lid->GetFirstShell()->IsClosed());
  EXPECT_FALSE(lid->GetFirstShell()->IsClosed());

  ZIMBody* work = factory.CreateBody();
  auto* copy = static_cast<ZIMShell*>(work->CopyDomain(shell));
  work->AddDomain(copy);
  EXPECT_TRUE(copy->IsClosed());
  const short side = copy->GetCellOrientation(top);
  copy->RemoveCell(top);
  EXPECT_FALSE(copy->IsClosed());
  BoundingOfDomain bounding(copy);
  bounding.Run();
  EXPECT_EQ(bounding.GetNumberOfCells(), 4);
  copy->AddCell(top, side);
  EXPECT_TRUE(copy->IsClosed());

  // A loop edited under a face of the shell opens it too.
  ZIMFace* bottom = work->CopyFace(FaceCenteredAt(box, {50, 30, 0}));
  copy->ReplaceCell(FaceCenteredAt(box, {50, 30, 0}), bottom);
  EXPECT_TRUE(copy->IsClosed());
  bottom->RemoveEdge(EdgeCenteredAt(box, {50, 0, 0}));
  EXPECT_FALSE(copy->IsClosed());
  EXPECT_TRUE(shell->IsClosed());
}

TEST_F(ShellClosure, AShellOfManyFacesCountsAsAFreshCountDoesThroughItsEdits) {
  // A plate with a dozen bosses: its top face holds a loop per boss, and the shell enough faces to keep its count.
  ZIMBody* bossed = box;
  for (int index = 0; index < 12; ++index)
    bossed = ZIMCreateBoss(bossed, ZIMProfile::Circle(14 + 24 * (index % 4), 12 + 18 * (index / 4), 5), 40, 10);
  ZIMBody* work = factory.CreateBody();
  auto* copy = static_cast<ZIMShell*>(work->CopyDomain(bossed->GetFirstShell()));
  work->AddDomain(copy);
  ASSERT_GE(copy->GetNbCells(), 32);
  const auto expectClosed = [&](bool iClosed, const char* iAfter) {
    EXPECT_EQ(copy->IsClosed(), iClosed) << iAfter;
    EXPECT_EQ(copy->IsClosed(), !ZIMBody::HasBorderCells(copy)) << iAfter;
  };
  expectClosed(true, "the copy");

  ZIMFace* plate = nullptr;
  for (ZIMFace* face : copy->GetFaces())
    if (!plate || face->GetNbLoops() > plate->GetNbLoops()) plate = face;
  ASSERT_EQ(plate->GetNbLoops(), 13);
  ZIMFace* disk = FaceCenteredAt(bossed, {14, 12, 50});
  const short side = copy->GetCellOrientation(disk);
  copy->RemoveCell(disk);
  expectClosed(false, "a boss's top taken out");
  copy->AddCell(disk, side);
  expectClosed(true, "the boss's top put back");

  // The plate replaced by a copy with new loops, then by a new face that takes the copy's loops one by one.
  ZIMFace* copied = work->CopyFace(plate);
  copy->ReplaceCell(plate, copied);
  expectClosed(true, "the plate copied");
  ZIMFace* rebuilt = work->CreateFace();
  rebuilt->SetSurface(copied->GetSurface(), copied->GetOrientation());
  const std::vector<ZIMDomain*> loops(copied->GetBoundingDomains().begin(), copied->GetBoundingDomains().end());
  for (ZIMDomain* loop : loops) rebuilt->AddLoop(static_cast<ZIMLoop*>(loop), loop->GetLocation());
  copy->ReplaceCell(copied, rebuilt);
  expectClosed(true, "the plate rebuilt from its loops");
  // The same again with the loops taken all at once, and the shell turned over, which moves every use.
  ZIMFace* retaken = work->CreateFace();
  retaken->SetSurface(rebuilt->GetSurface(), rebuilt->GetOrientation());
  std::vector<std::pair<ZIMLoop*, ZIMLocation>> held;
  for (ZIMDomain* loop : rebuilt->GetBoundingDomains())
    held.emplace_back(static_cast<ZIMLoop*>(loop), loop->GetLocation());
  retaken->AddLoops(held);
  expectClosed(false, "the loops taken from the plate at once");
  copy->ReplaceCell(rebuilt, retaken);
  expectClosed(true, "the plate replaced by the face that took them");
  copy->Invert();
  expectClosed(true, "the shell turned over");
  rebuilt = retaken;

  // A hole's loop edited in the rebuilt face.
  ZIMLoop* hole = rebuilt->GetLoop(rebuilt->GetNbLoops());
  short edgeSide = 0;
  ZIMEdge* edge = hole->GetEdge(1, &edgeSide);
  hole->RemoveCell(edge);
  expectClosed(false, "an edge taken out of a hole");
  hole->AddCell(edge, edgeSide);
  expectClosed(true, "the edge put back");
  // An edge taken out of the middle of the plate's outer loop and put back in its place: the loop keeps the uses at
  // its two ends.
  ZIMLoop* outer = rebuilt->GetLoop(1);
  ASSERT_GE(outer->GetNbCells(), 4);
  const auto orientedAt = [&](int iPosition) {
    const ZIMCellUse& use = outer->GetUse(iPosition);
    return ZIMOrientedCell{use.cell, use.orientation, use.pcurve};
  };
  const ZIMOrientedCell firstAndMiddle[] = {orientedAt(1), orientedAt(2)};
  outer->ReplaceUse(2, {});
  expectClosed(false, "an edge taken out of the middle of the outer loop");
  outer->ReplaceUse(1, firstAndMiddle);
  expectClosed(true, "the edge put back in its place");
  // Edits that keep some uses at a loop's ends and change the others: a use repeated in place, a loop emptied and
  // filled again, a loop moved to another face and back.
  const ZIMOrientedCell second = orientedAt(2);
  const ZIMOrientedCell secondTwice[] = {second, second};
  std::vector<ZIMOrientedCell> holeUses;
  for (int position = 1; position <= hole->GetNbCells(); ++position) {
    const ZIMCellUse& use = hole->GetUse(position);
    holeUses.push_back({use.cell, use.orientation, use.pcurve});
  }
  ZIMFace* diskCopy = work->CopyFace(disk);
  struct Edit {
    const char* name;
    std::function<void()> apply;
    bool isClosed;
  };
  const std::vector<Edit> edits{
      {"the boss's top copied", [&] { copy->ReplaceCell(disk, diskCopy); }, true},
      {"a use of the outer loop repeated in place", [&] { outer->ReplaceUse(2, secondTwice); }, true},
      {"the edge and its repeated use taken out of the outer loop", [&] { outer->RemoveCell(second.cell); }, false},
      {"the edge put back once", [&] { outer->ReplaceUse(1, firstAndMiddle); }, true},
      {"a hole's loop emptied",
       [&] {
         while (hole->GetNbCells() > 0) hole->ReplaceUse(1, {});
       },
       false},
      {"the hole's loop filled again", [&] { hole->AppendUses(holeUses); }, true},
      {"the hole's loop moved to the boss's top",
       [&] {
         rebuilt->RemoveLoop(hole);
         diskCopy->AddLoop(hole);
       },
       true},
      {"the hole's loop moved back",
       [&] {
         diskCopy->RemoveLoop(hole);
         rebuilt->AddLoop(hole);
       },
       true},
  };
  for (const Edit& edit : edits) {
    edit.apply();
    expectClosed(edit.isClosed, edit.name);
  }
  copy->RemoveCell(rebuilt);
  expectClosed(false, "the plate taken out");
}

}  // namespace
