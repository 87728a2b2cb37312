#pragma once

#include "geometry/ZIMSurLimits.h"
#include "geometry/ZIMSurParam.h"

class ZIMMathBox;
class ZIMSurface;

/// The points of the two surfaces at these parameters coincide within the resolution.
bool ZIMIntersectionIsNull(const ZIMSurface* iSurface1, const ZIMSurface* iSurface2, const ZIMSurParam& iParam1,
                           const ZIMSurParam& iParam2);

/// The surfaces, within their limits, come within iTolerance of each other inside iBox. Touching and coinciding count.
bool IsSurfaceIntersecting(const ZIMSurface* iSurface1, const ZIMSurLimits& iLimits1, const ZIMSurface* iSurface2,
                           const ZIMSurLimits& iLimits2, const ZIMMathBox& iBox, double iTolerance);
