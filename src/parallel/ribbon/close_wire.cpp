#include "parallel/ribbon/close_wire.h"

#include <array>
#include <vector>

#include "base/faults.h"
#include "geometry/ZIMCrvParam.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "math/ZIMTolerance.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topops/ZIMTopSplitEdge.h"

namespace {

/// An end edge of the wire as it will be rebuilt: its curve, its two bounds in its own direction, and its orientation
/// in the wire. The bound on the wire's extremity gets the new vertex.
struct EndEdge {
  ZIMEdgeCurve* curve = nullptr;
  ZIMVertex* startVertex = nullptr;
  ZIMPointOnEdgeCurve* startPoint = nullptr;
  ZIMVertex* endVertex = nullptr;
  ZIMPointOnEdgeCurve* endPoint = nullptr;
  short orientation = 1;

  /// The bound at the wire's start (for the first edge) or at its end (for the last).
  ZIMPointOnEdgeCurve* ExtremityPoint(bool iAtWireStart) const {
    return (orientation > 0) == iAtWireStart ? startPoint : endPoint;
  }
  ZIMEdge* Rebuild(ZIMBody& ioBody, ZIMVertex* iExtremity, bool iAtWireStart) const {
    const bool replacesStart = (orientation > 0) == iAtWireStart;
    return ioBody.CreateEdge(curve, replacesStart ? iExtremity : startVertex, startPoint,
                             replacesStart ? endVertex : iExtremity, endPoint);
  }
};

EndEdge ReadEndEdge(ZIMEdge* iEdge, short iOrientation) {
  EndEdge end;
  end.curve = iEdge->GetCurve();
  iEdge->GetVertices(end.startVertex, end.endVertex);
  iEdge->GetPoints(end.startPoint, end.endPoint);
  end.orientation = iOrientation;
  return end;
}

}  // namespace

ZIMCloseWireAnswer ZIMParallelCloseWire(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMWire* iWire,
                                        ZIMBody*& oBody) {
  ZIM_RETURN_IF_NULL(iFactory, ZIMCloseWireAnswer::kNoInput);
  if (!iWire || iWire->GetNbCells() == 0) return ZIMCloseWireAnswer::kNoInput;
  if (iWire->IsClosed()) return ZIMCloseWireAnswer::kAlreadyClosed;

  const int count = iWire->GetNbCells();
  short firstOrientation = 1;
  short lastOrientation = 1;
  ZIMEdge* first = iWire->GetEdge(1, &firstOrientation);
  ZIMEdge* last = iWire->GetEdge(count, &lastOrientation);
  ZIM_RETURN_IF_NULL(first && last, ZIMCloseWireAnswer::kNoInput);
  ZIMVertex* start = iWire->GetVertex(0);
  ZIMVertex* end = iWire->GetVertex(count);
  ZIM_RETURN_IF_NULL(start && end, ZIMCloseWireAnswer::kNoInput);
  if (start->GetMathPoint().DistanceTo(end->GetMathPoint()) >= ZIMGetTolerance(iFactory).GetResolution())
    return ZIMCloseWireAnswer::kTooFarApart;

  ZIMBody* body = nullptr;
  ZIMBody* temporary = nullptr;
  std::array<ZIMEdge*, 2> halves{};
  EndEdge firstEnd;
  EndEdge lastEnd;
  if (count == 1) {
    // The single edge is split at the middle of its range: its two halves are the first and the last edge.
    temporary = iFactory->CreateBody();
    ZIMWire* given = temporary->CreateWire();
    given->AddCell(first, firstOrientation);
    temporary->AddDomain(given);
    const ZIMCrvParam middle(0.5, first->GetLimits());
    body = ZIMTopSplitEdge(iFactory, temporary, first, {&middle, 1}, iData, false);
    auto* split = body ? dynamic_cast<ZIMWire*>(body->GetDomain(1)) : nullptr;
    if (!split || split->GetNbCells() != 2) {
      iFactory->Remove(temporary);
      if (body) iFactory->Remove(body);
      ZIMQRXnull();
      return ZIMCloseWireAnswer::kNoInput;
    }
    halves = {split->GetEdge(1, &firstOrientation), split->GetEdge(2, &lastOrientation)};
    firstEnd = ReadEndEdge(halves[0], firstOrientation);
    lastEnd = ReadEndEdge(halves[1], lastOrientation);
    body->RemoveDomain(split);
  } else {
    body = iFactory->CreateBody();
    firstEnd = ReadEndEdge(first, firstOrientation);
    lastEnd = ReadEndEdge(last, lastOrientation);
  }

  // The wire's two extremities become one vertex, which keeps both points on their curves.
  ZIMPointOnEdgeCurve* startPoint = firstEnd.ExtremityPoint(true);
  ZIMPointOnEdgeCurve* endPoint = lastEnd.ExtremityPoint(false);
  ZIMVertex* junction = body->CreateVertex(iFactory->CreateMacroPoint({startPoint, endPoint}));
  ZIMEdge* newFirst = firstEnd.Rebuild(*body, junction, true);
  ZIMEdge* newLast = lastEnd.Rebuild(*body, junction, false);

  ZIMWire* closed = body->CreateWire();
  closed->AddCell(newFirst, firstEnd.orientation);
  for (int position = 2; position < count; ++position) {
    short orientation = 1;
    ZIMEdge* edge = iWire->GetEdge(position, &orientation);
    closed->AddCell(edge, orientation);
  }
  closed->AddCell(newLast, lastEnd.orientation);
  body->AddDomain(closed);
  if (count == 1) {
    // The halves that the split reported give way to the edges that meet at the junction.
    ZIMTopologicalOperator reporter(iFactory, iData, body);
    reporter.SetEdgeReporting(true);
    reporter.ReportImages(halves[0], {newFirst});
    reporter.ReportImages(halves[1], {newLast});
  }
  body->Completed(false, "ZIMParallelCloseWire()", iData);
  if (temporary) iFactory->Remove(temporary);
  oBody = body;
  return ZIMCloseWireAnswer::kClosed;
}
