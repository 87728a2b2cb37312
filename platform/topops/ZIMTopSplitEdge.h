#pragma once

#include <span>

#include "geometry/ZIMCrvParam.h"
#include "topology/topology_types.h"

class ZIMGeoFactory;
class ZIMTopData;

/// Splits the edge at those parameters of its curve, those strictly between its bounds, at new vertices. The pieces
/// are new edges on the same curve, in the edge's direction, and the split is reported as a subdivision in the data's
/// journal. In place, the edge must be the body's own: its pieces take its place in the body's loops and wires, and the
/// answer is that body. Otherwise the body is not changed: the answer is a new body, not completed, holding for each
/// wire of the body that uses the edge a new wire of the same cells with the pieces in the edge's place (or, when none
/// does, one wire of the pieces alone), which shares the other cells. Null without factory, body or edge.
ZIMBody* ZIMTopSplitEdge(ZIMGeoFactory* iFactory, ZIMBody* iBody, ZIMEdge* iEdge, std::span<const ZIMCrvParam> iParams,
                         const ZIMTopData& iData, bool iInPlace);
