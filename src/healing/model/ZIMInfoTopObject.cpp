/*
 * Builds the records tied to a cell, the edge and vertex ones each passing the type tag that fits;
 * a null cell is reported, not thrown.
 */
#include "healing/model/ZIMInfoTopObject.h"

#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"

ZIMInfoTopObject::ZIMInfoTopObject(ZIMTopOpType iType, ZIMCell* iCell) : _InfoType(iType), _Cell(iCell) {
  ZIM_RETURN_IF_NULL(iCell);
}

ZIMCell* ZIMInfoTopObject::GetCell() const {
  ZIM_RETURN_IF_NULL(_Cell, nullptr);
  return _Cell;
}

ZIMInfoTopEdge::ZIMInfoTopEdge(ZIMEdge* iEdge) : ZIMInfoTopObject(ZIMTopOpType::kEdge, iEdge) {}

ZIMInfoTopVertex::ZIMInfoTopVertex(ZIMVertex* iVertex) : ZIMInfoTopObject(ZIMTopOpType::kVertex, iVertex) {}
