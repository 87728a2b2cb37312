// Operations that are declared but not written yet: the blend section's specification matching.

#include "base/faults.h"
#include "fillet/blend/ZIMBlendNuplet.h"

// The signatures here are also defined in ZIMBlendNuplet_matching.cpp, so a program can link only
// one of the two files. Both overloads of a name have to stay, since callers choose between them
// by argument type alone.
bool ZIMBlendNuplet::IsSpecMatching(bool) { ZIM_NOT_BUILT(); }
bool ZIMBlendNuplet::IsSpecMatching(int) { ZIM_NOT_BUILT(); }

void ZIMBlendNuplet::SetIsoTopoSpecMatching(int, int) { ZIM_NOT_BUILT(); }
bool ZIMBlendNuplet::IsIsoTopoSpecMatching(int) const { ZIM_NOT_BUILT(); }
bool ZIMBlendNuplet::IsIsoTopoSpecMatchingSet(int) { ZIM_NOT_BUILT(); }
void ZIMBlendNuplet::SetIsoTopoSpecMatching() { ZIM_NOT_BUILT(); }
bool ZIMBlendNuplet::IsIsoTopoSpecMatching() const { ZIM_NOT_BUILT(); }
void ZIMBlendNuplet::SetIsoTopoSpecMatching(ZIMBlendNuplet*) { ZIM_NOT_BUILT(); }
int ZIMBlendNuplet::IsNewIsoTopoSpecMatching(bool) { ZIM_NOT_BUILT(); }

// The marks and the index pointers are left untouched, as the macro is the whole body. The bool
// result has no return statement behind it, so control must not come back from the macro.
bool ZIMBlendNuplet::EdgeMatchingTopo(ZIMEdge*, ZIMRawCollPV*, int*, int*, bool*, bool, bool, bool) { ZIM_NOT_BUILT(); }
void ZIMBlendNuplet::TestIsoTopoSpecMatchingWithSA(ZIMEdgeRibbon*) { ZIM_NOT_BUILT(); }
void ZIMBlendNuplet::UpdateIsoTopoSpecmatchings(ZIMListPtrZIMEdge*, ZIMRawCollPV*, int, int, bool, bool) {
  ZIM_NOT_BUILT();
}
bool ZIMBlendNuplet::FaceMatching(const ZIMListPtrZIMFace&, const ZIMListPtrZIMFace&, const ZIMListPtrZIMFace&, bool) {
  ZIM_NOT_BUILT();
}
bool ZIMBlendNuplet::FaceMatching(const ZIMListPtrZIMFace&, const ZIMListPtrZIMFace&, bool) { ZIM_NOT_BUILT(); }
