#pragma once

#include "geometry/ZIMCrvLimits.h"
#include "topology/topology_types.h"

/// A rule line of a draft, from which the relimitation of a closed draft skin may start: a curve on the draft surface
/// between two of its parameters, the side it was made for (2 high, 1 low), the draft face of that side, and the face
/// that the ribbon's support lies on. It refers to the geometry and the faces without owning them.
struct ZIMRuleLineForRelimInit {
  ZIMCurve* curve = nullptr;
  ZIMCrvLimits limits;
  int side = 0;
  /// The skin face that the line lies on.
  ZIMFace* skinFace = nullptr;
  ZIMFace* secondFace = nullptr;
};
