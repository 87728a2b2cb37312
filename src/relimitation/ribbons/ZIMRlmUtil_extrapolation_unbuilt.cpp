// Operations that are declared but not written yet.

#include "relimitation/ribbons/ZIMRlmUtil.h"

#include "base/faults.h"
#include "relimitation/ribbons/ZIMRlmRib.h"

// Defines five extrapolation members of ZIMRlmUtil whose bodies consist solely of ZIM_NOT_BUILT,
// so no body here reads an argument or assigns a reference parameter itself, which is why the
// parameters carry no names.
void ZIMRlmUtil::CreateExtrapolationEdgeRibbon(ZIMBody*, ZIMVertex*&, ZIMTopRibSupport*, const ZIMMathDirection*, int&,
                                               ZIMRlmRib*&, short&, ZIMSupContact*, ZIMEdge*, StrategyForExtrapolation&,
                                               int, ZIMSupContacts*) {
  ZIM_NOT_BUILT();
}
void ZIMRlmUtil::GetExtrapolGeoNuplet(ZIMVertex*, ZIMSupContact*, ZIMEdge*, const std::array<ZIMTopRibSupport*, 2>&,
                                      int, ZIMSupContacts*, bool, int&, ZIMIntRibGeoNuplet*&, StrategyForExtrapolation&,
                                      ZIMEdge**) {
  ZIM_NOT_BUILT();
}
void ZIMRlmUtil::GEGnSharedCases(ZIMVertex*, ZIMSupContact*, const std::array<ZIMTopRibSupport*, 2>&, int,
                                 StrategyForExtrapolation&, int&, ZIMEdge*&, ZIMEdgeCurve*&, short&,
                                 std::array<ZIMPCurve*, 2>&, std::array<ZIMFace*, 2>&) {
  ZIM_NOT_BUILT();
}
void ZIMRlmUtil::GEGnCurveExtrapolCase(ZIMVertex*, ZIMSupContacts*, ZIMEdge*, const std::array<ZIMTopRibSupport*, 2>&,
                                       int, int, ZIMEdge*, ZIMEdgeCurve*, short, const std::array<ZIMPCurve*, 2>&,
                                       const std::array<ZIMFace*, 2>&, StrategyForExtrapolation&, bool&,
                                       ZIMIntRibGeoNuplet*&, int, bool&) {
  ZIM_NOT_BUILT();
}
bool ZIMRlmUtil::GetUVBoxOfFaceWithSmallerExtrapolLength(ZIMVertex*, ZIMEdge*, const std::array<ZIMFace*, 2>&,
                                                         ZIMSurLimits&, ZIMSurface*&, ZIMPCurve*&) {
  // Unlike the void members above, this one has a result. No return statement follows
  // ZIM_NOT_BUILT, so the macro itself has to leave the function: running off the end of a
  // non-void function is undefined behaviour in C++.
  ZIM_NOT_BUILT();
}
