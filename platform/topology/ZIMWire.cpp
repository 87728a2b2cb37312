/*
 * Reads a wire's vertices from its edge uses, so that n edges give vertices 0 to n, and builds the
 * lookup, closure and extremity queries on that numbering.
 */
#include "topology/ZIMWire.h"

#include "geometry/ZIMQRXStream.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMLoop.h"

ZIM_STREAMABLE(ZIMWire);

ZIMEdge* ZIMWire::GetEdge(int iPosition, short* oOrientation) const {
  return static_cast<ZIMEdge*>(GetCell(iPosition, oOrientation));
}

ZIMVertex* ZIMWire::GetVertex(int iIndex) const {
  if (GetNbCells() == 0 || iIndex < 0 || iIndex > GetNbCells()) return nullptr;
  return iIndex == 0 ? GetDepartureVertex(GetUse(1)) : GetArrivalVertex(GetUse(iIndex));
}

int ZIMWire::GetVertexIndex(const ZIMVertex* iVertex) const {
  for (int index = 0; iVertex && index <= GetNbCells(); ++index) {
    if (GetVertex(index) == iVertex) return index;
  }
  return -1;
}

// An empty wire has a null vertex 0 and so counts as open.
bool ZIMWire::IsClosed() const { return GetVertex(0) && GetVertex(0) == GetVertex(GetNbCells()); }

void ZIMWire::GetExtremities(ZIMVertex*& oStart, ZIMVertex*& oEnd, ZIMMathVector* oStartTangent,
                             ZIMMathVector* oEndTangent) const {
  oStart = oEnd = nullptr;
  if (GetNbCells() == 0 || IsClosed()) return;
  oStart = GetVertex(0);
  oEnd = GetVertex(GetNbCells());

  short orientation = 1;
  if (oStartTangent) {
    const ZIMEdge* first = GetEdge(1, &orientation);
    if (const auto inwards = first->GetLeavingTangent(orientation)) *oStartTangent = *inwards;
  }
  if (oEndTangent) {
    const ZIMEdge* last = GetEdge(GetNbCells(), &orientation);
    // The tangent leaving the last edge's far end points back into the wire, so the orientation is
    // negated to pick that end and the vector to point onwards. Without a tangent, the caller's
    // vector stays as it was.
    if (const auto inwards = last->GetLeavingTangent(static_cast<short>(-orientation))) *oEndTangent = -*inwards;
  }
}
