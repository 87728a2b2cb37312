// Operations that are declared but not written yet: the run of the relimitation.

#include "base/faults.h"
#include "relimitation/loop/ZIMBlendRlm.h"

bool ZIMBlendRlm::Run(ZIMQRXJournalList*, bool, bool, bool) { ZIM_NOT_BUILT(); }
bool ZIMBlendRlm::RunAway(int, int) { ZIM_NOT_BUILT(); }
bool ZIMBlendRlm::ShortRun(int) { ZIM_NOT_BUILT(); }
bool ZIMBlendRlm::RunOneStep(int, int, ZIMTopRibPropagation, bool&, bool*, bool*, bool*, bool) { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::CompleteInitialNuplets(bool) { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::SetExit(ZIMRlmRib*, int) { ZIM_NOT_BUILT(); }
bool ZIMBlendRlm::SplitRibbonAtRelimBorders(int, int*) { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::SplitRibbonsAtRelimBorders() { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::RemoveSelfIntersecting(int) { ZIM_NOT_BUILT(); }
bool ZIMBlendRlm::RemoveNonCompulsoryPropags() { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::GetTangentDesignNuplets(ZIMListPtrZIMTopRibNuplet&, ZIMRawCollint&) { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::RemovePureRelimExportedPartInfos() { ZIM_NOT_BUILT(); }
