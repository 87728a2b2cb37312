// Operations that are declared but not written yet: the convexity of the initial edges.

#include "base/faults.h"
#include "relimitation/operator/ZIMRelimTopOp.h"

// Gives the convexity operations bodies that consist of ZIM_NOT_BUILT() alone: no argument is read
// and no output parameter is filled. The signatures are the same as those defined in
// ZIMRelimTopOp_convexity.cpp, so a program can link one of the two files but not both. A
// signature changed in the class has to be changed in both.
ZIMRelimTopOp::Convexity ZIMRelimTopOp::EvalConvexity(ZIMVertex*, ZIMEdge*, ZIMFace*, short, ZIMShell*, short, ZIMFace*,
                                                      short, bool) {
  ZIM_NOT_BUILT();
}
ZIMRelimTopOp::Convexity ZIMRelimTopOp::EvalConvexity(ZIMEdge*, ZIMFace*, short, ZIMShell*, short, ZIMFace*, short,
                                                      bool) {
  ZIM_NOT_BUILT();
}
int ZIMRelimTopOp::GetConvexity(ZIMEdge*, const EdgeFaces&, std::array<ZIMDataForInitNuplet, 2>&) { ZIM_NOT_BUILT(); }
ZIMRelimTopOp::AssemblyResult ZIMRelimTopOp::AssembleSkinFacesWithRelimFaces(ZIMShell*, short, ZIMEdge*, ZIMEdge*,
                                                                             std::array<ZIMFace*, 2>&,
                                                                             const std::array<ZIMFace*, 2>&) {
  ZIM_NOT_BUILT();
}
void ZIMRelimTopOp::GetSkinFaces(ZIMEdge*, std::array<ZIMFace*, 2>&) { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::GetFacesAndOrientation(ZIMShell*, short, ZIMEdge*, std::array<ZIMFace*, 2>&, ZIMEdge*, short,
                                           short&, short&, std::array<ZIMFace*, 2>&) {
  ZIM_NOT_BUILT();
}
