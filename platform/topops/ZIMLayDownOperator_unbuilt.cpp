// Operations of the lay-down that are declared but not written yet.

#include "base/faults.h"
#include "topops/ZIMLayDownOperator.h"

ZIMLayDownOperator::ZIMLayDownOperator(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody,
                                       ZIMBody* iCarrier)
    : ZIMTopOperator(iFactory, iData), _Body(iBody), _Carrier(iCarrier) {
  ZIM_NOT_BUILT();
}
int ZIMLayDownOperator::RunOperator() { ZIM_NOT_BUILT(); }
std::unique_ptr<ZIMLayDownOperator> ZIMCreateTopLayDown(ZIMGeoFactory*, const ZIMTopData&, ZIMBody*, ZIMBody*) {
  ZIM_NOT_BUILT();
}
