#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "geometry/ZIMPlane.h"
#include "math/ZIMMathAxis.h"
#include "math/ZIMMathTransformation.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/intersection/ZIMIntersectRib.h"
#include "ribbon/intersection/ZIMRibContact.h"
#include "ribbon/intersection/ZIMRibContactCouple.h"
#include "ribbon/intersection/ZIMShellRibIntersect.h"
#include "ribbon/intersection/intersection_family.h"
#include "support/body_checks.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

constexpr double kTolerance = 1e-6;

/// Two intersection ribbons on the sheet z = 8: along y = 5 (on a sheet x, z) and along x = 5 (on a sheet y, z). Their
/// tracks on the horizontal sheet cross at (5, 5, 8).
class RibbonIntersectorTest : public testing::Test {
 protected:
  RibbonIntersectorTest()
      : _Sheet(Sheet(ZIMMathAxis({0, 0, 8}, {1, 0, 0}, {0, 1, 0}), ZIMSurLimits(-5, -5, 15, 15))),
        _AlongX(Sheet(ZIMMathAxis({0, 5, 0}, {1, 0, 0}, {0, 0, 1}), ZIMSurLimits(-2, 0, 12, 10))),
        _AlongY(Sheet(ZIMMathAxis({5, 0, 0}, {0, 1, 0}, {0, 0, 1}), ZIMSurLimits(-2, 0, 12, 10))),
        _Scene(std::make_unique<IntersectionScene>(_Sheet, _AlongX)) {}

  ~RibbonIntersectorTest() override {
    _Ribbons.clear();
    _Scene.reset();
  }

  ZIMBody* Sheet(const ZIMMathAxis& iAxis, const ZIMSurLimits& iLimits) {
    return ZIMCreateSheet(_Factory.CreatePlane(iAxis.GetPlane()), iLimits);
  }

  /// A ribbon of the sections that the horizontal sheet and the other sheet give; without the middle one, when asked.
  ZIMTopRib& MakeRibbon(ZIMBody* iOther, bool iWithoutMiddle = false) {
    ZIMIntRibNuplet* section = _Scene->MakeSection(_Sheet->GetFaces().First(), 1, iOther->GetFaces().First(), 1);
    ZIMArrayOfNupletsLists lists;
    section->ComputeNuplets(kForward, lists);
    EXPECT_EQ(lists.GetNbLists(), 1);
    auto& ribbon = _Ribbons.emplace_back(std::make_unique<ZIMTopRib>());
    ribbon->SetMacroTool(_Scene->GetMacroTool());
    if (!lists.IsEmpty()) {
      ZIMListPtrZIMTopRibNuplet sections = lists.GetList(1);
      lists.GetList(1).RemoveAll();
      if (iWithoutMiddle && sections.Size() == 3) {
        delete sections[2];
        sections.RemovePosition(2);
      }
      ribbon->SetList(sections, 1, sections.Size(), kForward);
    }
    return *ribbon;
  }

  /// What the intersection of a shell with a ribbon's tracks gives once run: its contacts and the faces they lie on.
  struct ShellCrossing {
    std::vector<std::unique_ptr<ZIMRibContact>> contacts;
    ZIMListPtrZIMFace faces;
  };
  static ShellCrossing RunCrossing(ZIMShellRibIntersect& ioIntersection) {
    ioIntersection.Run();
    ShellCrossing crossing;
    ioIntersection.GetResult(crossing.contacts);
    ioIntersection.GetConstructionFaces(crossing.faces);
    return crossing;
  }

  ZIMGeoFactory _Factory;
  ZIMBody* _Sheet;
  ZIMBody* _AlongX;
  ZIMBody* _AlongY;
  std::unique_ptr<IntersectionScene> _Scene;
  std::vector<std::unique_ptr<ZIMTopRib>> _Ribbons;
};

