/*
 * Finds the loop of a face that a cell bounds and walks along such a loop, gathering edges with
 * their orientations until a stop cell is met. The walk carries a current vertex from edge to edge
 * and may end with a newly created partial edge. MergedInNewSupport is a thin call of that walk,
 * while GetIntermidiateVertex stands apart and makes a vertex from a point on an edge.
 */
#include "relimitation/ribbons/border_loops.h"

#include "base/faults.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/cell_geometry.h"

ZIMLoop* GetLoop(ZIMBody* /*iBody*/, ZIMCell* iCell, ZIMFace* iFace) {
  ZIM_RETURN_IF_NULL(iCell, nullptr);
  if (ZIMCast<ZIMEdge>(iCell)) return TopologicalBasic::GetDomainOfBorderCell(iCell, iFace);
  auto* vertex = ZIMCast<ZIMVertex>(iCell);
  if (!vertex) ThrowInternalError(kCodeImpossibleState);

  // A vertex where two loops of the face meet belongs to neither.
  ZIMListPtrZIMEdge edges;
  ZIMTopTools::GetBnddEdgesOnFace(vertex, iFace, edges);
  ZIMLoop* loop = nullptr;
  for (ZIMEdge* edge : edges) {
    ZIMLoop* own = TopologicalBasic::GetDomainOfBorderCell(edge, iFace);
    // The first edge sets the loop and later ones must agree; an edge without a loop ends the
    // search at once.
    if (!own || (loop && own != loop)) return nullptr;
    loop = own;
  }
  return loop;
}

bool GetIntermediateEdges(ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody, ZIMFace* iFace, ZIMVertex* iVertex,
                          ZIMCell* iStopCell, ZIMLoop* iLoop, short iDirection, ZIMVertex* iStartVertex,
                          ZIMListPtrZIMEdge& oEdges, ZIMRawCollint& oOrientations) {
  ZIM_RETURN_IF_NULL(iStopCell && iLoop, false);
  auto* stopVertex = ZIMCast<ZIMVertex>(iStopCell);
  auto* stopEdge = ZIMCast<ZIMEdge>(iStopCell);
  if (!stopVertex && !stopEdge) ThrowInternalError(kCodeImpossibleState);

  ZIMVertex* current = iStartVertex;
  // One step per cell of the loop bounds the walk, so it ends even when the stop cell is never
  // met.
  const int nbSteps = iLoop->GetNbCells();
  for (int step = 0; step < nbSteps; ++step) {
    ZIMListPtrZIMEdge leaving;
    GetBnddEdgesOnFaceAndLoop(current, iFace, iLoop, iDirection, leaving);
    // Exactly one edge must leave the current vertex in the direction. This is checked before the
    // stop tests, so it holds at the stop vertex too.
    if (leaving.Size() != 1) ThrowInternalError(kCodeImpossibleState);
    ZIMEdge* edge = leaving.First();
    ZIM_RETURN_IF_NULL(edge, false);

    // Tested before the edge is listed: a start vertex that already meets the stop adds nothing.
    if (stopVertex && EvalOnCell(iConfig, iVertex, iStopCell, current, kCellPoint, nullptr, nullptr)) break;
    if (stopEdge && EvalOnCell(iConfig, iVertex, iStopCell, edge, kCellPoint, nullptr, nullptr)) {
      // The walk ends inside the stop edge: its last piece runs from the current vertex to the vertex.
      ZIM_RETURN_IF_NULL(edge->GetStartVertex(), true);
      ZIMEdge* last = iBody->CreateEdge(edge->GetCurve(), current, edge->GetPoint(kSideStart), iVertex,
                                        TopologicalBasic::GetGeometryOn(iVertex, edge));
      oEdges.Append(last);
      oOrientations.Append(1);
      break;
    }
    // An edge from A to B reached at B gets -1 and the walk goes on from A; reached at A it gets
    // +1 and goes on from B.
    const bool isFromStart = edge->GetStartVertex() == current;
    oEdges.Append(edge);
    oOrientations.Append(isFromStart ? 1 : -1);
    current = isFromStart ? edge->GetEndVertex() : edge->GetStartVertex();
  }
  // The lists are not emptied on entry, so entries the caller left in them count here as well.
  return !oEdges.IsEmpty() && oEdges.Size() == oOrientations.Size();
}

ZIMVertex* GetIntermidiateVertex(ZIMBody* iBody, ZIMEdge* iEdge, ZIMVertex* iVertex) {
  if (!iBody || !iEdge || !iVertex) return nullptr;
  // The vertex must already have a point on this edge's curve; without one the result is null and
  // nothing is created.
  ZIMPointOnEdgeCurve* point = TopologicalBasic::GetGeometryOn(iVertex, iEdge);
  ZIM_RETURN_IF_NULL(point, nullptr);
  ZIMGeoFactory* factory = iBody->GetFactory();
  return iBody->CreateVertex(factory->CreateMacroPoint({point}));
}

bool MergedInNewSupport(ZIMSoftwareConfiguration* iConfig, ZIMBody* /*iFirstBody*/, ZIMBody* iSecondBody,
                        ZIMVertex* iFirstVertex, ZIMVertex* iSecondVertex, ZIMCell* iStopCell, ZIMLoop* iLoop,
                        short iDirection, ZIMFace* iFirstFace, ZIMFace* /*iSecondFace*/, ZIMListPtrZIMEdge& ioEdges,
                        ZIMRawCollint& ioOrientations) {
  // The second body is the one passed on, so a partial last edge is created there.
  return GetIntermediateEdges(iConfig, iSecondBody, iFirstFace, iSecondVertex, iStopCell, iLoop, iDirection,
                              iFirstVertex, ioEdges, ioOrientations) &&
         !ioEdges.IsEmpty();
}
