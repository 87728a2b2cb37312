// Operations that are declared but not written yet.

#include "fillet/relimitation/ZIMSelfIntersectOfSupportRibs.h"

#include "base/faults.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/intersection/ZIMLocalIntersectionCollection.h"

// Construction, destruction and Run each consist of ZIM_NOT_BUILT(), the constructor after its
// base has received a null operator; link either this or ZIMSelfIntersectOfSupportRibs.cpp, since
// both define these members.
ZIMSelfIntersectOfSupportRibs::ZIMSelfIntersectOfSupportRibs(ZIMBlendRlm* iRelimitation, ZIMBlendTopOp*)
    : ZIMSelfIntersect(iRelimitation, nullptr) {
  ZIM_NOT_BUILT();
}
ZIMSelfIntersectOfSupportRibs::~ZIMSelfIntersectOfSupportRibs() { ZIM_NOT_BUILT(); }
int ZIMSelfIntersectOfSupportRibs::Run(int) { ZIM_NOT_BUILT(); }
