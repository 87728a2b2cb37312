// Operations that are declared but not written yet: the boundary loops.

#include "relimitation/initialisation/ZIMRelimInit.h"

#include "base/faults.h"
#include "relimitation/initialisation/ZIMRelimCandidateFaces.h"

// Holds the constructor, the destructor and the boundary-loop operations of the class, each with a
// body that consists of ZIM_NOT_BUILT() alone. The constructor is the one place where state is
// set: its initialiser list copies the six arguments into members before the body reaches the
// macro. Members are initialised in the order in which the class declares them, not in the order
// written here, which is harmless because each takes its value from a parameter and none from
// another member.
ZIMRelimInit::ZIMRelimInit(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, ZIMParting* iParting,
                           bool iPartingEqualsNeutral, bool iWithCoveredFaces, bool iSecondary)
    : _Body(iBody),
      _Parting(iParting),
      _IsPartingEqualToNeutral(iPartingEqualsNeutral),
      _WithCoveredFaces(iWithCoveredFaces),
      _IsSecondary(iSecondary),
      _Config(iConfig) {
  ZIM_NOT_BUILT();
}
ZIMRelimInit::~ZIMRelimInit() { ZIM_NOT_BUILT(); }
void ZIMRelimInit::SetRlmMacroTools(ZIMRlmMacroTool*, ZIMRlmMacroTool*) { ZIM_NOT_BUILT(); }
void ZIMRelimInit::SetRlmRibs(ZIMListPtrZIMTopRib*, ZIMListPtrZIMTopRib*) { ZIM_NOT_BUILT(); }
void ZIMRelimInit::SetReplacingFacesBijection(const ZIMListPtrZIMFace&, const ZIMListPtrZIMFace&) { ZIM_NOT_BUILT(); }
void ZIMRelimInit::SetRelimInitType(short, RelimInitType) { ZIM_NOT_BUILT(); }
// RelimInitType is nested in the class, so the return type needs the ZIMRelimInit:: prefix; inside
// the parameter list, as in SetRelimInitType, the class scope is already open and the short name
// is enough.
ZIMRelimInit::RelimInitType ZIMRelimInit::GetRelimInitType(short) const { ZIM_NOT_BUILT(); }
ZIMRlmMacroTool* ZIMRelimInit::GetMacroTool(short) const { ZIM_NOT_BUILT(); }

void ZIMRelimInit::InitializeRelimitationData(ZIMBody*, ZIMShell*, ZIMShell*, short, const ZIMListPtrZIMTopRibSupport*,
                                              const ZIMListPtrZIMEdge*, short, bool) {
  ZIM_NOT_BUILT();
}
// Overload for a ZIMDrftRib: the type of the first argument and the count of three parameters
// instead of eight tell it from the one above.
void ZIMRelimInit::InitializeRelimitationData(ZIMDrftRib*, const ZIMListPtrZIMTopRibSupport*,
                                              const ZIMListPtrZIMEdge*) {
  ZIM_NOT_BUILT();
}
void ZIMRelimInit::FreeRelimitationData() { ZIM_NOT_BUILT(); }
// Like the other operations here that return a value, it has no return statement, so the macro
// must not let control run past it.
ZIMRelimCandidateFaces* ZIMRelimInit::GetLoop(LoopKind, int) const { ZIM_NOT_BUILT(); }
ZIMListPtrZIMRelimCandidateFaces ZIMRelimInit::GetLoops(LoopKind) const { ZIM_NOT_BUILT(); }
void ZIMRelimInit::GetFacesOfConnectedArea(int, ZIMListPtrZIMFace&) const { ZIM_NOT_BUILT(); }

void ZIMRelimInit::AddContactRelimCandidatesToMacroTool(short) { ZIM_NOT_BUILT(); }
void ZIMRelimInit::AddFreeRelimCandidatesToMacroTool(short) { ZIM_NOT_BUILT(); }
void ZIMRelimInit::AddIsotoInfoForOutNupletToMacroTool(short) { ZIM_NOT_BUILT(); }

void ZIMRelimInit::GetListsOfRelimCandidateFaces(const ZIMListPtrZIMTopRibSupport*, const ZIMListPtrZIMEdge*, short) {
  ZIM_NOT_BUILT();
}
void ZIMRelimInit::GetRelimCandidateFaces(const ZIMRawCollint&, const ZIMRawCollint&, const ZIMRawCollint&,
                                          const ZIMListPtrZIMCell&, ZIMLONG32, ZIMLONG32, ZIMLONG32, LoopKind, short) {
  ZIM_NOT_BUILT();
}
void ZIMRelimInit::ChooseBoundedFaces(ZIMEdge*, ZIMListPtrZIMFace&, ZIMLONG32, ZIMLONG32) { ZIM_NOT_BUILT(); }
void ZIMRelimInit::RemoveNonAdjLoopsFromRelimInit() { ZIM_NOT_BUILT(); }
void ZIMRelimInit::SetNoThrowOnSurfacicRCFs() { ZIM_NOT_BUILT(); }
void ZIMRelimInit::SetConnectedAreas(const ZIMRawCollint&, const ZIMListPtrZIMCell&) { ZIM_NOT_BUILT(); }
