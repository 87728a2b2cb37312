/*
 * Finds the one curve in which two nearly tangent surfaces meet between two ends, each a pair of
 * surface parameters. The constructor takes the ends from the limits of the p-curves;
 * CheckAndReconvergeInit and SetInit replace them. Run first follows the p-curves as guides and,
 * only when both ends are sharp, falls back on a general intersection through the same ends.
 * Either candidate is kept only if the surfaces are within the tolerance at every sample. Ends,
 * end types and tolerance therefore have to be set before Run.
 */
#include "geoops/intersection/ZIMIntersectionSurSurTg.h"

#include <algorithm>

#include "base/ZIMError.h"
#include "base/fault_injection.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geoops/intersection/surfaces/ZIMSurSurRequest.h"
#include "geoops/intersection/surfaces/guided_arc.h"
#include "geoops/intersection/surfaces/tolerances.h"

namespace {

/// How far from its guides the surfaces are still sought to meet.
constexpr double kGuideReach = ZIMGetDefaultTolerance().GetMaxGap();

// Hands the index back so that the first use in a method can check it; later uses in the same
// method rely on that.
int CheckedEnd(int iEnd) {
  if (iEnd != 0 && iEnd != 1) throw ZIMGeometricObjectsInternalError("The end of a curve is 0 or 1");
  return iEnd;
}

}  // namespace

ZIMIntersectionSurSurTg::ZIMIntersectionSurSurTg(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration*,
                                                 ZIMSurface* iSurface1, ZIMSurface* iSurface2, ZIMPCurve* iCurve1,
                                                 ZIMPCurve* iCurve2, const ZIMSurLimits& iSurfaceLimits1,
                                                 const ZIMSurLimits& iSurfaceLimits2, const ZIMCrvLimits& iCurveLimits1,
                                                 const ZIMCrvLimits& iCurveLimits2, ZIMSkillValue iSkill)
    : _Factory(iFactory),
      _Sides{Side{iSurface1, iCurve1, iSurfaceLimits1, iCurveLimits1, {}},
             Side{iSurface2, iCurve2, iSurfaceLimits2, iCurveLimits2, {}}},
      _Tolerance(kSurSurResolution) {
  if (!iFactory || !iSurface1 || !iSurface2 || !iCurve1 || !iCurve2) {
    throw ZIMGeometricObjectsInternalError("A tangent intersection needs two surfaces and a p-curve on each");
  }
  for (Side& side : _Sides) {
    side.ends = {side.guide->EvalSurParam(side.guideLimits.GetLow()),
                 side.guide->EvalSurParam(side.guideLimits.GetHigh())};
  }
  // Comes last because Run reads the ends filled above. Both ends are still of smooth type here,
  // so only the guided attempt is made, and its failure throws out of the constructor.
  if (iSkill == ZIMSkillValue::kRunAtCreation) Run();
}

// A missing normal counts as smooth. The answer is not stored: Run learns of a sharp end only
// through SetInitType.
int ZIMIntersectionSurSurTg::SmoothSharpStatus(int iEnd) const {
  const auto first = _Sides[0].surface->EvalNormal(_Sides[0].ends[CheckedEnd(iEnd)]);
  const auto second = _Sides[1].surface->EvalNormal(_Sides[1].ends[iEnd]);
  return !first || !second || first->IsParallel(*second, ZIMHalfDegree) ? kSmoothEnd : kSharpEnd;
}

// Works from the middle of the two surface points. For a sharp end it converges onto the crossing;
// otherwise it moves the place on surface 1 to the foot of the middle, then the place on surface 2
// under it. iStatus steers this call only and is not kept.
int ZIMIntersectionSurSurTg::CheckAndReconvergeInit(int iEnd, int iStatus, ZIMSurParam& ioParam1,
                                                    ZIMSurParam& ioParam2) {
  const ZIMSurfacePair pair({_Sides[0].surface, _Sides[1].surface}, {_Sides[0].surfaceLimits, _Sides[1].surfaceLimits});
  ZIMPairPoint point = MakePairPoint(ioParam1, ioParam2);
  const ZIMMathPoint middle = Middle(pair.EvalPoint(point, 0), pair.EvalPoint(point, 1));
  if (iStatus == kSharpEnd) {
    const std::optional<ZIMMarchNode> node = ZIMCurveTracer(pair, pair.GetPlainSettings()).Converge(point);
    // A crossing found too far from the middle is ignored; the given pair then stays and has to
    // pass the gap test as it is.
    if (node && pair.EvalPoint(node->point, 0).DistanceTo(middle) <= kGuideReach) point = node->point;
  } else if (!pair.MoveToFoot(point, 0, middle) || !pair.MoveUnderOther(point, 1)) {
    return 0;
  }
  // Written as a negated comparison so that a gap that is not a number fails too. A tolerance set
  // below the resolution has no effect. The parameters are written only after this test, which
  // leaves them untouched on failure.
  if (!(pair.GetGap(point) <= std::max(_Tolerance, kSurSurResolution))) return 0;
  ioParam1 = GetSurParam(point, 0);
  ioParam2 = GetSurParam(point, 1);
  SetInit(iEnd, ioParam1, ioParam2);
  return kInitConverged;
}

