#pragma once

// Ribbons of the offset family laid on the top of the 100 x 60 x 40 box, 10 away from its edges, built from the
// sections that one solution gives along each edge of the top: out for 20, in along the edge, out for 20.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "geometry/ZIMGeoFactory.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "support/body_checks.h"
#include "support/offset_ribbon_family.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

/// A ribbon of the family, with what tests ask of it in the open.
class OpenRib : public OffsetRib {
 public:
  using ZIMTopRib::ComputeDeformation;
  using ZIMTopRib::ComputeHermetisation;
  using ZIMTopRib::RecordAllCreatedEdges;
  using ZIMTopRib::RibbonIsSmallerThanGap;
  using ZIMTopRib::UpdateExportedPart;

  /// The record of the joint before a section.
  ZIMJointRecord& GetJoint(int iIndex) { return _Connexions[iIndex]; }
};

/// Each test leaves the box as it found it.
class RibbonOnBoxTest : public testing::Test {
 protected:
  RibbonOnBoxTest()
      : _Box(ZIMCreateBox(&_Factory, 100, 60, 40)),
        _Snapshot(_Box),
        _Scene(std::make_unique<OffsetScene>(_Box, OffsetLaw{10, 20})) {}

  ~RibbonOnBoxTest() override {
    _Ribbons.clear();
    _Scene.reset();
    EXPECT_TRUE(_Snapshot.IsUnchanged());
    ExpectValidSolid(_Box, 100 * 60 * 40);
  }

  ZIMFace* Top() const { return _Scene->FindFace({50, 30, 40}); }
  /// The side of the box that holds the point (x, y) at mid height.
  ZIMFace* Side(double iX, double iY) const { return _Scene->FindFace({iX, iY, 20}); }
  ZIMFace* Front() const { return Side(50, 0); }

  /// The pieces of the one solution on the top and another face.
  ZIMListPtrZIMTopRibNuplet Solve(ZIMFace* iOther) {
    ZIMArrayOfNupletsLists lists;
    _Scene->MakeSection(Top(), iOther)->ComputeNuplets(kForward, lists);
    EXPECT_EQ(lists.GetNbLists(), 1);
    return lists.IsEmpty() ? ZIMListPtrZIMTopRibNuplet() : lists.GetList(1);
  }

  /// Sections without tracks, which only the macro tool knows of.
  ZIMListPtrZIMTopRibNuplet MakeSections(int iCount) {
    ZIMListPtrZIMTopRibNuplet sections;
    for (int count = 0; count < iCount; ++count) sections.Append(_Scene->MakeSection(Top(), Front()));
    return sections;
  }

  /// The ribbon takes the sections over; its effective part is iFirst to iLast, by default all.
  OpenRib& MakeRibbon(const ZIMListPtrZIMTopRibNuplet& iSections, int iFirst = 1, int iLast = 0) {
    auto& ribbon = _Ribbons.emplace_back(std::make_unique<OpenRib>());
    ribbon->SetMacroTool(_Scene->GetMacroTool());
    ribbon->SetList(iSections, iFirst, iLast == 0 ? iSections.Size() : iLast, kForward);
    return *ribbon;
  }

  /// The ribbon along the front edge, its section that is in cut in two halves that share their tracks: out, in, in,
  /// out, of 20, 50, 50 and 20.
  OpenRib& MakeFrontRibbonWithSharedTracks() {
    ZIMListPtrZIMTopRibNuplet pieces = Solve(Front());
    ZIMTopRibNuplet* in = pieces[2];
    ZIMCrvParam start, end;
    EXPECT_TRUE(in->GetEndParam(kAtStart, 1, start));
    EXPECT_TRUE(in->GetEndParam(kAtEnd, 1, end));
    ZIMTopRibNuplet* second = nullptr;
    in->SplitAtParam(ZIMCrvParam(0.5, start, end), 1, second);
    EXPECT_TRUE(second);
    pieces.InsertAt(3, second);
    return MakeRibbon(pieces);
  }

  static double XAt(ZIMTopRibNuplet* iSection, int iEnd, int iSupport) {
    return iSection->GetEndVertex(iEnd, iSupport)->GetMathPoint().GetX();
  }

  ZIMGeoFactory _Factory;
  ZIMBody* _Box;
  BodySnapshot _Snapshot;
  std::unique_ptr<OffsetScene> _Scene;
  /// Deleted before the macro tool.
  std::vector<std::unique_ptr<OpenRib>> _Ribbons;
};
