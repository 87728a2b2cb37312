#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/ZIMError.h"
#include "ribbon/model/ZIMTopRibNupletConnexion.h"
#include "ribbon/propagation/c1_cuts.h"
#include "ribbon/propagation/initial_nuplets.h"
#include "support/ribbon_on_box.h"

namespace {

using RibbonGrowthTest = RibbonOnBoxTest;

TEST_F(RibbonGrowthTest, InsertionMovesTheEffectivePartOnlyOverDecidedSections) {
  // Sections are named by letters: A, B, C the pieces out, in, out of the solution along the front edge, X and Y
  // sections of undecided type without tracks.
  const struct {
    const char* ribbon;
    int start, end;
    int direction, index;
    const char* inserted;
    int result, newStart, newEnd;
    const char* after;
  } cases[] = {
      {"A", 1, 1, kForward, 1, "BC", 2, 1, 2, "ABC"},
      {"A", 1, 1, kForward, 1, "XY", 2, 1, 1, "AXY"},
      {"ABC", 1, 1, kForward, 1, "XY", 2, 1, 1, "AXY"},
      {"C", 1, 1, kBackward, 1, "BA", 2, 2, 3, "ABC"},
      {"C", 1, 1, kBackward, 1, "XY", 2, 3, 3, "YXC"},
      {"AC", 2, 2, kInsideRibbon, 1, "B", 2, 3, 3, "ABC"},
      {"AC", 1, 2, kInsideRibbon, 1, "B", 2, 1, 3, "ABC"},
      // Nothing happens for a direction that is none, nor without a first section.
      {"ABC", 1, 1, 0, 1, "X", 0, 1, 1, "ABC"},
      {"ABC", 1, 1, kForward, 1, "-", 0, 1, 1, "ABC"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.ribbon) + " + " + row.inserted + " towards " + std::to_string(row.direction));
    const ZIMListPtrZIMTopRibNuplet pieces = Solve(Front());
    const ZIMListPtrZIMTopRibNuplet blanks = MakeSections(2);
    const auto section = [&](char iName) -> ZIMTopRibNuplet* {
      if (iName >= 'A' && iName <= 'C') return pieces[iName - 'A' + 1];
      return iName == '-' ? nullptr : blanks[iName - 'X' + 1];
    };
    const auto sections = [&](const char* iNames) {
      ZIMListPtrZIMTopRibNuplet list;
      for (const char* name = iNames; *name; ++name) list.Append(section(*name));
      return list;
    };

    OpenRib& ribbon = MakeRibbon(sections(row.ribbon), row.start, row.end);
    ZIMListPtrZIMTopRibNuplet list = sections(row.inserted);
    int index = row.index, first = 1, last = list.Size();
    EXPECT_EQ(ribbon.InsertAt(index, row.direction, nullptr, list, first, last, false, nullptr), row.result);
    EXPECT_EQ(ribbon.GetStartOfRib(), row.newStart);
    EXPECT_EQ(ribbon.GetEndOfRib(), row.newEnd);
    EXPECT_EQ(ribbon.GetNupletList(), sections(row.after));
    const bool isTaken = row.result != 0;
    EXPECT_EQ(std::ranges::count(list, nullptr), isTaken || row.inserted[0] == '-' ? list.Size() : 0);
  }
}

TEST_F(RibbonGrowthTest, OnlyARecordWithAGapIsKeptForTheNewJoint) {
  for (const bool hasGap : {false, true}) {
    for (const int direction : {kForward, kBackward}) {
      SCOPED_TRACE(std::to_string(direction) + (hasGap ? " with a gap" : " without gap"));
      ZIMListPtrZIMTopRibNuplet pieces = Solve(Front());
      // Towards the end the in section follows the first piece; towards the start it comes before the last.
      OpenRib& ribbon = MakeRibbon({pieces[direction == kForward ? 1 : 3]}, 1, 1);
      ZIMListPtrZIMTopRibNuplet list = {pieces[2]};
      auto record = std::make_unique<ZIMTopRibNupletConnexion>(2);
      record->hasDeformationData = hasGap;
      ZIMTopRibNupletConnexion* const given = record.get();
      int index = 1, first = 1, last = 1;
      const int result = ribbon.InsertAt(index, direction, std::move(record), list, first, last, false, nullptr);
      ASSERT_EQ(result, direction == kForward ? 2 : 1);
      EXPECT_EQ(ribbon.GetJoint(2).get(), hasGap ? given : nullptr);
      EXPECT_EQ(ribbon.GetJoint(1).get(), nullptr);
      // The joint shares its vertices.
      ZIMTopRibNuplet* before = ribbon.GetNuplet(1);
      ZIMTopRibNuplet* after = ribbon.GetNuplet(2);
      for (int support = 1; support <= 2; ++support)
        EXPECT_EQ(before->GetEndVertex(kAtEnd, support), after->GetEndVertex(kAtStart, support));
    }
  }
}