// The two ribbons cross once; the pair's first contact is on the first ribbon, whichever is walked.
TEST_F(RibbonIntersectorTest, CrossingRibbonsGiveOnePair) {
  ZIMTopRib& first = MakeRibbon(_AlongX);
  ZIMTopRib& second = MakeRibbon(_AlongY);
  // Out of the other sheet, in on it, and out again: only the middle sections cross.
  ASSERT_EQ(first.GetSize(), 3);
  ASSERT_EQ(second.GetSize(), 3);
  ZIMCell* firstTrack = first.GetNuplet(2)->GetTrack(1);
  ZIMCell* secondTrack = second.GetNuplet(2)->GetTrack(1);

  // Operand 0 walked (its direction is set), then operand 1 (only its direction is set).
  for (const auto& [direction0, direction1] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}}) {
    SCOPED_TRACE(testing::Message() << direction0 << " " << direction1);
    ZIMIntersectRib intersector(&first, direction0, 1, 3, 1, 0);
    intersector.SetVsRib(&second, direction1, 1, 3, 1, 0);
    ZIMContactPairs pairs;
    ZIMRawCollint indices0, indices1;
    intersector.Run(pairs, indices0, indices1);
    ASSERT_EQ(pairs.Size(), 1);
    EXPECT_EQ(indices0, ZIMRawCollint({2}));
    EXPECT_EQ(indices1, ZIMRawCollint({2}));
    const ZIMContactPair& pair = *pairs[1];
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(pair[0].GetTrackCell(), firstTrack);
    EXPECT_EQ(pair[1].GetTrackCell(), secondTrack);
    ZIMVertex* crossing = pair[0].GetEndVertex();
    ASSERT_TRUE(crossing);
    EXPECT_EQ(pair[1].GetEndVertex(), crossing);
    EXPECT_NEAR(crossing->GetMathPoint().DistanceTo({5, 5, 8}), 0, kTolerance);
    EXPECT_EQ(pair[0].GetContactType(), kContactOnBorder);

    // The crossing, seen from each ribbon, is a contact couple.
    const ZIMRibContactCouple couple(&first, &second, &pair, indices0[1], indices1[1]);
    EXPECT_EQ(couple.GetContact(1)->GetRib(), &first);
    EXPECT_EQ(couple.GetContactWithSameRibAs(couple.GetContact(2)), couple.GetContact(2));
    EXPECT_TRUE(couple.IsUsingVertex(crossing));
    EXPECT_TRUE(couple.HasSameRibs(&couple));
    EXPECT_NEAR(couple.DistanceTo(&couple), 0, kTolerance);
    for (ZIMContactPair* owned : pairs) delete owned;
  }
}

// Against one edge of the sheet with a direction, the walk stops at the first section that crosses it; the pair's
// first contact is on the edge.
TEST_F(RibbonIntersectorTest, RangeAgainstAnEdge) {
  ZIMTopRib& first = MakeRibbon(_AlongX);
  ZIMTopRib& second = MakeRibbon(_AlongY);
  ASSERT_EQ(second.GetSize(), 3);
  ZIMTopRibNuplet* cutting = first.GetNuplet(2);
  ZIMEdge* edge = cutting->GetTrackEdge(1);
  ASSERT_TRUE(edge);
  for (const int direction : kBothEnds) {
    SCOPED_TRACE(direction);
    ZIMIntersectRib intersector(&second, direction, 1, 3, 1, 0);
    intersector.SetVsEdge(edge, 1, cutting->GetEndVertex(kAtStart, 1), cutting->GetEndVertex(kAtEnd, 1),
                          _Sheet->GetFaces().First());
    ZIMContactPairs pairs;
    ZIMRawCollint indices;
    intersector.Run(pairs, indices);
    ASSERT_EQ(pairs.Size(), 1);
    EXPECT_EQ(indices, ZIMRawCollint({2}));
    EXPECT_EQ((*pairs[1])[0].GetTrackCell(), edge);
    EXPECT_EQ((*pairs[1])[1].GetTrackCell(), second.GetNuplet(2)->GetTrack(1));
    EXPECT_NEAR((*pairs[1])[0].GetEndVertex()->GetMathPoint().DistanceTo({5, 5, 8}), 0, kTolerance);
    for (ZIMContactPair* owned : pairs) delete owned;
  }
}

