/*
 * Finds the faces that carry a cell or a point, reads the ends of wires, and removes bodies with a
 * report to the journal. Faces are found in two ways: by topology, from the cell's place in the
 * shell or its carriers, and by geometry, by projecting a point and testing it against the face's
 * borders. The geometric searches share one helper, so they agree on what lies on a face. Lists
 * and positions count from 1, and parallel lists keep one entry per face.
 */
#include "topops/parallel/parallel_utilities.h"

#include "base/ZIMError.h"
#include "base/faults.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnSurface.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMSurface.h"
#include "geoops/distance/nearest_point.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topology/cell_geometry.h"
#include "topology/small_bodies.h"

namespace {

/// The faces of the shell (null: of the body) that the host is or that it bounds, in the shell's order.
void AppendFacesAt(ZIMCell* iHost, ZIMBody* iBody, ZIMShell* iShell, ZIMListPtrZIMFace& ioFaces) {
  if (ZIMFace* face = ZIMCast<ZIMFace>(iHost)) {
    // Without a shell the face is taken as it is, with no check against the body.
    if (!iShell || iShell->Owns(face)) ioFaces.AppendIfAbsent(face);
    return;
  }
  const ZIMListPtrZIMFace faces = iShell ? iShell->GetFaces() : iBody ? iBody->GetFaces() : ZIMListPtrZIMFace();
  for (ZIMFace* face : faces) {
    // Several hosts may bound the same face, hence the test for absence.
    if (iHost->IsOnBoundaryOf(face)) ioFaces.AppendIfAbsent(face);
  }
}

/// The faces under the cell: those it is or bounds in the shell, else those its records lie on.
ZIMListPtrZIMFace SupportFacesOf(ZIMCell* iCell, ZIMBody* iBody, ZIMShell* iShell) {
  ZIMListPtrZIMFace faces;
  // A cell of the shell or body itself is answered by its own topology, and its carriers are not
  // consulted. An edge between two faces of the shell thus gives both.
  const bool isOwn = iShell ? iShell->Contains(iCell) : iBody && iCell->IsInBody(iBody);
  if (isOwn) {
    AppendFacesAt(iCell, iBody, iShell, faces);
    return faces;
  }
  ZIMListPtrZIMCell hosts;
  iCell->GetCarriers(iBody, hosts);
  for (ZIMCell* host : hosts) {
    // A carrier may be a face, or an edge or vertex that bounds faces; AppendFacesAt turns either
    // into faces. Carriers outside the shell are passed over.
    if (!iShell || iShell->Contains(host)) AppendFacesAt(host, iBody, iShell, faces);
  }
  return faces;
}

/// The point's place on the face within the tolerance, borders included.
bool LocateOnFace(const ZIMTopologicalOperator& iOperator, const ZIMMathPoint& iPoint, ZIMFace* iFace,
                  double iTolerance, ZIMSurParam& oParam, ZIMEdge** oEdge, ZIMCrvParam* oCrvParam) {
  ZIMSurface* surface = iFace ? iFace->GetSurface() : nullptr;
  if (!surface) return false;
  // Rejects distant faces before the costlier projection.
  if (!iFace->GetBoundingBox().IsContaining(iPoint, iTolerance)) return false;
  const ZIMSurLimits* limits = iFace->GetLimits();
  for (const ZIMSurfaceFoot& foot :
       LocateOnSurface(iPoint, surface, limits ? *limits : surface->GetLimits(), iTolerance)) {
    ZIMEdge* edge = nullptr;
    ZIMCrvParam crvParam;
    const short position = iOperator.CalculatePosition(iFace, foot.param, &edge, &crvParam);
    // The point may have several feet on the surface, so one outside the borders does not settle
    // the matter and the next is tried.
    if (position == kPositionOutside) continue;
    oParam = foot.param;
    // The edge and its parameter are written only for a place on the border. For a place inside
    // the face they keep the caller's values, which must therefore be initialised beforehand.
    if (position == kPositionOnFaceBorder) {
      if (oEdge) *oEdge = edge;
      if (oCrvParam && edge) *oCrvParam = crvParam;
    }
    return true;
  }
  return false;
}

/// The vertex's parameter on the edge: its own point there, else its nearest place on the edge.
std::optional<ZIMCrvParam> ParamOnEdge(ZIMVertex* iVertex, ZIMEdge* iEdge, ZIMEdge* iTrack) {
  ZIMCrvParam param;
  if (GetParamOnEdge(iVertex, iEdge, param)) return param;
  ZIMMathPoint point = iVertex->GetMathPoint();
  // The place on the track edge, when the vertex has one, replaces the vertex's own point as the
  // start of the projection.
  if (iTrack && GetParamOnEdge(iVertex, iTrack, param)) point = iTrack->EvalPoint(param);
  ZIMEdgeCurve* curve = iEdge->GetCurve();
  if (!curve) return std::nullopt;
  ZIMCrvLimits limits;
  if (!GetLimits(iEdge, limits)) return std::nullopt;
  // The nearest place is returned at whatever distance it lies; callers compare places on the
  // edge, not distances to it.
  return NearestOnCurve(point, curve, limits).param;
}

/// Reports the deletion of the body's edges, then its vertices, save those that a kept body holds too.
void ReportErasedCells(ZIMQRXJournalList& ioJournal, const ZIMBody* iBody, const ZIMListPtrZIMBody& iKeptBodies) {
  // A cell shared with a kept body survives the removal and must not be reported as deleted.
  const auto isKept = [&](const ZIMCell* iCell) {
    for (const ZIMBody* kept : iKeptBodies)
      if (kept && iCell->IsInBody(kept)) return true;
    return false;
  };
  for (int dimension = kEdgeDimension; dimension >= kVertexDimension; --dimension) {
    ZIMListPtrZIMCell cells;
    iBody->GetAllCells(dimension, cells);
    for (ZIMCell* cell : cells)
      if (!isKept(cell)) ioJournal.ReportDeletion(cell);
  }
}

}  // namespace

