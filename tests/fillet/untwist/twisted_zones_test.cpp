// The twisted zones of a fillet ribbon of twelve sections on the box's edge y = 0, z = 40: how registered runs merge
// and are ordered, how a zone that wraps round the joint of a closed ribbon is found, and the free ranges between
// zones that an inner twist may be extended into.

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/untwist/ZIMTopRibUnTwist.h"
#include "support/box_blend_tools.h"

namespace {

constexpr int kNbSections = 12;

struct Range {
  int first, last, kind;
  bool operator==(const Range&) const = default;
};

class TwistedZones : public box_blend::BoxSectionTest {
 protected:
  TwistedZones() : _Rib(&_MacroTool) {
    for (int index = 1; index <= kNbSections; ++index) {
      auto* section = static_cast<box_blend::BoxSection*>(_MacroTool.GetTool({})->CreateNuplet());
      section->SetSupport(1, Support(Top()));
      section->SetSupport(2, Support(Front()));
      _Rib.GetNupletList().Append(section);
    }
    _Rib.SetStartOfRib(1);
    _Rib.SetEndOfRib(kNbSections, kForward);
  }
  ~TwistedZones() override {
    for (ZIMTopRibNuplet*& section : _Rib.GetNupletList()) delete std::exchange(section, nullptr);
    _Rib.GetNupletList().RemoveAll();
  }

  static std::vector<Range> Zones(const ZIMTopRibUnTwist& iUnTwist) {
    std::vector<Range> zones;
    for (int zone = 1; zone <= iUnTwist.GetNbZones(); ++zone) {
      const ZIMTopRibUnTwist::Zone& data = iUnTwist.GetZone(zone);
      zones.push_back({data.first, data.last, data.kind});
    }
    return zones;
  }