// On a closed ribbon a range may wrap, but not run past the end of the ribbon.
TEST_F(RibbonIntersectorTest, RangePastTheEndOfAClosedRibbon) {
  ZIMTopRib& ribbon = MakeRibbon(_AlongX);
  ASSERT_EQ(ribbon.GetSize(), 3);
  ribbon.SetType(ZIMRibClosure::kClosed);
  ZIMIntersectRib intersector(&ribbon, 0, 2, 4, 1, 0);
  intersector.SetVsRib(&ribbon, 0, 2, 4, 1, 0);
  ZIMContactPairs pairs;
  ZIMRawCollint indices0, indices1;
  try {
    intersector.Run(pairs, indices0, indices1);
    ADD_FAILURE() << "no error";
  } catch (const VovodadezudOdizuduveInternalError& error) {
    EXPECT_EQ(error.GetCode(), kCodeBadSectionIndex);
  }
  EXPECT_TRUE(pairs.IsEmpty());
}

// A couple goes before the first crossing of the same two ribbons, a couple of new ribbons first; the macro tool then
// owns its pair. A pair that the macro tool refuses stands in no list.
TEST_F(RibbonIntersectorTest, CouplesFillTheCrossingListsAsExitContacts) {
  ZIMRlmRib ribbonA, ribbonB, ribbonC;
  ZIMVertex* vertex = _Sheet->GetVertices().First();
  const auto couple = [&](ZIMTopRib* iFirst, ZIMTopRib* iSecond, ZIMVertex* iVertex, int iIndex) {
    return ZIMRibContactCouple(std::make_unique<ZIMRibContact>(iFirst, iIndex, ZIMSupContact(iVertex), 1),
                               std::make_unique<ZIMRibContact>(iSecond, iIndex + 10, ZIMSupContact(iVertex), 1));
  };
  ZIMTopRibMacroTool* macroTool = _Scene->GetMacroTool();
  ZIMCrossingLists crossings;
  struct Row {
    ZIMTopRib* first;
    ZIMTopRib* second;
    ZIMVertex* vertex;
    int expectedPosition;
  };
  const std::vector<Row> rows = {{&ribbonA, &ribbonB, vertex, 1},
                                 {&ribbonB, &ribbonA, vertex, 1},
                                 {&ribbonA, &ribbonC, vertex, 1},
                                 {&ribbonB, &ribbonA, vertex, 2},
                                 {&ribbonA, &ribbonC, nullptr, 0}};
  for (std::size_t row = 0; row < rows.size(); ++row) {
    SCOPED_TRACE(row);
    const int nbBefore = crossings.GetNbCrossings();
    ZIMRibContactCouple made = couple(rows[row].first, rows[row].second, rows[row].vertex, static_cast<int>(row));
    EXPECT_EQ(made.FillInContactArrays(crossings, macroTool), rows[row].expectedPosition);
    const bool isRecorded = rows[row].expectedPosition != 0;
    ASSERT_EQ(crossings.GetNbCrossings(), nbBefore + (isRecorded ? 1 : 0));
    EXPECT_EQ(crossings.ribs1.Size(), crossings.GetNbCrossings());
    EXPECT_EQ(crossings.ribs2.Size(), crossings.GetNbCrossings());
    EXPECT_EQ(crossings.indices1.Size(), crossings.GetNbCrossings());
    EXPECT_EQ(crossings.indices2.Size(), crossings.GetNbCrossings());
    ASSERT_EQ(macroTool->GetNbExitContact(), crossings.GetNbCrossings());
    if (!isRecorded) continue;
    const int at = rows[row].expectedPosition;
    EXPECT_EQ(crossings.ribs1[at], rows[row].first);
    EXPECT_EQ(crossings.indices1[at], static_cast<int>(row));
    EXPECT_EQ(crossings.indices2[at], static_cast<int>(row) + 10);
    EXPECT_EQ(crossings.pairs[at], macroTool->GetExitContact(macroTool->GetNbExitContact()));
  }
  EXPECT_EQ(couple(&ribbonA, &ribbonB, vertex, 0).FillInContactArrays(crossings, nullptr), 0);
  macroTool->ClearExitContact(0);
}

