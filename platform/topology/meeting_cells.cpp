/*
 * Turns the vertices and edges gathered by a derived class into a separate body, and ties each
 * vertex to the edge or end vertex it meets. Coverage is tested against the edges gathered so far,
 * so the answer depends on when it is asked.
 */
#include "topology/meeting_cells.h"

#include <algorithm>

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMQRXJournalList.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexInVolume.h"
#include "topology/cell_surgery.h"
#include "topology/small_bodies.h"

ZIMMeetingCells::ZIMMeetingCells(ZIMTopologicalOperator& ioOperator, ZIMBody* iBody)
    : _Operator(ioOperator), _Body(iBody), _Resolution(iBody->GetFactory()->GetResolution()) {}

ZIMBody* ZIMMeetingCells::CreateResult() const {
  // Vertices alone decide this: edges without a vertex still give null.
  if (_Vertices.IsEmpty()) return nullptr;
  ZIMGeoFactory* factory = _Body->GetFactory();
  ZIMBody* result = _Edges.IsEmpty() ? factory->CreateBody() : CreateBodyFromEdges(factory, _Edges);
  for (ZIMVertex* vertex : _Vertices) {
    // Only a vertex without edges needs a domain of its own.
    if (!vertex->GetAllEdges().empty()) continue;
    ZIMDomain* domain = result->CreateVertexInVolume();
    domain->AddCell(vertex);
    result->AddDomain(domain);
  }
  return result;
}

bool ZIMMeetingCells::IsCovered(const ZIMMathPoint& iPoint) const {
  // The nearest point is sought within the edge's limits, so a point past an end is measured to
  // that end, not to the extended curve.
  return std::ranges::any_of(_Edges, [&](const ZIMEdge* iEdge) {
    return iEdge->EvalPoint(iEdge->GetCurve()->FindNearestParam(iPoint, iEdge->GetLimits())).DistanceTo(iPoint) <=
           _Resolution;
  });
}

void ZIMMeetingCells::LayOnEdge(ZIMVertex* ioVertex, ZIMEdge* iEdge, const ZIMCrvParam& iParam) {
  // Comes before the early return, so even a vertex that is the edge's own end gets its point on
  // the curve.
  ZIMPointOnEdgeCurve* point = EnsurePointOnCurve(ioVertex, iEdge->GetCurve(), iParam);
  ZIMVertex* end = FindEndAt(iEdge, iParam);
  if (end == ioVertex) return;
  // The point on the curve goes along only when the support is the edge.
  _Operator.SetLyingOn(ioVertex, end ? static_cast<ZIMCell*>(end) : iEdge, end ? nullptr : point);
}

void ZIMMeetingCells::Report(ZIMCell* iCell, ZIMCell* iMet1, ZIMCell* iMet2) const {
  if (ZIMQRXJournalList* journal = _Operator.GetJournal()) journal->ReportCreation({iMet1, iMet2}, iCell);
}