TEST_F(RibbonGrowthTest, AnInsertionLeavesTheRecordsOfTheOtherJointsInPlace) {
  // A and C are the pieces out of the solution along the front edge, B and b the two halves of the piece in.
  const struct {
    const char* ribbon;
    int direction, index;
    const char* inserted;
    const char* after;
    /// Each record given before, by its joint, and the joint that holds it after; 0 when the joint is gone.
    std::vector<std::pair<int, int>> moves;
  } cases[] = {
      // Between B and C: the joint split by the new section loses its record, the one before B keeps its own.
      {"ABC", kInsideRibbon, 2, "b", "ABbC", {{2, 2}, {3, 0}}},
      // Before b: its joint with C moves on with it, past the new end.
      {"bC", kBackward, 1, "B", "BbC", {{2, 3}}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.ribbon) + " + " + row.inserted);
    ZIMListPtrZIMTopRibNuplet pieces = Solve(Front());
    ZIMCrvParam start, end;
    ASSERT_TRUE(pieces[2]->GetEndParam(kAtStart, 1, start));
    ASSERT_TRUE(pieces[2]->GetEndParam(kAtEnd, 1, end));
    ZIMTopRibNuplet* half = nullptr;
    pieces[2]->SplitAtParam(ZIMCrvParam(0.5, start, end), 1, half);
    ASSERT_TRUE(half);
    const std::map<char, ZIMTopRibNuplet*> named = {{'A', pieces[1]}, {'B', pieces[2]}, {'b', half}, {'C', pieces[3]}};
    const auto sections = [&](const char* iNames) {
      ZIMListPtrZIMTopRibNuplet list;
      for (const char* name = iNames; *name; ++name) list.Append(named.at(*name));
      return list;
    };

    OpenRib& ribbon = MakeRibbon(sections(row.ribbon));
    std::map<int, ZIMTopRibNupletConnexion*> expected;
    for (const auto& [before, after] : row.moves) {
      auto record = std::make_unique<ZIMTopRibNupletConnexion>(2);
      record->hasDeformationData = true;
      if (after != 0) expected[after] = record.get();
      ribbon.GetJoint(before) = std::move(record);
    }
    ZIMListPtrZIMTopRibNuplet list = sections(row.inserted);
    int index = row.index, first = 1, last = list.Size();
    ASSERT_NE(ribbon.InsertAt(index, row.direction, nullptr, list, first, last, false, nullptr), 0);
    ASSERT_EQ(ribbon.GetNupletList(), sections(row.after));
    for (int joint = 1; joint <= ribbon.GetSize(); ++joint)
      EXPECT_EQ(ribbon.GetJoint(joint).get(), expected.contains(joint) ? expected[joint] : nullptr) << joint;
  }
}

/// A ribbon that only records the orientations with which the start search tries the supports.
class StartSearchRib : public OffsetRib {
 public:
  std::vector<std::vector<int>> tried;
  bool wasLookingForStart = true;

 private:
  void FindInitialNupletLow(RibArgType, const ZIMRibStartList&, const ZIMRawCollint& iOrientations, ZIMStartExtension,
                            ZIMArrayOfNupletsLists&, ZIMRawCollint&, ZIMRawCollint&) override {
    tried.emplace_back(iOrientations.begin(), iOrientations.end());
    wasLookingForStart = wasLookingForStart && GetMacroTool()->GetLookingForRibbonInit();
  }
};