// Tracks with a gap between them make two wires, which is an error.
TEST_F(RibbonIntersectorTest, ShellIntersectionWantsOneWireOfTracks) {
  ZIMTopRib& ribbon = MakeRibbon(_AlongX, true);
  ASSERT_EQ(ribbon.GetSize(), 2);
  ZIMBody* cube = ZIMCreateBox(&_Factory, 10, 10, 10);
  const int lastTag = _Factory.GetLastTag();
  ZIMShellRibIntersect intersection(cube->GetFirstShell(), &ribbon, 1);
  try {
    intersection.Run();
    ADD_FAILURE() << "no error";
  } catch (const VovodadezudOdizuduveInternalError& error) {
    EXPECT_EQ(error.GetCode(), kCodeBadArgument);
  }
  for (const ZIMGeometry* object : _Factory.GetObjectsSince(lastTag)) EXPECT_FALSE(object->IsATypeOf(kWireType));
}

// Two contacts on one section are ordered by their parameters along its track, in the direction asked; near ones are
// one, the tolerance being compared with the squared distance.
TEST_F(RibbonIntersectorTest, ContactsOnOneSectionAreOrderedAlongTheTrack) {
  ZIMTopRib& ribbon = MakeRibbon(_AlongX);
  ASSERT_EQ(ribbon.GetSize(), 3);
  ZIMTopRibNuplet* section = ribbon.GetNuplet(2);
  const ZIMSupContact start = section->GetSupContact(kAtStart, 1);
  const ZIMSupContact end = section->GetSupContact(kAtEnd, 1);
  const ZIMRibContact atStart(&ribbon, 2, start, 1);
  const ZIMRibContact atEnd(&ribbon, 2, end, 1);
  EXPECT_EQ(atStart.CompareWithContact(atEnd, kForward, 1e-6), 1);
  EXPECT_EQ(atStart.CompareWithContact(atEnd, kBackward, 1e-6), -1);
  EXPECT_EQ(atEnd.CompareWithContact(atStart, kForward, 1e-6), -1);
  // The ends are 14 apart: a tolerance above 196 on the squared distance makes them one.
  EXPECT_EQ(atStart.CompareWithContact(atEnd, kForward, 196.1), 0);
  EXPECT_EQ(atStart.CompareWithContact(atEnd, kForward, 195.9), 1);

  ZIMCrvParam param;
  atEnd.GetParam(param);
  const ZIMEdge* track = section->GetTrackEdge(1);
  EXPECT_NEAR(track->EvalPoint(param).DistanceTo(end.GetEndVertex()->GetMathPoint()), 0, kTolerance);
}

