// Operations that are declared but not written yet.

#include "frame/ZIMRibInit.h"

#include "base/faults.h"

std::vector<ZIMFilletPaquage> ZIMRibInit::SortListOfNuplets(ZIMListPtrZIMTopRibNuplet&, int, int, int&, int&, int&) {
  ZIM_NOT_BUILT();
}
