// Operations that are declared but not written yet.

#include "ribbon/utilities/surface_limits.h"

#include "base/faults.h"

bool ExtendSurLimitsToParam(const ZIMSurParam*, int*, const ZIMSurLimits*, const ZIMSurLimits*, ZIMSurface*,
                            ZIMSurLimits*) {
  ZIM_NOT_BUILT();
}
