// Operations that are declared but not written yet.

#include "ribbon/propagation/c1_cuts.h"

#include "base/faults.h"

// These four definitions have the same signatures as those in c1_cuts.cpp, so one program can link
// only one of the two files.
void GetGeometryCuttingInfoFromConnect(ZIMConnect*, ZIMRawCollZIMLONG32&, ZIMRawCollZIMLONG32&) { ZIM_NOT_BUILT(); }
void ManageConnexity(ZIMRawCollZIMLONG32&, ZIMRawCollZIMLONG32&, const ZIMListPtrZIMTopRibNuplet*) { ZIM_NOT_BUILT(); }
void MergeC1CutNuplets2(ZIMArrayOfNupletsLists&, int) { ZIM_NOT_BUILT(); }
void DestroyGeoLinks(ZIMArrayOfNupletsLists&) { ZIM_NOT_BUILT(); }
