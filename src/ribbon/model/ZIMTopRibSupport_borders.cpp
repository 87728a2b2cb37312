// Where things stand against the limits of a surface, and how far a support must grow across them.

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMSurface.h"
#include "geoops/distance/ZIMInclusion.h"
#include "geoops/extrapolation/surface_limits.h"
#include "math/ZIMMathBox.h"
#include "math/ZIMTolerance.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"

namespace {

constexpr ZIMSurSides kBothU = kLowU | kHighU;
constexpr ZIMSurSides kBothV = kLowV | kHighV;
// The order matters: Overhangs, sideRatios and the names bound in Extend all follow it by index,
// so a change here must be made in each of them.
constexpr std::array<ZIMSurSides, 4> kSides = {kLowU, kHighU, kLowV, kHighV};
// Upper bound for one side's growth, in multiples of the limits' size in that direction.
constexpr double kMaxSideRatio = 10;
/// The scale of the shell's box before the caller could choose it.
constexpr double kOldBoxScale = 1.2;

struct Border {
  ZIMSurSides side;
  double squaredDistance;
};

/// By their distance in space from the parameter; ties keep the order of kSides.
std::array<Border, 4> SortBorders(const ZIMSurParam& iParam, const ZIMSurface& iSurface, const ZIMSurLimits& iBox) {
  const ZIMMathPoint point = iSurface.EvalPoint(iParam);
  const auto border = [&](ZIMSurSides iSide, double iU, double iV) {
    return Border{iSide, point.SquareDistanceTo(iSurface.EvalPoint({iU, iV}))};
  };
  const double u = iParam.GetParamU(), v = iParam.GetParamV();
  // Each border is measured at one point only, the one level with the parameter. For (3, 4) the
  // low U border is measured at (low U, 4), even if another point of that border is closer.
  std::array borders = {border(kLowU, iBox.GetLowU(), v), border(kHighU, iBox.GetHighU(), v),
                        border(kLowV, u, iBox.GetLowV()), border(kHighV, u, iBox.GetHighV())};
  std::ranges::stable_sort(borders, {}, &Border::squaredDistance);
  return borders;
}

/// The position in one direction. A side is 0 unless the parameter lies on that border.
int Locate(double iValue, double iLow, double iHigh, ZIMSurSides iOnLow, ZIMSurSides iOnHigh) {
  // Both borders can match when they meet in space, as on a closed surface. The one nearer in
  // parameter then wins: with limits 0 to 10, a value of 3 gives the low side, and the exact
  // middle, 5, gives the high side.
  if (iOnLow && iOnHigh) return std::abs(iValue - iLow) < std::abs(iValue - iHigh) ? iOnLow : iOnHigh;
  if (iOnLow || iOnHigh) return iOnLow | iOnHigh;
  // Both comparisons are strict, so a value equal to a limit that was not recognised as lying on
  // that border counts as outside.
  return iLow < iValue && iValue < iHigh ? ZIMTopRibSupport::kInsideLimits : ZIMTopRibSupport::kOutsideLimits;
}

/// How far iOuter passes each of kSides of iInner; negative where it does not.
std::array<double, 4> Overhangs(const ZIMSurLimits& iInner, const ZIMSurLimits& iOuter) {
  // With inner U limits 0 to 10 and outer ones -2 to 8, the first two values are 2 and -2: the low
  // side is passed, the high side is not.
  return {iInner.GetLowU() - iOuter.GetLowU(), iOuter.GetHighU() - iInner.GetHighU(),
          iInner.GetLowV() - iOuter.GetLowV(), iOuter.GetHighV() - iInner.GetHighV()};
}

/// Decides on which sides, and by how much, limits must grow from some points of their border.
struct BorderExtrapolation {
  ZIMSoftwareConfiguration* config;
  ZIMSurface* surface;
  ZIMSurLimits limits;
  // Growth as a fraction of the present size. It starts as the caller's minimum, and FollowCurve
  // may raise it.
  double ratio;
  bool isLevelFixed;
  std::vector<ZIMSurParam> points{};
  /// The sides that grow; while none is found, ZIMExtandSurLimits moves them all.
  ZIMSurSides sides = kNoSurSides;
  bool followsCurve = false;
  /// One for each of kSides, when a box is to be covered.
  std::optional<std::array<double, 4>> sideRatios{};

