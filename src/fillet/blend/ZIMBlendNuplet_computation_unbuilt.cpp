// Operations that are declared but not written yet: the blend section's connect and computation.

#include "base/faults.h"
#include "fillet/blend/ZIMBlendNuplet.h"

std::unique_ptr<ZIMConnect> ZIMBlendNuplet::CreateOpConnect(int) { ZIM_NOT_BUILT(); }
void ZIMBlendNuplet::ComputeNuplets(int, ZIMArrayOfNupletsLists&, ZIMSupportFlags*) { ZIM_NOT_BUILT(); }
void ZIMBlendNuplet::ComputeSolOnNuplet(int, ZIMListPtrZIMTopRibNuplet&, int&, int&) { ZIM_NOT_BUILT(); }
void ZIMBlendNuplet::MarkIfTwisted(const ZIMListPtrZIMFace&) { ZIM_NOT_BUILT(); }
