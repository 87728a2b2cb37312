// From the result of an intersection to the healed curve, and the extension of a curve that is not healed.

#include <algorithm>
#include <array>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/faults.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geoops/distance/ZIMTryConfusionCrvCrv.h"
#include "geoops/extrapolation/ZIMExtrapolCurve.h"
#include "geoops/intersection/ZIMIntersectionSurSurWithInits.h"
#include "healing/cells/ZIMTopHealEdge.h"
#include "healing/cells/ZIMTopHealVertex.h"
#include "healing/cells/cell_tools.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"
#include "topology/bad_topology.h"

namespace {

/// In resolutions.
constexpr double kLeastExtension = 50;

/// The intersection of a surface with itself holds the same p-curve twice; a free border needs it once.
ZIMEdgeCurve* KeepOneSide(ZIMGeoFactory& ioFactory, const ZIMEdgeCurve& iIntersection, const ZIMSurface* iSurface) {
  // Counts all members, but checks the surface of the p-curves only: another kind of curve still
  // counts towards the two.
  int count = 0;
  for (ZIMEdgeCurveIterator members(&iIntersection, false, true); ZIMCurve* member = members.Next(); ++count)
    if (const ZIMPCurve* pcurve = ZIMCast<ZIMPCurve>(member); pcurve && pcurve->GetSurface() != iSurface)
      ThrowBadTopology();
  if (count != 2) ThrowBadTopology();
  // Built on the reference curve alone, which is how the twin p-curve is dropped.
  ZIMEdgeCurve* curve = ioFactory.CreateSimCurve(iIntersection.GetRefCurve());
  ZIM_RETURN_IF_NULL(curve, nullptr);
  return curve;
}

/// One curve that holds several p-curves of an edge curve.
ZIMCurve* MergePCurves(ZIMGeoFactory& ioFactory, const ZIMEdgeCurve& iInput, const std::vector<ZIMPCurve*>& iPCurves) {
  if (iPCurves.size() > 1) Trace("\nGetUpdatedHealedCurve - cas avec NbFPC = ", iPCurves.size());
  // Translates the limits of the input curve into the parameters of the given curve, so that both
  // curves to merge cover the same stretch. It is asked again for each merged curve, whose
  // parameters may differ.
  const auto limitsOn = [&](const ZIMCurve* iCurve) {
    return iInput.GetEquivalentLimits(iInput.GetLimits(), &iInput, iCurve);
  };
  // The list must not be empty; the caller returns earlier in that case. A single p-curve is
  // answered as it is, and a merge that yields null stops the loop and passes that null on.
  ZIMCurve* merged = iPCurves.front();
  for (std::size_t i = 1; merged && i < iPCurves.size(); ++i)
    merged = ioFactory.CreateMergedCurve(merged, limitsOn(merged), iPCurves[i], limitsOn(iPCurves[i]));
  return merged;
}

/// The tolerances with which the foreign p-curves are looked for along the healed curve, the strict one first.
std::array<double, 2> ConfusionTolerances(ZIMTopHealEdge& iEdge, ZIMTopHealVertex& iStart, ZIMTopHealVertex& iEnd,
                                          bool iTrace) {
  const double edgeGap = iEdge.GetEdgeCurve()->GetGap();
  const double startGap = iStart.HasGap() ? iStart.GetGap() : 0, endGap = iEnd.HasGap() ? iEnd.GetGap() : 0;
  const double vertexGap = std::max(startGap, endGap), resolution = iEdge.GetResolution();
  // With end gaps of 0.02 and 0.01, an edge gap of 0.004 and a resolution of 0.001, the larger end
  // gap is 0.02, so the tolerances are 0.011 and then 0.025. An end without a gap counts as 0, and
  // the resolution keeps the strict tolerance above zero when both do.
  const std::array<double, 2> tolerances{0.5 * vertexGap + resolution, vertexGap + edgeGap + resolution};
  if (iTrace) {
    const auto trace = [&](const char* iLabel, double iValue) {
      Trace("\nGetUpdatedHealedCurve - ", iEdge.GetCellTag(), iLabel, iValue);
    };
    trace(" EdGap         = ", edgeGap);
    trace(" VStGap        = ", startGap);
    trace(" VEnGap        = ", endGap);
    trace(" TolTry1       = ", tolerances[0]);
    trace(" TolTry2       = ", tolerances[1]);
  }
  return tolerances;
}

}  // namespace

ZIMEdgeCurve* ZIMTopHealEdge::GetUpdatedHealedCurve() {
  ZIM_RETURN_IF_NULL(_Intersection && GetCell(), nullptr);
  ZIMEdgeCurve* intersection = _Intersection->GetEdgeCurve();
  ZIM_RETURN_IF_NULL(intersection, nullptr);
  // An edge between two faces needs both p-curves of the intersection, so it takes the curve
  // unchanged.
  if (!IsFreeBorder()) return intersection;
  ZIM_RETURN_IF_NULL(GetFactory() && GetSoftwareConfiguration(), nullptr);
  return _KeepFPCforBorder ? AddForeignPCurves(*intersection) : KeepOneSide(*GetFactory(), *intersection, _Surf1);
}

