// Operations that are declared but not written yet: the initial edge lists.

#include "base/faults.h"
#include "relimitation/operator/ZIMRelimTopOp.h"

void ZIMRelimTopOp::SetListOfInitialEdges(std::vector<InitialEdgeList>) { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::SetListOfAlreadyLaidOnEdges(std::vector<ZIMListPtrZIMEdge>, std::vector<ZIMRawCollint>, bool) {
  ZIM_NOT_BUILT();
}
bool ZIMRelimTopOp::GenerateEdgeAndConvexityLists(EdgeGroups&, const std::vector<ZIMRawCollint>*) { ZIM_NOT_BUILT(); }
bool ZIMRelimTopOp::GetCoveredAndSkinFaces(ZIMEdge*, EdgeFaces&, bool) { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::CheckListOfEdges() { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::UpdateListOfEdgesConvex() { ZIM_NOT_BUILT(); }
short ZIMRelimTopOp::GetSideFromNup(ZIMTopRibNuplet*, int, int) const { ZIM_NOT_BUILT(); }