  // Each end may add two sides when it lies on a corner. An edge along low V gives low U and low V
  // at one end, high U and low V at the other; the two U sides then cancel out and low V is left.
  void FindSidesOfEdge(ZIMGeoFactory* iFactory) {
    for (const ZIMSurParam& point : points)
      sides |= ZIMTopRibSupport::GetNearestLimit(iFactory, config, point, surface, limits);
    // An edge that runs from one corner to the next only touches the two borders across it.
    if ((sides & kBothU) == kBothU && (sides & kBothV)) sides &= kBothV;
    // If all four sides were found, the test above has already removed the U sides, so this one no
    // longer applies and both V sides stay.
    if ((sides & kBothV) == kBothV && (sides & kBothU)) sides &= kBothU;
  }

  // Sides are only added here, never removed. Limits that just touch have an overhang of 0 and add
  // nothing.
  void AddSidesPassedBy(const ZIMSurLimits& iOuter) {
    const std::array<double, 4> overhangs = Overhangs(limits, iOuter);
    for (std::size_t i = 0; i < kSides.size(); ++i)
      if (overhangs[i] > 0) sides |= kSides[i];
  }

  void FollowCurve(const ZIMEdgeCurve* iCurve, const ZIMCrvLimits& iCurveLimits) {
    followsCurve = true;
    const double minRatio = ratio;
    // The ratio carries over from one point to the next. With a minimum of 0.2, a result of 0.05
    // is put back to 0.2, while 0.5 is kept and handed to the call for the next point.
    for (const ZIMSurParam& point : points) {
      ZIMSurParam target;
      const bool isFound =
          GetExtrapolSurfaceHeuristicRatio(surface, limits, iCurve, iCurveLimits, point, target, ratio, config);
      ratio = std::max(ratio, minRatio);
      // The target serves as a box of a single point. At U = 12 against limits 0 to 10 it passes
      // the high side by 2 and the low side by -12, so only high U is added.
      if (isFound && isLevelFixed) AddSidesPassedBy(ZIMSurLimits(target));
    }
  }

  // Finds how far the limits must grow for the surface to cover the space that the scaled box of
  // one shell shares with the box of the other. The result goes into sideRatios, and Extend then
  // uses it instead of the single ratio.
  void CoverShells(const ZIMShell& iShell, const ZIMShell& iOtherShell, double iBoxScale) {
    ZIMMathBox scaled = iShell.GetBoundingBox();
    scaled.LocalScale(HasLevel(ZIMQRXVersionLevel_Relim_TrimSew_FaceExtrapolRatioVsVolumeBox, config) ? iBoxScale
                                                                                                      : kOldBoxScale);
    ZIMMathBox common;
    common.SetToIntersection(scaled, iOtherShell.GetBoundingBox());
    // Boxes that do not meet leave sideRatios unset, and Extend falls back on the single ratio.
    if (common.IsEmpty()) return;

    std::optional<ZIMSurLimits> covering;
    for (const ZIMSurParam& point : points) {
      ZIMSurLimits grown;
      // Each point starts from the limits reached for the points before it, so the growth
      // accumulates. A point that fails is skipped and leaves what was reached so far untouched.
      if (!GetExtrapolSurfaceHeuristicLimits(surface, covering.value_or(limits), point, common, grown)) continue;
      if (HasLevel(ZIMQRXVersionLevel_Rib_SupportExtrapol_Stability, config)) AddSidesPassedBy(grown);
      covering = grown;
    }
    if (covering) sideRatios = RatiosToReach(*covering);
  }

  // Turns overhangs into fractions of the present size. With a size of 10, an overhang of 3 gives
  // 0.3, one of -2 gives 0, and one of 150 gives 15, which is cut to 10.
  std::array<double, 4> RatiosToReach(const ZIMSurLimits& iOuter) const {
    const std::array<double, 4> overhangs = Overhangs(limits, iOuter);
    std::array<double, 4> ratios{};
    for (std::size_t i = 0; i < kSides.size(); ++i) {
      const double size = kSides[i] & kBothU ? limits.GetSizeU() : limits.GetSizeV();
      // A direction with almost no size cannot be divided by; its two sides keep a ratio of 0.
      if (size <= ZIMGetTolerance(surface->GetFactory()).GetLengthEpsilon()) continue;
      // After FollowCurve, a side that grows gets at least the ratio needed for the curve, so the
      // box cannot ask for less than the curve does. This relies on FollowCurve having run before
      // CoverShells.
      const double least = followsCurve && (sides & kSides[i]) ? ratio : 0.0;
      ratios[i] = std::min(std::max(overhangs[i] / size, least), kMaxSideRatio);
    }
    return ratios;
  }