ZIMShell* ZIMSupportShellOf(const ZIMBody* iSupport) {
  if (!iSupport || iSupport->GetNbDomains() == 0) return nullptr;
  // The first domain is preferred when it is a shell; otherwise the body's first shell is taken,
  // if it has one.
  if (ZIMShell* shell = ZIMCast<ZIMShell>(iSupport->GetDomain(1))) return shell;
  return iSupport->GetFirstShell();
}

// Fills four parallel lists, emptied first, with one entry per face: the face, the cell's geometry
// on it, the orientation of that geometry, and the side of the face. The geometry may be null, and
// the entry is still added so that the indices match.
void FindFacesSupport(ZIMCell* iCell, ZIMBody* iBody, ZIMShell* iShell, ZIMListPtrZIMCell& oCells,
                      ZIMListPtrZIMGeometry& oGeometries, ZIMRawCollint& oOrientations1,
                      ZIMRawCollint& oOrientations2) {
  oCells.RemoveAll();
  oGeometries.RemoveAll();
  oOrientations1.RemoveAll();
  oOrientations2.RemoveAll();
  ZIM_RETURN_IF_NULL(iCell && (iBody || iShell));

  for (ZIMFace* face : SupportFacesOf(iCell, iBody, iShell)) {
    short onSurface = 1;
    face->GetSurface(&onSurface);
    // Without a shell, the side is that of the face on its surface alone.
    const short inShell = iShell ? iShell->GetCellOrientation(face) : 1;
    ZIMGeometry* geometry = nullptr;
    short onCell = 1;
    if (ZIMEdge* edge = ZIMCast<ZIMEdge>(iCell)) {
      geometry = edge->GetPCurve(face, kSideUnknown, &onCell);
    } else if (ZIMVertex* vertex = ZIMCast<ZIMVertex>(iCell)) {
      // The loop does not stop at a match, so the last record with a point on this face supplies
      // the geometry. The first orientation stays 1 for a vertex.
      for (ZIMCutting* record : vertex->GetGuestCuttings()) {
        if (record->GetHost() == face && record->GetPointOnSurface()) geometry = record->GetPointOnSurface();
      }
    }
    oCells.Append(face);
    oGeometries.Append(geometry);
    oOrientations1.Append(onCell);
    // The signs multiply: a face against its surface (-1) that is also reversed in the shell (-1)
    // gives +1.
    oOrientations2.Append(onSurface * inShell);
  }
}

