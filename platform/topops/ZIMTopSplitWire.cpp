#include "topops/ZIMTopSplitWire.h"

#include <algorithm>
#include <vector>

#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topops/ZIMHybDisconnect.h"
#include "topops/builders/builder_input.h"

ZIMTopSplitWire::ZIMTopSplitWire(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iWire, ZIMBody* iPoint,
                                 ZIMHybSelectionMode iMode)
    : ZIMTopOperator(iFactory, iData), _Wire(iWire), _Point(iPoint), _Mode(iMode) {}

int ZIMTopSplitWire::RunOperator() {
  ZIMHybDisconnect disconnection(_Factory, GetTopData(), _Wire, _Point);
  disconnection.Run();
  ZIMBody* cut = disconnection.GetResult();
  ZIMListPtrZIMVertex points = _Point ? _Point->GetVertices() : ZIMListPtrZIMVertex();
  ZIMVertex* at = points.IsEmpty() ? nullptr : disconnection.GetCorrespondingCell(points.First());
  const auto* wire = static_cast<ZIMWire*>(cut->GetDomain(1));
  const int index = at ? wire->GetVertexIndex(at) : -1;
  const int count = wire->GetNbCells();
  const bool keepsAfter = _Mode == ZIMHybSelectionMode::kAfter || _Mode == ZIMHybSelectionMode::kAfterToo;
  // The edges kept, by position: after vertex k come edges k + 1 to the end; before it, edges 1 to k.
  std::vector<int> kept;
  if (index >= 0 && wire->IsClosed()) {
    for (int k = 1; k <= count; ++k) kept.push_back((index + k - 1) % count + 1);
  } else if (index >= 0) {
    for (int k = keepsAfter ? index + 1 : 1; k <= (keepsAfter ? count : index); ++k) kept.push_back(k);
  }
  if (kept.empty()) {
    _Factory->Remove(cut);
    SetResult(nullptr);
    return 0;
  }
  ZIMBody* body = _Factory->CreateBody();
  ZIMWire* part = body->CreateWire();
  for (int position : kept) {
    short orientation = 1;
    ZIMEdge* edge = wire->GetEdge(position, &orientation);
    part->AddCell(edge, orientation);
  }
  body->AddDomain(part);
  if (_Journal) {
    for (int k = 1; k <= count; ++k) {
      if (std::ranges::find(kept, k) == kept.end()) _Journal->ReportDeletion(wire->GetEdge(k));
    }
    for (ZIMVertex* vertex : wire->GetVertices()) {
      if (!part->Contains(vertex)) _Journal->ReportDeletion(vertex);
    }
  }
  body->Completed(false, "ZIMTopSplitWire", GetTopData());
  _Factory->Remove(cut);
  SetResult(body);
  return 0;
}

std::unique_ptr<ZIMTopSplitWire> ZIMCreateTopSplitWire(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iWire,
                                                       ZIMBody* iPoint, ZIMHybSelectionMode iMode) {
  if (!iFactory || !iWire || !iPoint) return nullptr;
  return std::make_unique<ZIMTopSplitWire>(iFactory, iData, iWire, iPoint, iMode);
}
