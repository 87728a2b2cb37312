#pragma once

// From the places where a curve is within the tolerance of a surface to results: those that are connected within it are
// chained, and each chain makes one point or one overlap.

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "math/constants.h"

/// Where the way between two places is looked at; ascending, and uneven so as to fall in with no symmetry.
inline constexpr double kZIMWayRatios[] = {0.21, 0.5, 0.77};

/// The difference of distances that means nothing: rounding for exact geometry, else the error of a fit.
inline double GetDistanceNoise(bool iIsExact, double iTolerance) {
  constexpr double kExactNoise = 1e-8, kFittedNoise = 2e-5, kLargestShare = 0.1;
  return std::min(iIsExact ? kExactNoise : kFittedNoise, kLargestShare * iTolerance);
}

/// A place has a `value` on the curve, a `distance`, and `ends`, which is 0 unless it is at a limit, and
/// the higher the more it matters to keep it there.
/// Each chain is by increasing value, and so are the chains by their first places.
template <class Place, class Test>
std::vector<std::vector<Place>> ChainPlaces(std::vector<Place> iPlaces, const Test& iAreJoined) {
  std::ranges::sort(iPlaces, {}, &Place::value);
  std::vector<std::vector<Place>> chains;
  for (const Place& place : iPlaces) {
    const auto chain = std::find_if(chains.rbegin(), chains.rend(),
                                    [&](const std::vector<Place>& iChain) { return iAreJoined(iChain.back(), place); });
    if (chain == chains.rend()) {
      chains.push_back({place});
    } else {
      chain->push_back(place);
    }
  }
  return chains;
}

template <class Place>
bool IsBetterPlace(const Place& iPlace, const Place& iOther) {
  return iPlace.ends != iOther.ends ? iPlace.ends > iOther.ends : iPlace.distance < iOther.distance;
}

/// The nearest place of a chain; of those that are as near but for the noise, one at a limit.
template <class Place>
const Place& ChooseBestPlace(const std::vector<Place>& iChain, double iNoise) {
  const Place* best = &*std::ranges::min_element(iChain, {}, &Place::distance);
  const double allowed = best->distance + iNoise;
  for (const Place& place : iChain) {
    if (IsBetterPlace(place, *best) && place.distance <= allowed) best = &place;
  }
  return *best;
}

/// The first and the last place that may bound an overlap: at a limit, or where the two have not yet begun to part.
template <class Place>
std::optional<std::pair<Place, Place>> FindChainBounds(const std::vector<Place>& iChain, double iTolerance) {
  constexpr double kPartingShare = 0.02;
  const double allowed = std::ranges::min_element(iChain, {}, &Place::distance)->distance + kPartingShare * iTolerance;
  const auto mayBound = [&](const Place& iPlace) { return iPlace.ends > 0 || iPlace.distance <= allowed; };
  const auto bestBeside = [&](const Place& iOutermost) {
    const auto isBeside = [&](const Place& iPlace) { return std::abs(iPlace.value - iOutermost.value) <= iTolerance; };
    const Place* best = &iOutermost;
    for (const Place& place : iChain) {
      if (isBeside(place) && place.ends > 0 && IsBetterPlace(place, *best)) best = &place;
    }
    return *best;
  };
  const Place first = bestBeside(*std::ranges::find_if(iChain, mayBound));
  const Place last = bestBeside(*std::find_if(iChain.rbegin(), iChain.rend(), mayBound));
  if (!(first.value < last.value)) return std::nullopt;
  return std::pair(first, last);
}

/// How a curve stands against the surface in the middle of a stretch that stays within the tolerance.
struct ZIMContactZone {
  double length = 0;
  bool isBetweenLimits = false;
  double probe = 0;  ///< The length over which the derivatives can be trusted; no more than the curve's own.
  double sine = 0;
  double curvatureGap = 0;

  /// A tangent contact also stays within the tolerance for a while, but the two would part if they went on.
  bool IsOverlap(double iTolerance) const {
    constexpr double kFlattestContactRadius = 1e4;
    if (length <= iTolerance) return false;
    if (length * length > 8 * kFlattestContactRadius * iTolerance && !isBetweenLimits) return true;
    if (isBetweenLimits && 2 * length >= probe && sine <= ZIMHalfDegree + iTolerance) return true;
    const double reach = std::max(probe, length);
    return sine * reach + curvatureGap * reach * reach / 2 <= 2 * iTolerance;
  }
};
