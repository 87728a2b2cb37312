// Operations that are declared but not written yet: closing the loops and trimming the skin.

#include "base/faults.h"
#include "relimitation/loop/ZIMBlendRlm.h"

bool ZIMBlendRlm::CheckIfClosed(int&) { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::RemoveOpenLoops() { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::UpdateCuttingsAndMerge() { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::RelimitSkin(ZIMQRXJournalList*, const ZIMListPtrZIMEdge*, bool) { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::GetSplittingEdge(ZIMListPtrZIMEdge&, ZIMRawCollint*, bool, bool, bool) { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::CuttingEdgesForInactiveRib(int) { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::CuttingEdgesForOneRib(ZIMRlmRib*) { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::RemoveSelfRelimVertices() { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::ComputeSelfRelimFacesToDelete(ZIMQRXJournalList*, ZIMListPtrZIMFace*, bool) { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::FindConfusionsBetweenRibbons() { ZIM_NOT_BUILT(); }
