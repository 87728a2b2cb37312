// Operations of the fillet ribbon that are declared but not written yet: relimitation, end contacts and analyses.

#include "base/faults.h"
#include "fillet/blend/ZIMBlendRib.h"

// Relimitation ribbons along the borders
void ZIMBlendRib::GetNupletOfRlm(ZIMBlendRlm*, const ZIMList<ZIMRlmMacroTool*>&, int, bool) { ZIM_NOT_BUILT(); }
void ZIMBlendRib::ActivateRelimitationIfNecessary(ZIMRlmRib*, int&, int, ZIMBlendNuplet*, int, int,
                                                  const std::array<int, 2>&, int, bool, std::array<ZIMRlmRib*, 4>&,
                                                  bool, std::array<bool, 2>&, int) {
  ZIM_NOT_BUILT();
}
void ZIMBlendRib::CheckIfRlmRibsAreClosed(ZIMBlendRlm*) { ZIM_NOT_BUILT(); }
void ZIMBlendRib::CheckRibbonForImpossibleKeepEdgeRelimitation() { ZIM_NOT_BUILT(); }
void ZIMBlendRib::UpdateMToolRelimTypeForSupports(ZIMBody*) { ZIM_NOT_BUILT(); }
void ZIMBlendRib::SetPointedBecauseOfRlmRibs(ZIMBlendNuplet*, ZIMRlmRib*, ZIMRlmRib*) { ZIM_NOT_BUILT(); }
void ZIMBlendRib::GetRlmRibs(int, int, ZIMListPtrZIMTopRib&) { ZIM_NOT_BUILT(); }

// Relimitation ribbon queries
int ZIMBlendRib::GetSmallestRlmRib(const ZIMRawCollint&, const ZIMListPtrZIMRlmRib&, int) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::HasCompatibleBlendSupport(ZIMTopRib*, int, ZIMTopRib*, int) { ZIM_NOT_BUILT(); }
int ZIMBlendRib::GetSmallestPropagatedRlmRib(const ZIMRawCollint&, const ZIMListPtrZIMRlmRib&) { ZIM_NOT_BUILT(); }
void ZIMBlendRib::UpdateWithReplacedRlmRib(ZIMRlmRib*, ZIMRlmRib*) { ZIM_NOT_BUILT(); }

// Sections under a relimitation ribbon
void ZIMBlendRib::GetRelimitedNuplets(ZIMRlmRib*, int, int&, ZIMListPtrZIMTopRibNuplet&) { ZIM_NOT_BUILT(); }
ZIMBlendNuplet* ZIMBlendRib::GetNupletFromRelimitation(ZIMRlmRib*, int, int&) { ZIM_NOT_BUILT(); }
ZIMEdgeRibbon* ZIMBlendRib::GetSA(ZIMRlmRib*) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::PointingDegeneratedNuplet(ZIMRlmRib*, int) { ZIM_NOT_BUILT(); }

// End contacts
void ZIMBlendRib::GetBlendRibContacts(ZIMSupContactList&, ZIMRawCollint&, ZIMRawCollint&, bool, ZIMRawCollint*) {
  ZIM_NOT_BUILT();
}
void ZIMBlendRib::GetAllBlendRibContacts(ZIMSupContactList&, ZIMRawCollint&, ZIMRawCollint&, bool, ZIMRawCollint*) {
  ZIM_NOT_BUILT();
}
void ZIMBlendRib::GetBlendRibContactsOnSharpEdge(ZIMSupContactList&, ZIMRawCollint&, ZIMRawCollint&, ZIMRawCollint&) {
  ZIM_NOT_BUILT();
}
void ZIMBlendRib::GetEndContacts(int, ZIMSupContactList&, ZIMListPtrZIMFace&, ZIMListPtrZIMRlmRib*, ZIMRawCollint*,
                                 ZIMListPtrZIMRlmRib*, ZIMRawCollint*, ZIMRawCollint*) {
  ZIM_NOT_BUILT();
}
bool ZIMBlendRib::GetEndContactsForClosedRibbon(ZIMSupContactList&, ZIMListPtrZIMFace&, ZIMRawCollint&,
                                                ZIMListPtrZIMRlmRib&, ZIMRawCollint&, ZIMListPtrZIMRlmRib&,
                                                ZIMRawCollint&, bool) {
  ZIM_NOT_BUILT();
}
bool ZIMBlendRib::GetEndContactsOnSupportInDirection(int, int, int, int, ZIMSupContactList&, ZIMListPtrZIMFace&,
                                                     ZIMListPtrZIMRlmRib&, ZIMRawCollint&) {
  ZIM_NOT_BUILT();
}
bool ZIMBlendRib::IsOnFreeEnd(int, ZIMCell*, bool&, ZIMBlendNuplet**) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::CanExtrapolate(int, ZIMCell*) { ZIM_NOT_BUILT(); }
int ZIMBlendRib::GetLastInConsideringSpecMatching(int, int*) { ZIM_NOT_BUILT(); }

// Pointed ends and analyses
bool ZIMBlendRib::CheckIfPointedBlend(int, int&, bool) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::AnalysisForSmallFaces(const ZIMSupContactList&, const ZIMRawCollint&, const ZIMRawCollint&,
                                        ZIMRawCollint&, ZIMListPtrZIMBody&, ZIMListPtrZIMBody&) {
  ZIM_NOT_BUILT();
}
bool ZIMBlendRib::AnalysisForPointedBlends(const ZIMSupContactList&, const ZIMRawCollint&, const ZIMRawCollint&,
                                           ZIMRawCollint&, ZIMListPtrZIMBody&, ZIMListPtrZIMBody&) {
  ZIM_NOT_BUILT();
}
bool ZIMBlendRib::AnalysisForSmoothSharpEdges(const ZIMSupContactList&, const ZIMRawCollint&, const ZIMRawCollint&,
                                              ZIMRawCollint&, ZIMListPtrZIMBody&, ZIMListPtrZIMBody&) {
  ZIM_NOT_BUILT();
}
bool ZIMBlendRib::AnalysisForSnapping(const ZIMSupContactList&, const ZIMRawCollint&, const ZIMRawCollint&,
                                      ZIMRawCollint&, ZIMListPtrZIMBody&, ZIMListPtrZIMBody&) {
  ZIM_NOT_BUILT();
}
bool ZIMBlendRib::AnalysisForStoppedBySingularity(const ZIMSupContactList&, const ZIMRawCollint&, const ZIMRawCollint&,
                                                  ZIMRawCollint&, ZIMListPtrZIMBody&) {
  ZIM_NOT_BUILT();
}
