#pragma once

// New edges with their vertices: copies of track edges, and edges on a bare curve.

#include "ribbon/model/ribbon_types.h"

/// Copies a track edge into the body: a new edge on the same edge curve, with the same orientation, bounded by new
/// vertices at the points of iFirst and iSecond on that curve, which need not be the edge's own ends. What could be
/// made stays in the body when a step fails.
void CreateTrackAndVertices(ZIMBody* iBody, ZIMEdge* iEdge, ZIMVertex* iFirst, ZIMVertex* iSecond, ZIMEdge*& oEdge,
                            ZIMVertex*& oFirst, ZIMVertex*& oSecond);

/// A new edge of the body on the curve from iStart to iEnd, with two new vertices; null on failure.
ZIMEdge* CreateEdgeFromGeometry(ZIMBody* iBody, ZIMCurve* iCurve, const ZIMCrvParam& iStart, const ZIMCrvParam& iEnd);