// Keeps the first face found. The geometry is written only when there is a face, and may be null
// even then.
ZIMFace* FindFaceSupportInShell(ZIMCell* iCell, ZIMBody* iBody, ZIMShell* iShell, ZIMGeometry** oGeometry) {
  ZIM_RETURN_IF_NULL(iCell && iShell, nullptr);
  ZIMListPtrZIMCell faces;
  ZIMListPtrZIMGeometry geometries;
  ZIMRawCollint orientations1, orientations2;
  FindFacesSupport(iCell, iBody, iShell, faces, geometries, orientations1, orientations2);
  if (faces.IsEmpty()) return nullptr;
  if (oGeometry) *oGeometry = geometries[1];
  return ZIMCast<ZIMFace>(faces[1]);
}

// The first face in list order that holds the vertex wins, so on a shared border the order of the
// list decides. An index of 0 means none was found. The curve parameter has a meaning only when an
// edge is returned, as it is not reset here.
void ZIMSearchPointOnFaces(ZIMGeoFactory* iFactory, const ZIMTopData& iData, const ZIMListPtrZIMFace& iFaces,
                           ZIMVertex* iVertex, ZIMSurParam& oSurParam, int& oIndex, ZIMCrvParam* oCrvParam,
                           ZIMEdge** oEdge) {
  oIndex = 0;
  if (oEdge) *oEdge = nullptr;
  ZIM_RETURN_IF_NULL(iFactory && iVertex);
  const ZIMTopologicalOperator topOperator(iFactory, iData);
  const double resolution = iFactory->GetResolution();
  const ZIMMathPoint point = iVertex->GetMathPoint();
  for (int index = 1; index <= iFaces.Size(); ++index) {
    if (!LocateOnFace(topOperator, point, iFaces[index], resolution, oSurParam, oEdge, oCrvParam)) continue;
    oIndex = index;
    return;
  }
}

// Adjacency is purely geometric: a face qualifies when it holds the point within the tolerance,
// whether or not it shares an edge with the given face. Results are appended to both lists, which
// are not emptied first.
void FindAdjacentFaceFromParam(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody,
                               ZIMFace* iFace, const ZIMSurParam& iParam, ZIMListPtrZIMFace& oFaces,
                               std::vector<ZIMSurParam>& oParams, double iTolerance) {
  ZIM_RETURN_IF_NULL(iFactory && iBody && iFace && iFace->GetSurface());
  const ZIMTopologicalOperator topOperator(iFactory, ZIMTopData(iConfig));
  const ZIMMathPoint point = iFace->GetSurface()->EvalPoint(iParam);
  for (ZIMFace* face : iBody->GetFaces()) {
    if (face == iFace) continue;
    ZIMSurParam param;
    if (!LocateOnFace(topOperator, point, face, iTolerance, param, nullptr, nullptr)) continue;
    oFaces.Append(face);
    oParams.push_back(param);
  }
}

// Compares the places of the vertices on the wire edge, not the vertices themselves, so their
// offsets from the edge do not count. With a resolution of 0.001, places 0.0004 apart are the
// same, while places exactly 0.001 apart are not.
bool AreSameVerticesOnEdge(ZIMGeoFactory* iFactory, ZIMVertex* iVertex1, ZIMVertex* iVertex2, ZIMEdge* iTrackEdge,
                           ZIMEdge* iWireEdge, const ZIMSoftwareConfiguration* /*iConfig*/) {
  ZIM_RETURN_IF_NULL(iFactory && iVertex1 && iVertex2 && iWireEdge, false);
  if (iVertex1 == iVertex2) return true;
  const std::optional<ZIMCrvParam> param1 = ParamOnEdge(iVertex1, iWireEdge, iTrackEdge);
  const std::optional<ZIMCrvParam> param2 = ParamOnEdge(iVertex2, iWireEdge, iTrackEdge);
  if (!param1 || !param2) return false;
  return iWireEdge->EvalPoint(*param1).DistanceTo(iWireEdge->EvalPoint(*param2)) < iFactory->GetResolution();
}

