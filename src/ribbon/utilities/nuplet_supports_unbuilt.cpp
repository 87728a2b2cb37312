// Operations that are declared but not written yet.

#include "ribbon/utilities/nuplet_supports.h"

#include "base/faults.h"

bool NupletSupportsAreIdentical(const ZIMTopRibNuplet*, const ZIMTopRibNuplet*, bool, int) { ZIM_NOT_BUILT(); }
