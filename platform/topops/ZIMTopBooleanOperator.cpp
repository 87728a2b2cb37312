/*
 * Works on the cutting records in which a cell is the guest, either waking those that lie on a
 * shell or giving a vertex the points of its hosts in one face. A record's host and context tell
 * whether it is concerned, and null arguments make both services do nothing.
 */
#include "topops/ZIMTopBooleanOperator.h"

#include "geometry/ZIMMacroPoint.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_surgery.h"

std::unique_ptr<ZIMTopBooleanOperator> ZIMCreateTopBooleanOperator(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                                   ZIMBody* iBody) {
  return std::make_unique<ZIMTopBooleanOperator>(iFactory, iData, iBody);
}

void ZIMTopBooleanOperator::AddInScar(ZIMEdge* iEdge, const ZIMShell* iShell) {
  if (!iEdge || !iShell) return;
  for (const ZIMCell* guest :
       std::initializer_list<const ZIMCell*>{iEdge, iEdge->GetStartVertex(), iEdge->GetEndVertex()}) {
    if (!guest) continue;
    const std::span<ZIMCutting* const> records = guest->GetGuestCuttings();
    // The loop walks a copy, so it does not depend on the span staying valid while SetActive works
    // on the records.
    for (ZIMCutting* record : std::vector(records.begin(), records.end())) {
      // The context, where there is one, decides the place; only a record without one is placed by
      // its host.
      const ZIMCell* place = record->GetContext() ? record->GetContext() : record->GetHost();
      if (iShell->Contains(place)) ZIMTopCutting::SetActive(record, true);
    }
  }
}

void ZIMTopBooleanOperator::FlattenVertexInFace(ZIMVertex* ioVertex, const ZIMFace* iFace) {
  if (!ioVertex || !iFace) return;
  for (const ZIMCutting* record : ioVertex->GetGuestCuttings()) {
    if (record->GetContext() != iFace) continue;
    if (const ZIMEdge* edge = ZIMCast<ZIMEdge>(record->GetHost())) {
      // On an edge the vertex gets a point at the parameter held by the record; on another vertex
      // it takes over that vertex's macro point.
      EnsurePointOnCurve(ioVertex, edge->GetCurve(), GetParamOnHost(record));
    } else if (const ZIMVertex* vertex = ZIMCast<ZIMVertex>(record->GetHost())) {
      AddPointToVertex(ioVertex, vertex->GetMacroPoint());
    }
  }
}
