// Operations that are declared but not written yet.

#include "relimitation/initialisation/ZIMCreatRlmRib.h"

#include "base/faults.h"
#include "relimitation/ribbons/ZIMRlmRib.h"

// Stores the pointers as given, without a null check or a copy. The members are set before the
// body runs, and they are initialised in the order the class declares them, not the order written
// here. That is harmless because each one depends on a parameter alone.
ZIMCreatRlmRib::ZIMCreatRlmRib(ZIMBody* iCreationBody, ZIMBody* iInitialBody, ZIMShell* iRelimitingShell,
                               ZIMShell* iSkinShell, short iShellOrientation, short iSide, bool iConnect)
    : _CreationBody(iCreationBody),
      _InitialBody(iInitialBody),
      _RelimitingShell(iRelimitingShell),
      _SkinShell(iSkinShell),
      _Side(iSide),
      _Connects(iConnect),
      _ShellOrientation(iShellOrientation) {
  ZIM_NOT_BUILT();
}
ZIMCreatRlmRib::~ZIMCreatRlmRib() { ZIM_NOT_BUILT(); }
void ZIMCreatRlmRib::SetParting(ZIMParting*, bool) { ZIM_NOT_BUILT(); }
void ZIMCreatRlmRib::SetDraftRibbon(ZIMDrftRib*) { ZIM_NOT_BUILT(); }
// The operations with a pointer result contain no return, so no caller can be handed a pointer
// from here, not even null, unless ZIM_NOT_BUILT() is changed together with them.
ZIMSoftwareConfiguration* ZIMCreatRlmRib::GetSoftwareConfiguration() const { ZIM_NOT_BUILT(); }
void ZIMCreatRlmRib::Run() { ZIM_NOT_BUILT(); }
ZIMRlmRib* ZIMCreatRlmRib::GetFirstAndSoleRlmRib() const { ZIM_NOT_BUILT(); }
void ZIMCreatRlmRib::GetInitialRlmNupletsLists(ZIMArrayOfNupletsLists&, int&, ZIMRawCollint&, ZIMRawCollint&) {
  ZIM_NOT_BUILT();
}
ZIMListPtrZIMRlmRib* ZIMCreatRlmRib::GetInitialRibsContainer(bool&, bool&) { ZIM_NOT_BUILT(); }
void ZIMCreatRlmRib::Clean() { ZIM_NOT_BUILT(); }
void ZIMCreatRlmRib::ResetData() { ZIM_NOT_BUILT(); }
void ZIMCreatRlmRib::UpdateInitRibbons() { ZIM_NOT_BUILT(); }
