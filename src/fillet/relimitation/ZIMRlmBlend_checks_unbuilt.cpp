// Operations that are declared but not written yet: journal naming, sharp edges, ribbon ends, checks and vertex blends.

#include "base/faults.h"
#include "fillet/relimitation/ZIMLocalSelection.h"
#include "fillet/relimitation/ZIMRlmBlend.h"

void ZIMRlmBlend::CheckAndModifyBlendRibsLength(const ZIMListPtrZIMBlendRib&) { ZIM_NOT_BUILT(); }
bool ZIMRlmBlend::CheckContinuityForIgnoreSharpEdge(ZIMLocalSelection*) { ZIM_NOT_BUILT(); }
void ZIMRlmBlend::CheckSupportRibsCollisionWithTraces() { ZIM_NOT_BUILT(); }
