#include "parallel/ribbon/close_wire.h"

#include <array>
#include <optional>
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

/// The first and the last edge of the wire to rebuild, and the body that the closed wire will go in.
struct WireEnds {
  ZIMBody* body = nullptr;
  /// For a wire of one edge: the body of the given wire, and the halves of the edge, which the body holds.
  ZIMBody* temporary = nullptr;
  std::array<ZIMEdge*, 2> halves{};
  EndEdge firstEnd;
  EndEdge lastEnd;
};

/// The single edge of a wire split at the middle of its range: its halves are the first and the last edge. Nothing,
/// reported, and no body left, when the split does not give two halves.
std::optional<WireEnds> SplitAtMiddle(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMEdge* iEdge,
                                      short iOrientation) {
  WireEnds split;
  split.temporary = iFactory->CreateBody();
  ZIMWire* given = split.temporary->CreateWire();
  given->AddCell(iEdge, iOrientation);
  split.temporary->AddDomain(given);
  const ZIMCrvParam middle(0.5, iEdge->GetLimits());
  split.body = ZIMTopSplitEdge(iFactory, split.temporary, iEdge, {&middle, 1}, iData, false);
  auto* halves = split.body ? dynamic_cast<ZIMWire*>(split.body->GetDomain(1)) : nullptr;
  if (!halves || halves->GetNbCells() != 2) {
    iFactory->Remove(split.temporary);
    if (split.body) iFactory->Remove(split.body);
    ZIMQRXnull();
    return std::nullopt;
  }
  short firstOrientation = 1;
  short lastOrientation = 1;
  split.halves = {halves->GetEdge(1, &firstOrientation), halves->GetEdge(2, &lastOrientation)};
  split.firstEnd = ReadEndEdge(split.halves[0], firstOrientation);
  split.lastEnd = ReadEndEdge(split.halves[1], lastOrientation);
  split.body->RemoveDomain(halves);
  return split;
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

  WireEnds ends;
  if (count == 1) {
    std::optional<WireEnds> split = SplitAtMiddle(iFactory, iData, first, firstOrientation);
    if (!split) return ZIMCloseWireAnswer::kNoInput;
    ends = *split;
  } else {
    ends.body = iFactory->CreateBody();
    ends.firstEnd = ReadEndEdge(first, firstOrientation);
    ends.lastEnd = ReadEndEdge(last, lastOrientation);
  }
  ZIMBody* body = ends.body;
  const EndEdge& firstEnd = ends.firstEnd;
  const EndEdge& lastEnd = ends.lastEnd;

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
    reporter.ReportImages(ends.halves[0], {newFirst});
    reporter.ReportImages(ends.halves[1], {newLast});
  }
  body->Completed(false, "ZIMParallelCloseWire()", iData);
  if (ends.temporary) iFactory->Remove(ends.temporary);
  oBody = body;
  return ZIMCloseWireAnswer::kClosed;
}
