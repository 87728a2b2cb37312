/*
 * Lets ZIMHybDisconnect split the wire, then ties the vertex it made at the point to the cells of
 * the carriers on which the point lies. The split must run first, since the ties are made on the
 * cells of its result.
 */
#include "topops/ZIMTopModify.h"

#include "topology/ZIMBody.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topops/ZIMHybDisconnect.h"
#include "topops/builders/builder_input.h"

ZIMTopModify::ZIMTopModify(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iWire)
    : ZIMTopOperator(iFactory, iData), _Wire(iWire) {}

int ZIMTopModify::RunOperator() {
  RequireInput(_Factory && _Wire, "A wire is modified at a point.");
  ZIMHybDisconnect disconnection(_Factory, GetTopData(), _Wire, _Point);
  disconnection.Run();
  ZIMBody* result = disconnection.GetResult();
  // Without a point the list is empty, so the loop below sets no ties.
  const ZIMListPtrZIMVertex points = _Point ? _Point->GetVertices() : ZIMListPtrZIMVertex();
  ZIMTopologicalOperator topology(_Factory, GetTopData(), result);
  for (ZIMVertex* point : points) {
    ZIMVertex* vertex = disconnection.GetCorrespondingCell(point);
    // Only a modifiable vertex other than the input point itself can be given new ties.
    if (!vertex || vertex == point || !vertex->IsModifiable()) continue;
    for (ZIMBody* carrier : _Carriers) {
      ZIMListPtrZIMCell hosts;
      point->GetCarriers(carrier, hosts);
      // The carrier may hold the point's vertex as one of its own cells; that vertex is then a
      // host too.
      if (point->IsInBody(carrier)) hosts.Append(point);
      for (ZIMCell* host : hosts) topology.SetLyingOn(vertex, host);
    }
  }
  SetResult(result);
  return 0;
}

std::unique_ptr<ZIMTopModify> ZIMCreateModify(ZIMBody* iWire, const ZIMTopData& iData, int) {
  if (!iWire) return nullptr;
  // The factory comes from the wire, hence the null check before it.
  return std::make_unique<ZIMTopModify>(iWire->GetFactory(), iData, iWire);
}
