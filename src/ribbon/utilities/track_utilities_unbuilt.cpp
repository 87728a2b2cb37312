// Operations that are declared but not written yet.

#include "ribbon/utilities/track_utilities.h"

#include "base/faults.h"

ZIMCell* UpdateTrack(const ZIMListPtrZIMTopRibNuplet&, int, int, ZIMCell*, int) { ZIM_NOT_BUILT(); }
