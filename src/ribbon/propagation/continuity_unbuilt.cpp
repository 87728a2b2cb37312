// Operations that are declared but not written yet.

#include "ribbon/propagation/continuity.h"

#include "base/faults.h"

// Both functions hand over directly to ZIM_NOT_BUILT(); their parameters are unnamed, so no
// argument is read and no output argument is set.
bool ZIMTopRibCheckContinuity(ZIMTopRib*, ZIMTopRibNuplet*, int, ZIMTopRibNuplet*, int, ZIMJointRecord&,
                              const ZIMRawCollint*, bool, ZIMRawColldouble*) {
  ZIM_NOT_BUILT();
}
short ZIMTopRibEvalSharpness(ZIMSoftwareConfiguration*, ZIMCell*, ZIMVertex*, ZIMCell*, ZIMBody*, int*) {
  ZIM_NOT_BUILT();
}
