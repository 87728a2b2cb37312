#include "topology/disconnection/branch_order.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "base/ZIMInlineVector.h"
#include "geometry/ZIMPCurve.h"
#include "math/constants.h"

namespace {

constexpr double kFullTurn = 2 * std::numbers::pi;

// The work lists of one node, kept inside for the few branches that most nodes have.
constexpr std::size_t kFew = 8;
using Exits = ZIMInlineVector<ZIMMathVector2D, kFew>;
using Keys = ZIMInlineVector<double, kFew>;
using Places = ZIMInlineVector<std::size_t, kFew>;

/// From the start of the branch, iStart, to its place at that ratio of its parameter range.
ZIMMathVector2D GetChord(const ZIMBranch& iBranch, const ZIMSurParam& iStart, double iRatio) {
  return iBranch.pcurve->EvalSurParam(std::lerp(iBranch.atNode, iBranch.atFarEnd, iRatio)) - iStart;
}

ZIMMathVector2D GetChord(const ZIMBranch& iBranch, double iRatio) {
  return GetChord(iBranch, iBranch.GetStart(), iRatio);
}

/// Branches that do not cross first leave any disc round their node in their true order, so the disc is taken as
/// large as the shortest branch allows: tangent branches are then well apart.
double ChooseRadius(const ZIMBranches& iBranches) {
  constexpr double kShareOfHalfBranch = 0.5;
  double reach = std::numeric_limits<double>::max();
  for (const ZIMBranch& branch : iBranches) reach = std::min(reach, GetChord(branch, 0.5).Norm());
  return kShareOfHalfBranch * reach;
}

/// The chord to where the branch first leaves the disc.
ZIMMathVector2D FindExit(const ZIMBranch& iBranch, double iRadius) {
  constexpr double kStep = 1.0 / 32;
  constexpr int kNbBisections = 48;
  // The start is evaluated once for the many chords of the search.
  const ZIMSurParam start = iBranch.GetStart();
  double inside = 0;
  while (inside < 0.5 && GetChord(iBranch, start, inside + kStep).Norm() < iRadius) inside += kStep;
  double outside = inside + kStep;
  for (int round = 0; round < kNbBisections; ++round) {
    const double middle = (inside + outside) / 2;
    (GetChord(iBranch, start, middle).Norm() < iRadius ? inside : outside) = middle;
  }
  return GetChord(iBranch, start, outside);
}

/// Where each branch first leaves the disc round the node.
Exits FindExits(const ZIMBranches& iBranches) {
  const double radius = ChooseRadius(iBranches);
  Exits exits;
  for (const ZIMBranch& branch : iBranches) exits.push_back(FindExit(branch, radius));
  return exits;
}

/// The turn from the first exit to each, in [0, 2 pi).
Keys MeasureTurns(const Exits& iExits, short iOrientation) {
  const ZIMMathVector2D& first = iExits[0];
  Keys turns{0};
  for (std::size_t i = 1; i < iExits.size(); ++i) {
    const double turn = ZIMAngleOfDirection(iOrientation * Cross(first, iExits[i]), Dot(first, iExits[i]));
    turns.push_back(turn < 0 ? turn + kFullTurn : turn);
  }
  return turns;
}

Keys MeasureTurns(const ZIMBranches& iBranches, short iOrientation) {
  return MeasureTurns(FindExits(iBranches), iOrientation);
}

enum class Kind { kLeaving, kArriving, kGuest };

Kind GetKind(const ZIMBranch& iBranch) {
  if (iBranch.leaving == ZIMBranch::kNone) return Kind::kArriving;
  return iBranch.arriving == ZIMBranch::kNone ? Kind::kLeaving : Kind::kGuest;
}

/// Whether each exit lies within the tie distance of the next one round the node. The exits lie on a disc that the
/// shortest branch may make smaller than the gap: there, branches whose directions differ by more than the angular
/// resolution are told apart.
std::vector<bool> FindTies(const Exits& iExits, double iMaxGap) {
  const std::size_t count = iExits.size();
  double radius = 0;
  for (const ZIMMathVector2D& exit : iExits) radius = std::max(radius, exit.Norm());
  const double tie = std::min(iMaxGap, radius * ZIMHalfDegree);
  std::vector<bool> tiedToNext(count);
  for (std::size_t i = 0; i < count; ++i) tiedToNext[i] = (iExits[i] - iExits[(i + 1) % count]).Norm() <= tie;
  return tiedToNext;
}

/// The first branch that is tied to neither neighbour; the count of branches when every one is tied.
std::size_t FindLoneBranch(const std::vector<bool>& iTiedToNext) {
  const std::size_t count = iTiedToNext.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (!iTiedToNext[i] && !iTiedToNext[(i + count - 1) % count]) return i;
  }
  return count;
}

