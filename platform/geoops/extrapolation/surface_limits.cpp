/*
 * Works out larger parameter limits for a surface, from ratios, from a box or an edge end in
 * space, or from one parameter to be held. Limits go in and come out by value or reference, and
 * the surface itself is changed only in ZIMExtandSurLimits, when iExtend is set. The estimates
 * that start from points in space share one linear guess, the tangent plane at a given parameter,
 * so they are rough on a strongly curved surface. ZIMExtrapolSurfaces wraps that guess as an
 * operator: it is built with two surfaces and their limits, Run grows the first limits, and
 * GetLimits reads both back.
 */
#include "geoops/extrapolation/surface_limits.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/fault_injection.h"
#include "base/faults.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMSurLimits.h"
#include "geometry/ZIMSurParam.h"
#include "geometry/ZIMSurface.h"
#include "geoops/analysis/ZIMLocalAnalysis.h"
#include "math/ZIMMathBox.h"
#include "math/ZIMTolerance.h"

namespace {

// Cuts both the margins applied to limits and a newly estimated ratio, in multiples of the size of
// the limits.
constexpr double kLargestRatio = 100;
constexpr double kResolution = ZIMGetDefaultTolerance().GetResolution();

/// iLimits with the sides of the mask taken from iWanted.
ZIMSurLimits MoveSides(const ZIMSurLimits& iLimits, const ZIMSurLimits& iWanted, ZIMSurSides iSides) {
  // Picks the source box side by side, so an empty mask gives iLimits back unchanged.
  const auto from = [&](ZIMSurSides iSide) -> const ZIMSurLimits& { return iSides & iSide ? iWanted : iLimits; };
  return {from(kLowU).GetLowU(), from(kLowV).GetLowV(), from(kHighU).GetHighU(), from(kHighV).GetHighV()};
}

/// The parameters that points would have if the surface were its tangent plane at one place, which is evaluated
/// once for all the points asked.
class TangentPlaneEstimate {
 public:
  TangentPlaneEstimate(const ZIMSurface* iSurface, const ZIMSurParam& iFrom)
      : _From(iFrom), _Analysis(iSurface, iFrom), _Origin(iSurface->EvalPoint(iFrom)) {}

  // The offset from the origin becomes a step in U and V, added to the starting parameter. The
  // guess is best near that start.
  ZIMSurParam operator()(const ZIMMathPoint& iPoint) const { return _From + _Analysis.ProjectVector(iPoint - _Origin); }

 private:
  ZIMSurParam _From;
  ZIMLocalAnalysis2D _Analysis;
  ZIMMathPoint _Origin;
};

/// The parameter that the point would have if the surface were its tangent plane at iFrom.
ZIMSurParam Estimate(const ZIMSurface* iSurface, const ZIMSurParam& iFrom, const ZIMMathPoint& iPoint) {
  return TangentPlaneEstimate(iSurface, iFrom)(iPoint);
}

}  // namespace

// With U from 0 to 10, iRatio 0.2 and iHighURatio 0.5, the wanted range is -2 to 15. An iOuter
// range of -1 to 20 then cuts it to -1 to 15.
bool ZIMExtandSurLimits(const ZIMSoftwareConfiguration*, const ZIMSurLimits& iLimits, const ZIMSurLimits& iOuter,
                        double iRatio, ZIMSurLimits& oResult, ZIMSurface* iSurface, ZIMSurSides iSides, bool iExtend,
                        std::optional<double> iLowURatio, std::optional<double> iHighURatio,
                        std::optional<double> iLowVRatio, std::optional<double> iHighVRatio, ZIMSurSides iFirstSides) {
  if (iLimits.IsEmpty()) return false;
  for (const std::optional<double>& ownRatio : {iLowURatio, iHighURatio, iLowVRatio, iHighVRatio}) {
    // A NaN would pass through the clamp below and spoil the limits. A side's own ratio is checked
    // in place of iRatio, even for a side that iSides leaves out.
    if (!std::isfinite(ownRatio.value_or(iRatio))) return false;
  }
  // A negative ratio counts as 0, so a side never moves inwards.
  const auto margin = [&](std::optional<double> iOwnRatio, double iSize) {
    return std::clamp(iOwnRatio.value_or(iRatio), 0.0, kLargestRatio) * iSize;
  };
  const ZIMSurLimits widened(iLimits.GetLowU() - margin(iLowURatio, iLimits.GetSizeU()),
                             iLimits.GetLowV() - margin(iLowVRatio, iLimits.GetSizeV()),
                             iLimits.GetHighU() + margin(iHighURatio, iLimits.GetSizeU()),
                             iLimits.GetHighV() + margin(iHighVRatio, iLimits.GetSizeV()));
  // The empty mask must be caught here, since MoveSides would take it as no side at all.
  const ZIMSurLimits wanted = iSides == kExtendAllSides ? widened : MoveSides(iLimits, widened, iSides);

  ZIMSurLimits outer = iOuter;
  if (iSurface && iExtend) {
    // The first call asks for growth on the preferred sides alone; the second asks for the whole
    // wanted box, whatever the first one reached.
    if (iFirstSides != kNoSurSides) iSurface->Extend(MoveSides(iLimits, wanted, iFirstSides));
    iSurface->Extend(wanted);
    // Read back after extending, because the surface may have grown less than asked. These limits
    // replace iOuter for the final cut.
    outer = iSurface->GetLimits();
  }
  // Built apart from oResult, which may be the same object as an input and must keep its value
  // when the intersection is empty.
  ZIMSurLimits result;
  result.SetToIntersection(wanted, outer);
  if (!result.IsEmpty()) oResult = result;
  return !result.IsEmpty();
}

