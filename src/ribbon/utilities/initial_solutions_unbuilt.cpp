// Operations that are declared but not written yet.

#include "ribbon/utilities/initial_solutions.h"

#include "base/faults.h"

// The body reads none of its parameters, hence no names for them, and itself writes nothing to the
// three outputs.
void CreateResultingNuplets(int, ZIMTopRibTool*, const ZIMListPtrZIMTopRibSupport&, ZIMArrayOfNupletsLists&,
                            ZIMRawCollint&, ZIMRawCollint&, ZIMTopRibGeoNuplet*, bool) {
  ZIM_NOT_BUILT();
}
void InitialSolutionAnalysis(ZIMTopRib*, ZIMArrayOfNupletsLists&, const ZIMRawCollint*, const ZIMRawCollint*,
                             ZIMRawCollint&, ZIMListPtrZIMTopRibNuplet*, bool) {
  ZIM_NOT_BUILT();
}
void RemoveCloneInits(ZIMArrayOfNupletsLists&, int, bool, ZIMRawCollint*) { ZIM_NOT_BUILT(); }