/// The tied branches iFirst to iLast in the one order in which the face's sectors alternate with the outside, after
/// the branch before them; empty when they cannot alternate.
std::vector<ZIMBranch> Alternate(const ZIMBranches& iBranches, std::size_t iFirst, std::size_t iLast) {
  const ZIMBranch& before = iBranches[(iFirst + iBranches.size() - 1) % iBranches.size()];
  bool isInside = GetKind(before) != Kind::kArriving;
  std::vector<ZIMBranch> pools[3];
  for (std::size_t i = iFirst; i <= iLast; ++i) pools[static_cast<int>(GetKind(iBranches[i]))].push_back(iBranches[i]);
  auto& [leaving, arriving, guests] = pools;
  std::vector<ZIMBranch> run;
  const auto take = [&](std::vector<ZIMBranch>& pool) {
    run.push_back(pool.front());
    pool.erase(pool.begin());
  };
  while (run.size() < iLast - iFirst + 1) {
    if (isInside && !guests.empty()) {
      run.insert(run.end(), guests.begin(), guests.end());
      guests.clear();
    } else if (isInside && !arriving.empty()) {
      take(arriving);
      isInside = false;
    } else if (!isInside && !leaving.empty()) {
      take(leaving);
      isInside = true;
    } else {
      return {};
    }
  }
  return run;
}

/// Branches that run on top of each other, as where two loops of a face touch along a stretch, cannot be told apart by
/// where they go. The face lies after a leaving edge and before an arriving one, so they are put in the one order in
/// which the face's sectors alternate with the outside, guests lying in the face.
void OrderOverlaps(ZIMBranches& ioBranches, const Exits& iExits, double iMaxGap) {
  const std::size_t count = ioBranches.size();
  const std::vector<bool> tiedToNext = FindTies(iExits, iMaxGap);
  // Start after a branch that is tied to neither neighbour, so that each run sees its predecessor settled.
  const std::size_t alone = FindLoneBranch(tiedToNext);
  if (alone == count) return;
  std::vector<std::size_t> order;
  for (std::size_t k = 1; k <= count; ++k) order.push_back((alone + k) % count);
  ZIMBranches branches;
  for (const std::size_t i : order) branches.push_back(ioBranches[i]);

  for (std::size_t first = 0; first < count;) {
    std::size_t last = first;
    while (last + 1 < count && tiedToNext[order[last]]) ++last;
    // Runs that cannot alternate keep the order of their turns.
    const std::vector<ZIMBranch> run = last > first ? Alternate(branches, first, last) : std::vector<ZIMBranch>{};
    if (!run.empty()) std::ranges::copy(run, branches.begin() + static_cast<std::ptrdiff_t>(first));
    first = last + 1;
  }
  ioBranches = std::move(branches);
}

/// At a pole the branches start side by side along the jump of the border.
Keys MeasureAlongJump(const ZIMBranches& iBranches, const ZIMMathVector2D& iJump) {
  constexpr double kTieBreakingRatio = 1e-3;
  const ZIMSurParam first = iBranches[0].GetStart();
  Keys places;
  for (const ZIMBranch& branch : iBranches) {
    const ZIMSurParam start = branch.GetStart();
    places.push_back(Dot(start + GetChord(branch, start, kTieBreakingRatio) - first, iJump));
  }
  return places;
}

/// The guests of a corner are known to lie between its two edges, whatever rounding says of those tangent to them.
Keys MeasureInCorner(const ZIMBranches& iBranches, short iOrientation, double iMaxGap) {
  Keys keys;
  keys.resize(iBranches.size());
  const ZIMMathVector2D jump = iBranches[1].GetStart() - iBranches[0].GetStart();
  const bool hasSeveralGuests = iBranches.size() > 3;
  if (hasSeveralGuests && jump.Norm() > iMaxGap) {
    keys = MeasureAlongJump(iBranches, jump);
  } else if (hasSeveralGuests) {
    keys = MeasureTurns(iBranches, iOrientation);
    const double middleOfOutside = (keys[1] + kFullTurn) / 2;
    for (double& key : keys) key -= key > middleOfOutside ? kFullTurn : 0;
  }
  keys[0] = std::numeric_limits<double>::lowest();
  keys[1] = std::numeric_limits<double>::max();
  return keys;
}

}  // namespace

void SortBranches(ZIMBranches& ioBranches, int iNbCorners, short iOrientation, double iMaxGap) {
  if (ioBranches.size() <= 2) return;
  // One guest at one corner lies between the corner's leaving and arriving edges, wherever it goes.
  if (iNbCorners == 1 && ioBranches.size() == 3) return std::swap(ioBranches[1], ioBranches[2]);
  Exits exits;
  if (iNbCorners != 1) exits = FindExits(ioBranches);
  const Keys keys =
      iNbCorners == 1 ? MeasureInCorner(ioBranches, iOrientation, iMaxGap) : MeasureTurns(exits, iOrientation);
  // In order of their keys, equal ones as they came: a node has few branches, so they are inserted one by one.
  Places places;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto place = std::upper_bound(places.begin(), places.end(), keys[i],
                                        [&](double iKey, std::size_t iPlaced) { return iKey < keys[iPlaced]; });
    places.insert(place, i);
  }
  ZIMBranches sorted;
  for (const std::size_t i : places) sorted.push_back(ioBranches[i]);
  if (iNbCorners > 1) {
    Exits sortedExits;
    for (const std::size_t i : places) sortedExits.push_back(exits[i]);
    OrderOverlaps(sorted, sortedExits, iMaxGap);
  }
  ioBranches = std::move(sorted);
}