// An end of 1 means the start of the wire; other values mean its end. The point is left untouched
// on failure.
bool GetMathWireExtremity(const ZIMWire* iWire, int iEnd, ZIMMathPoint& oPoint) {
  ZIM_RETURN_IF_NULL(iWire, false);
  const int nbEdges = iWire->GetNbCells();
  if (nbEdges == 0) return false;
  const bool atStart = iEnd == 1;
  short orientation = 1;
  const ZIMEdge* edge = iWire->GetEdge(atStart ? 1 : nbEdges, &orientation);
  ZIM_RETURN_IF_NULL(edge, false);
  // A reversed edge swaps its vertices: at the wire's start with orientation -1, the test compares
  // true with false and picks the edge's end vertex.
  const ZIMVertex* vertex = atStart == (orientation > 0) ? edge->GetStartVertex() : edge->GetEndVertex();
  ZIM_RETURN_IF_NULL(vertex, false);
  oPoint = vertex->GetMathPoint();
  return true;
}

bool GetMathWireTangent(const ZIMBody* iBody, int iEnd, ZIMMathVector& oTangent, ZIMEdge*& oEdge) {
  const ZIMWire* wire = GetFirstWire(iBody);
  ZIM_RETURN_IF_NULL(wire && wire->GetNbCells() > 0, false);
  const bool atStart = iEnd == 1;
  short orientation = 1;
  ZIMEdge* edge = wire->GetEdge(atStart ? 1 : wire->GetNbCells(), &orientation);
  ZIM_RETURN_IF_NULL(edge, false);
  // A leaving tangent points into the edge from that end of it.
  const std::optional<ZIMMathVector> leaving =
      edge->GetLeavingTangent(atStart == (orientation > 0) ? kSideStart : kSideEnd);
  if (!leaving) return false;
  // The result follows the wire at both ends. On a straight wire along +X, the tangent leaving the
  // last vertex is -X, and negating it gives +X.
  oTangent = (atStart ? *leaving : -*leaving).Normalized();
  oEdge = edge;
  return true;
}

void ZIMTopParallelErase(ZIMGeoFactory* iFactory, const ZIMTopData& iData, const ZIMListPtrZIMBody& iBodies,
                         const ZIMListPtrZIMBody& iKeptBodies) {
  ZIM_RETURN_IF_NULL(iFactory);
  ZIMQRXJournalList* journal = iData.GetJournal();
  ZIMListPtrZIMBody removed;
  for (ZIMBody* body : iBodies) {
    // The list of removed bodies also serves against duplicates, so a body given twice is reported
    // and removed once.
    if (!body || body->IsRemoved() || iKeptBodies.Contains(body) || removed.Contains(body)) continue;
    // The report has to precede the removal, because it reads the cells of the body. Without a
    // journal the body is removed all the same.
    if (journal) ReportErasedCells(*journal, body, iKeptBodies);
    removed.Append(body);
    iFactory->Remove(body);
  }
}

bool ZIMTopCheckType::IsBodyOneDimensionValid(ZIMBody* iBody, int iDimension, bool iRaise) {
  // The tests run left to right, so a null body or a null domain fails before it is used. A body
  // with two wires fails as well, even when the dimension matches.
  const bool isValid =
      iBody && iBody->GetNbDomains() == 1 && iBody->GetDomain(1) && iBody->GetDomain(1)->GetDimension() == iDimension;
  if (!isValid && iRaise) throw ZIMQRXInputError("The body does not hold exactly one domain of the dimension asked.");
  return isValid;
}
