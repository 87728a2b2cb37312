// The iso-topological marks of the initial sections of an edge fillet on the convex box edge, the concave edge of an L
// and the top edge of a half cylinder: whether the border of each support face, walked from where the section leaves
// it at one end to where it leaves it at the other, reaches an edge. A test of several edges shares each support's walk
// between the edges; the marks it sets must be those that the edges' own walks, one by one, set, and a walk must not
// outlast its test: the next test, after the supports were turned over, walks the other way round.

#include <gtest/gtest.h>

#include <vector>

#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "support/edge_ball_cases.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"

namespace {

class IsoTopoMatching : public EdgeBallTest {
 protected:
  /// The marks of the section's supports: -1 unset, 0 not matching, 1 matching.
  static std::vector<int> MarksOf(ZIMBlendNuplet& iSection) {
    std::vector<int> marks;
    for (int support = 1; support <= iSection.GetDimension(); ++support)
      marks.push_back(!iSection.IsIsoTopoSpecMatchingSet(support) ? -1 : iSection.IsIsoTopoSpecMatching(support));
    return marks;
  }
  static void ClearMarks(ZIMBlendNuplet& ioSection) {
    for (int support = 1; support <= ioSection.GetDimension(); ++support) ioSection.SetIsoTopoSpecMatching(support, -1);
  }
  /// The marks that the edges' own walks set, one edge after the other, along the sections iStart to iEnd.
  static std::vector<int> MarksEdgeByEdge(ZIMBlendNuplet& ioSection, const ZIMListPtrZIMEdge& iEdges,
                                          ZIMRawCollPV* iSections, int iStart, int iEnd) {
    ClearMarks(ioSection);
    bool isCyclic = false;
    for (ZIMEdge* edge : iEdges)
      ioSection.EdgeMatchingTopo(edge, iSections, &iStart, &iEnd, &isCyclic, true, false, true);
    return MarksOf(ioSection);
  }
  /// The marks that one test of all the edges sets.
  static std::vector<int> MarksOfOneTest(ZIMBlendNuplet& ioSection, ZIMListPtrZIMEdge iEdges, ZIMRawCollPV* iSections,
                                         int iStart, int iEnd) {
    ClearMarks(ioSection);
    ioSection.UpdateIsoTopoSpecmatchings(&iEdges, iSections, iStart, iEnd, false, false);
    return MarksOf(ioSection);
  }
  static void TurnSupportsOver(ZIMBlendNuplet& ioSection) {
    for (int support = 1; support <= ioSection.GetDimension(); ++support)
      ioSection.GetSupp(support)->SwitchOrientation();
  }
};

TEST_P(IsoTopoMatching, ATestOfSeveralEdgesSetsTheMarksOfTheirOwnWalksAndKeepsNoWalkBeyondIt) {
  ZIMBlendRib* ribbon = InitFirstRibbon(10);
  ASSERT_TRUE(ribbon);
  ZIMRawCollPV sections;
  for (int index = ribbon->GetStartOfRib(); index <= ribbon->GetEndOfRib(); ++index)
    sections.Append(ribbon->GetNuplet(index));
  ASSERT_FALSE(sections.IsEmpty());

  // Every edge of the body, in both orders, for the last edge that a support is tested against sets its mark; the
  // filleted edge alone, which one way round the faces reaches and the other does not; and each two edges, in both
  // orders, for a walk shared with the first must still answer for the second: among all the edges, those through
  // which the section leaves the faces match the supports whatever the walk answers for the others.
  ZIMListPtrZIMEdge forward;
  for (ZIMEdge* edge : _Body->GetEdges()) forward.Append(edge);
  ZIMListPtrZIMEdge backward;
  for (int index = forward.Size(); index >= 1; --index) backward.Append(forward[index]);
  ZIMListPtrZIMEdge filleted{_Edge};
  std::vector<ZIMListPtrZIMEdge> pairs;
  for (ZIMEdge* first : forward) {
    for (ZIMEdge* second : forward)
      if (first != second) pairs.push_back({first, second});
  }
  std::vector<const ZIMListPtrZIMEdge*> lists{&forward, &backward, &filleted};
  for (const ZIMListPtrZIMEdge& pair : pairs) lists.push_back(&pair);

  int nbMatching = 0, nbTurnedApart = 0;
  for (int index = 1; index <= sections.Size(); ++index) {
    SCOPED_TRACE(index);
    auto* section = dynamic_cast<ZIMBlendNuplet*>(static_cast<ZIMTopRibNuplet*>(sections[index]));
    ASSERT_TRUE(section);
    for (const ZIMListPtrZIMEdge* edges : lists) {
      const std::vector<int> own = MarksEdgeByEdge(*section, *edges, &sections, 1, sections.Size());
      const std::vector<int> alone = MarksEdgeByEdge(*section, *edges, nullptr, 0, 0);
      EXPECT_EQ(MarksOfOneTest(*section, *edges, &sections, 1, sections.Size()), own);
      EXPECT_EQ(MarksOfOneTest(*section, *edges, &sections, index, index),
                MarksEdgeByEdge(*section, *edges, &sections, index, index));
      for (const int mark : own) nbMatching += mark == 1;

      // Turned over, the walks go the other way round the faces; turned back, a new test walks again, whatever the
      // last one walked.
      TurnSupportsOver(*section);
      const std::vector<int> turned = MarksOfOneTest(*section, *edges, &sections, 1, sections.Size());
      EXPECT_EQ(turned, MarksEdgeByEdge(*section, *edges, &sections, 1, sections.Size()));
      TurnSupportsOver(*section);
      nbTurnedApart += turned != own;
      EXPECT_EQ(MarksOfOneTest(*section, *edges, &sections, 1, sections.Size()), own);
      EXPECT_EQ(MarksEdgeByEdge(*section, *edges, nullptr, 0, 0), alone);
    }
    ClearMarks(*section);
  }
  // The walks reach the filleted edge one way round and not the other, so that the test compares matches as well as
  // refusals, and walks that differ.
  EXPECT_GT(nbMatching, 0);
  EXPECT_GT(nbTurnedApart, 0);
}

INSTANTIATE_TEST_SUITE_P(Edges, IsoTopoMatching,
                         testing::Values(ConvexBoxEdgeBall(), ConcavePrismEdgeBall(), ConvexArcEdgeBall()),
                         EdgeBallCaseName);

}  // namespace
