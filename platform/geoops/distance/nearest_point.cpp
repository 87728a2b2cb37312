/*
 * Answers where a point in space stands against a curve or a surface by handing the search to
 * ZIMCurveStretch and ZIMSurfaceRegion, then filtering, merging and ordering the feet they find.
 * The searches for normals merge feet that coincide in space, while the searches within a
 * tolerance merge those of one passage, so that both sides of a seam or a closing point survive.
 * The p-curve search builds on the curve search and then drops feet across a seam. No state is
 * kept between calls.
 */
#include "geoops/distance/nearest_point.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>

#include "base/ZIMError.h"
#include "geometry/ZIMPCurve.h"
#include "geoops/distance/ZIMCurveStretch.h"
#include "geoops/distance/ZIMSurfaceRegion.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"

namespace {

constexpr double kResolution = ZIMGetDefaultTolerance().GetResolution();
// Added to limits in comparisons, so that a value exactly at its limit, or a tolerance of zero,
// does not fail by rounding.
constexpr double kRounding = ZIMGetDefaultTolerance().GetProductEpsilon();
/// Where the way between two parameters is looked at. Uneven, so that no whole number of turns passes for none.
constexpr double kWayRatios[] = {0.5, 0.19};

/// Up to this many feet, sorting them in place beats the buffer of a merge sort.
constexpr std::size_t kFewFeet = 16;

/// Keeps the nearest of the feet that iAreOne joins, in place; nearest first.
template <class Feet, class Test>
void KeepDistinct(Feet& ioFeet, const Test& iAreOne) {
  using Foot = typename Feet::value_type;
  if (ioFeet.size() < 2) return;
  if (ioFeet.size() <= kFewFeet) {
    // A stable insertion sort, in place.
    for (std::size_t next = 1; next < ioFeet.size(); ++next) {
      // The strict comparison stops behind a foot of equal distance, so ties keep their order, as
      // in the other branch. For distances 1, 3, 2 the last foot goes back to index 1, and the
      // rotation gives 1, 2, 3.
      std::size_t at = next;
      while (at > 0 && ioFeet[next].distance < ioFeet[at - 1].distance) --at;
      std::rotate(ioFeet.begin() + static_cast<std::ptrdiff_t>(at), ioFeet.begin() + static_cast<std::ptrdiff_t>(next),
                  ioFeet.begin() + static_cast<std::ptrdiff_t>(next) + 1);
    }
  } else {
    std::ranges::stable_sort(ioFeet, {}, &Foot::distance);
  }
  // The feet kept gather at the front.
  std::size_t nbKept = 0;
  // A foot is compared with the kept ones only, so joining does not pass along a chain: if A joins
  // B and B joins C, but A does not join C, then B goes and both A and C stay.
  for (std::size_t next = 0; next < ioFeet.size(); ++next) {
    const auto kept = std::span(ioFeet).first(nbKept);
    if (std::ranges::any_of(kept, [&](const Foot& iKept) { return iAreOne(iKept, ioFeet[next]); })) continue;
    if (nbKept != next) ioFeet[nbKept] = ioFeet[next];
    ++nbKept;
  }
  ioFeet.resize(nbKept);
}

// Looks at the points and not at the parameters, so the two ends of a closed curve count as one
// foot.
template <class Foot>
bool AreConfused(const Foot& iA, const Foot& iB) {
  return iA.point.DistanceTo(iB.point) <= kResolution;
}

/// The offset has no part beyond the resolution along the tangent.
bool IsNormalTo(const ZIMMathVector& iOffset, const ZIMMathVector& iTangent) {
  // The dot product is the offset's part along the tangent times the tangent's length, so the
  // limit is scaled by that length instead of dividing. A tangent of zero length therefore passes.
  return std::abs(Dot(iOffset, iTangent)) <= kResolution * iTangent.Norm() + kRounding;
}

void RequireFinite(const ZIMMathPoint& iPoint) {
  if (!iPoint.IsFinite()) throw ZIMGeometricObjectsInternalError("A distance is measured from an undefined point.");
}

/// Whether the places between two parameters stay near the first one's point, iFirstPoint: they do not when a seam
/// lies between the two, and the way between runs round the surface.
bool IsWayBetweenOnSurface(const ZIMSurface* iSurface, const ZIMSurParam& iFirst, const ZIMMathPoint& iFirstPoint,
                           const ZIMSurParam& iSecond, double iTolerance) {
  return std::ranges::all_of(kWayRatios, [&](double iRatio) {
    // Two feet that each lie within iTolerance of one point can be twice that apart. For
    // parameters two turns apart, the ratio 0.5 lands a whole turn away, on the same point, but
    // 0.19 lands 0.38 of a turn off and shows the way round.
    return iSurface->EvalPoint({iRatio, iRatio, iFirst, iSecond}).DistanceTo(iFirstPoint) <= 2 * iTolerance + kRounding;
  });
}

}  // namespace