ZIMEdgeCurve* ZIMTopHealEdge::AddForeignPCurves(ZIMEdgeCurve& iIntersection) {
  const ZIMEdgeCurve* input = GetEdgeCurve();
  ZIM_RETURN_IF_NULL(input, nullptr);
  std::vector<ZIMPCurve*> foreignPCurves = input->GetPCurves();
  // The reset makes the next p-curve the first one again. That one is the edge's own and is
  // removed; whatever remains is foreign.
  ResetPCurveIterator();
  std::erase(foreignPCurves, NextPCurve());
  if (foreignPCurves.empty()) return &iIntersection;

  ZIMCurve* reference = iIntersection.GetRefCurve();
  // Exits 0 and 1 are read below as the start and the end, so any other number of exits would
  // leave that pairing without meaning.
  if (!reference->IsATypeOf(kPCurveType) || _Intersection->GetExitNumero().Size() != 2) ThrowBadTopology();
  ZIMCrvParam startParam, endParam;
  _Intersection->GetExitPoint(0, startParam);
  _Intersection->GetExitPoint(1, endParam);
  ZIMCurve* foreign = MergePCurves(*GetFactory(), *input, foreignPCurves);
  const auto [start, end] = HealEndsOf(*this);
  ZIM_RETURN_IF_NULL(foreign && start && end, nullptr);

  int attempt = 0;
  // The wider tolerance is tried only when the strict one fails. A run that fails, or one that
  // finds no common stretch or several, moves on to the next; several would not tell which stretch
  // belongs to the edge.
  for (const double tolerance : ConfusionTolerances(*this, *start, *end, _DbgMode)) {
    ++attempt;
    _Confusion =
        ZIMCreateTryConfusionCrvCrv(GetFactory(), GetSoftwareConfiguration(), reference,
                                    ZIMCrvLimits(startParam, endParam), foreign, foreign->GetLimits(), tolerance);
    if (!Succeeds([&] { _Confusion->Run(); })) continue;
    if (_Confusion->GetNumberOfConfusions() > 1)
      Trace("\nGetUpdatedHealedCurve : plus d'une confusion pour ", GetCellTag());
    if (_Confusion->GetNumberOfConfusions() != 1) continue;

    ZIMEdgeCurve* updated = _Confusion->GetEdgeCurve();
    ZIM_RETURN_IF_NULL(updated, nullptr);
    // The exits were read on the reference curve. Both are translated to the updated curve,
    // because the healed parameters must refer to the curve that is returned. When no attempt
    // succeeds they stay as they were.
    _StartParam = updated->GetEquivalentParam(startParam, reference, updated);
    _EndParam = updated->GetEquivalentParam(endParam, reference, updated);
    Trace("\nGetUpdatedHealedCurve : courbe avec PC(s) additionnelle(s) trouvee pour l'edge ", GetCellTag(),
          "\nGetUpdatedHealedCurve   nb iterations = ", attempt);
    return updated;
  }
  CountFailure("\nGetUpdatedHealedCurve : pas de courbe updatee trouvee pour l'edge ");
  return nullptr;
}

void ZIMTopHealEdge::Extrapolate(ZIMTopHealVertex* iVertex) {
  ZIM_RETURN_IF_NULL(GetCell() && iVertex);
  // A vertex at both ends of a closed edge is taken as the start.
  const bool atStart = IsStartVertex(iVertex);
  if (!IsReady() || (!atStart && !IsEndVertex(iVertex))) ThrowBadTopology();
  // A reference, so that the assignment at the end marks the flag of this end only. Each end is
  // extended at most once, and a healed edge not at all.
  bool& isExtrapolated = atStart ? _StartExtrapolated : _EndExtrapolated;
  if (isExtrapolated || _Healed) return;
  short orientation = 1;
  ZIMEdgeCurve* curve = GetCell()->GetCurve(&orientation);
  ZIM_RETURN_IF_NULL(curve);

  iVertex->ComputeGap(false, false);
  const double gap = iVertex->IsGapAboveTolerance() ? iVertex->GetGap() : 0;
  const ZIMPointOnEdgeCurve* point = iVertex->GetCell()->GetPointOnEdge(GetCell());
  ZIM_RETURN_IF_NULL(point);
  const ZIMCrvParam param = point->GetParam(curve);
  // The vertex's end on the curve depends on the edge's orientation. The start with orientation 1
  // is the low end, since true != true is false; the start with -1 is the high end; the end with 1
  // is the high end.
  const bool isHighEnd = atStart != (orientation == 1);
  const ZIMMathPoint extremity = curve->EvalPoint(isHighEnd ? curve->GetEndLimit() : curve->GetStartLimit());
  // The curve may already run past the vertex far enough. With a gap of 0.02, a resolution of
  // 0.001 and 0.03 of curve beyond the vertex, 0.031 exceeds the gap and nothing is done. A gap
  // within tolerance counts as 0 and also stops here. The flag stays false, so a later call
  // measures again.
  if (curve->EvalPoint(param).DistanceTo(extremity) + _Resolution > gap) {
    if (_DbgMode) Trace("\nZIMTopHealEdge::Extrapolate - Gap < Dist");
    return;
  }

  if (_DbgMode) Trace("\nZIMTopHealEdge::Extrapolate - on continue");
  // The length is the gap, but at least 50 resolutions: with a resolution of 0.001, a gap of 0.02
  // gives 0.05 and a gap of 0.08 gives 0.08.
  const auto extension = ZIMCreateExtrapolation(
      GetFactory(), curve, param, std::max(kLeastExtension * _Resolution, gap), isHighEnd, GetSoftwareConfiguration());
  ZIM_RETURN_IF_NULL(extension);
  // The outcome is not read: the end is marked as extended even when the run fails, so it is not
  // tried again.
  Succeeds([&] { extension->Run(); });
  isExtrapolated = true;
}
