#pragma once

#include "geometry/ZIMCrvParam.h"
#include "math/ZIMMathBox.h"

class ZIMCurve;

/// Whether the curve's stretch between the limits, widened on every side by the margin, may meet the box. Never wrongly
/// false: the curve's box may be loose, so a true answer only says that they may meet. A missing curve may meet
/// anything; an empty box meets nothing.
bool ZIMIsBoxIntersecting(const ZIMCurve* iCurve, const ZIMCrvLimits& iLimits, const ZIMMathBox& iBox, double iMargin);
