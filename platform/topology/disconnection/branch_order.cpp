#include "topology/disconnection/branch_order.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "geometry/ZIMPCurve.h"

namespace {

constexpr double kFullTurn = 2 * std::numbers::pi;

/// From the start of the branch to its place at that ratio of its parameter range.
ZIMMathVector2D GetChord(const ZIMBranch& iBranch, double iRatio) {
  return iBranch.pcurve->EvalSurParam(std::lerp(iBranch.atNode, iBranch.atFarEnd, iRatio)) - iBranch.GetStart();
}

/// Branches that do not cross first leave any disc round their node in their true order, so the disc is taken as
/// large as the shortest branch allows: tangent branches are then well apart.
double ChooseRadius(const std::vector<ZIMBranch>& iBranches) {
  constexpr double kShareOfHalfBranch = 0.5;
  double reach = std::numeric_limits<double>::max();
  for (const ZIMBranch& branch : iBranches) reach = std::min(reach, GetChord(branch, 0.5).Norm());
  return kShareOfHalfBranch * reach;
}

/// The chord to where the branch first leaves the disc.
ZIMMathVector2D FindExit(const ZIMBranch& iBranch, double iRadius) {
  constexpr double kStep = 1.0 / 32;
  constexpr int kNbBisections = 48;
  double inside = 0;
  while (inside < 0.5 && GetChord(iBranch, inside + kStep).Norm() < iRadius) inside += kStep;
  double outside = inside + kStep;
  for (int round = 0; round < kNbBisections; ++round) {
    const double middle = (inside + outside) / 2;
    (GetChord(iBranch, middle).Norm() < iRadius ? inside : outside) = middle;
  }
  return GetChord(iBranch, outside);
}

/// The turn from the first branch to each, in [0, 2 pi).
std::vector<double> MeasureTurns(const std::vector<ZIMBranch>& iBranches, short iOrientation) {
  const double radius = ChooseRadius(iBranches);
  const ZIMMathVector2D first = FindExit(iBranches.front(), radius);
  std::vector<double> turns{0};
  for (std::size_t i = 1; i < iBranches.size(); ++i) {
    const ZIMMathVector2D exit = FindExit(iBranches[i], radius);
    const double turn = std::atan2(iOrientation * Cross(first, exit), Dot(first, exit));
    turns.push_back(turn < 0 ? turn + kFullTurn : turn);
  }
  return turns;
}

/// At a pole the branches start side by side along the jump of the border.
std::vector<double> MeasureAlongJump(const std::vector<ZIMBranch>& iBranches, const ZIMMathVector2D& iJump) {
  constexpr double kTieBreakingRatio = 1e-3;
  std::vector<double> places;
  for (const ZIMBranch& branch : iBranches) {
    places.push_back(
        Dot(branch.GetStart() + GetChord(branch, kTieBreakingRatio) - iBranches.front().GetStart(), iJump));
  }
  return places;
}

/// The guests of a corner are known to lie between its two edges, whatever rounding says of those tangent to them.
std::vector<double> MeasureInCorner(const std::vector<ZIMBranch>& iBranches, short iOrientation, double iMaxGap) {
  std::vector<double> keys(iBranches.size());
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

ZIMSurParam ZIMBranch::GetStart() const { return pcurve->EvalSurParam(atNode); }

void SortBranches(std::vector<ZIMBranch>& ioBranches, int iNbCorners, short iOrientation, double iMaxGap) {
  if (ioBranches.size() <= 2) return;
  const std::vector<double> keys =
      iNbCorners == 1 ? MeasureInCorner(ioBranches, iOrientation, iMaxGap) : MeasureTurns(ioBranches, iOrientation);
  std::vector<std::pair<double, ZIMBranch>> keyed;
  for (std::size_t i = 0; i < keys.size(); ++i) keyed.emplace_back(keys[i], ioBranches[i]);
  std::ranges::stable_sort(keyed, {}, &std::pair<double, ZIMBranch>::first);
  for (std::size_t i = 0; i < keys.size(); ++i) ioBranches[i] = keyed[i].second;
}
