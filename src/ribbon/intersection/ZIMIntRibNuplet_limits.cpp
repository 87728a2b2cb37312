// The limits of a simple geometry on the curve of a run of shared edges: the run's extreme vertices where the chain
// goes on, and at a free end the curve extrapolated across both faces.

#include <array>
#include <memory>
#include <optional>

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMSurface.h"
#include "geoops/extrapolation/ZIMExtrapolEdgeCrv.h"
#include "geoops/extrapolation/surface_limits.h"
#include "ribbon/intersection/ZIMIntRibGeoNuplet.h"
#include "ribbon/intersection/ZIMIntRibNuplet.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"

namespace {

/// A merged curve may need smaller steps before its extrapolation holds.
constexpr int kTriesOnMergedCurve = 4;

/// The ends of one side of the run: the vertex farthest out, its parameter on the curve, and its edge.
struct RunEnd {
  ZIMVertex* vertex = nullptr;
  ZIMCrvParam param;
  ZIMEdge* edge = nullptr;
};

/// A composite curve of one p-line and one p-circle holds good only where both pieces do, and cannot be extended.
bool NarrowToCompositePieces(const ZIMEdgeCurve& iCurve, ZIMCrvParam& ioStart, ZIMCrvParam& ioEnd) {
  if (!iCurve.IsATypeOf(kSimCurveType) || iCurve.GetNbComponents() != 2) return false;
  const ZIMComponent first = iCurve.GetComponent(1);
  const ZIMComponent second = iCurve.GetComponent(2);
  const auto isOf = [](const ZIMComponent& iComponent, ZIMGeometricType iType) {
    return iComponent.curve && iComponent.curve->IsATypeOf(iType);
  };
  const bool isPair = (isOf(first, kPLineType) && isOf(second, kPCircleType)) ||
                      (isOf(first, kPCircleType) && isOf(second, kPLineType));
  if (!isPair) return false;
  for (const ZIMComponent& piece : {first, second}) {
    if (piece.limits.IsEmpty()) continue;
    // The equivalent limits come ordered, whichever way the piece runs.
    const ZIMCrvLimits onCurve = iCurve.GetEquivalentLimits(piece.limits, piece.curve, &iCurve);
    if (onCurve.GetLow() > ioStart) ioStart = onCurve.GetLow();
    if (onCurve.GetHigh() < ioEnd) ioEnd = onCurve.GetHigh();
  }
  return true;
}

/// The extreme vertices of a run of edges on one curve, lowest parameter at the start side.
std::array<RunEnd, 2> FindRunEnds(const ZIMListPtrZIMEdge& iEdges) {
  const auto endsOf = [](ZIMEdge* iEdge) {
    std::array<RunEnd, 2> ends = {RunEnd{iEdge->GetStartVertex(), {}, iEdge}, RunEnd{iEdge->GetEndVertex(), {}, iEdge}};
    for (RunEnd& end : ends) TopologicalBasic::GetGeometryOn(end.vertex, iEdge, end.param);
    return ends;
  };
  std::array<RunEnd, 2> ends = endsOf(iEdges.First());
  if (ends[1].param < ends[0].param) std::swap(ends[0], ends[1]);
  for (int position = 2; position <= iEdges.Size(); ++position) {
    const auto [first, second] = endsOf(iEdges[position]);
    const bool isStartSide = first.param < ends[0].param;
    const bool isEndSide = second.param > ends[1].param;
    if (!isStartSide && !isEndSide) continue;
    const RunEnd& lower = second.param < first.param ? second : first;
    const RunEnd& higher = second.param < first.param ? first : second;
    if (isStartSide) {
      ends[0] = lower;
    } else {
      ends[1] = higher;
    }
  }
  return ends;
}

/// What an extrapolation of the run's curve across one support face starts from.
struct ExtrapolationStart {
  ZIMGeoFactory* factory;
  ZIMSoftwareConfiguration* config;
  ZIMEdgeCurve* curve;
  ZIMPCurve* pcurve;
  ZIMSurface* surface;
  ZIMPointOnEdgeCurve* from;
  short direction;
};

/// Extrapolates the curve across the face within its box widened by the ratio, halving the ratio on each further
/// try until one holds. oReached is left empty when none does; false, reported, when no extrapolation can be made.
bool ExtrapolateAcross(const ExtrapolationStart& iStart, const ZIMSurLimits& iBox, double iRatio, int iNbTries,
                       std::optional<ZIMCrvParam>& oReached) {
  double ratio = iRatio;
  for (int attempt = 1; attempt <= iNbTries; ++attempt) {
    if (attempt > 1) ratio /= 2;
    ZIMSurLimits box;
    if (!ZIMExtandSurLimits(iStart.config, iBox, iStart.surface->GetLimits(), ratio, box)) box = iBox;
    std::unique_ptr<ZIMExtrapolEdgeCrv> extrapolation = CreateExtrapolation(
        iStart.factory, iStart.curve, iStart.pcurve, iStart.from, iStart.direction, iStart.surface, box, iStart.config);
    ZIM_RETURN_IF_NULL(extrapolation, false);
    const ZIMExtrapolDiag diagnostic = extrapolation->GetSolutionDiagnostic();
    if (diagnostic != ZIMExtrapolDiag::kDone && diagnostic != ZIMExtrapolDiag::kPartial) continue;
    oReached = extrapolation->GetEdgeCurveParam();
    return true;
  }
  return true;
}

/// What each support gives to an extrapolation: its surface, and the p-curve there of the run's edge at the end of the
/// same rank; and the point of each end of the run on its edge.
struct ExtrapolationSupports {
  std::array<ZIMSurface*, 2> surfaces{};
  std::array<ZIMPCurve*, 2> pcurves{};
  std::array<ZIMPointOnEdgeCurve*, 2> endPoints{};
};

/// Reads the supports' faces, setting each one's box; none, reported, when a support is no face with a surface and
/// limits.
std::optional<ExtrapolationSupports> ReadExtrapolationSupports(ZIMIntRibNuplet& iSection,
                                                               ZIMSoftwareConfiguration* iConfig,
                                                               const std::array<RunEnd, 2>& iEnds,
                                                               std::array<ZIMSurLimits, 2>& oBoxes) {
  ExtrapolationSupports supports;
  for (std::size_t slot = 0; slot < 2; ++slot) {
    ZIMFace* face = ZIMCast<ZIMFace>(iSection.GetSupp(static_cast<int>(slot) + 1)->GetSuppCell());
    const ZIMSurLimits* limits = face && face->GetSurface() ? face->GetLimits() : nullptr;
    ZIM_RETURN_IF_NULL(limits, std::nullopt);
    supports.surfaces[slot] = face->GetSurface();
    oBoxes[slot] = *limits;
    supports.pcurves[slot] = TopologicalBasic::GetGeometryOn(iConfig, iEnds[slot].edge, face);
    supports.endPoints[slot] = TopologicalBasic::GetGeometryOn(iEnds[slot].vertex, iEnds[slot].edge);
  }
  return supports;
}

/// What the extrapolations of the run's curve at its ends share.
struct RunExtrapolation {
  ZIMGeoFactory* factory;
  ZIMSoftwareConfiguration* config;
  ZIMEdgeCurve* curve;
  const ExtrapolationSupports& supports;
  const std::array<ZIMSurLimits, 2>& boxes;
  int nbTries;
};

/// Moves the limit at the side (0 at the start, 1 at the end) to the farther of the two faces' extrapolations of the
/// curve, the first face's standing when only it reaches. False, reported, when no extrapolation can be made.
bool ExtendLimitAtSide(ZIMIntRibNuplet& iSection, const RunExtrapolation& iRun, std::size_t iSide,
                       ZIMCrvParam& ioLimit) {
  const short direction = iSide == 0 ? kBackward : kForward;
  for (std::size_t slot = 0; slot < 2; ++slot) {
    const ExtrapolationStart start{iRun.factory,
                                   iRun.config,
                                   iRun.curve,
                                   iRun.supports.pcurves[slot],
                                   iRun.supports.surfaces[slot],
                                   iRun.supports.endPoints[iSide],
                                   direction};
    std::optional<ZIMCrvParam> reached;
    if (!ExtrapolateAcross(start, iRun.boxes[slot], iSection.GetExtrapolRatio(), iRun.nbTries, reached)) return false;
    if (!reached) continue;
    const bool isFarther = iSide == 0 ? *reached < ioLimit : *reached > ioLimit;
    if (slot == 0 || isFarther) ioLimit = *reached;
  }
  return true;
}

/// Limits on a curve that stands on another reference curve are carried there and back.
void CarryThroughReference(ZIMEdgeCurve& iCurve, std::array<ZIMCrvParam, 2>& ioLimits) {
  ZIMCurve* reference = iCurve.GetRefCurve();
  if (!reference || reference == &iCurve) return;
  for (ZIMCrvParam& limit : ioLimits)
    limit = iCurve.GetEquivalentParam(iCurve.GetEquivalentParam(limit, &iCurve, reference), reference, &iCurve);
}

}  // namespace

