#include "topops/parallel/ZIMHealerOperator.h"

#include <vector>

#include "base/faults.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMWire.h"

namespace {

/// The vertex where the wire leaves that use of an edge, and the one where it enters.
ZIMVertex* EnteringVertex(const ZIMEdge* iEdge, short iInWire) {
  return iInWire > 0 ? iEdge->GetStartVertex() : iEdge->GetEndVertex();
}
ZIMVertex* LeavingVertex(const ZIMEdge* iEdge, short iInWire) {
  return iInWire > 0 ? iEdge->GetEndVertex() : iEdge->GetStartVertex();
}

}  // namespace

ZIMHealerOperator::ZIMHealerOperator(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* ioOutput)
    : ZIMTopologicalOperator(iFactory, iData), _Output(ioOutput) {}

void ZIMHealerOperator::WireHealer(ZIMDomain* iWire, ZIMBody* /*iBody*/, ZIMBody* ioOutput) {
  ZIMBody* output = ioOutput ? ioOutput : _Output;
  ZIMWire* wire = ZIMCast<ZIMWire>(iWire);
  ZIM_RETURN_IF_NULL(wire && output);

  // The wire breaks where an edge does not start at the vertex where the one before it ends.
  std::vector<std::vector<int>> runs;
  ZIMVertex* previousEnd = nullptr;
  for (int position = 1; position <= wire->GetNbCells(); ++position) {
    short inWire = 1;
    const ZIMEdge* edge = wire->GetEdge(position, &inWire);
    if (!edge) continue;
    if (runs.empty() || EnteringVertex(edge, inWire) != previousEnd) runs.emplace_back();
    runs.back().push_back(position);
    previousEnd = LeavingVertex(edge, inWire);
  }
  if (runs.size() == 1 && static_cast<int>(runs.front().size()) == wire->GetNbCells()) {
    // A sound wire is its own healing, with its end vertices.
    output->AddDomain(wire, ZIMLocation::kFull);
    return;
  }
  for (const std::vector<int>& run : runs) {
    ZIMWire* healed = output->CreateWire();
    for (int position : run) {
      short inWire = 1;
      ZIMEdge* edge = wire->GetEdge(position, &inWire);
      healed->AddCell(edge, inWire);
    }
    output->AddDomain(healed, ZIMLocation::kFull);
  }
}
