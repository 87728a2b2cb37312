// Operations that are declared but not written yet: the sources of the initial relimitation faces.

#include "relimitation/initialisation/ZIMCreatRlmRibOnClosedRibbon.h"

#include "base/faults.h"

// Hands every argument but the face list to the base class, whose constructor runs completely
// before this body starts. The list stays unnamed because nothing here reads it, so its faces
// leave no trace in the object.
ZIMCreatRlmRibOnClosedRibbon::ZIMCreatRlmRibOnClosedRibbon(ZIMBody* iCreationBody, ZIMBody* iInitialBody,
                                                           ZIMShell* iRelimitingShell, ZIMShell* iSkinShell,
                                                           short iShellOrientation, const ZIMListPtrZIMFace&,
                                                           short iSide, bool iConnect)
    : ZIMCreatRlmRib(iCreationBody, iInitialBody, iRelimitingShell, iSkinShell, iShellOrientation, iSide, iConnect) {
  ZIM_NOT_BUILT();
}
// The base class destructor is entered only after this body has finished normally.
ZIMCreatRlmRibOnClosedRibbon::~ZIMCreatRlmRibOnClosedRibbon() { ZIM_NOT_BUILT(); }
void ZIMCreatRlmRibOnClosedRibbon::SetReplacingFacesBijection(const ZIMListPtrZIMFace&, const ZIMListPtrZIMFace&) {
  ZIM_NOT_BUILT();
}
void ZIMCreatRlmRibOnClosedRibbon::Run() { ZIM_NOT_BUILT(); }
void ZIMCreatRlmRibOnClosedRibbon::Clean() { ZIM_NOT_BUILT(); }
void ZIMCreatRlmRibOnClosedRibbon::ResetData() { ZIM_NOT_BUILT(); }
// This and the other bool operations below have no return statement. They stay well defined only
// as long as ZIM_NOT_BUILT() does not return to them, so a macro that merely logged would not be
// enough.
bool ZIMCreatRlmRibOnClosedRibbon::GetInitFacesFromRuleLine() { ZIM_NOT_BUILT(); }
bool ZIMCreatRlmRibOnClosedRibbon::GetInitFacesFromCandidates() { ZIM_NOT_BUILT(); }
bool ZIMCreatRlmRibOnClosedRibbon::GetInitFacesFromParting() { ZIM_NOT_BUILT(); }
void ZIMCreatRlmRibOnClosedRibbon::GetNecessarySkinFacesForRelim(short, std::optional<ZIMListPtrZIMFace>&,
                                                                 ZIMListPtrZIMFace&) {
  ZIM_NOT_BUILT();
}
bool ZIMCreatRlmRibOnClosedRibbon::ChangeRCFforJunctionIfNeeded() { ZIM_NOT_BUILT(); }
bool ZIMCreatRlmRibOnClosedRibbon::CheckRuleLineAndRCF() { ZIM_NOT_BUILT(); }
void ZIMCreatRlmRibOnClosedRibbon::DeltaClean() { ZIM_NOT_BUILT(); }
void ZIMCreatRlmRibOnClosedRibbon::UpdateInitRibbons() { ZIM_NOT_BUILT(); }
void ZIMCreatRlmRibOnClosedRibbon::UpdateOrientForRlmRib() { ZIM_NOT_BUILT(); }
