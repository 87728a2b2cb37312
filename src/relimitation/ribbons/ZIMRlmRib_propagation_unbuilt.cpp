// Operations that are declared but not written yet.

#include "relimitation/ribbons/ZIMRlmRib.h"

#include "base/faults.h"
#include "relimitation/ribbons/ZIMRlmInNuplet.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmOutNuplet.h"
#include "relimitation/ribbons/ZIMRlmRibEdgesNamer.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"

int ZIMRlmRib::GetNewNuplets(int, ZIMTopRibPropagation) { ZIM_NOT_BUILT(); }
ZIMTopRibNupletCand* ZIMRlmRib::GetSupportCandidates(int, ZIMTopRibPropagation, ZIMTopRibNuplet*, bool) {
  ZIM_NOT_BUILT();
}
void ZIMRlmRib::GetSupportCandidates(int, ZIMTopRibPropagation, ZIMTopRibNuplet*, ZIMSupContact*, int,
                                     ZIMTopRibSupCand*, bool) {
  ZIM_NOT_BUILT();
}
bool ZIMRlmRib::IsNextRolling(int, ZIMTopRibNuplet*, int, ZIMSupContact*, ZIMCell*, bool, int&) { ZIM_NOT_BUILT(); }
void ZIMRlmRib::ConfusedCandidateIsValidAsNext(bool&) { ZIM_NOT_BUILT(); }
bool ZIMRlmRib::CheckCandidateForVtxTrack(int, ZIMTopRibNuplet*, ZIMSupContact*, ZIMFace*, int, ZIMTopRibPropagation) {
  ZIM_NOT_BUILT();
}
bool ZIMRlmRib::FreezePossible(int, int) { ZIM_NOT_BUILT(); }
void ZIMRlmRib::GetRelimCandFacesFromMacroTool(int, ZIMRlmNuplet*, ZIMSupContact*, ZIMRelimCandidateFaces*&, int&) {
  ZIM_NOT_BUILT();
}
void ZIMRlmRib::GetSetRelimCandFacesFromMacroTool(int, ZIMRlmNuplet*, ZIMSupContact*, ZIMRelimCandidateFaces**, int*) {
  ZIM_NOT_BUILT();
}
bool ZIMRlmRib::GetIsotopRelimSupports(int, ZIMRlmNuplet*, ZIMSupContact*, ZIMTopRibSupCand*, int&, int&, int&, bool&,
                                       bool) {
  ZIM_NOT_BUILT();
}
void ZIMRlmRib::GetNextRelimSupportFromIsotopCandidates(int, ZIMRlmNuplet*, ZIMSupContact*,
                                                        std::unique_ptr<ZIMTopRibSupport>&, bool&) {
  ZIM_NOT_BUILT();
}
void ZIMRlmRib::GetSupportDataForIsotopRelimFace(ZIMFace*&, ZIMEdge*, short&, ZIMRlmNuplet*, int&, int&, int&) {
  ZIM_NOT_BUILT();
}
void ZIMRlmRib::KeepGoodSupportsForAlignMode(ZIMSupContact*, ZIMCell*, ZIMTopRibSupCand*, bool, int&, int&) {
  ZIM_NOT_BUILT();
}
void ZIMRlmRib::AddFollowingNupletsForAlign(int, int&) { ZIM_NOT_BUILT(); }
void ZIMRlmRib::ModifyOrderOfCandForTweakAndAlign(int, ZIMTopRibNuplet*) { ZIM_NOT_BUILT(); }
bool ZIMRlmRib::IsCandidateConnected(ZIMTopRibNuplet*, ZIMSupContact*, int, ZIMTopRibSupport*) const {
  ZIM_NOT_BUILT();
}
void ZIMRlmRib::RemoveSplitUpNuplets(int, int, ZIMRlmNuplet*, int&, int&) { ZIM_NOT_BUILT(); }
