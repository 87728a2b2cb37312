#include <algorithm>

#include "base/fault_injection.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geoops/intersection/curve_contacts.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topology/cell_boxes.h"
#include "topology/cell_surgery.h"
#include "topology/meeting_cells.h"

namespace {

/// Gathers the places where two wires meet: a vertex per crossing, an edge per stretch along which they run together.
class WireWireMeetings : public ZIMMeetingCells {
 public:
  WireWireMeetings(ZIMTopologicalOperator& ioOperator, ZIMBody* iBody) : ZIMMeetingCells(ioOperator, iBody) {}

  /// The curve contacts of the two edges, overlaps first so that the crossings they cover are not kept.
  void Add(ZIMEdge* iEdge1, ZIMEdge* iEdge2) {
    const ZIMCurveContacts contacts =
        IntersectCurves(iEdge1->GetCurve(), iEdge1->GetLimits(), iEdge2->GetCurve(), iEdge2->GetLimits(), _Resolution);
    for (const ZIMCurveOverlap& overlap : contacts.overlaps) AddOverlap(iEdge1, iEdge2, overlap);
    _Points.push_back({iEdge1, iEdge2, {contacts.points.begin(), contacts.points.end()}});
  }

  /// Once every pair is in: the crossings that no overlap covers.
  void AddPoints() {
    for (const auto& [edge1, edge2, points] : _Points) {
      for (const ZIMCurveContact& contact : points) {
        if (!IsCovered(contact.point)) GetVertex(edge1, contact.param1, edge2, contact.param2);
      }
    }
  }

 private:
  struct EdgePoints {
    ZIMEdge* edge1;
    ZIMEdge* edge2;
    std::vector<ZIMCurveContact> points;
  };

  void AddOverlap(ZIMEdge* iEdge1, ZIMEdge* iEdge2, const ZIMCurveOverlap& iOverlap) {
    const ZIMCurveContact& start = iOverlap.start;
    const ZIMCurveContact& end = iOverlap.end;
    if (start.point.DistanceTo(end.point) <= _Resolution) return;
    ZIMEdgeCurve* curve = iEdge1->GetCurve();
    ZIMVertex* startVertex = GetVertex(iEdge1, start.param1, iEdge2, start.param2);
    ZIMVertex* endVertex = GetVertex(iEdge1, end.param1, iEdge2, end.param2);
    ZIMEdge* edge = _Body->CreateEdge(curve, startVertex, EnsurePointOnCurve(startVertex, curve, start.param1),
                                      endVertex, EnsurePointOnCurve(endVertex, curve, end.param1));
    _Operator.SetLyingOn(edge, iEdge1);
    _Operator.SetLyingOn(edge, iEdge2);
    Report(edge, iEdge1, iEdge2);
    _Edges.Append(edge);
  }

  /// The vertex at that place, made once, with a point on both curves and lying on both edges (or on their ends).
  ZIMVertex* GetVertex(ZIMEdge* iEdge1, const ZIMCrvParam& iParam1, ZIMEdge* iEdge2, const ZIMCrvParam& iParam2) {
    const ZIMMathPoint position = iEdge1->EvalPoint(iParam1);
    ZIMVertex* vertex = nullptr;
    for (ZIMVertex* known : _Vertices) {
      if (known->GetMathPoint().DistanceTo(position) <= _Resolution) vertex = known;
    }
    const bool isNew = !vertex;
    if (isNew) {
      vertex = _Body->CreateVertex();
      _Vertices.Append(vertex);
    }
    LayOnEdge(vertex, iEdge1, iParam1);
    LayOnEdge(vertex, iEdge2, iParam2);
    if (isNew) Report(vertex, iEdge1, iEdge2);
    return vertex;
  }

  std::vector<EdgePoints> _Points;
};

}  // namespace

ZIMBody* ZIMTopologicalOperator::IntersectWires(ZIMWire* iWire1, ZIMWire* iWire2, ZIMBody*, ZIMBody*) {
  ZIM_FAULT_POINT(ZIMFaultKind::kTopological);
  if (!iWire1 || !iWire2) return nullptr;
  WireWireMeetings meetings(*this, GetBodyFor(iWire1));
  for (const auto& [edge1, edge2] : FindNearPairs(iWire1->GetEdges(), iWire2->GetEdges(), _Factory->GetResolution()))
    meetings.Add(edge1, edge2);
  meetings.AddPoints();
  return meetings.CreateResult();
}
