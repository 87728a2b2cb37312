// The limits of a simple geometry on the curve of a run of shared edges: the run's extreme vertices where the chain
// goes on, and at a free end the curve extrapolated across both faces.

#include <array>
#include <memory>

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

  // The extreme vertices of the run, lowest parameter at the start side.
  const auto paramOf = [&](ZIMVertex* iVertex, ZIMEdge* iEdge) {
    ZIMCrvParam param;
    TopologicalBasic::GetGeometryOn(iVertex, iEdge, param);
    return param;
  };
  std::array<RunEnd, 2> ends;
  {
    RunEnd a{firstEdge->GetStartVertex(), {}, firstEdge};
    RunEnd b{firstEdge->GetEndVertex(), {}, firstEdge};
    a.param = paramOf(a.vertex, firstEdge);
    b.param = paramOf(b.vertex, firstEdge);
    if (b.param < a.param) std::swap(a, b);
    ends = {a, b};
  }
  for (int position = 2; position <= iEdges.Size(); ++position) {
    ZIMEdge* edge = iEdges[position];
    RunEnd first{edge->GetStartVertex(), {}, edge};
    RunEnd second{edge->GetEndVertex(), {}, edge};
    first.param = paramOf(first.vertex, edge);
    second.param = paramOf(second.vertex, edge);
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

  // What each support gives to an extrapolation: its face, surface, p-curve and box.
  struct SupportData {
    ZIMSurface* surface = nullptr;
    ZIMPCurve* pcurve = nullptr;
  };
  std::array<SupportData, 2> supports;
  std::array<ZIMPointOnEdgeCurve*, 2> sidePoints{};
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  for (std::size_t slot = 0; slot < 2; ++slot) {
    ZIMFace* face = ZIMCast<ZIMFace>(GetSupp(static_cast<int>(slot) + 1)->GetSuppCell());
    ZIM_RETURN_IF_NULL(face && face->GetSurface() && face->GetLimits());
    supports[slot].surface = face->GetSurface();
    _UVBoxes[slot] = *face->GetLimits();
    supports[slot].pcurve = TopologicalBasic::GetGeometryOn(config, ends[slot].edge, face);
    sidePoints[slot] = TopologicalBasic::GetGeometryOn(ends[slot].vertex, ends[slot].edge);
  }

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
    for (std::size_t slot = 0; slot < 2; ++slot) {
      double ratio = GetExtrapolRatio();
      for (int attempt = 1; attempt <= nbTries; ++attempt) {
        if (attempt > 1) ratio /= 2;
        ZIMSurLimits box;
        if (!ZIMExtandSurLimits(config, _UVBoxes[slot], supports[slot].surface->GetLimits(), ratio, box))
          box = _UVBoxes[slot];
        std::unique_ptr<ZIMExtrapolEdgeCrv> extrapolation = CreateExtrapolation(
            factory, curve, supports[slot].pcurve, sidePoints[side], direction, supports[slot].surface, box, config);
        ZIM_RETURN_IF_NULL(extrapolation);
        const ZIMExtrapolDiag diagnostic = extrapolation->GetSolutionDiagnostic();
        if (diagnostic != ZIMExtrapolDiag::kDone && diagnostic != ZIMExtrapolDiag::kPartial) continue;
        const ZIMCrvParam reached = extrapolation->GetEdgeCurveParam();
        const bool isFarther = side == 0 ? reached < limits[side] : reached > limits[side];
        if (slot == 0 || isFarther) limits[side] = reached;
        break;
      }
    }
  }

  if (ZIMCurve* reference = curve->GetRefCurve(); reference && reference != curve) {
    for (ZIMCrvParam& limit : limits)
      limit = curve->GetEquivalentParam(curve->GetEquivalentParam(limit, curve, reference), reference, curve);
  }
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
