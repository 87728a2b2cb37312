/*
 * Samples the wanted box of each input, asks the system for the centres that each contact alone
 * suggests, and pairs contacts whose centres nearly agree. The samples of the grid with the
 * smaller spacing are each matched with the other input, and each pair is completed into a full
 * vector. The pairs are then thinned by the gap between their centres and put in order.
 */
#include "geoops/connect/connect_guesses.h"

#include <algorithm>
#include <functional>

#include "geoops/connect/ZIMConnectDomain.h"
#include "geoops/connect/ZIMSectionSystem.h"

namespace {

constexpr int kSurfaceSteps = 10;
constexpr int kCurveSteps = 20;
/// The best few are tried however poor they look.
constexpr std::size_t kLeastGuesses = 4;

struct Sample {
  ZIMSurParam param;
  ZIMMathPoint center;
};

struct Grid {
  std::vector<Sample> samples;
  /// The most that the centre moves from one sample to the next.
  double spacing = 0;
  /// The part of it that is due to the several centres round an edge.
  double spread = 0;
};

Grid SampleInput(const ZIMSectionSystem& iSystem, int iInput, const ZIMSurLimits& iBox) {
  const bool isSurface = iSystem.GetInput(iInput).GetSurface() != nullptr;
  const int columns = isSurface ? kSurfaceSteps : kCurveSteps, rows = isSurface ? kSurfaceSteps : 1;
  Grid grid;
  std::vector<ZIMMathPoint> places;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      // Samples sit in the middle of their steps: 10 steps over 0 to 1 give 0.05, 0.15 and so on
      // up to 0.95, never the ends.
      const ZIMSurParam param((column + 0.5) / columns, (row + 0.5) / rows, iBox);
      const std::vector<ZIMMathPoint> centers = iSystem.GuessCenters(iInput, param);
      for (const ZIMMathPoint& center : centers) grid.samples.push_back({param, center});
      // Eight centres evenly round an edge at radius 2, for instance, lie about 1.53 apart.
      if (centers.size() > 1) grid.spread = centers[0].DistanceTo(centers[1]);

      // Movement is measured between centroids, so that a ring of centres does not count as
      // movement; its spread is added once at the end.
      const ZIMMathPoint place = Centroid(centers);
      if (column > 0) grid.spacing = std::max(grid.spacing, place.DistanceTo(places.back()));
      // The place has not been appended yet, so this index is the same column one row back: with
      // 10 columns, the first sample of row 1 is compared with place 0.
      if (row > 0) grid.spacing = std::max(grid.spacing, place.DistanceTo(places[places.size() - columns]));
      places.push_back(place);
    }
  }
  grid.spacing += grid.spread;
  return grid;
}

/// The contact on an input whose centre is about nearest to iCenter.
Sample Match(const ZIMSectionSystem& iSystem, int iInput, const Grid& iGrid, const ZIMSurLimits& iBox,
             const ZIMMathPoint& iCenter) {
  const auto distance = [&](const Sample& iSample) { return iSample.center.SquareDistanceTo(iCenter); };
  Sample best = *std::ranges::min_element(iGrid.samples, {}, distance);
  // The refined contact replaces the grid sample only where one of its centres is strictly nearer.
  const ZIMSurParam foot = iSystem.GetInput(iInput).Approach(iCenter, best.param, iBox);
  for (const ZIMMathPoint& center : iSystem.GuessCenters(iInput, foot)) {
    if (distance({foot, center}) < distance(best)) best = {foot, center};
  }
  return best;
}

}  // namespace

std::vector<ZIMMarchVector> GuessEverywhere(const ZIMSectionSystem& iSystem, const ZIMConnectDomain& iDomain) {
  const Grid grids[2] = {SampleInput(iSystem, 0, iDomain.GetWanted(0)), SampleInput(iSystem, 1, iDomain.GetWanted(1))};
  const int fine = grids[0].spacing <= grids[1].spacing ? 0 : 1, coarse = 1 - fine;

  struct Guess {
    ZIMMarchVector point;
    double gap;
    int cells;
  };
  std::vector<Guess> guesses;
  for (const Sample& sample : grids[fine].samples) {
    const Sample match = Match(iSystem, coarse, grids[coarse], iDomain.GetWanted(coarse), sample.center);
    ZIMMarchVector point{};
    iSystem.GetInput(fine).SetParam(sample.param, point);
    iSystem.GetInput(coarse).SetParam(match.param, point);
    // The two centres seldom coincide, so the guess starts halfway between them.
    iSystem.SetCenter(Middle(sample.center, match.center).AsVector(), point);
    iSystem.CompleteUnknowns(point);
    guesses.push_back({point, sample.center.DistanceTo(match.center), iDomain.CountCells(point)});
  }

  // Widest gaps go last, so that the loop below can drop them from the end until the limit or the
  // least count is reached.
  std::ranges::stable_sort(guesses, {}, &Guess::gap);
  const double widestGap = grids[fine].spacing + grids[coarse].spread;
  while (guesses.size() > kLeastGuesses && guesses.back().gap > widestGap) guesses.pop_back();
  // Being stable, this keeps the order by gap among equal counts: 2 cells with a gap of 0.5 come
  // before 1 cell with a gap of 0.1.
  std::ranges::stable_sort(guesses, std::ranges::greater(), &Guess::cells);

  std::vector<ZIMMarchVector> points;
  for (const Guess& guess : guesses) points.push_back(guess.point);
  return points;
}