ZIMCurveFoot NearestOnCurve(const ZIMMathPoint& iPoint, const ZIMCurve* iCurve, const ZIMCrvLimits& iLimits) {
  RequireFinite(iPoint);
  return ZIMCurveStretch(iCurve, iLimits).FindNearest(iPoint);
}

ZIMSurfaceFoot NearestOnSurface(const ZIMMathPoint& iPoint, const ZIMSurface* iSurface, const ZIMSurLimits& iLimits) {
  return ZIMSurfaceRegion(iSurface, iLimits).FindNearest(iPoint);
}

ZIMSurfaceFoot NearestOnSurfaceFrom(const ZIMMathPoint& iPoint, const ZIMSurface* iSurface, const ZIMSurLimits& iLimits,
                                    const ZIMSurParam& iStart) {
  RequireFinite(iPoint);
  return ZIMSurfaceRegion(iSurface, iLimits).Slide(iPoint, iStart);
}

std::vector<ZIMCurveFoot> NormalFeetOnCurve(const ZIMMathPoint& iPoint, const ZIMCurve* iCurve,
                                            const ZIMCrvLimits& iLimits) {
  RequireFinite(iPoint);
  // Comes after the check of the point, so an undefined point throws even for empty limits.
  if (iLimits.IsEmpty()) return {};
  const ZIMCurveStretch stretch(iCurve, iLimits);
  const ZIMCurveFeet minima = stretch.FindMinima(iPoint, ZIMdoubleMax);
  std::vector<ZIMCurveFoot> feet(minima.begin(), minima.end());
  // A minimum at an end of the limits need not be normal. On a line along x that starts at the
  // origin, the point (-3, 4) is nearest to that end, but the offset (3, -4) has a part of 3 along
  // the tangent, so the foot goes. The maxima join after this filter and are not tested by it.
  std::erase_if(feet, [&](const ZIMCurveFoot& iFoot) {
    return !IsNormalTo(iFoot.point - iPoint, iCurve->EvalAt(iFoot.param.GetValue(), 1).first);
  });
  for (const ZIMCurveFoot& foot : stretch.FindMaxima(iPoint)) feet.push_back(foot);
  KeepDistinct(feet, AreConfused<ZIMCurveFoot>);
  return feet;
}

std::vector<ZIMSurfaceFoot> NormalFeetOnSurface(const ZIMMathPoint& iPoint, const ZIMSurface* iSurface,
                                                const ZIMSurLimits& iLimits) {
  RequireFinite(iPoint);
  if (iLimits.IsEmpty()) return {};
  const ZIMSurfaceRegion region(iSurface, iLimits);
  std::vector<ZIMSurfaceFoot> feet = region.FindMinima(iPoint, ZIMdoubleMax);
  for (const ZIMSurfaceFoot& foot : region.FindOtherFeet(iPoint)) feet.push_back(foot);
  std::erase_if(feet, [&](const ZIMSurfaceFoot& iFoot) {
    // A foot on the point itself has no offset to compare with a normal, so it stays even where
    // the surface has no normal.
    if (iFoot.distance <= kResolution) return false;
    const std::optional<ZIMMathDirection> normal = iSurface->EvalNormal(iFoot.param);
    // With a unit normal, the length of the cross product is the offset's part along the tangent
    // plane: an offset (0.3, 0, 4) against the normal (0, 0, 1) gives 0.3.
    return !normal || Cross(iFoot.point - iPoint, *normal).Norm() > kResolution;
  });
  KeepDistinct(feet, AreConfused<ZIMSurfaceFoot>);
  return feet;
}

