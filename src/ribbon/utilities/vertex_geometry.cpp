/*
 * Reads where a vertex lies from the points gathered in its macro point, and merges two vertices
 * that are close enough. Nothing is projected: a position is found only if one of those points
 * already refers to the curve or surface asked for.
 */
#include "ribbon/utilities/vertex_geometry.h"

#include "base/faults.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMPointOnSurface.h"
#include "geometry/ZIMSurParam.h"
#include "math/ZIMTolerance.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

namespace {

// Dereferences iVertex without a test, so callers check it first. A vertex whose geometry is not a
// macro point throws, even for a caller that passed oFound.
ZIMMacroPoint* RequireMacroPoint(const ZIMVertex* iVertex) {
  ZIMMacroPoint* macroPoint = ZIMCast<ZIMMacroPoint>(iVertex->GetGeometry());
  if (!macroPoint) ThrowInternalError(kCodeBadArgument);
  return macroPoint;
}

}  // namespace

ZIMPointOnCurve* GetVertexPointOnCurve(ZIMVertex* iVertex, ZIMEdge* iEdge) {
  if (!iVertex || !iEdge) ThrowInternalError(kCodeBadArgument);
  ZIMPointOnCurve* point = RequireMacroPoint(iVertex)->GetPointOnCurve(iEdge->GetCurve());
  if (!point) ThrowInternalError(kCodeBadArgument);
  return point;
}

void GetVertexGeometryOnFace(ZIMVertex* iVertex, ZIMFace* iFace, ZIMSurParam& oParam, ZIMSurface** oSurface,
                             bool* oFound) {
  // The flag stays false on every early way out, so that no caller reads a parameter that was never written.
  if (oFound) *oFound = false;
  ZIM_RETURN_IF_NULL(iVertex && iFace);
  ZIMSurface* surface = iFace->GetSurface();
  ZIM_RETURN_IF_NULL(surface);
  if (oSurface) *oSurface = surface;

  bool found = false;
  // The first point that fits gives the parameter. A point on a surface counts only if it is on
  // this very surface object, and holds its (u, v) directly.
  for (ZIMPoint* point : RequireMacroPoint(iVertex)->GetPoints()) {
    if (const auto* onSurface = ZIMCast<ZIMPointOnSurface>(point)) {
      if (onSurface->GetSurface() != surface) continue;
      oParam = onSurface->GetParam();
      found = true;
      break;
    }
    if (const auto* onCurve = ZIMCast<ZIMPointOnEdgeCurve>(point)) {
      const ZIMEdgeCurve* curve = onCurve->GetEdgeCurve();
      ZIM_RETURN_IF_NULL(curve);
      const ZIMPCurve* pcurve = curve->GetPCurve(surface);
      // This edge curve has no image on the face's surface, but another point of the vertex may
      // still have one.
      if (!pcurve) continue;
      // The point's parameter is taken on the pcurve itself, then evaluated there to give (u, v).
      oParam = pcurve->EvalSurParam(onCurve->GetParam(pcurve));
      found = true;
      break;
    }
  }
  if (oFound) {
    *oFound = found;
  } else if (!found) {
    ThrowInternalError(kCodeBadArgument);
  }
}

bool MergeVerticesIfYouCan(ZIMTopologicalOperator* iOperator, ZIMVertex* iKept, ZIMVertex* iRemoved, double iDistance) {
  ZIM_RETURN_IF_NULL(iOperator && iKept && iRemoved && iKept->GetGeometry() && iRemoved->GetGeometry(), false);
  const double resolution = ZIMGetTolerance(iKept->GetFactory()).GetResolution();
  // A gap equal to the sum still merges. With a resolution of 0.001 and a distance of 0.1, a gap
  // of 0.1005 merges and one of 0.102 does not.
  if (iKept->GetMathPoint().DistanceTo(iRemoved->GetMathPoint()) > resolution + iDistance) return false;
  iOperator->MergeVertices(iKept, iRemoved);
  return true;
}
