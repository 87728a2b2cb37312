// Operations that are declared but not written yet: initial sections, completion of the faces, align mode.

#include "base/faults.h"
#include "relimitation/initialisation/ZIMRelimInit.h"

// Holds placeholder bodies: every method here does nothing but invoke ZIM_NOT_BUILT(), so no
// argument is read, which is why the parameters have no names.
void ZIMRelimInit::CreateInitialRelimNuplets(int, int, std::span<const InitialSection>, const InitialSectionSides&,
                                             InitialSectionRuns&) {
  ZIM_NOT_BUILT();
}

void ZIMRelimInit::CompleteListOfInitialFaces(ZIMListPtrZIMFace&, ZIMLONG32) { ZIM_NOT_BUILT(); }
void ZIMRelimInit::PartingEqNtrlTtmt(ZIMListPtrZIMCell&, ZIMLONG32) { ZIM_NOT_BUILT(); }
void ZIMRelimInit::AddInitFacesForDRL(ZIMListPtrZIMFace&) { ZIM_NOT_BUILT(); }

void ZIMRelimInit::ExtrapolRCFForAlign(double) { ZIM_NOT_BUILT(); }
void ZIMRelimInit::ExtrapolRelimFacesForAlign(const ZIMListPtrZIMEdge&, const ZIMListPtrZIMFace&, const ZIMMathBox&) {
  ZIM_NOT_BUILT();
}
// The bool methods have no return statement, so they count on ZIM_NOT_BUILT() never letting
// control reach the closing brace; running off the end there would be undefined behaviour.
bool ZIMRelimInit::FindElementsOnBoxLimits(const ZIMSurLimits&, double) { ZIM_NOT_BUILT(); }
bool ZIMRelimInit::CreateEdgesOnBoxLimits(const ZIMSurLimits&, int&, ZIMListPtrZIMEdge&, int&, ZIMListPtrZIMEdge&) {
  ZIM_NOT_BUILT();
}
bool ZIMRelimInit::CheckElementsAreOnClosureFrontier() const { ZIM_NOT_BUILT(); }
