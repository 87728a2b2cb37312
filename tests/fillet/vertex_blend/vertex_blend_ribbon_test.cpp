// The contacts of a vertex blend on a relimitation ribbon: the ribbon of the plane z = 8 round the four sides of the
// cube [0, 10]^3, a closed square of four tracks of length 10.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "fillet/vertex_blend/ZIMBlendSmoothEdge.h"
#include "fillet/vertex_blend/ZIMBlendSmoothIntersect.h"
#include "fillet/vertex_blend/ZIMBlendSmoothIntersectedRib.h"
#include "fillet/vertex_blend/ZIMBlendSmoothIntersectionContact.h"
#include "fillet/vertex_blend/ZIMBlendSmoothSetbackManager.h"
#include "geometry/ZIMEdgeCurve.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "support/error_codes.h"
#include "support/relimitation_sections.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"

namespace {

constexpr double kSide = CubeUnderSheetTest::kSide;

/// A place on the square: a section of the ribbon and a share of its track from its end -1 to its end +1.
struct Place {
  int section;
  double share;

  /// The arc length from the ribbon's start, which orders the places along it.
  double ArcLength() const { return (section - 1 + share) * kSide; }
};

class VertexBlendRibbonTest : public CubeUnderSheetTest {
 protected:
  ~VertexBlendRibbonTest() override {
    _Contacts.clear();
    _SmoothRibs.clear();
    _Ribbons.clear();
  }

  /// The relimitation ribbon of the sections on the sides through the points, in that order.
  ZIMRlmRib* MakeRibbon(const std::vector<ZIMMathPoint>& iOnSides) {
    ZIMListPtrZIMTopRibNuplet sections;
    for (const ZIMMathPoint& onSide : iOnSides) {
      ZIMRlmNuplet* section =
          ComputeInSection(_MacroTool.get(), _Sheet->GetFaces().First(), FindFaceThrough(_Cube, onSide, 1e-6), 1);
      if (!section || !section->GetTrackEdge(1)) {
        delete section;
        for (ZIMTopRibNuplet* made : sections) delete made;
        return nullptr;
      }
      sections.Append(section);
    }
    auto& ribbon = _Ribbons.emplace_back(std::make_unique<ZIMRlmRib>());
    ribbon->SetMacroTool(_MacroTool.get());
    ribbon->SetList(sections, 1, sections.Size(), kForward);
    return ribbon.get();
  }

  /// The whole square, each track starting where the one before ends: front, left, back and right.
  ZIMRlmRib* MakeSquare() { return MakeRibbon({{5, 0, 5}, {0, 5, 5}, {5, 10, 5}, {10, 5, 5}}); }

  /// An intersected ribbon on the relimitation ribbon, without driver.
  ZIMBlendSmoothIntersectedRib* Wrap(ZIMRlmRib* iRibbon) {
    auto& smoothRib = _SmoothRibs.emplace_back(std::make_unique<ZIMBlendSmoothIntersectedRib>(nullptr));
    smoothRib->SetRib(iRibbon, 1, nullptr, 1);
    return smoothRib.get();
  }

  /// A contact at a new vertex at the place, or at the given vertex.
  ZIMBlendSmoothIntersectionContact* ContactAt(ZIMBlendSmoothIntersectedRib* iSmoothRib, const Place& iPlace,
                                               ZIMVertex* iVertex = nullptr) {
    auto& contact =
        _Contacts.emplace_back(std::make_unique<ZIMBlendSmoothIntersectionContact>(iSmoothRib, iPlace.section));
    ZIMRlmRib* ribbon = iSmoothRib->GetRib();
    contact->SetVertex(iVertex ? iVertex : VertexOnSection(_Creation, ribbon->GetNuplet(iPlace.section), iPlace.share));
    return contact.get();
  }

