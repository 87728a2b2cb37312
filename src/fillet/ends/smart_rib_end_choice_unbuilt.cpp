// Operations that are declared but not written yet: the choice of a ribbon-end strategy.

#include "base/faults.h"
#include "fillet/ends/ZIMSmartRibEnd.h"

std::unique_ptr<ZIMSmartRibEnd> ZIMSmartRibEndCreate(ZIMBlendRib*, int) { ZIM_NOT_BUILT(); }
std::unique_ptr<ZIMSmartRibEnd> ZIMSmartRibEndCreateOnStop(ZIMBlendRib*, int) { ZIM_NOT_BUILT(); }
