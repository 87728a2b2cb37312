/*
 * Works out where two shells, or a wire and a shell, meet. For two shells a scar maker is fed the
 * edges of both and then their crossings, and its edges become a body; XShellsAndClean runs
 * searches of its own only to answer yes or no. For a wire, near pairs of edge and face go through
 * a collector twice, first for stretches that lie on a face, then for single points. Both passes
 * share the collector's vertices and edges, and the second leaves out what the first has covered.
 */
#include <algorithm>

#include "base/fault_injection.h"
#include "geometry/ZIMCreationScope.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMPointOnSurface.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geoops/distance/nearest_point.h"
#include "geoops/intersection/curve_contacts.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMFaceBorder.h"
#include "topology/ZIMScarMaker.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexInVolume.h"
#include "topology/ZIMWire.h"
#include "topology/cell_boxes.h"
#include "topology/cell_surgery.h"
#include "topology/meeting_cells.h"
#include "topology/small_bodies.h"

namespace {

/// Gathers the places where a wire meets a shell.
class WireShellMeetings : public ZIMMeetingCells {
 public:
  WireShellMeetings(ZIMTopologicalOperator& ioOperator, ZIMBody* iBody) : ZIMMeetingCells(ioOperator, iBody) {}

  void AddOverlaps(ZIMEdge* iEdge, ZIMFace* iFace) {
    for (const auto& [curve, limits, along] : FindEdgeOnFace(iEdge, iFace, _Resolution)) {
      // A stretch along an edge shared by two faces can be found from each of them. The middle is
      // tested, since an end may also belong to a neighbouring stretch.
      if (IsCovered(curve->EvalPoint(ZIMCrvParam(0.5, limits)))) continue;
      ZIMVertex* start = GetVertex(iEdge, limits.GetLow(), iFace);
      ZIMVertex* end = GetVertex(iEdge, limits.GetHigh(), iFace);
      ZIMPointOnEdgeCurve* startPoint = EnsurePointOnCurve(start, curve, limits.GetLow());
      ZIMEdge* edge =
          _Body->CreateEdge(curve, start, startPoint, end, EnsurePointOnCurve(end, curve, limits.GetHigh()));
      _Operator.SetLyingOn(edge, iEdge);
      // A stretch that runs along an existing edge is laid on that edge, without a pcurve; any
      // other is laid on the face, with the new edge's pcurve there.
      _Operator.SetLyingOn(edge, along ? static_cast<ZIMCell*>(along) : iFace,
                           along ? nullptr : edge->GetPCurve(iFace));
      Report(edge, iEdge, iFace);
      _Edges.Append(edge);
    }
  }

  void AddPoints(ZIMEdge* iEdge, ZIMFace* iFace) {
    const std::shared_ptr<const ZIMFaceBorder> border = ZIMFaceBorder::Of(iFace);
    for (const ZIMCurveSurfaceContact& contact :
         IntersectCurveSurface(iEdge->GetCurve(), iEdge->GetLimits(), iFace->GetSurface(), *iFace->GetLimits(),
                               _Resolution)
             .points) {
      if (IsCovered(contact.point)) continue;
      // The surface is intersected within the limits of the face, which can reach beyond its
      // border, so a contact counts only if it touches the border or is enclosed by it.
      if (border->FindContact(contact.surfaceParam) || border->Encloses(contact.surfaceParam))
        GetVertex(iEdge, contact.curveParam, iFace);
    }
  }

 private:
  ZIMVertex* GetVertex(ZIMEdge* iEdge, const ZIMCrvParam& iParam, ZIMFace* iFace) {
    const ZIMMathPoint position = iEdge->EvalPoint(iParam);
    // One vertex serves a place, whatever pair finds it: a wire corner resting on a face gives one
    // vertex, not one per edge. A known vertex comes back as it is, with no further record.
    for (ZIMVertex* known : _Vertices) {
      if (known->GetMathPoint().DistanceTo(position) <= _Resolution) return known;
    }
    ZIMVertex* vertex = _Body->CreateVertex();
    LayOnEdge(vertex, iEdge, iParam);
    LayOnFace(vertex, iFace);
    Report(vertex, iEdge, iFace);
    _Vertices.Append(vertex);
    return vertex;
  }

