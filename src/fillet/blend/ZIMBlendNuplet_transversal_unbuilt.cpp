// Operations that are declared but not written yet: the transversal edges of a blend section and its edge matching.

#include "base/faults.h"
#include "fillet/blend/ZIMBlendNuplet.h"

void ZIMBlendNuplet::GetTransEdge(int, int, int, ZIMEdge*&, ZIMVertex*&, ZIMVertex*&) { ZIM_NOT_BUILT(); }
ZIMEdge* ZIMBlendNuplet::ComputeTransEdge(int, const std::array<int, 2>&, bool, ZIMCurve**, bool) { ZIM_NOT_BUILT(); }
void ZIMBlendNuplet::CreateBodyWithTransEdge(int, ZIMListPtrZIMBody&) { ZIM_NOT_BUILT(); }
void ZIMBlendNuplet::CreateBodies(int, ZIMListPtrZIMBody&) { ZIM_NOT_BUILT(); }
void ZIMBlendNuplet::SetTrackEdgesSharpness(ZIMQRXJournalList*) { ZIM_NOT_BUILT(); }
int ZIMBlendNuplet::EdgeMatchingTopo(ZIMEdge*, int, ZIMRawCollPV*, int*, int*, bool*, bool) { ZIM_NOT_BUILT(); }
