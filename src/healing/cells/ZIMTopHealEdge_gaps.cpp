// How far apart the two sides of an edge are, before and after healing.

#include <algorithm>
#include <cmath>

#include "base/ZIMQRXOutput.h"
#include "base/faults.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPlane.h"
#include "geoops/analysis/ZIMConnectChecker.h"
#include "geoops/analysis/ZIMEdgeCurveQuality.h"
#include "healing/cells/ZIMTopHealEdge.h"
#include "healing/cells/ZIMTopHealFace.h"
#include "healing/cells/ZIMTopHealVertex.h"
#include "healing/cells/cell_tools.h"
#include "healing/model/dump_output.h"
#include "math/constants.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/bad_topology.h"

namespace {

/// A gap below this has not been computed.
constexpr double kUnsetGapBound = -99;
constexpr const char* kTangentGapWarning = "\n         ====> Gap tgtiel > Resolution en entree!!";

// Bundles the tangential extremes and the normal gap that a checker found, so the smooth and sharp
// cases share the same tests. The checker must already have run.
struct SideGaps {
  /// Of one p-curve or, for null, the worse of the two.
  SideGaps(const ZIMConnectChecker& iChecker, const ZIMPCurve* iPCurve)
      : maxTangent(iChecker.GetMaxTgtGap(iPCurve)),
        minTangent(iChecker.GetMinTgtGap(iPCurve)),
        normal(iChecker.GetMaxNoGap(iPCurve)) {}

  double AbsTangent() const { return std::max(std::abs(maxTangent), std::abs(minTangent)); }
  // maxTangent needs no absolute value: when it is negative, minTangent is lower still and its
  // magnitude wins. With maxTangent -0.001, minTangent -0.004 and normal 0.002 the result is
  // 0.004.
  double Worst() const { return std::max({maxTangent, std::abs(minTangent), normal}); }

  double maxTangent;
  double minTangent;
  double normal;
};

// Stays silent while the tangential and normal gaps are within the resolution. The warning depends
// on the tangential part alone, so a purely normal gap is reported without it.
void TraceSmoothGaps(int iTag, const SideGaps& iGaps, double iResolution) {
  if (iGaps.Worst() <= iResolution) return;
  Trace("\nEdge : ", iTag, " TgtGapMax = ", iGaps.maxTangent, " TgtGapMin = ", iGaps.minTangent,
        " NorGapMax = ", iGaps.normal);
  if (iGaps.AbsTangent() > iResolution) Trace(kTangentGapWarning);
}

void TraceSharpGaps(int iTag, const SideGaps& iOn1, const SideGaps& iOn2, double iResolution) {
  if (std::max(iOn1.Worst(), iOn2.Worst()) <= iResolution) return;
  Trace("\nEdge : ", iTag);
  Trace(" TgtGapMax1 = ", iOn1.maxTangent, " TgtGapMin1 = ", iOn1.minTangent, " NorGapMax1 = ", iOn1.normal);
  Trace(" TgtGapMax2 = ", iOn2.maxTangent, " TgtGapMin2 = ", iOn2.minTangent, " NorGapMax2 = ", iOn2.normal);
  if (std::max(iOn1.AbsTangent(), iOn2.AbsTangent()) > iResolution) Trace(kTangentGapWarning);
}

void TraceSnapping(int iTag, const ZIMConnectChecker& iChecker, double iResolution) {
  double atStart = 0, atEnd = 0;
  iChecker.GetSnapping(atStart, atEnd);
  if (std::max(atStart, atEnd) > iResolution)
    Trace("\nEdge : ", iTag, " StSnap = ", atStart, " EnSnap = ", atEnd,
          "\n         ====> Snapping > Resolution en entree!!");
}

/// The side of the p-curve, in (u, v), on which the face lies.
short FaceSideOfPCurve(const ZIMEdge& iEdge, const ZIMFace& iFace, const ZIMPCurve* iPCurve) {
  // Each reversed orientation flips the sign once, so two reversals cancel: a p-curve orientation
  // of 1, a side of -1, a face of -1 and an edge of 1 give 1.
  return static_cast<short>(iEdge.GetCurve()->GetOrientation(iPCurve) * iEdge.GetSideOnFace(&iFace) *
                            iFace.GetOrientation() * iEdge.GetOrientation());
}

/// From the position of an end on the first face to that on the second.
ZIMMathVector GapAtEnd(ZIMTopOpVertex& iVertex, ZIMTopOpEdge& iEdge) {
  const std::vector<ZIMMathPoint> positions = iEdge.GetVertexPoints(&iVertex);
  // The difference needs exactly one position per face; any other count throws.
  if (positions.size() != 2) ThrowBadTopology();
  return positions[1] - positions[0];
}

}  // namespace

