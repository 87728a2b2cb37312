// Operations of the fillet ribbon that are declared but not written yet: family, marks, state, running and steps.

#include "base/faults.h"
#include "fillet/blend/ZIMBlendRib.h"

// Family

// Marks

// Smart ribbon ends

// Part exported and part to check

// Propagation state

// Section queries

// Running

// One step

// Candidates and insertion
bool ZIMBlendRib::FindOtherCandidates(int, ZIMTopRibPropagation, int) { ZIM_NOT_BUILT(); }
int ZIMBlendRib::AddSolIfFound(int, int&, ZIMTopRibNuplet*, ZIMTopRibPropagation) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::IsNextRolling(int, ZIMTopRibNuplet*, int, ZIMSupContact*, ZIMCell*, bool, int&) { ZIM_NOT_BUILT(); }
int ZIMBlendRib::InsertAt(int&, int, ZIMJointRecord, ZIMListPtrZIMTopRibNuplet&, int&, int&, bool, ZIMJointRecord) {
  ZIM_NOT_BUILT();
}
bool ZIMBlendRib::CheckIfNupletsNeedPropagationForConnection(ZIMTopRibNuplet*, int, ZIMTopRibNuplet*, int,
                                                             ZIMTopRibPropagation) {
  ZIM_NOT_BUILT();
}
bool ZIMBlendRib::JunctionReached(ZIMTopRibNuplet*, int, int) { ZIM_NOT_BUILT(); }
void ZIMBlendRib::CheckNupletForInsertion(ZIMTopRibPropagation, ZIMTopRibNuplet&, ZIMListPtrZIMTopRibNuplet&, int, int,
                                          int&, int&, ZIMJointRecord&) {
  ZIM_NOT_BUILT();
}
bool ZIMBlendRib::CheckIfNupletConfusedWithRibbon(ZIMTopRibPropagation, ZIMListPtrZIMTopRibNuplet&, int, int, int) {
  ZIM_NOT_BUILT();
}
bool ZIMBlendRib::CannotBeStopped(ZIMTopRibSupport*, ZIMSupContact&, int, ZIMFace*, int) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::CurvaturePermitsRelimitation(double, double, ZIMGeoFactory*) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::CheckKeepEdgeConvexity(ZIMEdge*, int, ZIMCell*) { ZIM_NOT_BUILT(); }

// Ends and closure

// Editing the list
