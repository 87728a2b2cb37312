// Operations that are declared but not written yet.

#include "base/faults.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/relimitation/ZIMRlmBlend.h"
#include "frame/ZIMBlendTopOp.h"
#include "geometry/ZIMQRXJournalList.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"

// Gives the blend operator's members bodies that consist of ZIM_NOT_BUILT() alone, so no call here
// reads its arguments, touches the operator's state or hands on to another member. The constructor
// still passes its three arguments to ZIMRibTopOp before its own body runs, and the destructor is
// the defaulted one.
ZIMBlendTopOp::ZIMBlendTopOp(ZIMSoftwareConfiguration* iConfig, ZIMQRXJournalList* iJournal, ZIMBody* ioWorkingBody)
    : ZIMRibTopOp(iConfig, iJournal, ioWorkingBody) {
  // The base part is complete by this point. If the macro leaves by an exception, the language
  // destroys the members and the base, but does not run this class's own destructor.
  ZIM_NOT_BUILT();
}
// Not written yet: a borrowed parting must be forgotten before the base deletes it.
ZIMBlendTopOp::~ZIMBlendTopOp() = default;

// Options

void ZIMBlendTopOp::SetPartingElement(ZIMParting*) { ZIM_NOT_BUILT(); }
void ZIMBlendTopOp::SetPartingElement(ZIMBody*, ZIMDomain*, short, bool, ZIMFilletCrossPartingLinker*) {
  ZIM_NOT_BUILT();
}
void ZIMBlendTopOp::SetEdgeReporting(ZIMQRXJournalList*) { ZIM_NOT_BUILT(); }
// No return statement follows the macro, here or in the other members that give back a value, so
// control must not come back from it: flowing off the end of such a function is undefined
// behaviour.
bool ZIMBlendTopOp::GetVertexBlending() { ZIM_NOT_BUILT(); }

// Queries

ZIMBlendRib* ZIMBlendTopOp::GetBlendRib(int) const { ZIM_NOT_BUILT(); }
ZIMBlendRib* ZIMBlendTopOp::GetCurrentBlendRib() const { ZIM_NOT_BUILT(); }
bool ZIMBlendTopOp::GetIsFilletIgnoreSharpEdgeActivated() { ZIM_NOT_BUILT(); }
bool ZIMBlendTopOp::IsASkinSkinMultipleOperation() const { ZIM_NOT_BUILT(); }

// Running

void ZIMBlendTopOp::Run(int) { ZIM_NOT_BUILT(); }
bool ZIMBlendTopOp::ExtrapolBlendRibbon(ZIMBlendRib*, int) { ZIM_NOT_BUILT(); }
void ZIMBlendTopOp::CleanUp(bool) { ZIM_NOT_BUILT(); }
void ZIMBlendTopOp::CheckPartingsCollision(ZIMListPtrZIMShell&, ZIMListPtrZIMShell&) { ZIM_NOT_BUILT(); }

// Results

void ZIMBlendTopOp::GetCuttingInfosOnSupport(int, ZIMListPtrZIMCell&, ZIMRawCollint&) { ZIM_NOT_BUILT(); }
void ZIMBlendTopOp::GetStoredSkinFaces(ZIMListPtrZIMFace&, ZIMRawCollint&, short) const { ZIM_NOT_BUILT(); }

// The phases of Run

void ZIMBlendTopOp::StartRun() { ZIM_NOT_BUILT(); }
void ZIMBlendTopOp::SetUpParting() { ZIM_NOT_BUILT(); }
bool ZIMBlendTopOp::ComputeRibbons() { ZIM_NOT_BUILT(); }
void ZIMBlendTopOp::RemoveRedundantRibbons() { ZIM_NOT_BUILT(); }
void ZIMBlendTopOp::ExportSkin() { ZIM_NOT_BUILT(); }
void ZIMBlendTopOp::MakeRelimitationObjects() { ZIM_NOT_BUILT(); }
void ZIMBlendTopOp::ComputeFirstRelimitationSections() { ZIM_NOT_BUILT(); }
void ZIMBlendTopOp::CloseLoopsOnSolid() { ZIM_NOT_BUILT(); }
void ZIMBlendTopOp::CloseLoopsOnOpenShell() { ZIM_NOT_BUILT(); }
void ZIMBlendTopOp::ReadRelimitation() { ZIM_NOT_BUILT(); }
void ZIMBlendTopOp::TrimSkin() { ZIM_NOT_BUILT(); }
void ZIMBlendTopOp::CheckSkin() { ZIM_NOT_BUILT(); }
void ZIMBlendTopOp::MakeResult() { ZIM_NOT_BUILT(); }
// The defaulted destructor does not call this; it destroys the members in reverse order of
// declaration, then the base.
void ZIMBlendTopOp::ReleaseRelimitation() { ZIM_NOT_BUILT(); }
void ZIMBlendTopOp::WriteJournals() { ZIM_NOT_BUILT(); }
ZIMError ZIMBlendTopOp::RedefineError(const ZIMError&) { ZIM_NOT_BUILT(); }
int ZIMBlendTopOp::GetExportOrientation(ZIMBlendRib*) { ZIM_NOT_BUILT(); }
short ZIMBlendTopOp::GetSewingOrientation() { ZIM_NOT_BUILT(); }
ZIMRlmMacroTool* ZIMBlendTopOp::GetRelimitationMacroTool(ZIMShell*) { ZIM_NOT_BUILT(); }
// The result is a reference, so whatever a body returns here has to outlive the call; a local
// value would dangle.
const ZIMBlendParams& ZIMBlendTopOp::GetParams() { ZIM_NOT_BUILT(); }