TEST_F(RibbonGrowthTest, TheStartSearchTriesEachTurnOfTheSupportsOncePerPass) {
  using Pair = std::vector<int>;
  // With two candidates for each slot, each pass tries the two pairs of candidates that it takes, for each turn of the
  // supports. The orientations are relative to the first ones tried, (a, b).
  const struct {
    ZIMRawCollint given;
    bool bothWays;
    std::vector<Pair> turns;
  } cases[] = {
      {{}, false, {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {1, 1}}},
      {{1, 1, 1}, true, {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {1, 1}}},
      {{0, -1}, true, {{1, 1}, {-1, -1}, {-1, -1}, {1, 1}}},
      {{1, -1}, false, {{1, 1}, {1, 1}}},
  };
  const ZIMRibStartSlots slots = {{Top(), Top()}, {Front(), Front()}};
  // The search turns the orientation of a face over where its shell holds it reversed.
  const auto sideInShell = [&](int iSlot, ZIMFace* iFace) {
    const short side = _Scene->GetMacroTool()->GetSideInOwningDomain(iSlot, iFace);
    return side == kNoOrientation ? 1 : side;
  };
  for (const auto& [given, bothWays, turns] : cases) {
    SCOPED_TRACE(given.Size());
    StartSearchRib ribbon;
    ribbon.SetMacroTool(_Scene->GetMacroTool());
    ZIMArrayOfNupletsLists solutions;
    ZIMRawCollint starts, ends;
    ribbon.FindInitialNuplet(slots, given, ZIMStartExtension::kNone, solutions, starts, ends, bothWays,
                             ZIMTopRib::RibArgType::kCells);

    ASSERT_EQ(ribbon.tried.size(), 2 * turns.size());
    const Pair first = ribbon.tried.front();
    const int a = given.Size() == 2 && given[1] != 0 ? given[1] : 1, b = given.Size() == 2 ? given[2] : 1;
    EXPECT_EQ(first, (Pair{a * sideInShell(1, Top()), b * sideInShell(2, Front())}));
    for (std::size_t turn = 0; turn < turns.size(); ++turn)
      for (std::size_t pair = 0; pair < 2; ++pair)
        EXPECT_EQ(ribbon.tried[2 * turn + pair], (Pair{first[0] * turns[turn][0], first[1] * turns[turn][1]}))
            << "turn " << turn;
    EXPECT_TRUE(ribbon.wasLookingForStart);
    EXPECT_FALSE(_Scene->GetMacroTool()->GetLookingForRibbonInit());
    EXPECT_TRUE(solutions.IsEmpty());
  }
}

/// The link of each end of each piece: the number of the piece linked and the code, or 0 and -1.
using Links = std::vector<std::array<int, 4>>;

Links ReadLinks(const std::vector<ZIMTopRibGeoNuplet*>& iGeoNuplets) {
  Links links;
  for (ZIMTopRibGeoNuplet* geoNuplet : iGeoNuplets) {
    std::array<int, 4>& link = links.emplace_back();
    int code = 0;
    for (const int end : kBothEnds) {
      ZIMTopRibGeoNuplet* other = end == kAtStart ? geoNuplet->GetStartLink(code) : geoNuplet->GetEndLink(code);
      const auto found = std::ranges::find(iGeoNuplets, other);
      link[end == kAtStart ? 0 : 2] = other ? static_cast<int>(found - iGeoNuplets.begin()) + 1 : 0;
      link[end == kAtStart ? 1 : 3] = other ? code : -1;
    }
  }
  return links;
}

