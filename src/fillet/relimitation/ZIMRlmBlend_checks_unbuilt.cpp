// Operations that are declared but not written yet: journal naming, sharp edges, ribbon ends, checks and vertex blends.

#include "base/faults.h"
#include "fillet/relimitation/ZIMLocalSelection.h"
#include "fillet/relimitation/ZIMRlmBlend.h"

void ZIMRlmBlend::CheckAndModifyBlendRibsLength(const ZIMListPtrZIMBlendRib&) { ZIM_NOT_BUILT(); }
void ZIMRlmBlend::UpdateListeOfContactsBetweenRibbons(ZIMBlendRib*, std::vector<std::unique_ptr<ZIMLocalSelection>>&,
                                                      const ZIMSupContactList&, const ZIMRawCollint&,
                                                      const ZIMRawCollint&, const ZIMRawCollint&) {
  ZIM_NOT_BUILT();
}
bool ZIMRlmBlend::CheckContinuityForIgnoreSharpEdge(ZIMLocalSelection*) { ZIM_NOT_BUILT(); }
void ZIMRlmBlend::WarningNoContactOnASupport() { ZIM_NOT_BUILT(); }
void ZIMRlmBlend::CheckSupportRibsCollisionWithTraces() { ZIM_NOT_BUILT(); }
bool ZIMRlmBlend::RemoveOutEndings() { ZIM_NOT_BUILT(); }
void ZIMRlmBlend::UnsetFreeDirections(const ZIMListPtrZIMRlmRib&, const ZIMRawCollint&) { ZIM_NOT_BUILT(); }
void ZIMRlmBlend::ConvertRibAndDirToVertex(const ZIMListPtrZIMRlmRib&, const ZIMRawCollint&, ZIMListPtrZIMVertex&) {
  ZIM_NOT_BUILT();
}
void ZIMRlmBlend::ConvertVertexToRibAndDir(const ZIMListPtrZIMVertex&, ZIMListPtrZIMRlmRib&, ZIMRawCollint&) {
  ZIM_NOT_BUILT();
}
void ZIMRlmBlend::GetCellsToFollowAndCheckAfterSewing(ZIMListPtrZIMCell*) { ZIM_NOT_BUILT(); }
void ZIMRlmBlend::AddNonRlmFaces(ZIMRlmNuplet*, ZIMBlendMacroTool*, ZIMListPtrZIMFace&) { ZIM_NOT_BUILT(); }

int ZIMRlmBlend::ComputeVertexBlending(ZIMBody*, ZIMShell*, ZIMQRXJournalList*) { ZIM_NOT_BUILT(); }
void ZIMRlmBlend::AddVertexBlendingFaceIntoShell() { ZIM_NOT_BUILT(); }
void ZIMRlmBlend::CleanVertexBlendingCuttings() { ZIM_NOT_BUILT(); }
