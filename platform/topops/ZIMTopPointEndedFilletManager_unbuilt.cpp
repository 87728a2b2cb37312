// Operations of the point-ended fillet manager that are declared but not written yet.

#include "base/faults.h"
#include "topops/ZIMTopPointEndedFilletManager.h"

ZIMTopPointEndedFilletManager::ZIMTopPointEndedFilletManager(ZIMGeoFactory* iFactory, const ZIMTopData& iData)
    : ZIMTopOperator(iFactory, iData) {
  ZIM_NOT_BUILT();
}
int ZIMTopPointEndedFilletManager::RunOperator() { ZIM_NOT_BUILT(); }