  std::vector<std::unique_ptr<ZIMRlmRib>> _Ribbons;
  std::vector<std::unique_ptr<ZIMBlendSmoothIntersectedRib>> _SmoothRibs;
  std::vector<std::unique_ptr<ZIMBlendSmoothIntersectionContact>> _Contacts;
};

// The square closes on itself, a piece of it does not; a ribbon is set once.
TEST_F(VertexBlendRibbonTest, SetRibRecordsTheClosureOnce) {
  ZIMRlmRib* square = MakeSquare();
  ZIMRlmRib* piece = MakeRibbon({{5, 0, 5}, {0, 5, 5}});
  ASSERT_TRUE(square && piece);
  ZIMBlendSmoothIntersectedRib* closed = Wrap(square);
  EXPECT_TRUE(closed->IsClosed());
  EXPECT_FALSE(Wrap(piece)->IsClosed());
  EXPECT_EQ(CodeOrIdOf([&] { closed->SetRib(piece, 1, nullptr, 1); }), kCodeBadArgument);
  EXPECT_EQ(closed->GetRib(), square);
}

// Whatever the order in which they come, the contacts stand in the order of their arc lengths along the ribbon, and a
// contact at the place of another comes after it.
TEST_F(VertexBlendRibbonTest, AddContactSortsAlongTheRibbon) {
  ZIMRlmRib* square = MakeSquare();
  ASSERT_TRUE(square);
  ZIMBlendSmoothIntersectedRib* smoothRib = Wrap(square);
  const std::vector<Place> places = {{3, 0.75}, {1, 0.5}, {3, 0.25}, {2, 0.1}, {4, 0.9}, {1, 0.05}};
  std::vector<ZIMBlendSmoothIntersectionContact*> contacts;
  for (const Place& place : places) {
    contacts.push_back(ContactAt(smoothRib, place));
    smoothRib->AddContact(contacts.back());
  }
  ZIMBlendSmoothIntersectionContact* twin = ContactAt(smoothRib, places[2], contacts[2]->GetVertex());
  smoothRib->AddContact(twin);

  ASSERT_EQ(smoothRib->GetNumContact(), 7);
  double previous = -1;
  for (int position = 1; position <= 7; ++position) {
    ZIMBlendSmoothIntersectionContact* contact = smoothRib->GetContact(position);
    if (contact == twin) continue;
    const auto found = std::find(contacts.begin(), contacts.end(), contact);
    ASSERT_NE(found, contacts.end());
    const double arcLength = places[found - contacts.begin()].ArcLength();
    EXPECT_GT(arcLength, previous);
    previous = arcLength;
  }
  // The contact at the place of contacts[2] follows it directly.
  int twinPosition = 0;
  for (int position = 1; position <= 7; ++position)
    if (smoothRib->GetContact(position) == twin) twinPosition = position;
  ASSERT_GT(twinPosition, 1);
  EXPECT_EQ(smoothRib->GetContact(twinPosition - 1), contacts[2]);
  EXPECT_EQ(CodeOrIdOf([&] { smoothRib->GetContact(8); }), kCodeBadArgument);
}

// Two contacts compare by their order along the ribbon, taken either way; within the tolerance on their squared
// distance they are one place, whatever their sections.
TEST_F(VertexBlendRibbonTest, CompareWithContactFollowsTheRibbon) {
  ZIMRlmRib* square = MakeSquare();
  ASSERT_TRUE(square);
  ZIMBlendSmoothIntersectedRib* smoothRib = Wrap(square);
  struct Case {
    Place first;
    Place second;
    int direction;
    double tolerance;
    int expected;
  };
  const Case cases[] = {
      {{1, 0.5}, {3, 0.25}, 1, 1e-6, 1},   {{1, 0.5}, {3, 0.25}, -1, 1e-6, -1}, {{3, 0.75}, {3, 0.25}, 1, 1e-6, -1},
      {{3, 0.75}, {3, 0.25}, -1, 1e-6, 1}, {{2, 0.25}, {2, 0.26}, 1, 0.02, 0},  {{2, 0.25}, {2, 0.26}, 1, 0.005, 1},
      {{1, 1.0}, {2, 0.0}, 1, 1e-6, 0},    {{2, 0.0}, {1, 1.0}, -1, 1e-6, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << test.first.ArcLength() << " " << test.second.ArcLength() << " " << test.direction
                                    << " " << test.tolerance);
    ZIMBlendSmoothIntersectionContact* first = ContactAt(smoothRib, test.first);
    ZIMBlendSmoothIntersectionContact* second = ContactAt(smoothRib, test.second);
    EXPECT_EQ(first->CompareWithContact(second, test.direction, test.tolerance), test.expected);
  }

  // One place on one section, seen as two (a negative tolerance), has no order.
  ZIMBlendSmoothIntersectionContact* first = ContactAt(smoothRib, {2, 0.5});
  ZIMBlendSmoothIntersectionContact* same = ContactAt(smoothRib, {2, 0.5}, first->GetVertex());
  EXPECT_EQ(CodeOrIdOf([&] { first->CompareWithContact(same, 1, -1); }), kCodeBadArgument);
  EXPECT_EQ(CodeOrIdOf([&] { first->CompareWithContact(same, 0, 1e-6); }), kCodeBadArgument);
  ZIMBlendSmoothIntersectionContact* elsewhere = ContactAt(Wrap(square), {2, 0.5});
  EXPECT_EQ(CodeOrIdOf([&] { first->CompareWithContact(elsewhere, 1, 1e-6); }), kCodeBadArgument);
}

// A contact on the front side rests on the sheet by support 1 and on the front face of the cube by support 2; its
// section is found again by its track.
TEST_F(VertexBlendRibbonTest, ContactQueriesReachTheSupports) {
  ZIMRlmRib* square = MakeSquare();
  ASSERT_TRUE(square);
  ZIMBlendSmoothIntersectedRib* smoothRib = Wrap(square);
  ZIMBlendSmoothIntersectionContact* contact = ContactAt(smoothRib, {1, 0.3});
  EXPECT_EQ(contact->GetSupportFace(), _Sheet->GetFaces().First());
  EXPECT_EQ(contact->GetBlendFace(), FindFaceThrough(_Cube, {5, 0, 5}, 1e-6));
  // The support shell is the macro tool's copy of the sheet's shell in the creation body.
  ZIMShell* shell = contact->GetSupportShell();
  ASSERT_TRUE(shell);
  EXPECT_TRUE(shell->Contains(contact->GetSupportFace()));
  EXPECT_FALSE(shell->Contains(contact->GetBlendFace()));

  ZIMMathPoint point;
  contact->GetMathPoint(point);
  EXPECT_NEAR(point.GetZ(), 8, 1e-9);
  ZIMCrvParam param;
  contact->GetParam(param);
  EXPECT_NEAR(square->GetNuplet(1)->GetTrackEdge(1)->GetCurve()->EvalPoint(param).DistanceTo(point), 0, 1e-9);

  for (int index = 1; index <= 4; ++index)
    EXPECT_EQ(smoothRib->GetNupletFromTrack(square->GetNuplet(index)->GetTrack(1)), index);
  EXPECT_EQ(smoothRib->GetNupletFromTrack(_Cube->GetEdges().First()), 0);
  EXPECT_TRUE(smoothRib->HasCommonSupport(Wrap(MakeRibbon({{10, 5, 5}}))));
  // Without blend ribbon there is no fillet section to find.
  EXPECT_EQ(contact->RetrieveBlendNuplet(), nullptr);
}

// Two corners set back on one ribbon leave room between them while the setback of the corner at the ribbon's low end
// (direction +1: the ribbon leads away from it) comes first; overlapping or coinciding setbacks do not. One or three
// setbacks are not checked.
TEST_F(VertexBlendRibbonTest, CheckIntegrityWantsTheLowCornerFirst) {
  ZIMRlmRib* square = MakeSquare();
  ASSERT_TRUE(square);
  ZIMBlendSmoothIntersect driver(nullptr, _Creation, nullptr, nullptr);
  auto& smoothRib = _SmoothRibs.emplace_back(std::make_unique<ZIMBlendSmoothIntersectedRib>(&driver));
  smoothRib->SetRib(square, 1, nullptr, 1);
  struct Case {
    std::vector<Place> places;
    ZIMRawCollint directions;
    bool expected;
  };
  const Case cases[] = {
      {{{1, 0.5}, {3, 0.5}}, {1, -1}, true},
      {{{3, 0.5}, {1, 0.5}}, {-1, 1}, true},
      {{{1, 0.5}, {3, 0.5}}, {-1, 1}, false},
      {{{2, 0.3}, {2, 0.4}}, {1, -1}, true},
      {{{2, 0.4}, {2, 0.3}}, {1, -1}, false},
      {{{1, 1.0}, {2, 0.0}}, {1, -1}, false},
      {{{3, 0.5}}, {1}, true},
      {{{3, 0.5}, {1, 0.5}, {2, 0.5}}, {1, 1, -1}, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << test.places.front().ArcLength() << " " << test.directions[1]);
    ZIMListPtrZIMBlendSmoothVertexContact contacts;
    for (const Place& place : test.places) contacts.Append(ContactAt(smoothRib.get(), place));
    ZIMRawCollint directions = test.directions;
    EXPECT_EQ(smoothRib->CheckIntegrity(contacts, directions), test.expected);
  }
  ZIMListPtrZIMBlendSmoothVertexContact two = {ContactAt(smoothRib.get(), {1, 0.5}),
                                               ContactAt(smoothRib.get(), {3, 0.5})};
  ZIMRawCollint same = {1, 1}, shorter = {1};
  EXPECT_EQ(CodeOrIdOf([&] { smoothRib->CheckIntegrity(two, same); }), kCodeBadArgument);
  EXPECT_EQ(CodeOrIdOf([&] { smoothRib->CheckIntegrity(two, shorter); }), kCodeBadArgument);
  // The contacts go before the driver whose creation body they are kept in.
  _Contacts.clear();
}

// Default contacts 2 and 5 from the vertex (a difference D/2 = 3): aligned edges give both ends 3; at 45 degrees the
// nearer end takes 1.5 and the farther 4.5; equal distances, or distances within the tolerance, share half the
// difference.
TEST(VertexBlendSetbacks, ConcaveOrTangentEndsBalanceTheirDefaultContacts) {
  struct Case {
    double own, other, angle, expected;
  };
  const Case cases[] = {
      {2, 5, 0, 3},  {5, 2, 0, 3},  {2, 5, 45, 1.5}, {5, 2, 45, 4.5},
      {2, 5, 90, 0}, {5, 2, 90, 6}, {4, 4, 30, 0},   {4, 4 + 1e-9, 30, 1e-9},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << test.own << " " << test.other << " " << test.angle);
    EXPECT_NEAR(ZIMBlendSmoothSetbackManager::GetSetbackFromDefault(test.own, test.other, test.angle, 1e-6),
                test.expected, 1e-12);
  }
}

