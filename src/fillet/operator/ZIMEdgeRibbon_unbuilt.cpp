// Operations that are declared but not written yet.

#include "base/faults.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "topops/ZIMFilletRadius.h"
#include "topops/ZIMTopPropagationEdge.h"

// Construction

ZIMEdgeRibbon::ZIMEdgeRibbon(ZIMBody*, ZIMBody*, ZIMSoftwareConfiguration*, ZIMBody::ZIMPropagationTypePr3,
                             const ZIMBlendParams*, ZIMParting*) {
  // No argument is named and there is no initialiser list, so nothing passed in reaches a member.
  ZIM_NOT_BUILT();
}
ZIMEdgeRibbon::ZIMEdgeRibbon(ZIMEdge*, ZIMBody*, ZIMBody*, ZIMSoftwareConfiguration*, ZIMBody::ZIMPropagationTypePr3,
                             const ZIMBlendParams*, ZIMParting*) {
  ZIM_NOT_BUILT();
}
// Not written yet: it must also release the reference that each held cell carries.
ZIMEdgeRibbon::~ZIMEdgeRibbon() = default;
// No return follows the macro in functions that give a value, so the macro itself has to leave the
// function.
ZIMSoftwareConfiguration* ZIMEdgeRibbon::GetSoftwareConfiguration() const { ZIM_NOT_BUILT(); }

// The chain

bool ZIMEdgeRibbon::AddEdge(ZIMEdge*, bool) { ZIM_NOT_BUILT(); }
void ZIMEdgeRibbon::AddInitialEdge(ZIMEdge*) { ZIM_NOT_BUILT(); }
// IsOnSkinSupport and Show call this with false and accept a null result by returning early.
// IsOnSkinSupport also treats an empty list as an error, so null and empty are not the same to
// callers.
ZIMListPtrZIMEdge* ZIMEdgeRibbon::GetMacroEdge(bool) { ZIM_NOT_BUILT(); }
const ZIMRawCollint& ZIMEdgeRibbon::GetOriEdge() { ZIM_NOT_BUILT(); }
ZIMTopPropagationEdge* ZIMEdgeRibbon::GetSA() const { ZIM_NOT_BUILT(); }
ZIMVertex* ZIMEdgeRibbon::GetStartVertex() const { ZIM_NOT_BUILT(); }
ZIMVertex* ZIMEdgeRibbon::GetEndVertex() const { ZIM_NOT_BUILT(); }
bool ZIMEdgeRibbon::GetSharpness(ZIMTopSharpness&) const { ZIM_NOT_BUILT(); }
ZIMEdge* ZIMEdgeRibbon::GetInitEdge(ZIMFace*&, ZIMFace*&) { ZIM_NOT_BUILT(); }
ZIMEdge* ZIMEdgeRibbon::GetInitEdge() { ZIM_NOT_BUILT(); }
ZIMEdge* ZIMEdgeRibbon::GetNextAuthorizedEdge(ZIMEdge*, int, ZIMFace*&, ZIMFace*&) { ZIM_NOT_BUILT(); }
ZIMListPtrZIMEdge* ZIMEdgeRibbon::GetForbiddenBoundingEdgesForInit() { ZIM_NOT_BUILT(); }

// Radius specifications

bool ZIMEdgeRibbon::AddSpec(ZIMFilletRadius*, bool) { ZIM_NOT_BUILT(); }
bool ZIMEdgeRibbon::AddSpec(double, ZIMEdge*) { ZIM_NOT_BUILT(); }
void ZIMEdgeRibbon::GetRadii(ZIMListPtrZIMFilletRadius&) const { ZIM_NOT_BUILT(); }
void ZIMEdgeRibbon::SetVariable() { ZIM_NOT_BUILT(); }
ZIMFilletRadiusType ZIMEdgeRibbon::GetRadiusType() const { ZIM_NOT_BUILT(); }
int ZIMEdgeRibbon::GetGeomToolType() const { ZIM_NOT_BUILT(); }
// GrowChainFrom passes this value straight to the propagation, so it decides how the chain spreads
// from its starting edge.
ZIMBody::ZIMPropagationTypePr3 ZIMEdgeRibbon::GetPropagationMode() const { ZIM_NOT_BUILT(); }

// Reference faces

