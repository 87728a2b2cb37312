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

namespace {

/// The positions of the edges kept, in their order along the new wire: after vertex iIndex come edges iIndex + 1 to
/// the end, before it edges 1 to iIndex; a closed wire keeps all its edges, starting after the vertex. None without
/// the vertex.
std::vector<int> KeptPositions(const ZIMWire& iWire, int iIndex, ZIMHybSelectionMode iMode) {
  std::vector<int> kept;
  if (iIndex < 0) return kept;
  const int count = iWire.GetNbCells();
  if (iWire.IsClosed()) {
    for (int k = 1; k <= count; ++k) kept.push_back((iIndex + k - 1) % count + 1);
    return kept;
  }
  const bool keepsAfter = iMode == ZIMHybSelectionMode::kAfter || iMode == ZIMHybSelectionMode::kAfterToo;
  for (int k = keepsAfter ? iIndex + 1 : 1; k <= (keepsAfter ? count : iIndex); ++k) kept.push_back(k);
  return kept;
}

struct WirePart {
  ZIMBody* body;
  ZIMWire* wire;
};

/// A new body of one wire made of those edges of iWire, each in its orientation there.
WirePart CreateWireOf(ZIMGeoFactory* iFactory, const ZIMWire& iWire, const std::vector<int>& iPositions) {
  ZIMBody* body = iFactory->CreateBody();
  ZIMWire* part = body->CreateWire();
  for (int position : iPositions) {
    short orientation = 1;
    ZIMEdge* edge = iWire.GetEdge(position, &orientation);
    part->AddCell(edge, orientation);
  }
  body->AddDomain(part);
  return {body, part};
}

/// Reports as deleted the edges of iWire left out of iPart, then its vertices that iPart does not hold.
void ReportLeftOut(ZIMQRXJournalList& ioJournal, const ZIMWire& iWire, const std::vector<int>& iKept,
                   const ZIMWire& iPart) {
  for (int k = 1; k <= iWire.GetNbCells(); ++k) {
    if (std::ranges::find(iKept, k) == iKept.end()) ioJournal.ReportDeletion(iWire.GetEdge(k));
  }
  for (ZIMVertex* vertex : iWire.GetVertices()) {
    if (!iPart.Contains(vertex)) ioJournal.ReportDeletion(vertex);
  }
}

}  // namespace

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
  const std::vector<int> kept = KeptPositions(*wire, at ? wire->GetVertexIndex(at) : -1, _Mode);
  if (kept.empty()) {
    _Factory->Remove(cut);
    SetResult(nullptr);
    return 0;
  }
  const WirePart part = CreateWireOf(_Factory, *wire, kept);
  if (_Journal) ReportLeftOut(*_Journal, *wire, kept, *part.wire);
  part.body->Completed(false, "ZIMTopSplitWire", GetTopData());
  _Factory->Remove(cut);
  SetResult(part.body);
  return 0;
}

std::unique_ptr<ZIMTopSplitWire> ZIMCreateTopSplitWire(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iWire,
                                                       ZIMBody* iPoint, ZIMHybSelectionMode iMode) {
  if (!iFactory || !iWire || !iPoint) return nullptr;
  return std::make_unique<ZIMTopSplitWire>(iFactory, iData, iWire, iPoint, iMode);
}