// iMiddle has no influence on the result, and a null surface gives default-constructed limits.
void GetSurfaceValidMaxBox(ZIMGeoFactory*, const ZIMSurface* iSurface, const ZIMSurParam& /*iMiddle*/,
                           ZIMSurLimits& oBox, const ZIMSoftwareConfiguration*) {
  // The maximal limits are kept regular and within one turn, wherever they are looked at from.
  oBox = iSurface ? iSurface->GetMaxLimits() : ZIMSurLimits();
}

bool GetExtrapolSurfaceHeuristicLimits(const ZIMSurface* iSurface, const ZIMSurLimits& iLimits,
                                       const ZIMSurParam& iFrom, const ZIMMathBox& iBox, ZIMSurLimits& oLimits) {
  // oLimits is left as it was on failure.
  if (!iSurface || iBox.IsEmpty()) return false;
  ZIMSurLimits limits = iLimits;
  const TangentPlaneEstimate estimate(iSurface, iFrom);
  // The estimate is linear, so the images of the corners bound the image of the whole box. Adding
  // them to a copy of iLimits means that the result can only grow.
  for (const ZIMMathPoint& corner : iBox.GetCorners()) limits.AddInside(estimate(corner));
  oLimits = limits;
  return true;
}

bool GetExtrapolSurfaceHeuristicRatio(const ZIMSurface* iSurface, const ZIMSurLimits& iLimits,
                                      const ZIMEdgeCurve* iEdgeCurve, const ZIMCrvLimits& iEdgeLimits,
                                      const ZIMSurParam& iFrom, ZIMSurParam& oTarget, double& ioRatio,
                                      const ZIMSoftwareConfiguration*) {
  // The normal is evaluated only as a test that a tangent plane exists, since the estimate below
  // rests on one.
  if (!iSurface || !iEdgeCurve || iLimits.IsEmpty() || iEdgeLimits.IsEmpty() || !iSurface->EvalNormal(iFrom))
    return false;
  const ZIMMathPoint origin = iSurface->EvalPoint(iFrom);
  const ZIMMathPoint low = iEdgeCurve->EvalPoint(iEdgeLimits.GetLow());
  const ZIMMathPoint high = iEdgeCurve->EvalPoint(iEdgeLimits.GetHigh());
  // Distances are measured in space from the point at iFrom, not along the edge; at equal
  // distances the high end is taken.
  oTarget = Estimate(iSurface, iFrom, origin.DistanceTo(low) > origin.DistanceTo(high) ? low : high);

  // Clamping leaves 0 in a direction where the target already lies inside, so only the overshoot
  // counts.
  const ZIMMathVector2D excess = oTarget - iLimits.Clamp(oTarget);
  // The larger need of the two directions wins, as one ratio has to serve both. For U limits 0 to
  // 10 and a target at 25, the overshoot of 15 gives 1.5. The resolution stands in for the size of
  // flat limits and avoids a division by 0.
  const double needed = std::max(std::abs(excess[0]) / std::max(iLimits.GetSizeU(), kResolution),
                                 std::abs(excess[1]) / std::max(iLimits.GetSizeV(), kResolution));
  // A larger ratio already held by the caller is kept, so calls over several edges can accumulate
  // into one value.
  ioRatio = std::max(ioRatio, std::min(needed, kLargestRatio));
  return true;
}