void ZIMEdgeRibbon::SetRefElements(const ZIMListPtrZIMFace*) { ZIM_NOT_BUILT(); }
void ZIMEdgeRibbon::SetContextualRefElements(const ZIMListPtrZIMFace*) { ZIM_NOT_BUILT(); }
int ZIMEdgeRibbon::GetRefSupport() const { ZIM_NOT_BUILT(); }
bool ZIMEdgeRibbon::SwapSup(ZIMListPtrZIMFace&) { ZIM_NOT_BUILT(); }
void ZIMEdgeRibbon::Update(ZIMQRXJournalList*) { ZIM_NOT_BUILT(); }

// Parting

bool ZIMEdgeRibbon::PartingIsSetUp() const { ZIM_NOT_BUILT(); }
bool ZIMEdgeRibbon::IsRemovedByParting(ZIMEdge*) const { ZIM_NOT_BUILT(); }
// GrowChainFrom calls this right after the parting has trimmed the propagation, with the list the
// parting added to and the same journal that Set received.
void ZIMEdgeRibbon::UpdateInfoOnRemovedEdges(const ZIMListPtrZIMEdge&, ZIMQRXJournalList*) { ZIM_NOT_BUILT(); }

// Bodies

void ZIMEdgeRibbon::UpdateInputBody(ZIMBody*) { ZIM_NOT_BUILT(); }
void ZIMEdgeRibbon::UpdateWithNewBody(ZIMBody*, ZIMBody*, ZIMQRXJournalList*, ZIMQRXJournalList*, ZIMQRXJournalList*) {
  ZIM_NOT_BUILT();
}
void ZIMEdgeRibbon::Set(ZIMBody*, ZIMQRXJournalList*, const ZIMCellHashTable*) { ZIM_NOT_BUILT(); }
bool ZIMEdgeRibbon::AllEdgesDone(ZIMBody*, ZIMQRXJournalList*, const ZIMCellHashTable*) { ZIM_NOT_BUILT(); }
bool ZIMEdgeRibbon::IsOnSkinSupport() { ZIM_NOT_BUILT(); }

// Containment, clean edges, end of a run, debug

bool ZIMEdgeRibbon::Contains(ZIMEdgeRibbon*) { ZIM_NOT_BUILT(); }
ZIMListPtrZIMEdge& ZIMEdgeRibbon::GetCleanEdges(ZIMBody*) { ZIM_NOT_BUILT(); }
void ZIMEdgeRibbon::CleanUp(ZIMQRXJournalList*) { ZIM_NOT_BUILT(); }
void ZIMEdgeRibbon::Show(ZIMGeoFactory*, ZIMQRXActivateDebug*, ZIMTopDbgAttribut*) { ZIM_NOT_BUILT(); }
void ZIMEdgeRibbon::CreateBodiesWithEdges(ZIMListPtrZIMBody&) { ZIM_NOT_BUILT(); }

// Private steps

std::unique_ptr<ZIMTopPropagationEdge> ZIMEdgeRibbon::MakePropagationOperator(ZIMBody*, ZIMQRXJournalList*) const {
  // GrowChainFrom takes a null result as a failure and returns false, which ends Set. Otherwise it
  // sets up and runs the operator itself, then hands it to the ribbon's list.
  ZIM_NOT_BUILT();
}
// The caller owns the operator that comes back, unlike the one TrimWithParting takes by reference.
std::unique_ptr<ZIMTopPropagationEdge> ZIMEdgeRibbon::PropagateWithoutParting(ZIMEdge*) const { ZIM_NOT_BUILT(); }
void ZIMEdgeRibbon::TrimWithParting(ZIMTopPropagationEdge&, bool) { ZIM_NOT_BUILT(); }
ZIMListPtrZIMEdge* ZIMEdgeRibbon::GatherChain(ZIMEdge*, bool) { ZIM_NOT_BUILT(); }
// Show relies on both faces being filled when this returns true, though it skips a null one, and
// stops at the first false.
bool ZIMEdgeRibbon::OrderBySideOne(ZIMEdge*, ZIMFace*&, ZIMFace*&) const { ZIM_NOT_BUILT(); }
// The public overload passes on another ribbon's chain just as GetMacroEdge gave it, so a null
// list can arrive here.
bool ZIMEdgeRibbon::Contains(const ZIMListPtrZIMEdge*) const { ZIM_NOT_BUILT(); }
// GrowChainFrom calls this after a new operator is made but before it is set up, so that nothing
// of the former chain is mixed with the one about to be grown.
void ZIMEdgeRibbon::ForgetChain() { ZIM_NOT_BUILT(); }
