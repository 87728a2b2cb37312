#pragma once

#include <optional>

#include "geoops/operands.h"

/// A new p-curve: the projection on iSurface of a stretch of a curve that lies on it or near it, and crosses none of
/// its seams. It has the curve's own parameter and iLimits as limits, and is a p-line or a p-circle where that is
/// exact. iNear is a parameter near the low end; it chooses the side for a curve that runs along a seam. Throws for
/// limits without length.
ZIMPCurve* CreatePCurveOnSurface(ZIMCurve* iCurve, const ZIMCrvLimits& iLimits, ZIMSurface* iSurface,
                                 const std::optional<ZIMSurParam>& iNear = {});
