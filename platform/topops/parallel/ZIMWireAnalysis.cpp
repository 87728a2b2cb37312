#include "topops/parallel/ZIMWireAnalysis.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/faults.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMLaw.h"
#include "math/ZIMMathVector.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMWire.h"

namespace {

/// The unit tangent of the wire at that end of the edge, along the wire.
std::optional<ZIMMathVector> TangentAlongWire(const ZIMEdge* iEdge, short iInWire, bool iAtWireEnd) {
  const short side = (iInWire > 0) == iAtWireEnd ? kSideEnd : kSideStart;
  const std::optional<ZIMMathVector> leaving = iEdge->GetLeavingTangent(side);
  if (!leaving) return std::nullopt;
  // A leaving tangent points into the edge: at the wire's end of the edge it runs against the wire.
  return (iAtWireEnd ? -*leaving : *leaving).Normalized();
}

}  // namespace

ZIMWireAnalysis::ZIMWireAnalysis(ZIMWire* iWire, ZIMLaw* iLaw) : _Wire(iWire), _Law(iLaw) {}

bool ZIMWireAnalysis::IsCorner(int iPosition, double iAngle) const {
  const int nbEdges = _Wire->GetNbCells();
  const int next = iPosition == nbEdges ? 1 : iPosition + 1;
  short inWire1 = 1, inWire2 = 1;
  const ZIMEdge* edge1 = _Wire->GetEdge(iPosition, &inWire1);
  const ZIMEdge* edge2 = _Wire->GetEdge(next, &inWire2);
  ZIM_RETURN_IF_NULL(edge1 && edge2, true);
  const std::optional<ZIMMathVector> arriving = TangentAlongWire(edge1, inWire1, true);
  const std::optional<ZIMMathVector> leaving = TangentAlongWire(edge2, inWire2, false);
  // A degenerate end turns any way.
  if (!arriving || !leaving) return true;
  const double angle = arriving->GetAngleTo(*leaving);
  if (angle > iAngle) return true;
  if (!_Law || _AcceptSmoothVertices) return false;
  // The parallel opens a gap of about the angle times the distance at a turn.
  double low = 0, high = 0;
  _Law->GetValueRange(low, high);
  const double distance = std::max(std::abs(low), std::abs(high));
  return angle * distance > edge1->GetFactory()->GetResolution();
}

bool ZIMWireAnalysis::IsG1(double iAngle) const {
  ZIM_RETURN_IF_NULL(_Wire, false);
  for (int position = 1; position < _Wire->GetNbCells(); ++position) {
    if (IsCorner(position, iAngle)) return false;
  }
  return true;
}

ZIMBody* ZIMWireAnalysis::SplitWireToG1Wires(ZIMGeoFactory* iFactory, double iAngle) const {
  ZIM_RETURN_IF_NULL(_Wire && iFactory, nullptr);
  ZIMBody* result = iFactory->CreateBody();
  const int nbEdges = _Wire->GetNbCells();
  ZIMWire* current = nullptr;
  for (int position = 1; position <= nbEdges; ++position) {
    if (!current) current = result->CreateWire();
    short inWire = 1;
    ZIMEdge* edge = _Wire->GetEdge(position, &inWire);
    current->AddCell(edge, inWire);
    if (position < nbEdges && !IsCorner(position, iAngle)) continue;
    result->AddDomain(current, ZIMLocation::kFull);
    current = nullptr;
  }
  return result;
}