  /// On the lowest cell of the face that holds it.
  void LayOnFace(ZIMVertex* ioVertex, ZIMFace* iFace) {
    ZIMSurface* surface = iFace->GetSurface();
    const ZIMSurParam param = NearestOnSurface(ioVertex->GetMathPoint(), surface, *iFace->GetLimits()).param;
    ZIMPointOnSurface* point = _Body->GetFactory()->CreatePointOnSurface(surface, param);
    AddPointToVertex(ioVertex, point);
    const std::shared_ptr<const ZIMFaceBorder> border = ZIMFaceBorder::Of(iFace);
    const std::optional<ZIMFaceBorder::Contact> contact = border->FindContact(param);
    // Without a contact on the border the face itself is the host. A border vertex is tried before
    // the arc, or a contact at a corner would be laid on the edge instead.
    if (!contact) return _Operator.SetLyingOn(ioVertex, iFace, point);
    if (contact->GetVertex()) return _Operator.SetLyingOn(ioVertex, contact->GetVertex());
    ZIMEdge* host = contact->arc->edge;
    _Operator.SetLyingOn(ioVertex, host, EnsurePointOnCurve(ioVertex, host->GetCurve(), contact->GetParamOnEdge()));
  }
};

}  // namespace

ZIMBody* ZIMTopologicalOperator::IntersectShells(ZIMShell* iShell1, ZIMShell* iShell2, ZIMBody*, ZIMBody*,
                                                 std::vector<ZIMScar>& oScars,
                                                 const ZIMListPtrZIMFace* iFacesOfShell2) {
  ZIM_FAULT_POINT(ZIMFaultKind::kTopological);
  if (!iShell1 || !iShell2) return nullptr;
  ZIMScarMaker maker(*this, GetBodyFor(iShell1), {iShell1, iShell1->GetFaces()},
                     {iShell2, iFacesOfShell2 ? *iFacesOfShell2 : iShell2->GetFaces()}, _Factory->GetResolution());
  maker.AddEdgesOf(0);
  maker.AddEdgesOf(1);
  maker.AddCrossings();
  // New scars go behind those that oScars already holds.
  std::ranges::copy(maker.GetScars(), std::back_inserter(oScars));
  return CreateBodyFromEdges(_Factory, maker.GetEdges());
}

bool XShellsAndClean(ZIMShell* iShell1, ZIMShell* iShell2, ZIMBody*, ZIMBody*, ZIMTopologicalOperator* iOperator) {
  if (!iShell1 || !iShell2 || !iOperator) return false;
  const ZIMCreationScope scratch(iOperator->GetFactory());
  const double resolution = iOperator->GetFactory()->GetResolution();
  // The test takes the edges of one shell against the faces of the other, so it is asked both
  // ways. Crossings of faces are searched only when neither way finds an edge lying on a face.
  const auto hasEdgeOn = [&](const ZIMShell* iShell, const ZIMShell* iOther) {
    return std::ranges::any_of(
        FindNearPairs(iShell->GetEdges(), iOther->GetFaces(), resolution),
        [&](const auto& iPair) { return !FindEdgeOnFace(iPair.first, iPair.second, resolution).empty(); });
  };
  return hasEdgeOn(iShell1, iShell2) || hasEdgeOn(iShell2, iShell1) ||
         std::ranges::any_of(FindNearPairs(iShell1->GetFaces(), iShell2->GetFaces(), resolution),
                             [](const auto& iPair) { return !FindFaceCrossings(iPair.first, iPair.second).empty(); });
}

ZIMBody* ZIMTopologicalOperator::IntersectWireShell(ZIMWire* iWire, ZIMShell* iShell, ZIMBody*, ZIMBody*) {
  ZIM_FAULT_POINT(ZIMFaultKind::kTopological);
  if (!iWire || !iShell) return nullptr;
  WireShellMeetings meetings(*this, GetBodyFor(iWire));
  const auto pairs = FindNearPairs(iWire->GetEdges(), iShell->GetFaces(), _Factory->GetResolution());
  // Overlaps of all pairs go before any point. In a single loop, a point found with one face could
  // be added before the stretch on a later face that covers it.
  for (const auto& [edge, face] : pairs) meetings.AddOverlaps(edge, face);
  for (const auto& [edge, face] : pairs) meetings.AddPoints(edge, face);
  return meetings.CreateResult();
}
