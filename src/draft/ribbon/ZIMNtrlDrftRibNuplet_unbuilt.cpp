// Operations that are declared but not written yet.

#include "base/faults.h"
#include "draft/ribbon/ZIMNtrlDrftRibNuplet.h"

int ZIMNtrlDrftRibNuplet::GetInitialSupportIndex() const { ZIM_NOT_BUILT(); }
SupportEdgeType ZIMNtrlDrftRibNuplet::GetEdgeType(int, int) { ZIM_NOT_BUILT(); }
