// Operations that are declared but not written yet: the support relimitation, the punches and the support ribbons.

#include "base/faults.h"
#include "fillet/relimitation/ZIMRlmBlend.h"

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
