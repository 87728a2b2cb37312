// Operations that are declared but not written yet: the fillet sections.

#include "base/faults.h"
#include "fillet/variants/FilCstNuplet.h"

// The base section is constructed with the caller's support count before this body runs, so
// ZIM_NOT_BUILT is reached with the ZIMBlendNuplet part already in place.
FilNuplet::FilNuplet(int iNbSupports) : ZIMBlendNuplet(iNbSupports) { ZIM_NOT_BUILT(); }
FilNuplet::~FilNuplet() { ZIM_NOT_BUILT(); }
// The bodies that owe a result have no return statement, here and below, so ZIM_NOT_BUILT must not
// hand control back to them: running off their end is undefined behaviour.
bool FilNuplet::CheckEdgeMatching(ZIMEdge*, ZIMMathPoint&, int, const ZIMMathPoint*, const ZIMSurParam*,
                                  const ZIMMathDirection*) {
  ZIM_NOT_BUILT();
}
bool FilNuplet::CheckEdgeMatchingForShiftedTracks(ZIMEdge*, ZIMMathPoint&, int, const ZIMMathPoint*, const ZIMSurParam*,
                                                  const ZIMMathDirection*) {
  ZIM_NOT_BUILT();
}
bool FilNuplet::CheckIfSnapped(int, ZIMTopRibNupletCand*) { ZIM_NOT_BUILT(); }
bool FilNuplet::IsTestWithPlanarRibAdapted() { ZIM_NOT_BUILT(); }
bool FilNuplet::TestWithPlanarRib(ZIMEdge*, const ZIMMathVector&, const ZIMMathVector&, const ZIMSurParam&,
                                  const ZIMSurParam&) {
  ZIM_NOT_BUILT();
}
ZIMVertex* FilNuplet::CreateVertexOnSupport(int, const ZIMSurParam&) { ZIM_NOT_BUILT(); }

// The count of supports is fixed at 2 here and goes up through FilNuplet to ZIMBlendNuplet, so a
// caller cannot choose another.
FilCstNuplet::FilCstNuplet() : FilNuplet(2) { ZIM_NOT_BUILT(); }
FilCstNuplet::~FilCstNuplet() { ZIM_NOT_BUILT(); }
bool FilCstNuplet::IsPointedBlendDetectionAfterComputationActivated() { ZIM_NOT_BUILT(); }
bool FilCstNuplet::AnalyzeIfPointedBlend(int, ZIMVertex*&, bool&) { ZIM_NOT_BUILT(); }
void FilCstNuplet::AreTangents(const std::array<ZIMTopRibSupport*, 2>&, ZIMBody*, ZIMShell*, ZIMListPtrZIMCell&,
                               ZIMListPtrZIMVertex&, ZIMRawCollint&) {
  ZIM_NOT_BUILT();
}
bool FilCstNuplet::CheckTwistIfSplitEdgePb() { ZIM_NOT_BUILT(); }
void FilCstNuplet::CheckIfPointedBlend(int) { ZIM_NOT_BUILT(); }
