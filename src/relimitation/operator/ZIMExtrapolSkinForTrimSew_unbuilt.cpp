// Operations that are declared but not written yet.

#include "relimitation/operator/ZIMExtrapolSkinForTrimSew.h"

#include "base/faults.h"

// The constructor copies the data and keeps the two bodies and two shells as plain pointers before
// it reaches ZIM_NOT_BUILT(), leaving the reference faces unread. The other members hold that
// macro alone, so they touch neither the chains, the lengths nor the result.
ZIMExtrapolSkinForTrimSew::ZIMExtrapolSkinForTrimSew(const ZIMTopData& iData, ZIMBody* iOtherBody,
                                                     ZIMShell* iOtherShell, ZIMBody* iSkinBody, ZIMShell* iSkinShell,
                                                     const ZIMListPtrZIMFace&)
    : _Data(iData), _SkinBody(iSkinBody), _OtherBody(iOtherBody), _SkinShell(iSkinShell), _OtherShell(iOtherShell) {
  ZIM_NOT_BUILT();
}
ZIMExtrapolSkinForTrimSew::~ZIMExtrapolSkinForTrimSew() { ZIM_NOT_BUILT(); }
void ZIMExtrapolSkinForTrimSew::Run() { ZIM_NOT_BUILT(); }
void ZIMExtrapolSkinForTrimSew::CleanUp() { ZIM_NOT_BUILT(); }
void ZIMExtrapolSkinForTrimSew::GetListOfFreeEdges() { ZIM_NOT_BUILT(); }
void ZIMExtrapolSkinForTrimSew::GetListOfLength() { ZIM_NOT_BUILT(); }
