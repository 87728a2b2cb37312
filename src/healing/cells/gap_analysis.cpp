/*
 * Measures how far apart the two faces along an edge of a shell lie, for one edge, around one
 * vertex or over the whole shell. FindSides picks the two faces with their p-curves, and gives
 * nothing on a free border. ZIMTopHealEdgeGapAnalyse runs a connection checker on that pair and
 * reduces its findings to one tangent and one normal gap. The two shell-wide functions call it
 * edge by edge, one to add up the gaps and the other to trace them. The curve quality and vertex
 * queries start from the same sides but do not use the checker.
 */
#include "healing/cells/gap_analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geoops/analysis/ZIMConnectChecker.h"
#include "geoops/analysis/ZIMEdgeCurveQuality.h"
#include "healing/cells/cell_tools.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/bad_topology.h"
#include "topology/sharpness.h"

namespace {

/// From this cosine with the edge's tangent on, a gap runs along the edge rather than across it.
constexpr double kAlongEdgeCosine = 0.9;
constexpr const char* kClosingLine = "\n---------------------------------------------------------------\n\n";

// One of the two sides of an edge. It only borrows the face and the p-curve, which must outlive
// it.
struct EdgeSide {
  const ZIMFace* face;
  const ZIMPCurve* pcurve;
  short faceSide;  // Of the p-curve, in (u, v).
};

/// Nothing on a free border, and when some geometry is missing.
std::optional<std::array<EdgeSide, 2>> FindSides(const ZIMEdge& iEdge, const ZIMShell* iShell, const ZIMBody* iBody) {
  ZIM_RETURN_IF_NULL(iEdge.GetCurve(), std::nullopt);
  ZIMFace* faces[2] = {};
  ZIMTopTools::GetBnddFacesOnShell(&iEdge, iShell, iBody, faces, 2);
  // No face at all means that the edge is not part of this shell, which is an error. One face is a
  // plain free border and gives an empty answer.
  if (!faces[0]) ThrowBadTopology();
  if (!faces[1]) return std::nullopt;
  ZIM_RETURN_IF_NULL(iEdge.GetPoint(kSideStart) && iEdge.GetPoint(kSideEnd), std::nullopt);

  std::array<EdgeSide, 2> sides{};
  for (int i = 0; i < 2; ++i) {
    const ZIMFace* face = faces[i];
    // On a seam both sides are the same face, so the face cannot tell them apart. The first entry
    // then takes the left side and the second the right, which gives two different p-curves.
    const short side = faces[0] == faces[1] ? (i == 0 ? kSideLeft : kSideRight) : iEdge.GetSideOnFace(face);
    short withEdge = 1;
    const ZIMPCurve* pcurve = iEdge.GetPCurve(face, side, &withEdge);
    ZIM_RETURN_IF_NULL(pcurve && face->GetSurface(), std::nullopt);
    // Each factor of -1 turns the side over, so two reversals cancel: 1 * -1 * -1 gives 1.
    sides[i] = {face, pcurve, static_cast<short>(withEdge * side * face->GetOrientation())};
  }
  return sides;
}

/// What the checker found, along each p-curve or, for a single null one, over both.
struct Gaps {
  Gaps(const ZIMConnectChecker& iChecker, const std::vector<const ZIMPCurve*>& iPCurves) {
    for (const ZIMPCurve* pcurve : iPCurves) {
      // The tangent gap is signed, so its lowest value counts by size: a maximum of 0.002 and a
      // minimum of -0.005 give 0.005. Starting from 0 keeps the result from being negative.
      tangent = std::max({tangent, iChecker.GetMaxTgtGap(pcurve), std::abs(iChecker.GetMinTgtGap(pcurve))});
      normal = std::max(normal, iChecker.GetMaxNoGap(pcurve));
    }
    iChecker.GetSnapping(startSnap, endSnap);
  }

