#pragma once

#include <optional>

#include "geoops/connect/connect_types.h"
#include "math/ZIMMathVector.h"

/// One of the faces of an edge, at a point of the edge. Both vectors are unit.
struct ZIMBumperFrame {
  /// Towards the side on which the section rolls.
  ZIMMathVector normal;
  /// Across the edge, into the face.
  ZIMMathVector inward;
};

/// At a parameter of the edge curve; nothing when there is no such bumper or it has no normal there.
std::optional<ZIMBumperFrame> EvalBumper(const ZIMConnectEdge& iEdge, int iBumper, double iParam);
