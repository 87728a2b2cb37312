// Operations that are declared but not written yet: the fillet inside direction at a ribbon end.

#include "base/faults.h"
#include "relimitation/operator/ZIMPlanarRibMaker.h"

void ZIMPlanarRibMaker::GetFilletInsideDirection(ZIMBlendRib*, ZIMRlmRib*, int, ZIMVertex*, int, ZIMMathVector&,
                                                 ZIMMathVector&) {
  ZIM_NOT_BUILT();
}
void ZIMPlanarRibMaker::GetFilletInsideDirection(ZIMRlmRib*, int, ZIMVertex*, int, ZIMMathVector&, ZIMMathVector&) {
  ZIM_NOT_BUILT();
}