  double tangent = 0;
  double normal = 0;
  double startSnap = 0;
  double endSnap = 0;
};

void TraceGaps(int iTag, const ZIMConnectChecker& iChecker, const std::vector<const ZIMPCurve*>& iPCurves,
               const Gaps& iGaps, double iResolution) {
  // Edges within the resolution stay silent unless an end snaps by more than it. With a resolution
  // of 0.001, gaps of 0.0004 and a start snap of 0.01 trace the snapping line alone.
  if (std::max(iGaps.tangent, iGaps.normal) <= iResolution) {
    if (std::max(iGaps.startSnap, iGaps.endSnap) > iResolution)
      Trace("\n\nEdge : ", iTag, " StSnap = ", iGaps.startSnap, " EnSnap = ", iGaps.endSnap,
            "\n         ====> Snapping > Resolution!!");
    return;
  }
  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  out << (iGaps.tangent > iResolution ? "\n\nEdge : " : "\n              Edge : ") << iTag;
  for (std::size_t i = 0; i < iPCurves.size(); ++i) {
    // A single entry is the smooth case, measured over both sides, and needs no number. Two
    // entries are labelled 1 and 2, in the order of the sides.
    const char* equals = iPCurves.size() == 1 ? " = " : i == 0 ? "1 = " : "2 = ";
    out << " TgtGapMax" << equals << iChecker.GetMaxTgtGap(iPCurves[i]) << " TgtGapMin" << equals
        << iChecker.GetMinTgtGap(iPCurves[i]) << " NorGapMax" << equals << iChecker.GetMaxNoGap(iPCurves[i]);
  }
  if (iGaps.tangent > iResolution) out << "\n         ====> Gap tgtiel > Resolution!!";
  Trace(" StSnap = ", iGaps.startSnap, " EnSnap = ", iGaps.endSnap);
}

template <class Value>
void SetIfWanted(Value* oOutput, Value iValue) {
  if (oOutput) *oOutput = iValue;
}

ZIMListPtrZIMEdge AnnounceEdges(const ZIMShell& iShell, const char* iTitle) {
  // The list is returned by value, and a range-based for loop keeps it alive while the callers
  // walk through it.
  const ZIMListPtrZIMEdge edges = iShell.GetEdges();
  Trace(iTitle, "\ntmpNb total edges ds le shell = ", edges.Size());
  return edges;
}

}  // namespace

void ZIMTopHealEdgeGapAnalyse(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig, const ZIMShell* iShell,
                              const ZIMBody* iBody, const ZIMEdge* iEdge, bool iOptimalSampling, double& oGap,
                              double* oTangentGap, double* oNormalGap, double* oStartSnap, double* oEndSnap,
                              bool* oIsSmooth, bool iTrace) {
  ZIM_RETURN_IF_NULL(iFactory && iConfig && iShell && iBody && iEdge);
  // The outputs get their unset value before the first exit that depends on geometry, so a free
  // border leaves them defined. Null arguments return earlier and leave them untouched.
  for (double* output : {&oGap, oTangentGap, oNormalGap, oStartSnap, oEndSnap}) SetIfWanted(output, kUnsetGap);
  SetIfWanted(oIsSmooth, false);
  const auto sides = FindSides(*iEdge, iShell, iBody);
  if (!sides) return;
  const auto& [side1, side2] = *sides;
  const bool isSmooth = IsSmoothEdge(iConfig, iEdge, side1.face, iBody);
  // Written before the checker runs, so the smoothness is known even when the analysis fails.
  SetIfWanted(oIsSmooth, isSmooth);

  const auto checker = ZIMCreateConnectChecker(
      iFactory, iConfig, iEdge->GetCurve(), side1.face->GetSurface(), side2.face->GetSurface(),
      *side1.face->GetLimits(), *side2.face->GetLimits(), iEdge->GetPoint(kSideStart), iEdge->GetPoint(kSideEnd),
      side1.pcurve, side2.pcurve, side1.faceSide, side2.faceSide, isSmooth);
  ZIM_RETURN_IF_NULL(checker);
  if (iOptimalSampling) checker->SetOptimalSamplingMode();
  // A failed run marks only oGap as failed. The tangent, normal and snap outputs keep the unset
  // value.
  if (!Succeeds([&] { checker->Run(); })) {
    Trace("\nEdge : ", iEdge->GetTag(), " : Le checker fait un THROW\n");
    oGap = kFailedAnalysisGap;
    return;
  }

  // vector(1) holds one null pointer, which asks the checker for its figures over both sides
  // together. A sharp edge is asked once for each p-curve, and Gaps keeps the worst.
  const auto measured = isSmooth ? std::vector<const ZIMPCurve*>(1) : std::vector{side1.pcurve, side2.pcurve};
  const Gaps gaps(*checker, measured);
  // The two gaps count as perpendicular components: a normal gap of 0.003 and a tangent gap of
  // 0.004 give 0.005.
  oGap = std::hypot(gaps.normal, gaps.tangent);
  SetIfWanted(oTangentGap, gaps.tangent);
  SetIfWanted(oNormalGap, gaps.normal);
  SetIfWanted(oStartSnap, gaps.startSnap);
  SetIfWanted(oEndSnap, gaps.endSnap);
  if (iTrace) TraceGaps(iEdge->GetTag(), *checker, measured, gaps, iFactory->GetResolution());
}

void ZIMTopHealEdgeCurveQuality(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig,
                                const ZIMShell* iShell, const ZIMBody* iBody, const ZIMEdge* iEdge, double& ioMaxGap) {
  ZIM_RETURN_IF_NULL(iFactory && iConfig && iShell && iBody && iEdge);
  // Without two sides ioMaxGap keeps the caller's value, so it must be set before the call.
  if (const auto sides = FindSides(*iEdge, iShell, iBody))
    ioMaxGap = ZIMEdgeCurveQuality(iFactory, iEdge->GetCurve(), iEdge->GetPoint(kSideStart), iEdge->GetPoint(kSideEnd),
                                   (*sides)[0].pcurve, (*sides)[1].pcurve)
                   .ComputeMaxGap();
}