  ZIMSurLimits Extend() const {
    ZIMSurLimits result = limits;
    if (!sideRatios) {
      ZIMExtandSurLimits(config, limits, surface->GetMaxLimits(), ratio, result, surface, sides, true);
      return result;
    }
    const auto& [lowU, highU, lowV, highV] = *sideRatios;
    const bool isOrdered =
        HasLevel(ZIMQRXVersionLevel_ExtandSurLimits_OrderOfExtrapol, config, "ExtandSurLimits_OrderOfExtrapol");
    // The common ratio is 0 because each side brings its own. The sides found earlier are passed
    // only as the last argument, and only from that version level on.
    ZIMExtandSurLimits(config, limits, surface->GetMaxLimits(), 0, result, surface, kExtendAllSides, true, lowU, highU,
                       lowV, highV, isOrdered ? sides : kNoSurSides);
    return result;
  }
};

}  // namespace

// Each direction is judged by itself and the two answers are combined, so a corner gives two sides
// at once, such as kLowU | kLowV. A border is tested as the parameter line between its two
// corners.
int ZIMTopRibSupport::GetPosition(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig, const ZIMSurParam& iParam,
                                  const ZIMSurLimits& iBox, ZIMSurface* iSurface, double iTolerance) {
  ZIM_RETURN_IF_NULL(iFactory && iConfig && iSurface, kInsideLimits);
  const auto on = [&](ZIMSurSides iSide, const ZIMSurParam& iFrom, const ZIMSurParam& iTo) {
    return IsParamIncludedInPLine(iFactory, iConfig, iSurface, iTolerance, iParam, iFrom, iTo) ? iSide : 0;
  };
  const ZIMSurParam low = iBox.GetLow(), high = iBox.GetHigh();
  const ZIMSurParam lowUHighV(low[0], high[1]), highULowV(high[0], low[1]);
  return Locate(iParam[0], low[0], high[0], on(kLowU, low, lowUHighV), on(kHighU, highULowV, high)) |
         Locate(iParam[1], low[1], high[1], on(kLowV, low, highULowV), on(kHighV, lowUHighV, high));
}

int ZIMTopRibSupport::GetNearestLimit(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig,
                                      const ZIMSurParam& iParam, ZIMSurface* iSurface, const ZIMSurLimits& iBox) {
  ZIM_RETURN_IF_NULL(iSurface, 0);
  const int position =
      GetPosition(iFactory, iConfig, iParam, iBox, iSurface, ZIMGetTolerance(iFactory).GetNumericEpsilon());
  // A parameter on a border is answered by GetPosition, possibly with two sides at a corner.
  // Otherwise the distance in space decides, and exactly one side comes back.
  if (position != kInsideLimits && position != kOutsideLimits) return position;
  return SortBorders(iParam, *iSurface, iBox).front().side;
}

int ZIMTopRibSupport::GetNearestLimits(const ZIMSurParam& iParam, ZIMSurface* iSurface, const ZIMSurLimits& iBox,
                                       double iTolerance) {
  ZIM_RETURN_IF_NULL(iSurface, 0);
  const std::array<Border, 4> borders = SortBorders(iParam, *iSurface, iBox);
  // The tolerance applies to the difference of the squared distances: 4.0 and 4.0005 are a tie for
  // a tolerance of 0.001. At most two sides are returned, and they may be opposite ones.
  const bool isTie = borders[1].squaredDistance - borders[0].squaredDistance < iTolerance;
  return borders[0].side | (isTie ? borders[1].side : 0);
}

// Gives the side that the whole edge runs along, or 0. Only a line of constant U or constant V on
// the face can give a side.
int ZIMTopRibSupport::GetEdgeLocationVsSurfaceBoxLimits(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig,
                                                        ZIMEdge* iEdge, ZIMFace* iFace, const ZIMSurLimits& iBox,
                                                        double iTolerance, int* oStartPosition, int* oEndPosition,
                                                        ZIMSurParam* oStart, ZIMSurParam* oEnd) {
  ZIM_RETURN_IF_NULL(iFactory && iEdge && iFace, 0);
  ZIMCrvParam first, last;
  const ZIMPCurve* curve = TopologicalBasic::GetGeometryOn(iConfig, iEdge->GetStartVertex(), iEdge, iFace, first);
  ZIM_RETURN_IF_NULL(curve && TopologicalBasic::GetGeometryOn(iConfig, iEdge->GetEndVertex(), iEdge, iFace, last), 0);

  const auto locate = [&](const ZIMSurParam& iParam) {
    return GetPosition(iFactory, iConfig, iParam, iBox, iFace->GetSurface(), iTolerance);
  };
  const ZIMSurParam start = curve->EvalSurParam(first), end = curve->EvalSurParam(last);
  const int startPosition = locate(start), endPosition = locate(end);
  // The ends are handed out before the curve's kind is tested, so the caller has them even when
  // the result is 0 because the curve is no line.
  if (oStart) *oStart = start;
  if (oEnd) *oEnd = end;
  if (oStartPosition) *oStartPosition = startPosition;
  if (oEndPosition) *oEndPosition = endPosition;

  const ZIMPLine* line = ZIMCast<ZIMPLine>(curve);
  if (!line) return 0;
  // Only sides shared by start, middle and end survive. A constant V line from corner to corner
  // has kLowU | kLowV, kLowV and kHighU | kLowV, which leaves kLowV.
  const int common = startPosition & endPosition & locate(ZIMSurParam(0.5, 0.5, start, end));
  switch (line->GetIsoDirection()) {
    case ZIMIsoDirection::kConstantU: return common & kBothU;
    case ZIMIsoDirection::kConstantV: return common & kBothV;
    default: return 0;
  }
}

