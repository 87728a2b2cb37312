/*
 * Turns a loop into its ordered list of p-curve traces, looking up each edge's p-curve by face and
 * side.
 */
#include "topology/ZIMTrimCurve.h"

#include <utility>

#include "topology/ZIMEdge.h"
#include "topology/ZIMLoop.h"
#include "topology/bad_topology.h"

std::vector<ZIMTrimCurve> GetTrimCurves(const ZIMFace* iFace, const ZIMLoop* iLoop) {
  std::vector<ZIMTrimCurve> trims;
  trims.reserve(iLoop->GetNbCells());
  for (int position = 1; position <= iLoop->GetNbCells(); ++position) {
    short side = 0, orientation = 0;
    const ZIMEdge* edge = iLoop->GetEdge(position, &side);
    ZIMCrvParam from, to;
    const ZIMPCurve* pcurve = edge->GetPCurve(iFace, side, &orientation, &from, &to);
    if (!pcurve || !from.IsSet() || !to.IsSet()) ThrowBadTopology();
    // The bounds are exchanged when side and orientation differ: side 1, orientation -1 and bounds
    // 0 to 3 give from 3, to 0.
    if (side != orientation) std::swap(from, to);
    trims.push_back({edge, side, pcurve, from.GetValue(), to.GetValue()});
  }
  return trims;
}
