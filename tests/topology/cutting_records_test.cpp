/*
 * Tests the records that say a guest cell lies on a host cell, in the context of a face where one
 * is given. A record is found by guest, host and context together, goes when one of these cells
 * goes, and may stay in store but inactive. The tests follow records through merging, removal,
 * freezing, the end of a scope and the copying of a face.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMCuttingScope.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMSmartBodyDuplicator.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

class CuttingStore : public testing::Test {
 protected:
  ZIMCutting* RecordOnEdge(ZIMVertex* iGuest, ZIMFace* iContext) {
    // Halfway along the edge, whatever its limits are.
    ZIMGeometry* point = _Factory.CreatePointOnEdgeCurve(_Edge->GetCurve(), ZIMCrvParam(0.5, _Edge->GetLimits()));
    return ZIMTopCutting::Set({.guest = iGuest, .host = _Edge, .context = iContext, .position = point});
  }
  int CountActive() { return ZIMTopCutting::GetNbActiveCuttings(&_Factory); }

  ZIMGeoFactory _Factory;
  ZIMBody* _Box = ZIMCreateBox(&_Factory, 100, 60, 40);
  ZIMBody* _Work = _Factory.CreateBody();
  ZIMFace* _Face = _Box->GetFaces().First();
  ZIMEdge* _Edge = _Face->GetEdges().First();
};

TEST_F(CuttingStore, KeysCollapseAndARecordGoesWithAnyOfItsCells) {
  const FactoryLeakCheck leaks(&_Factory);
  ZIMVertex *kept = _Work->CreateVertex(), *merged = _Work->CreateVertex();
  ZIMFace* context = _Work->CreateFace();
  const ZIMCutting* first = RecordOnEdge(kept, _Face);
  EXPECT_EQ(RecordOnEdge(kept, _Face), first);
  // The start vertex already bounds the edge, so there is nothing to record.
  EXPECT_EQ(RecordOnEdge(_Edge->GetStartVertex(), _Face), nullptr);
  RecordOnEdge(merged, _Face);
  RecordOnEdge(merged, context);
  ZIMTopCutting::Set({.guest = merged, .host = kept, .context = _Face});
  EXPECT_EQ(CountActive(), 4);
  // Lying in a record does not count as a use of the cell.
  EXPECT_EQ(kept->GetUseCount(), 0);

  ZIMTopCutting::PassToMerged(merged, kept);
  // Of the three records of merged, the one in _Face falls together with that of kept, the one on
  // kept would make a vertex lie on itself, and the one in context passes over, which leaves two.
  EXPECT_EQ(CountActive(), 2);
  _Factory.Remove(context);
  EXPECT_EQ(kept->GetGuestCuttings().size(), 1u);

  // Must come before the count: one record is left until here, and after this call there is none.
  EXPECT_TRUE(leaks.IsClean());
  EXPECT_EQ(CountActive(), 0);
  EXPECT_TRUE(_Edge->GetHostedCuttings().empty());
}

TEST_F(CuttingStore, AFaceThatGoesTakesWhatItHostsAndFramesOutOfTheOtherCellsLists) {
  const FactoryLeakCheck leaks(&_Factory);
  ZIMFace* doomed = _Work->CreateFace();
  ZIMEdge* lying = _Work->CreateEdge();
  ZIMVertex *kept = _Work->CreateVertex(), *framed = _Work->CreateVertex(), *both = _Work->CreateVertex();
  ZIMCutting* first = RecordOnEdge(kept, _Face);
  RecordOnEdge(framed, doomed);
  ZIMTopCutting::Set({.guest = lying, .host = doomed});
  ZIMTopCutting::Set({.guest = both, .host = doomed});
  ZIMCutting* last = RecordOnEdge(both, _Face);
  ASSERT_EQ(CountActive(), 5);

  _Factory.Remove(doomed);
  // Three records go, one framed by the doomed face and two hosted by it; the first and last keep
  // their order.
  EXPECT_EQ(_Edge->GetHostedCuttings(), (ZIMCuttingRecords{first, last}));
  EXPECT_EQ(_Face->GetContextCuttings(), (ZIMCuttingRecords{first, last}));
  EXPECT_TRUE(framed->GetGuestCuttings().empty());
  EXPECT_TRUE(lying->GetGuestCuttings().empty());
  EXPECT_THAT(both->GetGuestCuttings(), testing::ElementsAre(last));
  EXPECT_EQ(ZIMTopCutting::GetActiveCuttings(&_Factory), (std::vector<ZIMCutting*>{first, last}));
  EXPECT_TRUE(leaks.IsClean());
}

TEST_F(CuttingStore, AScopeEndsItsOwnCutsAndFreezingThoseOfTheGuest) {
  ZIMVertex *older = _Work->CreateVertex(), *heir = _Work->CreateVertex(), *newer = _Work->CreateVertex();
  RecordOnEdge(older, _Face);
  {
    const ZIMCuttingScope scope(&_Factory);
    ZIMTopCutting::InheritAsGuest(older, heir);
    RecordOnEdge(newer, _Face);
  }
  // The heir's record was made inside the scope but comes from an older one, so it stays active,
  // unlike that of newer.
  EXPECT_TRUE(ZIMTopCutting::Find(heir, _Edge, _Face)->IsActive());
  EXPECT_FALSE(ZIMTopCutting::Find(newer, _Edge, _Face)->IsActive());
  EXPECT_TRUE(newer->LiesOn(_Box));

  older->Freeze();
  // Two were active, those of older and heir; freezing older ends its own.
  EXPECT_EQ(CountActive(), 1);
}

TEST_F(CuttingStore, AFaceIsCopiedOnlyForAPendingCutWhichFollowsIt) {
  const BodySnapshot input(_Box);
  _Box->GetFirstShell()->Touch(_Box);
  _Work->CreateSmartDuplicator(_Box)->Run();
  ZIMShell* shell = _Work->GetFirstShell();
  ZIMVertex *lying = _Work->CreateVertex(), *cutting = _Work->CreateVertex();
  // An inactive record is no reason to copy the face, so the next call returns the face itself.
  ZIMTopCutting::SetActive(RecordOnEdge(lying, _Face), false);
  EXPECT_EQ(_Face->SmartDuplicate(_Work, shell), _Face);

  RecordOnEdge(cutting, _Face);
  // Now an active cut is pending. The copy takes the face's place in the shell and the active
  // record with it, while the inactive one stays with the original.
  const ZIMFace* copy = _Face->SmartDuplicate(_Work, shell);
  ASSERT_NE(copy, _Face);
  EXPECT_EQ(shell->GetFace(1), copy);
  EXPECT_NE(ZIMTopCutting::Find(cutting, _Edge, copy), nullptr);
  EXPECT_EQ(ZIMTopCutting::Find(cutting, _Edge, _Face), nullptr);
  EXPECT_NE(ZIMTopCutting::Find(lying, _Edge, _Face), nullptr);
  ExpectValidSolid(_Work, 240000);
  EXPECT_TRUE(input.IsUnchanged());
}

}  // namespace
