// Operations that are declared but not written yet.

#include "ribbon/utilities/orientation_utilities.h"

#include "base/faults.h"

int GetGoodOrientation(ZIMCell*, ZIMBody*, ZIMDomain*, short, short&) { ZIM_NOT_BUILT(); }
