#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMQRXJournalItem.h"
#include "geometry/ZIMQRXJournalList.h"
#include "math/constants.h"
#include "support/body_checks.h"
#include "support/gapped_bodies.h"
#include "support/offset_ribbon_family.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topops/body_builders.h"

namespace {

constexpr double kTolerance = 1e-6;

/// A propagated ribbon of the family on a prism, which the tests cut up and put together again.
class SectionListTest : public testing::Test {
 protected:
  ~SectionListTest() override {
    _Ribbon.reset();
    if (_Scene) {
      _Scene->DeleteMacroTool();
      EXPECT_EQ(_Scene->CountNewEdges(), 0);
    }
    _Scene.reset();
    if (!_Body) return;
    EXPECT_EQ(CountCuttingRecords(_Body), 0);
    EXPECT_TRUE(_Snapshot->IsUnchanged());
    EXPECT_TRUE(_Leaks->IsClean());
  }

  /// Along the top of the slot, 10 from its border: back, half circle, front.
  void GrowOnSlot() {
    Grow(ZIMCreatePrism(&_Factory, ZIMProfile{{0, 0}, {100, 0}, ZIMProfile::Arc(130, 30), {100, 60}, {0, 60}}, 40),
         OffsetLaw{10, 20}, {50, 30, 40}, {50, 0, 20});
  }
  /// Along the top of the block whose front stands off its rounded corner by a gap, 2 from its border.
  void GrowOnPartedBlock() {
    Grow(CreatePartedTangentBlock(&_Factory, kSampleGap), OffsetLaw{2, 5}, {10, 5, 10}, {8, -kSampleGap, 5});
  }

  void Grow(ZIMBody* iBody, const OffsetLaw& iLaw, const ZIMMathPoint& iTop, const ZIMMathPoint& iSide) {
    _Body = iBody;
    _Snapshot = std::make_unique<BodySnapshot>(iBody);
    _Leaks = std::make_unique<FactoryLeakCheck>(&_Factory);
    _Scene = std::make_unique<OffsetScene>(iBody, iLaw);
    _Ribbon = _Scene->StartRibbon(_Scene->FindFace(iTop), _Scene->FindFace(iSide));
    ASSERT_TRUE(_Ribbon);
    OffsetScene::Propagate(*_Ribbon);
  }

  /// The first section of the effective part whose support 2 lies on a cylinder.
  int FindCornerSection() const {
    for (int index = _Ribbon->GetStartOfRib(); index <= _Ribbon->GetEndOfRib(); ++index) {
      const ZIMFace* side = ZIMCast<ZIMFace>(_Ribbon->GetNuplet(index)->GetSupp(2)->GetSuppCell());
      if (side && ZIMCast<ZIMCylinder>(side->GetSurface())) return index;
    }
    return 0;
  }

  /// The length of a section's track between its ends.
  double TrackLength(int iIndex, int iSupport) const {
    const ZIMTopRibNuplet* section = _Ribbon->GetNuplet(iIndex);
    const ZIMEdgeCurve* curve = section->GetTrackEdge(iSupport)->GetCurve();
    const auto param = [&](int iEnd) {
      return section->GetEndVertex(iEnd, iSupport)->GetMacroPoint()->GetPointOnCurve(curve)->GetParam(curve);
    };
    return curve->GetLength(param(kAtStart), param(kAtEnd));
  }

  /// The effective part is a chain: each section starts at the end vertices of the one before, and is in.
  void ExpectChain(int iNbSections, const double (&iLengths)[2]) {
    const int start = _Ribbon->GetStartOfRib(), end = _Ribbon->GetEndOfRib();
    ASSERT_EQ(end - start + 1, iNbSections);
    double lengths[] = {0, 0};
    for (int index = start; index <= end; ++index) {
      SCOPED_TRACE(index);
      for (int support = 1; support <= 2; ++support) {
        EXPECT_EQ(_Ribbon->GetNuplet(index)->GetSolTypeOnSupport(support), kSolIn);
        lengths[support - 1] += TrackLength(index, support);
        if (index < end) {
          EXPECT_EQ(_Ribbon->GetNuplet(index)->GetEndVertex(kAtEnd, support),
                    _Ribbon->GetNuplet(index + 1)->GetEndVertex(kAtStart, support));
        }
      }
    }
    EXPECT_NEAR(lengths[0], iLengths[0], kTolerance);
    EXPECT_NEAR(lengths[1], iLengths[1], kTolerance);
  }

