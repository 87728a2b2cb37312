/*
 * Reports what a body's domains and cells lack before other tests rely on them. The FindLack
 * overloads return a short text for the first lack they meet, or null. The one on ZIMCell chooses
 * by dimension, and a volume is judged by its shells alone. Each overload asks in an order that
 * lets a later line use what an earlier one has established.
 */
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMSurface.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMLump.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVolume.h"
#include "topology/checker/body_tests.h"

namespace {

using enum ZIMBodyFaultKind;

/// What a face or a volume lacks in its loops or shells, or null.
const char* FindLackInBoundary(const ZIMCell* iCell) {
  if (iCell->GetNbDomains() == 0) return "has no boundary";
  for (int index = 1; index <= iCell->GetNbDomains(); ++index) {
    const ZIMDomain* domain = iCell->GetDomain(index);
    if (domain->GetNbCells() == 0) return "has an empty boundary";
    // The first boundary must be the outer one and the rest must not be. Outer, inner, inner
    // passes; inner, outer fails at index 1, and outer, outer at index 2.
    if ((domain->GetLocation() == ZIMLocation::kOuter) != (index == 1)) return "needs exactly one outer boundary";
  }
  return nullptr;
}

const char* FindLack(const ZIMVertex* iVertex) {
  const ZIMMacroPoint* point = iVertex->GetMacroPoint();
  return !point || point->GetNbPoints() == 0 ? "has no point" : nullptr;
}

const char* FindLack(const ZIMEdge* iEdge) {
  if (iEdge->IsRetired()) return "is retired";
  if (!iEdge->GetCurve()) return "has no curve";
  if (!iEdge->GetStartVertex() || !iEdge->GetEndVertex()) return "lacks a vertex";
  if (!iEdge->GetParam(kSideStart) || !iEdge->GetParam(kSideEnd)) return "has a bound that is not on its curve";
  return nullptr;
}

// A lack in one use of an edge, which is reported against the face because the face's own overload
// passes the text on.
const char* FindLack(const ZIMCellUse& iUse, const ZIMFace* iFace) {
  const auto* edge = static_cast<const ZIMEdge*>(iUse.cell);
  // Zero or another stray value must stop here, since the connection test multiplies the
  // orientation into a direction of travel.
  if (iUse.orientation != kSideLeft && iUse.orientation != kSideRight) return "has an edge without a side";
  if (FindLack(edge)) return nullptr;  // The edge is reported by itself.
  // The curve is not null here, as the edge has just passed its own check. A use that stores no
  // p-curve is no lack yet: the edge is asked for one next.
  if (iUse.pcurve && !edge->GetCurve()->IsRelatedTo(iUse.pcurve)) return "has a p-curve that is foreign to its edge";
  const ZIMPCurve* pcurve = edge->GetPCurve(iFace, iUse.orientation);
  if (!pcurve) return "has an edge without a p-curve";
  return pcurve->GetSurface() == iFace->GetSurface() ? nullptr : "has a p-curve on another surface";
}

const char* FindLack(const ZIMFace* iFace) {
  if (!iFace->GetSurface()) return "has no surface";
  if (iFace->GetOrientation() != 1 && iFace->GetOrientation() != -1) return "has no orientation";
  if (const char* lack = FindLackInBoundary(iFace)) return lack;
  for (int index = 1; index <= iFace->GetNbLoops(); ++index) {
    const ZIMLoop* loop = iFace->GetLoop(index);
    for (int position = 1; position <= loop->GetNbCells(); ++position) {
      if (const char* lack = FindLack(loop->GetUse(position), iFace)) return lack;
    }
  }
  return nullptr;
}

const char* FindLack(const ZIMCell* iCell) {
  if (iCell->IsRemoved()) return "is removed";
  switch (iCell->GetDimension()) {
    case kVertexDimension: return FindLack(static_cast<const ZIMVertex*>(iCell));
    case kEdgeDimension: return FindLack(static_cast<const ZIMEdge*>(iCell));
    case kFaceDimension: return FindLack(static_cast<const ZIMFace*>(iCell));
    default: return FindLackInBoundary(iCell);
  }
}

}  // namespace

void CheckCompleteness(const ZIMBody* iBody, ZIMBodyCheckReport& ioReport) {
  // The null test must come first, as the others call the body. A null body is reported as an
  // empty one.
  if (!iBody || iBody->GetNbDomains() == 0) return ioReport.AddFault(kEmpty, iBody);
  if (iBody->IsRemoved()) return ioReport.AddFault(kIncomplete, iBody, "is removed");

  ZIMListPtrZIMDomain domains;
  iBody->GetAllDomains(kVertexDimension, kVolumeDimension, domains);
  for (const ZIMDomain* domain : domains) {
    if (domain->GetNbCells() == 0) ioReport.AddFault(kEmpty, domain);
  }
  for (int dimension = kVertexDimension; dimension <= kVolumeDimension; ++dimension) {
    ZIMListPtrZIMCell cells;
    iBody->GetAllCells(dimension, cells);
    for (const ZIMCell* cell : cells) {
      // A cell gets one text at most, so a second lack shows only once the first is gone.
      if (const char* lack = FindLack(cell)) ioReport.AddFault(kIncomplete, cell, lack);
    }
  }
}