// The track of the first ribbon crosses a box that holds its middle once, where it enters the box; the temporary
// bodies of the intersection are gone afterwards.
TEST_F(RibbonIntersectorTest, ShellCrossingIsTracedBackToTheTrack) {
  ZIMTopRib& ribbon = MakeRibbon(_AlongX);
  ZIMBody* cube = ZIMCreateBox(&_Factory, 10, 10, 10);
  ZIMBody* box = ZIMCreatePlacedCopy(cube, ZIMMathTransformation::Translation({5, 0, 0}));
  const BodySnapshot snapshot(box);
  const int lastTag = _Factory.GetLastTag();

  ZIMShellRibIntersect intersection(box->GetFirstShell(), &ribbon, 1);
  auto [contacts, faces] = RunCrossing(intersection);
  ASSERT_EQ(contacts.size(), 1u);
  ASSERT_EQ(faces.Size(), 1);
  EXPECT_EQ(contacts[0]->GetRib(), &ribbon);
  EXPECT_EQ(contacts[0]->GetNupletIndex(), 2);
  ZIMMathPoint point;
  contacts[0]->GetMathPoint(point);
  EXPECT_NEAR(point.DistanceTo({5, 5, 8}), 0, kTolerance);
  EXPECT_TRUE(box->GetFaces().Contains(faces[1]));
  EXPECT_EQ(faces[1]->GetSurface()->GetParams({5, 3, 3}).size(), 1u);

  for (const ZIMGeometry* object : _Factory.GetObjectsSince(lastTag)) EXPECT_FALSE(object->IsATypeOf(kBodyType));
  std::vector<std::unique_ptr<ZIMRibContact>> again;
  intersection.GetResult(again);
  EXPECT_TRUE(again.empty());
  EXPECT_TRUE(snapshot.IsUnchanged());

  // A box that the track misses gives nothing, and leaves nothing behind either; the lists given are emptied first.
  ZIMBody* away = ZIMCreatePlacedCopy(cube, ZIMMathTransformation::Translation({0, 30, 0}));
  const int tagBeforeMiss = _Factory.GetLastTag();
  ZIMShellRibIntersect miss(away->GetFirstShell(), &ribbon, 1);
  miss.Run();
  miss.GetResult(contacts);
  miss.GetConstructionFaces(faces);
  EXPECT_TRUE(contacts.empty());
  EXPECT_TRUE(faces.IsEmpty());
  for (const ZIMGeometry* object : _Factory.GetObjectsSince(tagBeforeMiss))
    EXPECT_FALSE(object->IsATypeOf(kBodyType) || object->IsATypeOf(kWireType));
}

// A track that runs through the cube meets it where it enters and where it leaves. The two isolated points are one
// domain of points, and only the first gives a contact, on the face that holds it.
TEST_F(RibbonIntersectorTest, ShellCrossedTwiceGivesTheFirstPoint) {
  ZIMTopRib& ribbon = MakeRibbon(_AlongX);
  ZIMBody* cube = ZIMCreateBox(&_Factory, 10, 10, 10);
  const BodySnapshot snapshot(cube);
  const int lastTag = _Factory.GetLastTag();

  ZIMShellRibIntersect intersection(cube->GetFirstShell(), &ribbon, 1);
  const auto [contacts, faces] = RunCrossing(intersection);
  ASSERT_EQ(contacts.size(), 1u);
  ASSERT_EQ(faces.Size(), 1);
  ZIMMathPoint point;
  contacts[0]->GetMathPoint(point);
  const double toEntry = point.DistanceTo({0, 5, 8});
  const double toExit = point.DistanceTo({10, 5, 8});
  EXPECT_NEAR(std::min(toEntry, toExit), 0, kTolerance);
  // Traced back to the track that holds it.
  ZIMCrvParam param;
  contacts[0]->GetParam(param);
  const ZIMEdge* track = contacts[0]->GetNuplet()->GetTrackEdge(1);
  EXPECT_NEAR(track->EvalPoint(param).DistanceTo(point), 0, kTolerance);
  EXPECT_TRUE(cube->GetFaces().Contains(faces[1]));
  EXPECT_EQ(faces[1]->GetSurface()->GetParams(point).size(), 1u);
  for (const ZIMGeometry* object : _Factory.GetObjectsSince(lastTag))
    EXPECT_FALSE(object->IsATypeOf(kBodyType) || object->IsATypeOf(kWireType));
  EXPECT_TRUE(snapshot.IsUnchanged());
}

}  // namespace
