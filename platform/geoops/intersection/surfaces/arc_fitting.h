#pragma once

#include <optional>
#include <span>

#include "geoops/intersection/surfaces/ZIMSurSurArc.h"

/// A node of a marched curve, and the given point that it is, if any.
struct ZIMArcNode {
  ZIMMarchNode node;
  int given = kNoGivenPoint;
};

/// The arc through marched nodes, with arc length as its parameter, and with more nodes from the tracer wherever its
/// p-curves would part by more than the accuracy. A signature of 0 means a curve of tangency. Nothing when it is
/// shorter than the resolution; raises when it cannot be brought within the resolution.
std::optional<ZIMSurSurArc> FitArc(const ZIMSurfacePair& iPair, const ZIMCurveTracer& iTracer,
                                   std::span<const ZIMArcNode> iNodes, int iSignature);
