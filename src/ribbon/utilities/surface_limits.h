#pragma once

#include "topology/topology_types.h"

/// Widens ioLimits, within the admissible limits, so that they hold the parameter; true when they have grown.
bool ExtendSurLimitsToParam(const ZIMSurParam* iParam, int* oCrossed, const ZIMSurLimits* iReference,
                            const ZIMSurLimits* iAdmissible, ZIMSurface* iSurface, ZIMSurLimits* ioLimits);
