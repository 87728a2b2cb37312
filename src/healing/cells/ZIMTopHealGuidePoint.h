#pragma once

#include "geometry/ZIMSurParam.h"

class ZIMSurface;

/// Where a healed curve must end, on the surface of each side of its edge. A free border has the same side twice.
struct ZIMTopHealGuidePoint {
  ZIMSurface* surface1 = nullptr;
  ZIMSurface* surface2 = nullptr;
  ZIMSurParam param1{};
  ZIMSurParam param2{};
};
