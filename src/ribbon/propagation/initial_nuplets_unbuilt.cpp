// Operations that are declared but not written yet.

#include "ribbon/propagation/initial_nuplets.h"

#include "base/faults.h"

void ZIMTopRibDetermineInitNupletList(int, ZIMArrayOfNupletsLists&, ZIMRawCollint&, ZIMRawCollint&, bool) {
  ZIM_NOT_BUILT();
}