TEST_F(RibbonGrowthTest, PiecesAreLinkedWhereTheirCutsMeetUnambiguously) {
  constexpr std::array<int, 4> kFree = {0, -1, 0, -1};
  const struct {
    std::vector<ZIMLONG32> starts, ends;
    Links links;
  } cases[] = {
      // A chain, each piece followed by the next: the end of one meets the start of the other.
      {{1, 2, 3}, {2, 3, 4}, {{0, -1, 2, 0}, {1, 2, 3, 0}, {2, 2, 0, -1}}},
      // Two pieces that meet at their starts.
      {{5, 5}, {6, 7}, {{2, 1, 0, -1}, {1, 3, 0, -1}}},
      // A cut that stands only as the start of two pieces links the first of them.
      {{1, 2, 2}, {2, 3, 4}, {{0, -1, 2, 0}, {1, 2, 0, -1}, kFree}},
      // A cut that is both a start and an end of others is ambiguous, and so is a piece cut twice at one place.
      {{1, 2, 4}, {2, 3, 2}, {kFree, kFree, kFree}},
      {{1, 3, 2}, {2, 3, 4}, {kFree, kFree, kFree}},
      // Cuts that do not match the pieces.
      {{1, 2}, {2, 3, 4}, {kFree, kFree}},
      {{1}, {2}, {kFree}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.links.size());
    const ZIMListPtrZIMTopRibNuplet pieces = MakeSections(static_cast<int>(row.links.size()));
    std::vector<ZIMTopRibGeoNuplet*> geoNuplets;
    ZIMArrayOfNupletsLists lists;
    lists.AppendSize(pieces.Size());
    for (ZIMTopRibNuplet* piece : pieces) {
      piece->SetGeoNuplet(geoNuplets.emplace_back(new OffsetGeoNuplet()));
      lists.AddNextList();
      lists.GetLastList().Append(piece);
    }
    ZIMRawCollZIMLONG32 starts = ZIMRawCollZIMLONG32::From(row.starts), ends = ZIMRawCollZIMLONG32::From(row.ends);
    ManageConnexity(starts, ends, &pieces);
    EXPECT_EQ(ReadLinks(geoNuplets), row.links);

    DestroyGeoLinks(lists);
    EXPECT_EQ(ReadLinks(geoNuplets), Links(pieces.Size(), kFree));
    lists.Clean(false, ZIMArrayOfNupletsLists::kKeepNone);
  }
}

TEST_F(RibbonGrowthTest, LinkedPiecesGatherInOneListInTheOrderOfTheRibbon) {
  // A, B, C follow one another along the ribbon, against the direction of their geometry: along it, the end of C meets
  // the start of B, and the end of B the start of A. Each piece is given a geometric section of its own.
  const struct {
    const char* order;
    int gathered;
  } cases[] = {{"ABC", 3}, {"CBA", 3}, {"BAC", 2}, {"BCA", 3}};
  for (const auto& [order, gathered] : cases) {
    SCOPED_TRACE(order);
    const ZIMListPtrZIMTopRibNuplet solution = Solve(Front());
    ZIMTopRibNuplet* const a = solution[1];
    ZIMTopRibNuplet* const b = solution[2];
    ZIMTopRibNuplet* const c = solution[3];
    ASSERT_EQ(a->GetGeoNuplet()->GetCommonTrackOrientation(), -1);
    const std::map<char, std::pair<ZIMTopRibNuplet*, std::array<ZIMLONG32, 2>>> cuts = {
        {'A', {a, {3, 4}}}, {'B', {b, {2, 3}}}, {'C', {c, {1, 2}}}};

    ZIMListPtrZIMTopRibNuplet pieces;
    ZIMRawCollZIMLONG32 starts, ends;
    ZIMArrayOfNupletsLists lists;
    lists.AppendSize(3);
    for (const char* name = order; *name; ++name) {
      const auto& [piece, ids] = cuts.at(*name);
      piece->SwitchToNewGeoNuplet(piece->GetTool()->CloneGeoNuplet(piece->GetGeoNuplet()));
      pieces.Append(piece);
      starts.Append(ids[0]);
      ends.Append(ids[1]);
      lists.AddNextList();
      lists.GetLastList().Append(piece);
    }
    ManageConnexity(starts, ends, &pieces);
    MergeC1CutNuplets2(lists, kForward);
    DestroyGeoLinks(lists);

    const ZIMListPtrZIMTopRibNuplet chain = {a, b, c};
    for (int list = 1; list <= 3; ++list)
      EXPECT_EQ(lists.GetList(list), list == gathered ? chain : ZIMListPtrZIMTopRibNuplet()) << "list " << list;
    int side = 0;
    for (ZIMTopRibNuplet* piece : {a, b, c}) {
      EXPECT_FALSE(piece->GetGeoNuplet()->GetStartLink(side));
      EXPECT_FALSE(piece->GetGeoNuplet()->GetEndLink(side));
    }
    lists.Clean(false, ZIMArrayOfNupletsLists::kKeepNone);
  }
}