// Tells whether a smooth edge at the vertex has a gap there that nearly reaches iVertexGap and
// runs across the edge. The first such edge settles it.
bool ZIMTopHealEdgeEvalPoints(const ZIMVertex* iVertex, double iVertexGap, double iTrigger,
                              const ZIMListPtrZIMEdge& iEdges, const ZIMSoftwareConfiguration* iConfig,
                              const ZIMShell* iShell, const ZIMBody* iBody) {
  ZIM_RETURN_IF_NULL(iVertex && iShell && iBody, false);
  for (const ZIMEdge* edge : iEdges) {
    ZIM_RETURN_IF_NULL(edge, false);
    if (edge->GetStartVertex() != iVertex && edge->GetEndVertex() != iVertex) continue;
    ZIMFace* face = nullptr;
    // The array has room for one face, enough for the smoothness test. The returned count is what
    // excludes border edges, which have no second side to compare.
    if (ZIMTopTools::GetBnddFacesOnShell(edge, iShell, iBody, &face, 1) < 2) continue;
    if (!IsSmoothEdge(iConfig, edge, face, iBody)) continue;
    const auto sides = FindSides(*edge, iShell, iBody);
    ZIM_RETURN_IF_NULL(sides, false);

    // An edge that starts and ends at the vertex is measured at its start only.
    const short end = edge->GetStartVertex() == iVertex ? kSideStart : kSideEnd;
    const auto positionOn = [&](const EdgeSide& side) {
      return side.pcurve->EvalPoint(edge->GetPoint(end)->GetParam(side.pcurve));
    };
    const ZIMMathVector gap = positionOn((*sides)[1]) - positionOn((*sides)[0]);
    // With a vertex gap of 0.010 and a trigger of 0.002, an edge needs a gap of at least 0.008 to
    // go on.
    if (gap.Norm() < iVertexGap - iTrigger) continue;
    const std::optional<ZIMMathVector> tangent = edge->GetLeavingTangent(end);
    ZIM_RETURN_IF_NULL(tangent, false);
    // For a unit tangent this is true when the gap leans more than about 26 degrees from the
    // edge's direction. The comparison is strict, so a zero gap never passes.
    if (std::abs(Dot(*tangent, gap)) < kAlongEdgeCosine * gap.Norm()) return true;
  }
  return false;
}

void ZIMTopHealGetGlobalGap(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig, const ZIMShell* iShell,
                            const ZIMBody* iBody, bool iOptimalSampling, double& oSum, double& oWeightedSum) {
  ZIM_RETURN_IF_NULL(iFactory && iConfig && iShell && iBody);
  oSum = oWeightedSum = 0;
  for (const ZIMEdge* edge :
       AnnounceEdges(*iShell, "\n-------------------- Entree ds GetGlobalGap -----------------")) {
    double gap = 0, tangentGap = 0;
    bool isSmooth = false;
    ZIMTopHealEdgeGapAnalyse(iFactory, iConfig, iShell, iBody, edge, iOptimalSampling, gap, &tangentGap, nullptr,
                             nullptr, nullptr, &isSmooth, false);
    // A smooth edge counts with its tangent gap alone, a sharp one with the combined gap.
    const double counted = isSmooth ? tangentGap : gap;
    if (counted <= iFactory->GetResolution()) continue;
    ZIMCrvParam start, end;
    // Missing parameters end the whole sum here, and the outputs then hold the edges counted so
    // far.
    ZIM_RETURN_IF_NULL(edge->GetParams(start, end));
    oSum += counted;
    // The weight is the straight distance between the ends, not the length of the curve. A gap of
    // 0.02 on ends 50 apart adds 1, and a closed edge adds 0 although oSum counts it.
    oWeightedSum += counted * edge->EvalPoint(start).DistanceTo(edge->EvalPoint(end));
  }
  Trace(kClosingLine);
}

void ZIMTopHealShellEdgeGapAnalyse(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig,
                                   const ZIMShell* iShell, const ZIMBody* iBody, bool iOptimalSampling) {
  ZIM_RETURN_IF_NULL(iFactory && iConfig && iShell && iBody);
  for (const ZIMEdge* edge :
       AnnounceEdges(*iShell, "\n-------------------- Entree ds EdgeGapAnalyse -----------------")) {
    // The gap is required by the call but not used afterwards; what this function yields is the
    // trace, switched on by the last argument.
    double gap = 0;
    ZIMTopHealEdgeGapAnalyse(iFactory, iConfig, iShell, iBody, edge, iOptimalSampling, gap, nullptr, nullptr, nullptr,
                             nullptr, nullptr, true);
  }
  Trace(kClosingLine);
}