// Tries the cheapest source first: a free border has no second side and gets 0, then stored gaps,
// then the sketcher's measure at the ends, and last a measure along the whole edge. If an object
// needed on the way is missing, _GapComputed stays false, and a later GetGap throws unless a
// stored gap can be recovered.
void ZIMTopHealEdge::ComputeGaps() {
  const ZIMEdge* edge = GetCell();
  ZIM_RETURN_IF_NULL(edge);
  if (IsFreeBorder()) {
    _Gap = 0;
    _GapComputed = true;
    return;
  }
  RecoverStoredGaps();
  if (_GapComputed) return;
  ZIM_RETURN_IF_NULL(ContextOf(*this));
  // May leave _GapComputed false, for instance when a surface is not a plane; the general measure
  // below then takes over.
  if (_3DSketcherMode) ComputeSketcherGaps();
  if (_GapComputed) return;

  // The reset makes the next two calls give the p-curves of the first and second face in that
  // order, which ComputeTangentGaps relies on.
  ResetPCurveIterator();
  const ZIMPCurve* pcurve1 = NextPCurve();
  const ZIMPCurve* pcurve2 = NextPCurve();
  ZIM_RETURN_IF_NULL(_StVertex && _EnVertex && pcurve1 && pcurve2 && GetFactory() && edge->GetCurve());
  const ZIMPointOnEdgeCurve *start = edge->GetPoint(kSideStart), *end = edge->GetPoint(kSideEnd);
  ZIM_RETURN_IF_NULL(start && end);

  // The gap stored on the curve is accepted when it is within the resolution; a larger one is
  // measured again. With a resolution of 0.001, a stored 0.0005 is kept and a stored 0.004 is
  // recomputed.
  if (_RecupGapStocke) _Gap = GetEdgeCurve()->GetGap();
  if (!_RecupGapStocke || _Gap > _Resolution)
    _Gap = ZIMEdgeCurveQuality(GetFactory(), edge->GetCurve(), start, end, pcurve1, pcurve2).ComputeMaxGap();
  // Set before the tangential step, so _Gap stays valid even if that step returns early.
  _GapComputed = true;
  if (_Gap > _Resolution) ComputeTangentGaps(pcurve1, pcurve2);
}

// Splits a gap above the resolution into its tangential and normal parts. _TgtGap keeps the sign,
// while _AbsTgtGap is a magnitude that also sets the search margin in HoldDomainNearFaces.
void ZIMTopHealEdge::ComputeTangentGaps(const ZIMPCurve* iPCurve1, const ZIMPCurve* iPCurve2) {
  ZIM_RETURN_IF_NULL(_Face1 && _Face2);
  const ZIMSurLimits *limits1 = _Face1->GetSurLimits(), *limits2 = _Face2->GetSurLimits();
  ZIM_RETURN_IF_NULL(limits1 && limits2);
  const ZIMEdge& edge = *GetCell();
  const bool isSmooth = IsSmooth();
  const auto checker =
      ZIMCreateConnectChecker(GetFactory(), GetSoftwareConfiguration(), edge.GetCurve(), _Surf1, _Surf2, *limits1,
                              *limits2, edge.GetPoint(kSideStart), edge.GetPoint(kSideEnd), iPCurve1, iPCurve2,
                              FaceSideOfPCurve(edge, *_Face1->GetCell(), iPCurve1),
                              FaceSideOfPCurve(edge, *_Face2->GetCell(), iPCurve2), isSmooth);
  ZIM_RETURN_IF_NULL(checker);
  checker->SetOptimalSamplingMode();
  checker->Run();

  if (isSmooth) {
    const SideGaps gaps(*checker, nullptr);
    // Floored at zero, whereas _AbsTgtGap keeps the magnitude: extremes of -0.002 and -0.005 give
    // a _TgtGap of 0 and an _AbsTgtGap of 0.005.
    _TgtGap = std::max({gaps.maxTangent, gaps.minTangent, 0.0});
    _AbsTgtGap = gaps.AbsTangent();
    if (_DbgMode) TraceSmoothGaps(GetCellTag(), gaps, _Resolution);
  } else {
    // A sharp edge is measured on each side separately, and the worse side is kept.
    const SideGaps on1(*checker, iPCurve1), on2(*checker, iPCurve2);
    _TgtGap = std::max(on1.maxTangent, on2.maxTangent);
    _AbsTgtGap = std::max(on1.AbsTangent(), on2.AbsTangent());
    if (_DumpLevel >= DumpOutput::kFileLevel) TraceSharpGaps(GetCellTag(), on1, on2, _Resolution);
  }
  _EvalTgtGap = _AbsTgtGap;
  if (_DbgMode) TraceSnapping(GetCellTag(), *checker, _Resolution);
}

