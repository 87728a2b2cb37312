// Operations that are declared but not written yet: the pre-phases and the parting set-up.

#include "base/faults.h"
#include "relimitation/operator/ZIMRelimTopOp.h"

// Each of these nine member bodies is a single ZIM_NOT_BUILT(), so none of them reads its
// arguments or touches the operator's state. The bool members have no return statement of their
// own, so it is the macro that has to end the call.
bool ZIMRelimTopOp::IntersectSkinWithCoveredFaces() { ZIM_NOT_BUILT(); }
bool ZIMRelimTopOp::LayDownSkinOnCoveredFaces() { ZIM_NOT_BUILT(); }
bool ZIMRelimTopOp::AlreadyLaidOnEdgesOnSkin() { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::DestroyUselessEdges(EdgeGroups&) { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::DisconnectShellWithBorderEdges(ZIMShell*, const EdgeGroups&) { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::SetupParting() { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::SetOrientationParting(std::span<const short>) { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::IntersectAndDisconnectShells(ZIMListPtrZIMShell&, ZIMListPtrZIMFace&) { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::GetListOfEdgesOfRelimShellToSimplify(ZIMListPtrZIMEdge&) { ZIM_NOT_BUILT(); }
