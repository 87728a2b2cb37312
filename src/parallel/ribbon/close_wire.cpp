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
  auto* halves = split.body ? ZIMCast<ZIMWire>(split.body->GetDomain(1)) : nullptr;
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

/// The first and the last edge of a wire of several, for a new body.
WireEnds ReadBothEnds(ZIMGeoFactory* iFactory, ZIMEdge* iFirst, short iFirstOrientation, ZIMEdge* iLast,
                      short iLastOrientation) {
  WireEnds ends;
  ends.body = iFactory->CreateBody();
  ends.firstEnd = ReadEndEdge(iFirst, iFirstOrientation);
  ends.lastEnd = ReadEndEdge(iLast, iLastOrientation);
  return ends;
}

/// The wire's two extremities become one vertex of the body, which keeps both points on their curves; answers the
/// first and the last edge rebuilt on it.
std::array<ZIMEdge*, 2> JoinExtremities(ZIMGeoFactory* iFactory, const WireEnds& iEnds) {
  ZIMBody& body = *iEnds.body;
  ZIMPointOnEdgeCurve* startPoint = iEnds.firstEnd.ExtremityPoint(true);
  ZIMPointOnEdgeCurve* endPoint = iEnds.lastEnd.ExtremityPoint(false);
  ZIMVertex* junction = body.CreateVertex(iFactory->CreateMacroPoint({startPoint, endPoint}));
  ZIMEdge* newFirst = iEnds.firstEnd.Rebuild(body, junction, true);
  ZIMEdge* newLast = iEnds.lastEnd.Rebuild(body, junction, false);
  return {newFirst, newLast};
}

/// The closed wire in the body: the rebuilt first edge, the inner edges of the wire of iCount edges as they were, the
/// rebuilt last edge.
void AddClosedWire(ZIMBody& ioBody, const ZIMWire& iWire, int iCount, const WireEnds& iEnds,
                   const std::array<ZIMEdge*, 2>& iRebuilt) {
  ZIMWire* closed = ioBody.CreateWire();
  closed->AddCell(iRebuilt[0], iEnds.firstEnd.orientation);
  for (int position = 2; position < iCount; ++position) {
    short orientation = 1;
    ZIMEdge* edge = iWire.GetEdge(position, &orientation);
    closed->AddCell(edge, orientation);
  }
  closed->AddCell(iRebuilt[1], iEnds.lastEnd.orientation);
  ioBody.AddDomain(closed);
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

  std::optional<WireEnds> ends = count == 1 ? SplitAtMiddle(iFactory, iData, first, firstOrientation)
                                            : ReadBothEnds(iFactory, first, firstOrientation, last, lastOrientation);
  if (!ends) return ZIMCloseWireAnswer::kNoInput;
  ZIMBody* body = ends->body;
  const std::array<ZIMEdge*, 2> rebuilt = JoinExtremities(iFactory, *ends);
  AddClosedWire(*body, *iWire, count, *ends, rebuilt);
  if (count == 1) {
    // The halves that the split reported give way to the edges that meet at the junction.
    ZIMTopologicalOperator reporter(iFactory, iData, body);
    reporter.SetEdgeReporting(true);
    reporter.ReportImages(ends->halves[0], {rebuilt[0]});
    reporter.ReportImages(ends->halves[1], {rebuilt[1]});
  }
  body->Completed(false, "ZIMParallelCloseWire()", iData);
  if (ends->temporary) iFactory->Remove(ends->temporary);
  oBody = body;
  return ZIMCloseWireAnswer::kClosed;
}
