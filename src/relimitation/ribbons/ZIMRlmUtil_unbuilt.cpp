// Operations that are declared but not written yet.

#include "relimitation/ribbons/ZIMRlmUtil.h"

#include "base/faults.h"
#include "relimitation/ribbons/ZIMRlmRib.h"

// Apart from the defaulted destructor, the bodies here hold nothing but ZIM_NOT_BUILT(), so no
// argument is read and no reference is set. The functions with a result rely on the macro not
// handing control back.
ZIMRlmUtil::ZIMRlmUtil(ZIMSoftwareConfiguration*, ZIMRlmNuplet*, int, ZIMParting*, int, int) { ZIM_NOT_BUILT(); }
// Defaulted here and not in the class, so the members are destroyed with the declarations of
// ZIMRlmRib.h in view.
ZIMRlmUtil::~ZIMRlmUtil() = default;
void ZIMRlmUtil::SetUp(ZIMSoftwareConfiguration*, ZIMRlmNuplet*, int, ZIMParting*, int, int) { ZIM_NOT_BUILT(); }
void ZIMRlmUtil::ReadRelimSupport() { ZIM_NOT_BUILT(); }
ZIMLoop* ZIMRlmUtil::GetBorderLoop(ZIMCell*) const { ZIM_NOT_BUILT(); }
void ZIMRlmUtil::GetLoopAndDirection(ZIMCell*, ZIMLoop*&, int&) const { ZIM_NOT_BUILT(); }
ZIMEdge* ZIMRlmUtil::GetAdjacentEdge(int, ZIMVertex*) const { ZIM_NOT_BUILT(); }
void ZIMRlmUtil::GetCellLocation(ZIMCell*, const ZIMCrvParam*, bool, ZIMVertex*, const ZIMCrvParam*, bool, ZIMCell*,
                                 const ZIMCrvParam*, bool, int&) const {
  ZIM_NOT_BUILT();
}
ZIMVertex* ZIMRlmUtil::GetExtrapolationVertex(ZIMCell*, ZIMEdge*&, ZIMEdge*&, ZIMCell*, int*, const ZIMCrvParam*, bool,
                                              const ZIMCrvParam*, bool) {
  ZIM_NOT_BUILT();
}
int ZIMRlmUtil::GetWalkDirection(ZIMLoop*) const { ZIM_NOT_BUILT(); }
