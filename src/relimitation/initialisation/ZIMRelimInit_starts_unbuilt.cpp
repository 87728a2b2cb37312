// Operations that are declared but not written yet: the starts of the free loops.

#include "base/faults.h"
#include "relimitation/initialisation/ZIMRelimInit.h"

// Gives the starts of the free loops, the start of a closed relimitation and the filling of the
// multi-init list bodies that hold nothing but ZIM_NOT_BUILT(). The parameters are unnamed because
// no body reads them, so no list or loop is touched here. The bool operations have no return
// statement and therefore depend on the macro not letting control reach the closing brace.
bool ZIMRelimInit::InitializeFreeRelimitation(FreeSides, FreeOrder, ZIMBlendRlm*, ZIMBlendRlm*,
                                              ZIMListPtrZIMRibMultiInitManager*, bool) {
  ZIM_NOT_BUILT();
}
bool ZIMRelimInit::InitializeFreeRelimitationCvxThenCcv(FreeSides, ZIMBlendRlm*, ZIMBlendRlm*,
                                                        ZIMListPtrZIMRibMultiInitManager*, bool) {
  ZIM_NOT_BUILT();
}
bool ZIMRelimInit::InitializeFreeRelimitationInThenOut(ZIMBlendRlm*, ZIMBlendRlm*, ZIMListPtrZIMRibMultiInitManager*,
                                                       bool) {
  ZIM_NOT_BUILT();
}
bool ZIMRelimInit::InitializeClosedRelim(short, ZIMBlendRlm*, ZIMRelimCandidateFaces*,
                                         ZIMListPtrZIMRibMultiInitManager*, ZIMRuleLineForRelimInit*, ZIMParting*, bool,
                                         bool) {
  ZIM_NOT_BUILT();
}
void ZIMRelimInit::AddMultiInitToList(ZIMCreatRlmRib&, ZIMListPtrZIMRibMultiInitManager*) { ZIM_NOT_BUILT(); }
