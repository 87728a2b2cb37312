// Operations that are declared but not written yet.

#include "relimitation/loop/ZIMTopReorderedRibMgr.h"

#include "base/faults.h"

ZIMTopReorderedRibMgr::ZIMTopReorderedRibMgr(ZIMBlendRlm* iRelimitation) : _Relimitation(iRelimitation) {
  ZIM_NOT_BUILT();
}
ZIMTopReorderedRibMgr::~ZIMTopReorderedRibMgr() { ZIM_NOT_BUILT(); }
void ZIMTopReorderedRibMgr::SwitchToNextOrder() { ZIM_NOT_BUILT(); }
ZIMRlmRib* ZIMTopReorderedRibMgr::GetRib(int) const { ZIM_NOT_BUILT(); }
int ZIMTopReorderedRibMgr::GetDirection(int) const { ZIM_NOT_BUILT(); }
ZIMTopRibNuplet* ZIMTopReorderedRibMgr::GetStoredEndNuplet(ZIMRlmRib*, int) const { ZIM_NOT_BUILT(); }
bool ZIMTopReorderedRibMgr::IsEndNupletUnchanged(ZIMRlmRib*, int) const { ZIM_NOT_BUILT(); }
bool ZIMTopReorderedRibMgr::IsInNextOrder(ZIMRlmRib*, int) const { ZIM_NOT_BUILT(); }
void ZIMTopReorderedRibMgr::AppendRib(ZIMRlmRib*, int) { ZIM_NOT_BUILT(); }
void ZIMTopReorderedRibMgr::InsertRibAfter(ZIMRlmRib*, ZIMRlmRib*, int) { ZIM_NOT_BUILT(); }
