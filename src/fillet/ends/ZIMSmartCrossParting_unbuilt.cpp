// Operations of the smart cross-parting end that are declared but not written yet.

#include "base/faults.h"
#include "fillet/ends/ZIMSmartCrossParting.h"

bool ZIMSmartCrossParting::CheckIfEnded(ZIMBlendRib*, int, int&) { ZIM_NOT_BUILT(); }
ZIMSmartCrossParting::ZIMSmartCrossParting(ZIMBlendRib* iRib, int iDirection) : ZIMSmartRibEnd(iRib, iDirection) {
  ZIM_NOT_BUILT();
}
ZIMSmartCrossParting::~ZIMSmartCrossParting() = default;
int ZIMSmartCrossParting::GetType() const { ZIM_NOT_BUILT(); }
int ZIMSmartCrossParting::ComputeTargetDef() { ZIM_NOT_BUILT(); }
