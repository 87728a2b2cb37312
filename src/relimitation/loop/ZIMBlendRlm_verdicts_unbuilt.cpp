// Operations that are declared but not written yet: the verdicts on ribbon ends.

#include "base/faults.h"
#include "relimitation/loop/ZIMBlendRlm.h"

int ZIMBlendRlm::CheckIfEnded(int, int, bool, bool) { ZIM_NOT_BUILT(); }
int ZIMBlendRlm::CanBeConnected(ZIMRlmRib*, ZIMRlmNuplet*, int, ZIMRlmRib*, ZIMRlmNuplet*, int, bool) {
  ZIM_NOT_BUILT();
}
int ZIMBlendRlm::CheckIfValid(int, ZIMRlmMacroTool*, ZIMRlmRib*, int, ZIMRlmNuplet*, ZIMSupContact&, bool) {
  ZIM_NOT_BUILT();
}
bool ZIMBlendRlm::CanDuplicateRlmRib(int, ZIMRlmRib*, int, ZIMRlmRib*, int, int&) { ZIM_NOT_BUILT(); }
ZIMRlmRib* ZIMBlendRlm::DuplicateRlmRib(int, ZIMRlmRib*, int, ZIMRlmRib*, int) { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::SetContactForExtrapolation(int, ZIMRlmRib*, int, int, int) { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::PropagateActivationBecauseOfSpecs(ZIMRlmRib*, int, ZIMRlmRib*) { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::RemoveNonPriorityCandidates(ZIMListPtrZIMRlmRib&, ZIMRawCollint&) { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::ComputeErrDiags(ZIMRlmRib*) { ZIM_NOT_BUILT(); }
