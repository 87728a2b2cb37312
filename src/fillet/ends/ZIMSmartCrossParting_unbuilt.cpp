// Operations of the smart cross-parting end that are declared but not written yet.

#include "base/faults.h"
#include "fillet/ends/ZIMSmartCrossParting.h"

bool ZIMSmartCrossParting::CheckIfEnded(ZIMBlendRib*, int, int&) { ZIM_NOT_BUILT(); }
