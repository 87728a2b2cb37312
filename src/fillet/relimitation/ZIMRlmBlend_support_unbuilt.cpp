// Operations that are declared but not written yet: the support relimitation, the punches and the support ribbons.

#include "base/faults.h"
#include "fillet/relimitation/ZIMRlmBlend.h"

bool ZIMRlmBlend::CompleteSupportRelimitation(ZIMListPtrZIMRlmRib&, ZIMRawCollint&, ZIMRawCollint&,
                                              const ZIMBlendParams*) {
  ZIM_NOT_BUILT();
}
bool ZIMRlmBlend::SupportRelimitationWithSkinRelimRibbon(int, ZIMRlmRib*, int, ZIMListPtrZIMRlmRib&, ZIMRawCollint&,
                                                         ZIMRawCollint&, ZIMFilletRlmPunch*) {
  ZIM_NOT_BUILT();
}
bool ZIMRlmBlend::SupportRelimitationWithNonSkinRelimRibbon(ZIMRlmRib*, ZIMRlmRib*, ZIMFilletRlmPunch*) {
  ZIM_NOT_BUILT();
}
bool ZIMRlmBlend::CompleteSupportRelimitation(ZIMRlmRib*, int, const ZIMBlendParams*, int, const ZIMMathVector*,
                                              const ZIMMathVector*, ZIMRlmRib*, const ZIMSupContactList*,
                                              ZIMFilletRlmPunch*) {
  ZIM_NOT_BUILT();
}
bool ZIMRlmBlend::CompletePunchRelimitationOfSupports(ZIMFilletRlmPunch*) { ZIM_NOT_BUILT(); }
bool ZIMRlmBlend::InactiveSupportRib(ZIMRlmRib*, int) { ZIM_NOT_BUILT(); }
bool ZIMRlmBlend::IncompleteRelim(ZIMRlmRib*, ZIMRlmRib*) { ZIM_NOT_BUILT(); }
bool ZIMRlmBlend::ConfusedWithFreeBrdrOfSupport(ZIMRlmRib*, int) { ZIM_NOT_BUILT(); }
void ZIMRlmBlend::GetGeoDirection(ZIMRlmRib*, int, ZIMMathVector&, ZIMMathVector&) { ZIM_NOT_BUILT(); }

void ZIMRlmBlend::CreateWireOnSupport(ZIMQRXJournalList*, int, ZIMListPtrZIMDomain&, const ZIMListPtrZIMRlmRib*) {
  ZIM_NOT_BUILT();
}
void ZIMRlmBlend::GetSplittingCell(int, ZIMListPtrZIMCell&, ZIMRawCollint&, ZIMListPtrZIMRlmRib&, bool) {
  ZIM_NOT_BUILT();
}
void ZIMRlmBlend::UnsetCutting(int, bool, bool, bool, bool) { ZIM_NOT_BUILT(); }
void ZIMRlmBlend::UnsetCutting(const ZIMListPtrZIMRlmRib&, bool, bool, bool, bool) { ZIM_NOT_BUILT(); }
void ZIMRlmBlend::GetAllBadFacesForSplittingEdge(ZIMBody*, ZIMSoftwareConfiguration*, ZIMEdge*, ZIMShell*, short,
                                                 ZIMListPtrZIMFace&) {
  ZIM_NOT_BUILT();
}
