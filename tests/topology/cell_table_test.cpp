#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "geometry/ZIMGeoFactory.h"
#include "support/gapped_bodies.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/small_bodies.h"
#include "topops/body_builders.h"

namespace {

class CellTable : public testing::Test {
 protected:
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  ZIMFace* top = FaceCenteredAt(box, {50, 30, 40});
  ZIMEdge* edge = EdgeCenteredAt(box, {50, 0, 40});
};

// Every cell of any dimension that some body holds, and a free edge and a free face, asked of every body's table of
// each dimension: the table answers as the body's own listing of its cells.
TEST_F(CellTable, AnswersAsTheListingOfTheBodysCells) {
  ZIMBody* lid = ZIMCreateOpenShell(box, {top});
  ZIMBody* rail = CreateBodyMonoWireMonoEdge(edge, &factory);
  ZIMBody* work = factory.CreateBody();
  work->AddDomain(box->GetDomain(1));
  ZIMEdge* loose = work->CreateEdge();
  loose->SetVertex(edge->GetStartVertex(), kSideStart);
  ZIMFace* copy = work->CopyFace(top);
  const std::vector<ZIMBody*> bodies{box, lid, rail, work};

  std::vector<ZIMCell*> asked{nullptr, loose, copy};
  for (const ZIMBody* body : bodies) {
    for (int dimension = kVertexDimension; dimension <= kVolumeDimension; ++dimension) {
      ZIMListPtrZIMCell cells;
      body->GetAllCells(dimension, cells);
      asked.insert(asked.end(), cells.begin(), cells.end());
    }
  }
  for (const ZIMBody* body : bodies) {
    for (int dimension = kVertexDimension; dimension <= kVolumeDimension; ++dimension) {
      ZIMListPtrZIMCell listed;
      body->GetAllCells(dimension, listed);
      const std::unique_ptr<ZIMCellHashTable> table = body->GetCellHashTable(dimension);
      for (const ZIMCell* cell : asked) {
        EXPECT_EQ(table->Contains(cell), cell && listed.Contains(const_cast<ZIMCell*>(cell)))
            << "body " << body->GetTag() << ", dimension " << dimension << ", cell " << (cell ? cell->GetTag() : 0);
      }
    }
  }
}

// The table asks the body when it is asked: an edit of the body after a first answer shows in the next one.
TEST_F(CellTable, FollowsTheBodysEdits) {
  ZIMBody* work = factory.CreateBody();
  ZIMDomain* shell = box->GetDomain(1);
  work->AddDomain(shell);
  const std::unique_ptr<ZIMCellHashTable> edges = work->GetCellHashTable(kEdgeDimension);
  const std::unique_ptr<ZIMCellHashTable> faces = work->GetCellHashTable(kFaceDimension);
  ASSERT_TRUE(edges->Contains(edge) && faces->Contains(top));

  work->RemoveDomain(shell);
  EXPECT_FALSE(edges->Contains(edge) || faces->Contains(top));
  work->AddDomain(shell);
  EXPECT_TRUE(edges->Contains(edge) && faces->Contains(top));
}

// A removed body's domains no longer lead up to it, so its cells are listed when its table is made.
TEST_F(CellTable, ARemovedBodyAnswersForTheCellsItHeld) {
  ZIMCreateOpenShell(box, {top});
  factory.Remove(box, ZIMRemoveMode::kWithDependencies);
  ASSERT_TRUE(box->IsRemoved() && !top->IsRemoved());
  EXPECT_FALSE(edge->IsInBody(box));
  EXPECT_TRUE(box->GetCellHashTable(kEdgeDimension)->Contains(edge));
  EXPECT_TRUE(box->GetCellHashTable(kFaceDimension)->Contains(top));
}

}  // namespace