ZIMCurveFeet LocateOnCurve(const ZIMMathPoint& iPoint, const ZIMCurve* iCurve, const ZIMCrvLimits& iLimits,
                           double iTolerance) {
  // Two feet are one passage when the curve between them stays within tolerance of the point. On a
  // full circle, the feet at both ends of the turn stay apart, because halfway lies the opposite
  // point.
  const auto isOnePassage = [&](const ZIMCurveFoot& iA, const ZIMCurveFoot& iB) {
    return std::ranges::all_of(kWayRatios, [&](double iRatio) {
      return iCurve->EvalPoint(ZIMCrvParam(iRatio, iA.param, iB.param)).DistanceTo(iPoint) <= iTolerance + kRounding;
    });
  };
  // One list, made in the caller's room and sorted there.
  ZIMCurveFeet feet =
      iLimits.IsEmpty() ? ZIMCurveFeet() : ZIMCurveStretch(iCurve, iLimits).FindMinima(iPoint, iTolerance);
  // Must precede the sort by parameter, since it orders the feet by distance to keep the nearest
  // of each passage.
  KeepDistinct(feet, isOnePassage);
  std::ranges::sort(feet, {}, [](const ZIMCurveFoot& iFoot) { return iFoot.param.GetValue(); });
  return feet;
}

std::vector<ZIMSurfaceFoot> LocateOnSurface(const ZIMMathPoint& iPoint, const ZIMSurface* iSurface,
                                            const ZIMSurLimits& iLimits, double iTolerance) {
  if (iLimits.IsEmpty()) return {};
  const auto isOnePassage = [&](const ZIMSurfaceFoot& iA, const ZIMSurfaceFoot& iB) {
    return AreOnSameSideOfSeams(iSurface, iA.param, iB.param, iTolerance);
  };
  std::vector<ZIMSurfaceFoot> feet = ZIMSurfaceRegion(iSurface, iLimits).FindMinima(iPoint, iTolerance);
  KeepDistinct(feet, isOnePassage);
  // Ordered by the first parameter, then by the second: (1, 5) comes before (2, 0).
  std::ranges::sort(feet, {}, [](const ZIMSurfaceFoot& iFoot) { return std::pair(iFoot.param[0], iFoot.param[1]); });
  return feet;
}

ZIMCurveFeet LocateOnPCurve(const ZIMSurParam& iParam, const ZIMPCurve* iCurve, const ZIMCrvLimits& iLimits,
                            double iTolerance) {
  return LocateOnPCurve(iParam, iCurve->GetSurface()->EvalPoint(iParam), iCurve, iLimits, iTolerance);
}

ZIMCurveFeet LocateOnPCurve(const ZIMSurParam& iParam, const ZIMMathPoint& iPoint, const ZIMPCurve* iCurve,
                            const ZIMCrvLimits& iLimits, double iTolerance) {
  const ZIMSurface* surface = iCurve->GetSurface();
  // The search in space cannot tell the two sides of a seam apart. For a p-curve along the far
  // side of a cylinder's seam, a point given on the near side is found here, then dropped below
  // because the way between the parameters runs round the cylinder.
  ZIMCurveFeet feet = LocateOnCurve(iPoint, iCurve, iLimits, iTolerance);
  erase_if(feet, [&](const ZIMCurveFoot& iFoot) {
    return !AreOnSameSideOfSeams(surface, iParam, iPoint, iCurve->EvalSurParam(iFoot.param), iTolerance);
  });
  return feet;
}

bool AreOnSameSideOfSeams(const ZIMSurface* iSurface, const ZIMSurParam& iFirst, const ZIMSurParam& iSecond,
                          double iTolerance) {
  // Close parameters are accepted without evaluating the surface.
  if (iFirst.DistanceTo(iSecond) <= iTolerance) return true;
  return IsWayBetweenOnSurface(iSurface, iFirst, iSurface->EvalPoint(iFirst), iSecond, iTolerance);
}

bool AreOnSameSideOfSeams(const ZIMSurface* iSurface, const ZIMSurParam& iFirst, const ZIMMathPoint& iFirstPoint,
                          const ZIMSurParam& iSecond, double iTolerance) {
  if (iFirst.DistanceTo(iSecond) <= iTolerance) return true;
  return IsWayBetweenOnSurface(iSurface, iFirst, iFirstPoint, iSecond, iTolerance);
}
