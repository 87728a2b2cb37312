#pragma once

#include "ribbon/model/ribbon_types.h"

/// Looks, from section iFirst forward to iLast, for the one whose track edge on that support runs along the curve and
/// contains the parameter. oParam is that parameter on the edge's own curve.
bool FindNupletContainingTrackParam(ZIMTopRib* iRibbon, int iSupport, int iFirst, int iLast, ZIMCurve* iCurve,
                                    const ZIMCrvParam& iParam, int& oIndex, ZIMCrvParam& oParam);
