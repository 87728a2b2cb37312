// Operations that are declared but not written yet: the blend section's topology and geometry queries.

#include "base/faults.h"
#include "fillet/blend/ZIMBlendNuplet.h"

// Each body here consists solely of ZIM_NOT_BUILT(), and the ones with a result have no return
// statement, so they rely on that macro not handing control back.
ZIMBlendGeoNuplet* ZIMBlendNuplet::CreateGeoNuplet(ZIMConnectPiece*) { ZIM_NOT_BUILT(); }
void ZIMBlendNuplet::UpdateFacesWithJournal(ZIMQRXJournalList*) { ZIM_NOT_BUILT(); }
void ZIMBlendNuplet::UpdateWithJournal(ZIMQRXJournalList*, const ZIMListPtrZIMEdge&, ZIMShell*) { ZIM_NOT_BUILT(); }

bool ZIMBlendNuplet::IsInterferingWith(ZIMEdge*, bool, bool, bool*) { ZIM_NOT_BUILT(); }
bool ZIMBlendNuplet::IsInterferingWith(int, ZIMEdge*, bool, bool*) { ZIM_NOT_BUILT(); }
ZIMVertex* ZIMBlendNuplet::GetTrackVsEdgeIntersection(int, int&, bool) { ZIM_NOT_BUILT(); }
void ZIMBlendNuplet::GetTransEdges(int, ZIMListPtrZIMEdge&, ZIMListPtrZIMFace&) { ZIM_NOT_BUILT(); }
bool ZIMBlendNuplet::IsOnKeepEdge() { ZIM_NOT_BUILT(); }
bool ZIMBlendNuplet::IsKeepEdge(ZIMEdge*) { ZIM_NOT_BUILT(); }
bool ZIMBlendNuplet::IsOnFreeBorder(int) { ZIM_NOT_BUILT(); }
bool ZIMBlendNuplet::ShouldExtandGeoLimits(int) { ZIM_NOT_BUILT(); }
bool ZIMBlendNuplet::GetBumperGeoInformations(ZIMTopRibSupport*, ZIMEdge*, ZIMConnectEdge&) { ZIM_NOT_BUILT(); }
void ZIMBlendNuplet::ResizeSurDomainToIncludeInitContact(int, int, const ZIMSurLimits&, ZIMSurLimits&, double) {
  ZIM_NOT_BUILT();
}
// ComputeTransEdge ignores the bool and tests the curve pointer, which it presets to null along
// with an orientation of 1; a ZIMError thrown from here is caught there, and a curve still null
// then yields no edge.
bool ZIMBlendNuplet::GetIsoparametricCurve(int, const ZIMCrvParam&, int, int, ZIMCurve*&, ZIMCrvLimits&, short&) {
  ZIM_NOT_BUILT();
}
void ZIMBlendNuplet::ManageC1Connexity(ZIMListPtrZIMTopRibNuplet&) { ZIM_NOT_BUILT(); }
void ZIMBlendNuplet::ComputeParamOnCommonCurve(int, ZIMEdge*, ZIMCrvParam&) { ZIM_NOT_BUILT(); }
// FindBorderWalk walks the border by the opposite sign: a side of 1 gives way -1, or 1 when
// another support twists the section.
short ZIMBlendNuplet::GetEdgeSideToKeep(int) { ZIM_NOT_BUILT(); }
