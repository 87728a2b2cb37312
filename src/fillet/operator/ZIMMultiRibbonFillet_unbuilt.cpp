// Operations that are declared but not written yet: construction, appends, options and stored results.

#include "base/debug.h"
#include "base/faults.h"
#include "base/process_services.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/operator/ZIMMultiRibbonFillet.h"
#include "frame/ZIMBlendTopOp.h"
#include "frame/ZIMRibInit.h"

// Sets two static constants by function calls during static initialisation and gives the declared
// methods definitions to link against. Apart from the defaulted destructor, each body is
// ZIM_NOT_BUILT alone, so arguments are not read and result references are not written. The
// constants are set in the order written here, but their order against statics of other source
// files is not fixed, so an initialiser elsewhere must not depend on them.
const int ZIMMultiRibbonFillet::MultiRibbonKey = ZIMGiveUniqueAttributeKey();
// Read once and const afterwards, so changing the setting while the program runs does not change
// this value.
const int ZIMMultiRibbonFillet::_ForceTrueMultiRibbon = ZIMMathDebug::_integerGetEnv("ForceTrueMultiRibbon");

// Construction

ZIMMultiRibbonFillet::ZIMMultiRibbonFillet(ZIMBody*, ZIMSoftwareConfiguration*, ZIMQRXJournalList*, bool) {
  // There is no member initialiser list, so bases and members get only their default
  // initialisation before the macro runs.
  ZIM_NOT_BUILT();
}
ZIMMultiRibbonFillet::ZIMMultiRibbonFillet(ZIMBody*, ZIMBody*, ZIMSoftwareConfiguration*, ZIMQRXJournalList*, bool) {
  ZIM_NOT_BUILT();
}
// Not written yet: it must clean up, release the watched objects and drop the working context.
ZIMMultiRibbonFillet::~ZIMMultiRibbonFillet() = default;

// Edge specifications

void ZIMMultiRibbonFillet::AppendEdgeFillet(ZIMEdgeRibbon*, const ZIMBlendParams*) { ZIM_NOT_BUILT(); }
void ZIMMultiRibbonFillet::AppendVariableFillet(ZIMEdgeRibbon*, const ZIMBlendParams*) { ZIM_NOT_BUILT(); }
void ZIMMultiRibbonFillet::AppendChamfer(ZIMEdgeRibbon*, const ZIMBlendParams*) { ZIM_NOT_BUILT(); }
void ZIMMultiRibbonFillet::AppendEdgeFilletLazy(double, ZIMEdge*, ZIMBody::ZIMPropagationTypePr3) { ZIM_NOT_BUILT(); }
void ZIMMultiRibbonFillet::AppendEdgeFilletLazy(const ZIMRawColldouble&, const ZIMListPtrZIMEdge&,
                                                ZIMBody::ZIMPropagationTypePr3) {
  ZIM_NOT_BUILT();
}
// Has no return statement, so it depends on the macro not returning, as do the other methods with
// a result below.
bool ZIMMultiRibbonFillet::CompareAndModify(ZIMRibInit*, ZIMEdgeRibbon*) { ZIM_NOT_BUILT(); }
void ZIMMultiRibbonFillet::UpdateSkinOptions(ZIMRibInit*, const ZIMBlendParams*, ZIMBody*, ZIMBody*, bool&) {
  ZIM_NOT_BUILT();
}
void ZIMMultiRibbonFillet::ApplyEdgeSkinRule(ZIMRibInit*, const ZIMBlendParams*, ZIMBody*) { ZIM_NOT_BUILT(); }
void ZIMMultiRibbonFillet::AttachSAsToBlendVertexSpec(ZIMEdgeRibbon*, const ZIMBlendParams*) { ZIM_NOT_BUILT(); }
// Taking the unique_ptr by value makes the caller give up ownership, with std::move for a named
// pointer; nothing here moves it on to a member.
void ZIMMultiRibbonFillet::AppendInit(std::unique_ptr<ZIMRibInit>) { ZIM_NOT_BUILT(); }

// Options and results

void ZIMMultiRibbonFillet::AddLimitingElement(ZIMBody*, ZIMDomain*, short, bool) { ZIM_NOT_BUILT(); }
int ZIMMultiRibbonFillet::GetNumberOfLimitingElements() { ZIM_NOT_BUILT(); }
void ZIMMultiRibbonFillet::GetLimitingElement(int, double, ZIMBody*&, short&, ZIMQRXJournalList*, ZIMListPtrZIMBody*,
                                              ZIMRawCollint*, double*) {
  ZIM_NOT_BUILT();
}
void ZIMMultiRibbonFillet::GetInputBodyList(ZIMListPtrZIMBody*) const { ZIM_NOT_BUILT(); }
// The pointer is taken by reference, so the signature lets a const method replace the caller's own
// pointer.
void ZIMMultiRibbonFillet::UpdateInputBody(ZIMBody*&) const { ZIM_NOT_BUILT(); }
bool ZIMMultiRibbonFillet::IsFilletVariable() { ZIM_NOT_BUILT(); }
void ZIMMultiRibbonFillet::GetCuttingInfosOnSupport(ZIMRawCollint&, ZIMListPtrZIMCell&, ZIMRawCollint&) const {
  ZIM_NOT_BUILT();
}

// Stored skin faces and watched objects

void ZIMMultiRibbonFillet::AddSkinFace(ZIMFace*, short, short) { ZIM_NOT_BUILT(); }
void ZIMMultiRibbonFillet::AddSkinFaces(const ZIMListPtrZIMFace&, const ZIMRawCollint&, short) { ZIM_NOT_BUILT(); }
void ZIMMultiRibbonFillet::GetStoredSkinFaces(ZIMListPtrZIMFace&, ZIMRawCollint&, short) const { ZIM_NOT_BUILT(); }
void ZIMMultiRibbonFillet::AppendObjectToWatch(ZIMGeometry*) { ZIM_NOT_BUILT(); }
void ZIMMultiRibbonFillet::ClearObjectsToWatch() { ZIM_NOT_BUILT(); }