void ZIMIntRibNuplet::GetRawLimits(ZIMListPtrZIMEdge& iEdges, ZIMIntRibGeoNuplet* iGeoNuplet, ZIMCrvParam& oStart,
                                   ZIMCrvParam& oEnd, int iMode) {
  if (iEdges.IsEmpty()) ThrowInternalError(kCodeImpossibleState);
  ZIM_RETURN_IF_NULL(iGeoNuplet);
  ZIMEdge* firstEdge = iEdges.First();
  ZIM_RETURN_IF_NULL(firstEdge);
  short firstOrientation = 1;
  ZIMEdgeCurve* curve = firstEdge->GetCurve(&firstOrientation);
  ZIM_RETURN_IF_NULL(curve);
  for (const ZIMEdge* edge : iEdges)
    if (!edge || edge->GetCurve() != curve) ThrowInternalError(kCodeImpossibleState);

  std::array<ZIMCrvParam, 2> limits = {curve->GetStartLimit(), curve->GetEndLimit()};
  const bool isComposite = NarrowToCompositePieces(*curve, limits[0], limits[1]);
  const bool mayExtrapolate = !isComposite && !ProhibitClosedCurveExtr(firstEdge);

  const std::array<RunEnd, 2> ends = FindRunEnds(iEdges);

  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const std::optional<ExtrapolationSupports> supports = ReadExtrapolationSupports(*this, config, ends, _UVBoxes);
  if (!supports) return;

  ZIMGeoFactory* factory = GetFactory();
  const int nbTries = curve->IsATypeOf(kMergedCurveType) ? kTriesOnMergedCurve : 1;
  for (std::size_t side = 0; side < 2; ++side) {
    const short direction = side == 0 ? kBackward : kForward;
    // The mode names the ends by the direction of the run, which is that of its first edge.
    const bool isAsked = iMode == kBothDirections || iMode == direction * firstOrientation;
    if (!isAsked) {
      limits[side] = ends[side].param;
      continue;
    }
    if (!mayExtrapolate) continue;
    if (!ExtendLimitAtSide(*this, {factory, config, curve, *supports, _UVBoxes, nbTries}, side, limits[side])) return;
  }
  CarryThroughReference(*curve, limits);
  oStart = limits[0];
  oEnd = limits[1];
}

bool ZIMIntRibNuplet::ProhibitClosedCurveExtr(ZIMEdge* iEdge) {
  ZIM_RETURN_IF_NULL(iEdge, false);
  const ZIMEdgeCurve* curve = iEdge->GetCurve();
  for (int support = 1; support <= 2; ++support) {
    const ZIMFace* face = ZIMCast<ZIMFace>(GetSupp(support)->GetSuppCell());
    if (!face) continue;
    ZIMListPtrZIMEdge edges;
    ZIMRawCollint loops;
    int nbLoops = 0;
    GetPseudoLoop(face, edges, &loops, &nbLoops);
    if (!edges.Contains(iEdge)) continue;
    // The face counts when its loop through the edge is all on the edge's curve.
    bool isAllOnCurve = true;
    const ZIMEdge* edge = GetNextInPseudoLoop(iEdge, edges, loops, nbLoops, kForward);
    for (int step = 0; edge && edge != iEdge && step < edges.Size(); ++step) {
      if (edge->GetCurve() != curve) isAllOnCurve = false;
      edge = GetNextInPseudoLoop(edge, edges, loops, nbLoops, kForward);
    }
    if (isAllOnCurve && edge == iEdge) return true;
  }
  return false;
}
