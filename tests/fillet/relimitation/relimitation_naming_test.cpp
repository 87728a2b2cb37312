// The journal info numbers that the fillet relimitation gives to the edges it makes, and the life of an empty fillet
// relimitation. The edges and faces are those of the box [0, 100] x [0, 60] x [0, 40].

#include <gtest/gtest.h>

#include <memory>

#include "base/faults.h"
#include "fillet/relimitation/ZIMLocalSelection.h"
#include "fillet/relimitation/ZIMRlmBlend.h"
#include "fillet/relimitation/ZIMRlmRibEdgesNamerAutoFillet.h"
#include "fillet/relimitation/ZIMRlmRibEdgesNamerMin.h"
#include "fillet/relimitation/ZIMRlmRibEdgesNamerPunch.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalItem.h"
#include "geometry/ZIMQRXJournalList.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topops/body_builders.h"

namespace {

class RelimitationNaming : public testing::Test {
 protected:
  RelimitationNaming() : _Box(ZIMCreateBox(&_Factory, 100, 60, 40)) {
    _Faces = _Box->GetFaces();
    _Edges = _Box->GetEdges();
  }

  /// The info number of the one item that reports the edge, 0 for none.
  int InfoOf(ZIMEdge* iEdge) const {
    ZIMListPtrZIMQRXJournalItem items;
    _Journal.SearchReportsAbout(iEdge, items);
    if (items.Size() != 1) return 0;
    const auto info = items[1]->GetAssociatedInfo();
    return info ? info->GetNumber() : 0;
  }

  ZIMGeoFactory _Factory;
  ZIMBody* _Box;
  ZIMListPtrZIMFace _Faces;
  ZIMListPtrZIMEdge _Edges;
  ZIMQRXJournalList _Journal;
};

TEST_F(RelimitationNaming, AutoFilletNamesAfterTheScar) {
  ZIMRlmRib ribbon;
  ribbon.SetNumScar(3);
  ZIMRlmRibEdgesNamerAutoFillet namer;
  ZIMListPtrZIMGeometry parents{_Faces[1]};
  namer.ReportCreation(&_Journal, parents, _Edges[1], &ribbon, 1);
  namer.ReportCreationForOutNuplet(&_Journal, parents, _Edges[2], 7);
  EXPECT_EQ(InfoOf(_Edges[1]), 103);
  EXPECT_EQ(InfoOf(_Edges[2]), 207);

  // Without ribbon nothing is reported, and the null hook hears of it.
  const std::size_t reports = ZIMGetNullReportCount();
  namer.Clone()->ReportCreation(&_Journal, parents, _Edges[3], nullptr, 1);
  EXPECT_EQ(InfoOf(_Edges[3]), 0);
  EXPECT_EQ(ZIMGetNullReportCount(), reports + 1);
}

TEST_F(RelimitationNaming, MinNamesAfterTheRankFromWhereTheSupportRibbonStarted) {
  // A support ribbon over its sections 1 to 5; the edge of section 3.
  ZIMRlmRib ribbon;
  ribbon.SetStartOfRib(1);
  ribbon.SetEndOfRib(5, 1);
  const struct { int direction, endSide, info; } cases[] = {{1, 2, 4}, {1, 1, -4}, {-1, 2, 4}, {-1, 0, 4}, {1, 0, 4}};
  int edge = 1;
  for (const auto& [direction, endSide, info] : cases) {
    const ZIMRlmRibEdgesNamerMin namer(direction, endSide);
    ZIMListPtrZIMGeometry parents{_Faces[1]};
    namer.Clone()->ReportCreation(&_Journal, parents, _Edges[edge], &ribbon, 3);
    EXPECT_EQ(InfoOf(_Edges[edge]), info) << direction << " " << endSide;
    ++edge;
  }
  // Section 1 counts as 2 from the start, and as 6 from the end.
  ZIMListPtrZIMGeometry parents{_Faces[1]};
  ZIMRlmRibEdgesNamerMin(1, 2).ReportCreation(&_Journal, parents, _Edges[edge], &ribbon, 1);
  ZIMRlmRibEdgesNamerMin(-1, 2).ReportCreation(&_Journal, parents, _Edges[edge + 1], &ribbon, 1);
  EXPECT_EQ(InfoOf(_Edges[edge]), 2);
  EXPECT_EQ(InfoOf(_Edges[edge + 1]), 6);
}

TEST_F(RelimitationNaming, PunchReportsItsOwnParents) {
  const ZIMRlmRibEdgesNamerPunch namer(_Faces[1], _Faces[2]);
  ZIMListPtrZIMGeometry given{_Faces[3]};
  namer.Clone()->ReportCreation(&_Journal, given, _Edges[1], nullptr, 1);
  EXPECT_EQ(InfoOf(_Edges[1]), 1);
  ZIMListPtrZIMGeometry origins;
  _Journal.FindFirsts(_Edges[1], origins);
  ASSERT_EQ(origins.Size(), 2);
  EXPECT_TRUE(origins.Contains(_Faces[1]));
  EXPECT_TRUE(origins.Contains(_Faces[2]));
}

TEST(FilletRelimitation, EmptyRelimitationCleansTwiceAndWaitsForNothing) {
  ZIMRlmBlend relimitation;
  EXPECT_FALSE(relimitation.HasSplittingEdges());
  // No re-propagation order exists before the loop ran: no end is put off.
  EXPECT_FALSE(relimitation.CheckIfAnotherRibIsToActivate(1, 1));
  ZIMListPtrZIMLocalSelection selections;
  relimitation.GetContactsForIgnoreSharpEdge(selections);
  EXPECT_TRUE(selections.IsEmpty());
  relimitation.Clean();
  relimitation.Clean();
  EXPECT_EQ(relimitation.GetNumberOfRibs(), 0);
  EXPECT_EQ(relimitation.GetBlendTopOp(), nullptr);
}

}  // namespace
