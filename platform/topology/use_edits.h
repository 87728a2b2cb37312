#pragma once

#include "geometry/ZIMPCurve.h"
#include "geometry/shape_edits.h"
#include "topology/ZIMEdge.h"

/// Whether what an edge use of a loop reads is as it was at the moment, as far as changes in place go: the use's
/// p-curve has not been relinked since, nor the curve and bounds of its edge, nor, with iWithVertices, their macro
/// points (see `ZIMEdge::AreLinksUnchangedSince`). A result worked out from the use then still holds for it, if the
/// edge has kept its stamp.
inline bool IsUseUnchangedSince(const ZIMCellUse& iUse, const ZIMShapeMoment& iMoment, bool iWithVertices = false) {
  return !ZIMShapeEdits::IsRelinkedSince(iUse.pcurve, iMoment) &&
         static_cast<const ZIMEdge*>(iUse.cell)->AreLinksUnchangedSince(iMoment, iWithVertices);
}
