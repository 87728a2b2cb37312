// The edges of a body that meet a parting's border at one of its corners.

#include "frame/ZIMFilletCrossPartingLinker.h"

#include <algorithm>
#include <vector>

#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMMathVector.h"
#include "math/ZIMTolerance.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopSharpness.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_geometry.h"
#include "topology/sharpness.h"

namespace {

/// The vertex of the body at that vertex's place: itself when the body holds it.
ZIMVertex* BodyVertexAt(ZIMBody* iBody, ZIMVertex* iVertex) {
  if (iVertex->IsInBody(iBody)) return iVertex;
  const double resolution = iBody->GetFactory()->GetResolution();
  for (ZIMVertex* vertex : iBody->GetVertices())
    if (vertex->GetMathPoint().DistanceTo(iVertex->GetMathPoint()) <= resolution) return vertex;
  return nullptr;
}

}  // namespace

void ZIMFilletCrossPartingLinker::GetEdges(ZIMBody* iBody, ZIMVertex*& ioVertex, ZIMEdge* iEdgeA, ZIMEdge* iEdgeB,
                                           ZIMListPtrZIMEdge& oEdges) {
  if (!iBody || !ioVertex) return;
  ZIMVertex* given = ioVertex;
  ZIMVertex* corner = BodyVertexAt(iBody, given);
  if (!corner) return;
  ioVertex = corner;

  // The border directions at the corner: an edge that leaves along one of them runs on the border, not across it.
  std::vector<ZIMMathVector> borders;
  for (ZIMEdge* border : {iEdgeA, iEdgeB}) {
    ZIMMathVector tangent;
    if (!border) continue;
    ZIMVertex* end = TopologicalBasic::IsOnBorder(corner, border) ? corner : given;
    if (EvalLeavingTangent(border, end, tangent)) borders.push_back(tangent);
  }
  const double angular = ZIMGetTolerance(iBody->GetFactory()).GetAngularResolution();

  ZIMListPtrZIMCell cells;
  TopologicalBasic::GetBnddCells(corner, iBody, cells);
  std::vector<ZIMEdge*> found;
  for (ZIMCell* cell : cells) {
    auto* edge = ZIMCast<ZIMEdge>(cell);
    if (!edge || edge == iEdgeA || edge == iEdgeB) continue;
    ZIMMathVector tangent;
    if (!EvalLeavingTangent(edge, corner, tangent)) continue;
    if (std::ranges::any_of(borders, [&](const ZIMMathVector& iBorder) {
          return Dot(iBorder, tangent) > 0 && Cross(iBorder, tangent).Norm() <= angular;
        }))
      continue;
    // Only a sharp edge carries a fillet.
    ZIMListPtrZIMFace faces;
    TopologicalBasic::GetBnddFaces(edge, iBody, faces);
    ZIMTopSharpness sharpness;
    if (faces.Size() != 2 || GetGlobalSharpness(_Config, edge, faces[1], faces[2], sharpness) != kSharp) continue;
    found.push_back(edge);
  }
  std::ranges::sort(found, {}, [](const ZIMEdge* iEdge) { return iEdge->GetTag(); });
  for (ZIMEdge* edge : found) oEdges.Append(edge);
}
