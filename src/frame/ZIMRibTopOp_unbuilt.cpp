// Operations that are declared but not written yet.

#include "frame/ZIMRibTopOp.h"

#include "base/faults.h"

// The function returns int without a return statement, so ZIM_NOT_BUILT must not let control run
// past it: flowing off the end of such a function is undefined behaviour.
int ZIMRibTopOp::CreateLoopExtension(ZIMFace*, ZIMLoop*, bool, ZIMSurLimits&) { ZIM_NOT_BUILT(); }
// This overload takes the loop as a plain input, while the next takes a reference to an extension
// pointer, which it could set. A literal nullptr as second argument can only select this one.
int ZIMRibTopOp::LocateLoopExtension(ZIMFace*, ZIMLoop*) const { ZIM_NOT_BUILT(); }
int ZIMRibTopOp::LocateLoopExtension(ZIMFace*, ZIMLoopExtension*&) const { ZIM_NOT_BUILT(); }
ZIMShell* ZIMRibTopOp::CreateComplementaryShell() { ZIM_NOT_BUILT(); }
void ZIMRibTopOp::NeedExtrSurf(ZIMIntRibNuplet*) { ZIM_NOT_BUILT(); }
bool ZIMRibTopOp::IsCandToDesextrapol(const ZIMSurface*) const { ZIM_NOT_BUILT(); }
void ZIMRibTopOp::GetCandSurfsAndLimits(ZIMListPtrZIMSurface&, ZIMList<ZIMSurLimits>&) const { ZIM_NOT_BUILT(); }
void ZIMRibTopOp::UpdateInitsWithParting(ZIMQRXJournalList*, bool) { ZIM_NOT_BUILT(); }
void ZIMRibTopOp::UpdateSkinToSew(ZIMShell*, std::span<ZIMBlendRlm* const>, ZIMQRXJournalList*) { ZIM_NOT_BUILT(); }
// Seven flags of one type stand in a row, so two swapped arguments would still compile; callers
// must keep to the declared order.
void ZIMRibTopOp::Sewing(ZIMShell*, ZIMShell*, short, ZIMLump**, ZIMSewingCompl*, ZIMSewingCompl*,
                         const ZIMListPtrZIMFace*, bool, bool, bool, bool, bool, bool, bool, const ZIMListPtrZIMEdge*,
                         const ZIMListPtrZIMEdge*, const ZIMListPtrZIMEdge*) {
  ZIM_NOT_BUILT();
}
void ZIMRibTopOp::Simplify(ZIMShell*, const ZIMListPtrZIMEdge*, bool) { ZIM_NOT_BUILT(); }
// A reference cannot express a missing sewer, so callers use the result without a test.
ZIMShellSewer& ZIMRibTopOp::GetSewer() { ZIM_NOT_BUILT(); }
void ZIMRibTopOp::IsolateSkin(ZIMShell*, ZIMShell*) { ZIM_NOT_BUILT(); }
void ZIMRibTopOp::BuildDomains(ZIMShell*, bool, ZIMListPtrZIMDomain&) { ZIM_NOT_BUILT(); }
bool ZIMRibTopOp::IntersectSkinFaces(ZIMShell*, ZIMListPtrZIMBody&) { ZIM_NOT_BUILT(); }
void ZIMRibTopOp::WarningMaxGapOnListOfDomain(const ZIMListPtrZIMDomain&) { ZIM_NOT_BUILT(); }
ZIMError ZIMRibTopOp::MakeRelimError(const ZIMError&, std::span<ZIMBlendRlm* const>) { ZIM_NOT_BUILT(); }
ZIMError MakeDiagError(int, ZIMGeoFactory*, const ZIMListPtrZIMCell&) { ZIM_NOT_BUILT(); }
ZIMError MakeCollisionError(ZIMShell*, const ZIMListPtrZIMBody&, ZIMGeoFactory*) { ZIM_NOT_BUILT(); }
// Making the error and raising it are separate steps: BuildDomains calls Raise on the value
// returned here.
ZIMError MakeTwistError(ZIMShell*, const ZIMListPtrZIMFace&, ZIMGeoFactory*) { ZIM_NOT_BUILT(); }
ZIMError CreateMultiRibbonError() { ZIM_NOT_BUILT(); }
void AddEdgesInsideBody(const ZIMListPtrZIMEdge&, ZIMBody*, ZIMRibTopOp*) { ZIM_NOT_BUILT(); }