TEST_F(RibbonGrowthTest, PiecesThatDoNotMeetAreNotGathered) {
  const ZIMListPtrZIMTopRibNuplet solution = Solve(Front());
  ZIMTopRibNuplet* const a = solution[1];
  ZIMTopRibNuplet* const c = solution[3];
  for (ZIMTopRibNuplet* piece : {a, c})
    piece->SwitchToNewGeoNuplet(piece->GetTool()->CloneGeoNuplet(piece->GetGeoNuplet()));
  const struct {
    std::array<ZIMLONG32, 2> ofA, ofC;
    bool raises;
  } cases[] = {
      // The start of A meets the end of C, 100 away.
      {{3, 4}, {1, 3}, true},
      // Their ends would be joined head to head: the link is dropped.
      {{3, 4}, {5, 4}, false},
  };
  for (const auto& [ofA, ofC, raises] : cases) {
    SCOPED_TRACE(raises);
    ZIMListPtrZIMTopRibNuplet pieces = {a, c};
    ZIMRawCollZIMLONG32 starts = {ofA[0], ofC[0]}, ends = {ofA[1], ofC[1]};
    ZIMArrayOfNupletsLists lists;
    lists.AppendSize(2);
    for (ZIMTopRibNuplet* piece : pieces) {
      lists.AddNextList();
      lists.GetLastList().Append(piece);
    }
    ManageConnexity(starts, ends, &pieces);
    if (raises) {
      try {
        MergeC1CutNuplets2(lists, kForward);
        ADD_FAILURE() << "ends 100 apart were merged";
      } catch (const ZIMError& error) {
        EXPECT_EQ(error.GetCode(), kCodeImpossibleState);
      }
    } else {
      MergeC1CutNuplets2(lists, kForward);
    }
    DestroyGeoLinks(lists);
    EXPECT_EQ(lists.GetList(1), ZIMListPtrZIMTopRibNuplet({a}));
    EXPECT_EQ(lists.GetList(2), ZIMListPtrZIMTopRibNuplet({c}));
    EXPECT_NE(a->GetEndVertex(kAtStart, 1), c->GetEndVertex(kAtEnd, 1));
    lists.Clean(false, ZIMArrayOfNupletsLists::kKeepNone);
  }
}

TEST_F(RibbonGrowthTest, TheInitialSectionsAreTheFirstRunOfSectionsInside) {
  // Lists of the pieces A, B, C (out, in, out) of one solution. Confused sections stand in for those inside only when
  // asked, or when no list has one; the older levels then forget the ranges found.
  const struct {
    std::vector<const char*> lists;
    bool useConfused;
    int level;
    std::vector<std::pair<int, int>> ranges;
  } cases[] = {
      {{"ABC", "BC", "AB", "B"}, false, ZIMQRXNewestLevel, {{2, 2}, {1, 1}, {2, 2}, {1, 1}}},
      {{"A", "C"}, false, ZIMQRXNewestLevel, {{0, 0}, {0, 0}}},
      {{"ABC", "C"}, true, ZIMQRXNewestLevel, {{2, 2}, {0, 0}}},
      {{"ABC", "C"}, true, ZIMQRXVersionLevel_Parallel_OrderedNuplets - 1, {{0, 0}, {0, 0}}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.lists.size());
    *_Scene->GetConfig() = ZIMSoftwareConfiguration(row.level);
    ZIMArrayOfNupletsLists solutions;
    solutions.AppendSize(static_cast<int>(row.lists.size()));
    for (const char* names : row.lists) {
      const ZIMListPtrZIMTopRibNuplet pieces = Solve(Front());
      solutions.AddNextList();
      for (const char* name = names; *name; ++name) solutions.GetLastList().Append(pieces[*name - 'A' + 1]);
    }
    std::vector<ZIMListPtrZIMTopRibNuplet> before;
    for (int list = 1; list <= solutions.GetNbLists(); ++list) before.push_back(solutions.GetList(list));

    ZIMRawCollint starts, ends;
    ZIMTopRibDetermineInitNupletList(kSolIn, solutions, starts, ends, row.useConfused);
    ASSERT_EQ(starts.Size(), static_cast<int>(row.ranges.size()));
    for (int list = 1; list <= starts.Size(); ++list) {
      EXPECT_EQ(std::make_pair(starts[list], ends[list]), row.ranges[list - 1]) << "list " << list;
      EXPECT_EQ(solutions.GetList(list), before[list - 1]) << "an open solution is not rotated";
    }
    solutions.Clean(false, ZIMArrayOfNupletsLists::kKeepNone);
  }
  *_Scene->GetConfig() = ZIMSoftwareConfiguration();
}