// The owners of a crossing are each listed once, and the ribbon hands out the contacts of one owner in its order.
TEST_F(VertexBlendRibbonTest, OwnersAreListedOnce) {
  ZIMRlmRib* square = MakeSquare();
  ASSERT_TRUE(square);
  ZIMBlendSmoothIntersectedRib* smoothRib = Wrap(square);
  ZIMBlendSmoothEdge firstEdge(nullptr, nullptr), secondEdge(nullptr, nullptr);
  ZIMBlendSmoothEdge* first = &firstEdge;
  ZIMBlendSmoothEdge* second = &secondEdge;
  ZIMBlendSmoothIntersectionContact* late = ContactAt(smoothRib, {4, 0.5});
  ZIMBlendSmoothIntersectionContact* early = ContactAt(smoothRib, {1, 0.5});
  ZIMBlendSmoothIntersectionContact* other = ContactAt(smoothRib, {2, 0.5});
  late->AddOwner(first);
  late->AddOwner(first);
  early->AddOwner(second);
  early->AddOwner(first);
  other->AddOwner(second);
  EXPECT_EQ(late->GetOwners()->Size(), 1);
  EXPECT_TRUE(early->IsOwner(first) && early->IsOwner(second) && !other->IsOwner(first));
  for (ZIMBlendSmoothIntersectionContact* contact : {late, early, other}) smoothRib->AddContact(contact);
  ZIMListPtrZIMBlendSmoothIntersectionContact owned;
  smoothRib->GetContactsOwnedByEdge(first, owned);
  ASSERT_EQ(owned.Size(), 2);
  EXPECT_EQ(owned[1], early);
  EXPECT_EQ(owned[2], late);
}

}  // namespace