  ZIMBlendRib _Rib;
};

// A run that continues a zone of the same kind extends it, forwards or backwards; another kind, or a gap, makes a new
// zone, kept in the order of the sections.
TEST_F(TwistedZones, RunsOfOneKindThatTouchMergeAndZonesStaySorted) {
  _Rib.SetType(ZIMRibClosure::kRuledOut);
  struct Row {
    std::vector<Range> registered;
    std::vector<Range> zones;
  };
  const Row rows[] = {
      {{{5, 8, 2}, {9, 12, 2}}, {{5, 12, 2}}},
      {{{5, 8, 2}, {9, 12, 0}}, {{5, 8, 2}, {9, 12, 0}}},
      {{{9, 12, 2}, {5, 8, 2}}, {{5, 12, 2}}},
      {{{9, 12, 1}, {2, 4, 1}}, {{2, 4, 1}, {9, 12, 1}}},
      {{{6, 7, -1}, {1, 2, 0}, {10, 11, -9}}, {{1, 2, 0}, {6, 7, -1}, {10, 11, -9}}},
  };
  for (const Row& row : rows) {
    ZIMTopRibUnTwist untwist(&_Rib, 1);
    for (const Range& run : row.registered) untwist.AddTwistedPart(run.first, run.last, run.kind);
    EXPECT_EQ(Zones(untwist), row.zones);
    // Only inner twists get the inner fill flag; no zone has a fill, so the run as a whole is not repaired.
    for (int zone = 1; zone <= untwist.GetNbZones(); ++zone) {
      EXPECT_EQ(untwist.GetZone(zone).innerFill, untwist.GetZone(zone).kind == 0);
      EXPECT_EQ(untwist.GetFailureType(zone), ZIMTopRibUnTwistVFill::kInvalidInput);
    }
    EXPECT_EQ(untwist.GetFailureType(0), ZIMTopRibUnTwistVFill::kInternalError);
    EXPECT_FALSE(untwist.IsFillFunctionUsed());
  }
}

// On a closed ribbon a zone may run over the joint: its sections at both ends are found in it, and nothing else is.
// Registered after the zone 4..5, it goes before it, since it ends before that zone starts.
TEST_F(TwistedZones, AZoneOverTheJointOfAClosedRibbonHoldsTheSectionsOnBothSides) {
  _Rib.SetType(ZIMRibClosure::kClosed);
  ZIMTopRibUnTwist untwist(&_Rib, 1);
  untwist.AddTwistedPart(4, 5, 0);
  untwist.AddTwistedPart(11, 2, 1);
  std::vector<int> zoneOf;
  std::vector<int> kindOf;
  for (int index = 1; index <= kNbSections; ++index) {
    int kind = 99;
    zoneOf.push_back(untwist.IsNupletInTwist(index, &kind));
    kindOf.push_back(kind);
  }
  EXPECT_EQ(zoneOf, (std::vector<int>{1, 1, 0, 2, 2, 0, 0, 0, 0, 0, 1, 1}));
  EXPECT_EQ(kindOf, (std::vector<int>{1, 1, 99, 0, 0, 99, 99, 99, 99, 99, 1, 1}));
  int kind = 0;
  ZIMSupContact unrelated;
  ZIMSupContact* contacts = &unrelated;
  untwist.GetTwistKindAndContact(1, kind, contacts);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(contacts, nullptr);
  kind = 7;
  untwist.GetTwistKindAndContact(3, kind, contacts);
  EXPECT_EQ(kind, 7);
}

// The free ranges before and after a zone run up to the neighbouring zones or to the ribbon's ends; a neighbour right
// against the zone leaves no range, and on a closed ribbon the rest of the ring is shared out.
TEST_F(TwistedZones, FreeRangesAroundAZoneReachTheNeighboursOrTheEnds) {
  struct Row {
    ZIMRibClosure type;
    int previous, first, last, next;
    bool ok;
    int low0, high0, low1, high1;
  };
  const Row rows[] = {
      {ZIMRibClosure::kRuledOut, -1, 5, 6, -1, true, 1, 4, 7, 12},
      {ZIMRibClosure::kRuledOut, 2, 5, 6, 10, true, 3, 4, 7, 9},
      {ZIMRibClosure::kRuledOut, 4, 5, 6, 10, false, 0, 0, 7, 0},
      {ZIMRibClosure::kRuledOut, 2, 5, 6, 7, false, 3, 4, 0, 0},
      {ZIMRibClosure::kRuledOut, -1, 1, 6, -1, false, -1, 0, 7, 12},
      // Alone on a ring, the zone 5..6 leaves 1..4 before it and 7..12 after it, which meet over the joint: their
      // boundary moves one section into the longer range, so that each holds five.
      {ZIMRibClosure::kClosed, -1, 5, 6, -1, true, 12, 4, 7, 11},
      // A zone at the ring's start: the rest of the ring, 4..12, is cut in its middle.
      {ZIMRibClosure::kClosed, -1, 1, 3, -1, true, 9, 12, 4, 8},
  };
  for (const Row& row : rows) {
    _Rib.SetType(row.type);
    int lows[2] = {-5, -5}, highs[2] = {-5, -5};
    const bool ok =
        ZIMTopRibUnTwist::GetTwistNeighbourRanges(&_Rib, row.previous, row.first, row.last, row.next, lows, highs);
    EXPECT_EQ(ok, row.ok) << row.previous << " " << row.first;
    if (!row.ok && row.first == 1) {
      EXPECT_EQ(lows[0], -1);
      continue;
    }
    EXPECT_EQ(lows[0], row.low0) << row.previous << " " << row.first;
    EXPECT_EQ(highs[0], row.high0) << row.previous << " " << row.first;
    EXPECT_EQ(lows[1], row.low1) << row.previous << " " << row.first;
    EXPECT_EQ(highs[1], row.high1) << row.previous << " " << row.first;
  }
}

// A crossing whose vertex, or the zone's ends on the support, are missing cannot be placed against the zone: it is
// rejected like a far one, and its pair is deleted.
TEST_F(TwistedZones, ACrossingThatCannotBePlacedIsRejectedAndItsPairIsDeleted) {
  _Rib.SetType(ZIMRibClosure::kRuledOut);
  ZIMTopRibUnTwist untwist(&_Rib, 1);
  untwist.AddTwistedPart(5, 6, 2);
  std::unique_ptr<ZIMSupContact[]> pair = std::make_unique<ZIMSupContact[]>(2);
  EXPECT_FALSE(untwist.CheckIntersectionWithinTwistArea(5, 6, 1, pair));
  EXPECT_EQ(pair, nullptr);
  EXPECT_FALSE(untwist.CheckIntersectionWithinTwistArea(5, 6, 1, pair));
}

// An extension with no length to cover reaches no face: the side keeps its border and no section is given.
TEST_F(TwistedZones, AnExtensionWithNothingToCoverGivesNoSection) {
  ZIMTopRibUnTwist untwist(&_Rib, 1);
  ZIMListPtrZIMFace faces;
  faces.Append(Top());
  ZIMRawCollint firstBorders, secondBorders, firstSections, lastSections;
  firstBorders.Append(1);
  secondBorders.Append(2);
  firstSections.Append(3);
  lastSections.Append(4);
  std::vector<ZIMSurLimits*> limits = {nullptr};
  double length = 0;
  int section = 0, support = 0;
  ZIMCrvParam param;
  untwist.ComputeInnerTwistBackSpace(kBackward, faces, firstBorders, secondBorders, firstSections, lastSections, limits,
                                     length, section, param, support);
  EXPECT_EQ(section, 0);
  EXPECT_EQ(support, 0);
  EXPECT_EQ(length, 0);
}

}  // namespace