void ZIMIntersectionSurSurTg::SetInitType(int iEnd, int iStatus) { _Statuses[CheckedEnd(iEnd)] = iStatus; }

void ZIMIntersectionSurSurTg::SetInit(int iEnd, const ZIMSurParam& iParam1, const ZIMSurParam& iParam2) {
  _Sides[0].ends[CheckedEnd(iEnd)] = iParam1;
  _Sides[1].ends[iEnd] = iParam2;
}

void ZIMIntersectionSurSurTg::Run() {
  ZIM_FAULT_POINT(ZIMFaultKind::kGeometric);
  // Cleared first, so after a failed run GetEdgeCurve gives null for the curve and both points.
  _Result = nullptr;
  // Between two sharp ends the surfaces may cross far from their guides.
  const bool isSharp = _Statuses[0] == kSharpEnd && _Statuses[1] == kSharpEnd;
  // The general search is tried only after the guides have failed; one smooth end is enough to
  // rule it out.
  if (!Intersect(true) && !(isSharp && Intersect(false))) {
    throw ZIMGeometricObjectsInternalError("The surfaces do not meet along their p-curves");
  }
}

bool ZIMIntersectionSurSurTg::Intersect(bool iTangentMode) {
  const auto& [first, second] = _Sides;
  const ZIMPairPoint start = MakePairPoint(first.ends[0], second.ends[0]),
                     end = MakePairPoint(first.ends[1], second.ends[1]);
  const ZIMSurSurRequest request{.factory = _Factory,
                                 .surfaces = {first.surface, second.surface},
                                 .boxes = {first.surfaceLimits, second.surfaceLimits},
                                 .points = {{start, 0}, {end, 0}},
                                 .bothWays = true,
                                 .onlyFromPoints = true};
  const ZIMSurfacePair pair = request.MakePair();
  std::optional<ZIMSurSurArc> arc;
  if (iTangentMode) {
    // The false says that the guides are not reversed: both run from end 0 to end 1.
    arc = FollowGuides(pair, {{first.guide, second.guide}, {first.guideLimits, second.guideLimits}, false, kGuideReach},
                       start, end);
  } else if (const std::vector<ZIMSurSurArc> arcs = IntersectSurfaces(request); arcs.size() == 1) {
    // Several arcs would leave the choice open, so exactly one is accepted, and only if it runs
    // from point 0 to point 1. An arc that stops short of either point is refused.
    if (arcs[0].samples.front().given == 0 && arcs[0].samples.back().given == 1) arc = arcs[0];
  }
  const auto isApart = [&](const ZIMArcSample& iSample) {
    return !(pair.GetGap(iSample.point) <= std::max(_Tolerance, kSurSurResolution));
  };
  // Nothing is stored before this test, so a refused candidate leaves the result null for the next
  // attempt.
  if (!arc || std::ranges::any_of(arc->samples, isApart)) return false;
  _Result = arc->CreateCurve(_Factory, request.surfaces);
  _ResultEnds = {_Result->GetStartLimit(), _Result->GetEndLimit()};
  return true;
}

// Each call returns the same curve but creates two more points.
ZIMEdgeCurve* ZIMIntersectionSurSurTg::GetEdgeCurve(ZIMPointOnEdgeCurve*& oStart, ZIMPointOnEdgeCurve*& oEnd) const {
  oStart = _Result ? _Factory->CreatePointOnEdgeCurve(_Result, _ResultEnds[0]) : nullptr;
  oEnd = _Result ? _Factory->CreatePointOnEdgeCurve(_Result, _ResultEnds[1]) : nullptr;
  return _Result;
}