// Computes grown limits for a face support from a vertex or an edge on its border. The support's
// own extension is not changed; the result reaches the caller only through oLimits, which stays
// untouched unless oIsExtended is set.
void ZIMTopRibSupport::ExtrapolOnBorder(double iMinRatio, ZIMCell* iCell, ZIMCell* iSecondCell,
                                        ZIMSoftwareConfiguration* iConfig, double iBoxScale, ZIMEdgeCurve* iCurve,
                                        const ZIMCrvLimits* iCurveLimits, ZIMShell* iShell, ZIMShell* iOtherShell,
                                        bool* oIsExtended, ZIMSurLimits* oLimits) const {
  if (oIsExtended) *oIsExtended = false;
  ZIM_RETURN_IF_NULL(iCell && iSecondCell);
  ZIMVertex* vertex = ZIMCast<ZIMVertex>(iCell);
  // When the first cell is a vertex, the second must be an edge through which the vertex is
  // located on the face. Otherwise the first cell must be the edge itself.
  const ZIMEdge* edge = ZIMCast<ZIMEdge>(vertex ? iSecondCell : iCell);
  if (GetDimension() != kFaceDimension || !edge) return;

  const bool isLevelFixed =
      HasLevel(ZIMQRXVersionLevel_Extrapolation_FixedLevel1, iConfig, "ZIMTopRib::Extrapolation_FixedLevel1");
  BorderExtrapolation growth{iConfig, nullptr, {}, iMinRatio, isLevelFixed || ZIMExtrapolationFixedLevel1()};
  ZIMFace* face = nullptr;
  short orientation = 0;
  // A ratio of 0 reads the support's present limits without growing them.
  GetGeometry(0.0, iConfig, face, growth.surface, orientation, growth.limits);
  ZIM_RETURN_IF_NULL(growth.surface);
  ZIMGeoFactory* factory = growth.surface->GetFactory();
  ZIM_RETURN_IF_NULL(factory);

  for (const ZIMVertex* end : vertex ? std::vector{vertex} : std::vector{edge->GetStartVertex(), edge->GetEndVertex()})
    ZIM_RETURN_IF_NULL(TopologicalBasic::GetGeometryOn(iConfig, face, edge, end, growth.points.emplace_back()));
  if (vertex)
    growth.sides = GetNearestLimits(growth.points.front(), growth.surface, growth.limits, factory->GetResolution());
  else
    growth.FindSidesOfEdge(factory);
  // Having no side yet is accepted only when both switches are on, since following the curve or
  // covering the boxes may still add one. The test after these two steps stops if neither did.
  if (growth.sides == kNoSurSides && !(isLevelFixed && ZIMExtrapolationFixedLevel1())) return;

  // This must come before CoverShells, which reads the ratio and the sides set here.
  if (iCurve && iCurveLimits) growth.FollowCurve(iCurve, *iCurveLimits);
  const bool mayUseBoxes = !growth.followsCurve || HasLevel(ZIMQRXVersionLevel_Ribbon_RelimExtrapolationCombination,
                                                            iConfig, "RelimExtrapolationCombination");
  if (mayUseBoxes && growth.isLevelFixed && iShell && iOtherShell) growth.CoverShells(*iShell, *iOtherShell, iBoxScale);
  if (growth.isLevelFixed && growth.sides == kNoSurSides) return;

  const ZIMSurLimits extended = growth.Extend();
  if (oIsExtended) *oIsExtended = true;
  if (oLimits) *oLimits = extended;
}