// Estimates from the middle of the big limits how far they must reach to cover the other surface's
// box. When no estimate can be made, the limits stay as they are.
void ZIMExtrapolSurfaces::Run() {
  ZIM_FAULT_POINT(ZIMFaultKind::kGeometric);
  ZIMSurLimits covering;
  if (!GetExtrapolSurfaceHeuristicLimits(_Big, _BigLimits, ZIMSurParam(0.5, 0.5, _BigLimits),
                                         _Other->GetBox(_OtherLimits), covering)) {
    return;
  }
  // The estimate may run past the surface, which is not extended here, so it is cut to the current
  // limits before being merged.
  covering.SetToIntersection(covering, _Big->GetLimits());
  _BigLimits.AddInside(covering);
}

// Before Run these are the limits given at construction; Run changes the big ones alone.
void ZIMExtrapolSurfaces::GetLimits(ZIMSurLimits& oBigLimits, ZIMSurLimits& oOtherLimits) const {
  oBigLimits = _BigLimits;
  oOtherLimits = _OtherLimits;
}

std::unique_ptr<ZIMExtrapolSurfaces> CreateExtrapolSurfaces(ZIMGeoFactory*, const ZIMSurface* iBig,
                                                            const ZIMSurLimits& iBigLimits, const ZIMSurface* iOther,
                                                            const ZIMSurLimits& iOtherLimits, ZIMSkillValue iSkill) {
  if (!iBig || !iOther) return nullptr;
  return RunIfAsked(std::make_unique<ZIMExtrapolSurfaces>(iBig, iBigLimits, iOther, iOtherLimits), iSkill);
}

namespace {

/// One coordinate of the limits to widen. On a closed surface a parameter on a seam does not move the bound at that
/// seam, which would otherwise open the limits to the whole period; it is only told whether it lies beyond the bound.
struct BoundsOnAxis {
  double low;
  double high;

  // Returns whether a bound moved. On a closed axis with seams at 0 and 10 and bounds 2 to 5, the
  // value 7 moves high to 7, while 10 leaves the bounds alone and sets oCrossed to 1.
  bool Widen(double iValue, bool iIsClosed, double iSeamLow, double iSeamHigh, double iResolution, int* oCrossed) {
    const bool onLowSeam = iIsClosed && std::abs(iValue - iSeamLow) < iResolution;
    const bool onHighSeam = iIsClosed && std::abs(iValue - iSeamHigh) < iResolution;
    // The flag is only ever set here, never cleared, so the U and V calls can share it.
    if (oCrossed && ((onLowSeam && low > iValue + iResolution) || (onHighSeam && iValue > high + iResolution))) {
      *oCrossed = 1;
    }
    bool moved = false;
    if (!onLowSeam && low > iValue) {
      low = iValue;
      moved = true;
    }
    if (!onHighSeam && high < iValue) {
      high = iValue;
      moved = true;
    }
    return moved;
  }
};

}  // namespace

bool ExtendSurLimitsToParam(const ZIMSurParam* iParam, int* oCrossed, const ZIMSurLimits* iReference,
                            const ZIMSurLimits* iAdmissible, ZIMSurface* iSurface, ZIMSurLimits* ioLimits) {
  ZIM_RETURN_IF_NULL(iParam && iReference && iAdmissible && iSurface && ioLimits, false);
  // Cleared before the early return, so the caller reads 0 when nothing is tried. The pointer
  // itself is optional.
  if (oCrossed) *oCrossed = 0;
  // A parameter that iReference already holds needs no growth, even if ioLimits does not hold it.
  if (!iAdmissible->IsContaining(*iParam) || iReference->IsContaining(*iParam)) return false;

  const ZIMSurLimits surfaceLimits = iSurface->GetLimits();
  const double resolution = ZIMGetTolerance(iSurface->GetFactory()).GetResolution();
  BoundsOnAxis u{ioLimits->GetLowU(), ioLimits->GetHighU()};
  BoundsOnAxis v{ioLimits->GetLowV(), ioLimits->GetHighV()};
  // Both axes are widened before the results are combined; calling Widen inside the final || would
  // skip V whenever U had moved.
  const bool movedU = u.Widen(iParam->GetParamU(), iSurface->IsClosedInU(), surfaceLimits.GetLowU(),
                              surfaceLimits.GetHighU(), resolution, oCrossed);
  const bool movedV = v.Widen(iParam->GetParamV(), iSurface->IsClosedInV(), surfaceLimits.GetLowV(),
                              surfaceLimits.GetHighV(), resolution, oCrossed);
  ioLimits->SetExtremities(u.low, v.low, u.high, v.high);
  return movedU || movedV;
}