// Measures the gap at the two vertices alone, and only between two planes. With any other surface
// it returns without setting _GapComputed, so that ComputeGaps carries on.
void ZIMTopHealEdge::ComputeSketcherGaps() {
  if (_GapComputed) ThrowBadTopology();
  ZIM_RETURN_IF_NULL(_Surf1 && _Surf2 && _StVertex && _EnVertex);
  const ZIMPlane *plane1 = ZIMCast<ZIMPlane>(_Surf1), *plane2 = ZIMCast<ZIMPlane>(_Surf2);
  if (!plane1 || !plane2) return;

  const ZIMMathVector atStart = GapAtEnd(*_StVertex, *this), atEnd = GapAtEnd(*_EnVertex, *this);
  _Gap = std::max(atStart.Norm(), atEnd.Norm());
  // Both flags are set before the tolerance test, because the gap itself is valid even when the
  // tangential part is not worked out.
  _GapComputed = _SketcherGap = true;
  if (_EdgeTolerance > _Gap) return;

  _TgtGap = 0;
  // The full gap is the default for planes that cross; nearly parallel planes replace it below.
  _AbsTgtGap = _Gap;
  // Opposed normals count as parallel too: an angle of 3.1415 leaves about 0.0001 to pi. In that
  // case the normals are subtracted, since adding them would nearly cancel them and leave no
  // direction.
  const ZIMMathVector normal1 = plane1->GetNormal(), normal2 = plane2->GetNormal();
  if (const double angle = normal1.GetAngleTo(normal2); std::min(angle, ZIMPI - angle) < GetAngularTolerance()) {
    // Between parallel planes only the part of the gap that lies along them can be closed.
    const ZIMMathVector normal = (angle < ZIMPIBY2 ? normal1 + normal2 : normal1 - normal2).Normalized();
    // The cross product with a unit normal has the length of the part lying in the plane: a gap of
    // (3, 0, 4) across the normal (0, 0, 1) gives 3.
    _AbsTgtGap = std::max(Cross(atStart, normal).Norm(), Cross(atEnd, normal).Norm());
  }
  _EvalTgtGap = _AbsTgtGap;
}

// Recovers a stored gap but does not measure one; without either, it throws. ComputeGaps is
// therefore expected to have run first.
double ZIMTopHealEdge::GetGap() {
  if (!_GapComputed) RecoverStoredGaps();
  if (!_GapComputed) ThrowBadTopology();
  return _Gap;
}

double ZIMTopHealEdge::GetTangentGap() {
  // Tested by value rather than by _GapComputed, because ComputeGaps can finish without working
  // out a tangential gap.
  if (_EvalTgtGap < kUnsetGapBound) RecoverStoredGaps();
  if (_EvalTgtGap < kUnsetGapBound) ThrowBadTopology();
  return _EvalTgtGap;
}

bool ZIMTopHealEdge::IsGapAboveTolerance() { return GetGap() > _Resolution; }

bool ZIMTopHealEdge::HasSketcherGap() const {
  if (!_GapComputed) ThrowBadTopology();
  return _SketcherGap;
}

// Runs once: either _ResultGapComputed or _NoResultGap ends later calls. An edge with no failure
// that is neither free nor a scar gets no result gap.
void ZIMTopHealEdge::ComputeResultGap() {
  if (_ResultGapComputed || _NoResultGap) return;
  ZIM_RETURN_IF_NULL(GetCell());
  if (IsFreeBorder()) {
    _ResultGap = 0;
  } else if (_NbKO == 0 && !IsFree() && !IsScar()) {
    _NoResultGap = true;
    return;
  } else if (!_Healed) {
    // An unhealed edge keeps its input gap. The field is read directly, so the input gap must have
    // been computed beforehand.
    _ResultGap = _Gap;
  } else {
    ZIM_RETURN_IF_NULL(_HealedCurve);
    _ResultGap = _HealedCurve->GetGap();
  }
  _ResultGapComputed = true;
}

double ZIMTopHealEdge::GetResultGap() {
  ComputeResultGap();
  return _ResultGap;
}