  /// The joints of the effective part that hold a record.
  std::vector<int> JointsWithRecords() const {
    std::vector<int> joints;
    for (int index = _Ribbon->GetStartOfRib() + 1; index <= _Ribbon->GetEndOfRib(); ++index)
      if (_Ribbon->GetJointRecord(index)) joints.push_back(index);
    return joints;
  }

  ZIMGeoFactory _Factory;
  ZIMBody* _Body = nullptr;
  std::unique_ptr<BodySnapshot> _Snapshot;
  std::unique_ptr<FactoryLeakCheck> _Leaks;
  std::unique_ptr<OffsetScene> _Scene;
  std::unique_ptr<OffsetRib> _Ribbon;
};

constexpr double kSlotLengths[] = {200 + ZIMPI * 20, 200 + ZIMPI * 30};

TEST_F(SectionListTest, ASplitSectionGivesTwoHalvesThatShareTheirCut) {
  GrowOnSlot();
  ExpectChain(3, kSlotLengths);
  const int corner = FindCornerSection();
  ASSERT_NE(corner, 0);
  const int end = _Ribbon->GetEndOfRib();
  ZIMCrvParam start, stop;
  _Ribbon->GetNuplet(corner)->GetEndParam(kAtStart, 1, start);
  _Ribbon->GetNuplet(corner)->GetEndParam(kAtEnd, 1, stop);

  int first = 0, second = 0;
  ASSERT_TRUE(_Ribbon->Split(corner, ZIMCrvParam(0.5, start, stop), 1, first, second, true, nullptr, false));
  EXPECT_EQ(first, corner);
  EXPECT_EQ(second, corner + 1);
  EXPECT_EQ(_Ribbon->GetEndOfRib(), end + 1);
  ExpectChain(4, kSlotLengths);
  // The half circles are cut at their middle, where the tracks are farthest along x.
  const ZIMMathPoint cuts[] = {{120, 30, 40}, {130, 30, 30}};
  for (int support = 1; support <= 2; ++support) {
    SCOPED_TRACE(support);
    EXPECT_LT(_Ribbon->GetNuplet(first)->GetEndVertex(kAtEnd, support)->GetMathPoint().DistanceTo(cuts[support - 1]),
              kTolerance);
    EXPECT_NEAR(TrackLength(first, support), TrackLength(second, support), kTolerance);
    // The tracks themselves were cut: each half has its own.
    EXPECT_NE(_Ribbon->GetNuplet(first)->GetTrack(support), _Ribbon->GetNuplet(second)->GetTrack(support));
  }
}

TEST_F(SectionListTest, ARecordStaysWithItsJointWhenSectionsComeAndGo) {
  GrowOnPartedBlock();
  std::vector<int> joints = JointsWithRecords();
  ASSERT_EQ(joints.size(), 1u);
  const int corner = FindCornerSection();
  ASSERT_NE(corner, 0);
  // The record lies between the corner and the front, which follows or precedes it.
  const int front = joints.front() == corner ? corner - 1 : corner + 1;
  ASSERT_EQ(std::max(front, corner), joints.front());

  int first = 0, second = 0;
  ZIMCrvParam start, stop;
  _Ribbon->GetNuplet(front)->GetEndParam(kAtStart, 1, start);
  _Ribbon->GetNuplet(front)->GetEndParam(kAtEnd, 1, stop);
  ASSERT_TRUE(_Ribbon->Split(front, ZIMCrvParam(0.5, start, stop), 1, first, second, true, nullptr, false));
  const int newCorner = FindCornerSection();
  joints = JointsWithRecords();
  ASSERT_EQ(joints.size(), 1u);
  EXPECT_EQ(joints.front(), front < corner ? newCorner : newCorner + 1);

  // Taking the sections beyond the corner out and putting them back leaves the ribbon as it was.
  const std::vector<ZIMTopRibNuplet*> before(_Ribbon->GetNupletList().begin(), _Ribbon->GetNupletList().end());
  const int end = _Ribbon->GetEndOfRib();
  int index = newCorner + 1, outStart = 0, outEnd = 0;
  ZIMListPtrZIMTopRibNuplet beyond = _Ribbon->ExtractFrom(index, kForward, outStart, outEnd);
  EXPECT_EQ(_Ribbon->GetEndOfRib(), std::min(end, newCorner + 1));
  int from = 1, to = beyond.Size();
  index = _Ribbon->GetSize();
  _Ribbon->InsertAt(index, kForward, nullptr, beyond, from, to, false, nullptr);
  _Ribbon->SetEndOfRib(end, kForward);
  EXPECT_EQ(std::vector<ZIMTopRibNuplet*>(_Ribbon->GetNupletList().begin(), _Ribbon->GetNupletList().end()), before);
  EXPECT_EQ(JointsWithRecords(), joints);

  // Removing all beyond the corner ends the ribbon there.
  index = newCorner;
  _Ribbon->RemoveFrom(index, kForward, false);
  EXPECT_EQ(_Ribbon->GetSize(), newCorner);
  EXPECT_EQ(_Ribbon->GetEndOfRib(), newCorner);
  for (int support = 1; support <= 2; ++support)
    EXPECT_EQ(_Ribbon->GetNuplet(newCorner)->ReadContactType(kAtEnd, support), kContactNotComputed);
}

TEST_F(SectionListTest, TheExportOfARibbonGrownOverSeveralFacesIsOneJournaledWirePerSupport) {
  GrowOnSlot();
  ZIMQRXJournalList journal(_Scene->GetConfig());
  ZIMListPtrZIMDomain wires;
  _Ribbon->ExportRibbonTracks(&journal, wires, ZIMTrackSelection::kRollingAndIn, _Ribbon->GetStartOfRib(),
                              _Ribbon->GetEndOfRib(), nullptr, false, 0, false);

  ASSERT_EQ(wires.Size(), 2);
  EXPECT_TRUE(IsValidOpenBody(_Scene->GetCreationBody()));
  ZIMListPtrZIMEdge exported;
  for (int support = 1; support <= 2; ++support) {
    SCOPED_TRACE(support);
    const ZIMWire* wire = ZIMCast<ZIMWire>(wires[support]);
    ASSERT_TRUE(wire);
    EXPECT_TRUE(_Scene->GetCreationBody()->HasDomain(wire));
    ASSERT_EQ(wire->GetNbCells(), 3);
    double length = 0;
    for (int position = 1; position <= wire->GetNbCells(); ++position) {
      ZIMEdge* edge = wire->GetEdge(position);
      exported.Append(edge);
      length += edge->GetLength();
      // Created once, from faces of the body among which is the one that it lies on.
      ZIMListPtrZIMQRXJournalItem items;
      journal.SearchReportsAbout(edge, items);
      items.RemoveIf([&](const ZIMQRXJournalItem* iItem) { return iItem->GetConstructedObject() != edge; });
      ASSERT_EQ(items.Size(), 1);
      EXPECT_TRUE(ZIMQRXJournal::IsCreation(items.First()->GetType()));
      const ZIMListPtrZIMGeometry sources = items.First()->GetFirstObjs();
      for (ZIMGeometry* source : sources) EXPECT_TRUE(_Body->GetFaces().Contains(ZIMCast<ZIMFace>(source)));
      const ZIMMathPoint middle = edge->GetCurve()->EvalPoint(ZIMCrvParam(0.5, edge->GetLimits()));
      EXPECT_TRUE(sources.Contains(_Scene->FindFace(middle)));
    }
    // A chain from the back, round the end, to the front: the tracks of the three sections, whole.
    EXPECT_NEAR(length, kSlotLengths[support - 1], kTolerance);
  }
  for (const ZIMQRXJournalItem* item : journal.GetItems()) {
    if (const ZIMEdge* edge = ZIMCast<ZIMEdge>(item->GetConstructedObject())) {
      EXPECT_TRUE(exported.Contains(edge));
    }
  }
  // The wires are the caller's: they go, and with them what they cut.
  for (ZIMDomain* wire : wires) {
    _Scene->GetCreationBody()->RemoveDomain(wire);
    _Factory.Remove(wire, ZIMRemoveMode::kWithDependencies);
  }
}

}  // namespace
