// Operations that are declared but not written yet.

#include "ribbon/utilities/link_edges.h"

#include "base/faults.h"

void FindEdgeAsLink(int, ZIMTopRibNuplet*, int, int, ZIMSupContact&, int&, ZIMEdge**, const ZIMListPtrZIMEdge*) {
  ZIM_NOT_BUILT();
}
