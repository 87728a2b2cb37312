// Operations that are declared but not written yet.

#include "ribbon/propagation/ZIMTopRibCompletionPropagator.h"

#include "base/faults.h"

ZIMTopRibCompletionPropagator::ZIMTopRibCompletionPropagator(ZIMTopRib* iRibbon, int iDirection,
                                                             ZIMSoftwareConfiguration* iConfig)
    : ZIMTopRibPropagator(iRibbon, iDirection, iConfig) {
  // The base and the members with default values are already constructed when this line is
  // reached.
  ZIM_NOT_BUILT();
}
void ZIMTopRibCompletionPropagator::SetForbiddenFacesForExtrRib(const ZIMListPtrZIMFace*) { ZIM_NOT_BUILT(); }
// No return statement follows, so the macro must not let control reach the closing brace.
bool ZIMTopRibCompletionPropagator::Run() { ZIM_NOT_BUILT(); }