TEST_F(RibbonGrowthTest, SolutionsKeptForBothDirectionsStayWithTheOtherOne) {
  OpenRib& ribbon = MakeRibbon(Solve(Front()), 2, 2);
  ZIMArrayOfNupletsLists solutions;
  solutions.AppendSize(1);
  solutions.AddNextList();
  solutions.GetLastList().Append(MakeSections(2));
  ribbon.SetLastSolNuplet(kBothDirections, solutions, true);
  EXPECT_EQ(ribbon.GetNbLastSolNuplets(kBackward), 2);
  EXPECT_EQ(ribbon.GetNbLastSolNuplets(kForward), 2);

  ribbon.RemoveLastSolNuplet(kBackward);
  EXPECT_EQ(ribbon.GetNbLastSolNuplets(kBackward), 0);
  EXPECT_EQ(ribbon.GetNbLastSolNuplets(kForward), 2);
  // The sections are the ribbon's, and go with the solutions.
  ribbon.RemoveLastSolNuplet(kForward);
  EXPECT_EQ(ribbon.GetNbLastSolNuplets(kForward), 0);
  try {
    ribbon.RemoveLastSolNuplet(kBothDirections);
    ADD_FAILURE() << "both directions were taken for one";
  } catch (const ZIMError& error) {
    EXPECT_EQ(error.GetCode(), kCodeBadArgument);
  }
}

TEST_F(RibbonGrowthTest, AnEmptyRibbonTakesTheSolutionThatMatchesItsSupports) {
  const struct {
    int solType;
    bool checksStart;
    bool isPlaced;
    int start;
  } cases[] = {
      {kSolIn, false, true, 2},
      {kSolOut, false, true, 1},
      // No start vertex is given: the section inside starts on the border edges and does not fit, the one outside
      // starts on no link cell and does.
      {kSolIn, true, false, 0},
      {kSolOut, true, true, 1},
  };
  for (const auto& [solType, checksStart, isPlaced, start] : cases) {
    SCOPED_TRACE(std::to_string(solType) + (checksStart ? " from the start contacts" : ""));
    std::vector<ZIMRibSupportInit> inits;
    for (ZIMFace* face : {Top(), Front()})
      inits.push_back({.solType = solType, .orientation = _Scene->MakeSupport(face)->GetOrientation(), .face = face});
    _Scene->GetTool()->Clear();
    OpenRib& ribbon = *_Ribbons.emplace_back(std::make_unique<OpenRib>());
    ribbon.SetMacroTool(_Scene->GetMacroTool());

    ASSERT_EQ(ribbon.MakeAndAddNupletWithInits(kForward, inits, nullptr, checksStart), isPlaced);
    ASSERT_EQ(ribbon.GetSize(), isPlaced ? 3 : 0);
    EXPECT_EQ(ribbon.GetStartOfRib(), start);
    EXPECT_EQ(ribbon.GetEndOfRib(), start);
    EXPECT_EQ(ribbon.GetNbLastSolNuplets(kForward), 0);
    if (!isPlaced) continue;
    ZIMTopRibNuplet* placed = ribbon.GetNuplet(start);
    EXPECT_EQ(placed->GetSolType(), solType);
    EXPECT_NEAR(XAt(placed, kAtStart, 1), solType == kSolIn ? 100 : 120, 1e-9);
    EXPECT_NEAR(XAt(placed, kAtEnd, 1), solType == kSolIn ? 0 : 100, 1e-9);
  }
}

}  // namespace
