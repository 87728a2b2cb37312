// Operations that are declared but not written yet.

#include "fillet/operator/ZIMEdgeRibbon.h"

#include "base/faults.h"

ZIMVertex* ZIMEdgeRibbon::GetStartVertex() const { ZIM_NOT_BUILT(); }
ZIMVertex* ZIMEdgeRibbon::GetEndVertex() const { ZIM_NOT_BUILT(); }
ZIMListPtrZIMEdge* ZIMEdgeRibbon::GetMacroEdge(bool) const { ZIM_NOT_BUILT(); }
