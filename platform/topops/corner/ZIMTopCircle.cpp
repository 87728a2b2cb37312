/*
 * Finds the circle maker by library and function name at each call and wraps the new operator it
 * answers in a unique_ptr; without a maker the answer is null.
 */
#include "topops/corner/ZIMTopCircle.h"

#include "base/faults.h"
#include "base/process_services.h"

std::unique_ptr<ZIMTopCircle> ZIMCreateTopCircle(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iCentre,
                                                 ZIMBody* iSupport, double iRadius) {
  ZIMTopCircleMaker* maker = ZIMGetFunctionAddress<ZIMTopCircleMaker>(kTopCircleMakerLibrary, kTopCircleMakerName);
  ZIM_RETURN_IF_NULL(maker, nullptr);
  return std::unique_ptr<ZIMTopCircle>(maker(iFactory, iData, iCentre, iSupport, iRadius));
}
