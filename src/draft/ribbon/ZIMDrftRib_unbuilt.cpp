// Operations that are declared but not written yet.

#include "draft/ribbon/ZIMDrftRib.h"

#include "base/faults.h"

// The value-returning bodies from here on have no return statement, so ZIM_NOT_BUILT must not come
// back to them: running off the end of such a function is undefined behaviour in C++.
ZIMAutomaticDraftContext* ZIMDrftRib::GetAutomaticDraftContext() const { ZIM_NOT_BUILT(); }
ZIMDraftType ZIMDrftRib::GetDraftKind() const { ZIM_NOT_BUILT(); }
ZIMTopRibMacroTool* ZIMDrftRib::GetMacroTool() const { ZIM_NOT_BUILT(); }
ZIMDomain* ZIMDrftRib::GetSkin() const { ZIM_NOT_BUILT(); }
int ZIMDrftRib::GetInitialIndex() const { ZIM_NOT_BUILT(); }
int ZIMDrftRib::GetConvexRlmDrftSpprtIndex() const { ZIM_NOT_BUILT(); }
int ZIMDrftRib::GetConcavRlmDrftSpprtIndex() const { ZIM_NOT_BUILT(); }
int ZIMDrftRib::GetStartOfRib() const { ZIM_NOT_BUILT(); }
int ZIMDrftRib::GetEndOfRib() const { ZIM_NOT_BUILT(); }
ZIMTopRibNuplet* ZIMDrftRib::GetNuplet(int) const { ZIM_NOT_BUILT(); }
// Not const, unlike GetNuplet, so it cannot be called through a const ZIMDrftRib.
ZIMRawCollint ZIMDrftRib::GetPartingTypesOfNuplets(int, int) { ZIM_NOT_BUILT(); }
bool ZIMDrftRib::IsRibbonCompletelyOutside() const { ZIM_NOT_BUILT(); }
bool ZIMDrftRib::IsTotallyOutside() const { ZIM_NOT_BUILT(); }
void ZIMDrftRib::RemoveList(const ZIMListPtrZIMTopRibNuplet&) { ZIM_NOT_BUILT(); }
void ZIMDrftRib::SetNupletRelimStatus(ZIMTopRibNuplet*, bool) { ZIM_NOT_BUILT(); }
void ZIMDrftRib::UpdateRibToRelimit(ZIMRlmRib*) { ZIM_NOT_BUILT(); }
// A reference cannot stand for a missing list as the pointers of the next two methods can, and the
// list it names must outlive the call.
const ZIMListPtrZIMTopRibSupport& ZIMDrftRib::GetListOfInitialSupports() const { ZIM_NOT_BUILT(); }
const ZIMListPtrZIMEdge* ZIMDrftRib::GetListOfContactEdges() const { ZIM_NOT_BUILT(); }
const ZIMListPtrZIMEdge* ZIMDrftRib::GetBorderEdgesToSkipInRCF() const { ZIM_NOT_BUILT(); }
const ZIMListPtrZIMVertex& ZIMDrftRib::GetJunctionVertex() const { ZIM_NOT_BUILT(); }
const ZIMListPtrZIMVertex& ZIMDrftRib::GetJunctionVertexOnDraft() const { ZIM_NOT_BUILT(); }
// The second parameter is a reference to a pointer: the caller's own pointer is what gets set, so
// it must be a variable of exactly that type.
const ZIMListPtrZIMFace* ZIMDrftRib::GetDraftFacesForRelim(short, const ZIMListPtrZIMFace*&) const { ZIM_NOT_BUILT(); }
ZIMListPtrZIMFace ZIMDrftRib::GetDraftFacesForClosedInit() const { ZIM_NOT_BUILT(); }
bool ZIMDrftRib::IsDraftFaceOnSigmaNuplet(ZIMFace*) const { ZIM_NOT_BUILT(); }
ZIMRuleLineForRelimInit* ZIMDrftRib::GetRuleLineForHighRelim() const { ZIM_NOT_BUILT(); }
ZIMRuleLineForRelimInit* ZIMDrftRib::GetRuleLineForLowRelim() const { ZIM_NOT_BUILT(); }
int ZIMDrftRib::GetNbOfInitialConvexRelimNupletLists() const { ZIM_NOT_BUILT(); }
int ZIMDrftRib::GetNbOfInitialConcavRelimNupletLists() const { ZIM_NOT_BUILT(); }
// Being const protects the ribbon object, not the list pointed to, which a caller can still change
// through the result.
ZIMListPtrZIMTopRibNuplet* ZIMDrftRib::GetInitialConvexRelimNuplet(int) const { ZIM_NOT_BUILT(); }
ZIMListPtrZIMTopRibNuplet* ZIMDrftRib::GetInitialConcavRelimNuplet(int) const { ZIM_NOT_BUILT(); }
// The null default of the last parameter stands in the class declaration; C++ rejects repeating it
// in this definition.
void ZIMDrftRib::SearchAdjFaces(ZIMListPtrZIMFace&, short, ZIMListPtrZIMFace&, ZIMRawCollint&, ZIMListPtrZIMVertex*) {
  ZIM_NOT_BUILT();
}
// The first list is read-only input, while the faces and their sides come back through the two
// references after it.
void ZIMDrftRib::SearchDRLCoveredFaces(const ZIMListPtrZIMFace&, ZIMListPtrZIMFace&, ZIMRawCollint&,
                                       ZIMListPtrZIMVertex*) {
  ZIM_NOT_BUILT();
}
