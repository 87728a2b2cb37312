// Operations of the fillet ribbon that are declared but not written yet: export, splits, faces and transversal edges.

#include "base/faults.h"
#include "fillet/blend/ZIMBlendRib.h"

// Export and its range
bool ZIMBlendRib::PartToExport(int, int&, int&, int&, bool, bool, bool, int, bool, ZIMTopRibPropagation, bool) {
  ZIM_NOT_BUILT();
}
bool ZIMBlendRib::IsSynchronousStop(ZIMBlendNuplet*, int, ZIMTopRibSupCand*) { ZIM_NOT_BUILT(); }
void ZIMBlendRib::ExtendRibbonUntilLastOutOutNupletInBothDirection() { ZIM_NOT_BUILT(); }

// Sides and skin utilities
void ZIMBlendRib::SetTrackEdgesSharpness(ZIMQRXJournalList*) { ZIM_NOT_BUILT(); }

// Hermetisation and transversal edges
void ZIMBlendRib::InitForHermetisation(const ZIMRibHermetisationEnd&, const ZIMRibHermetisationEnd&, int, int, int,
                                       ZIMBlendGeoNuplet*, ZIMBlendNuplet*, ZIMBlendNuplet*, ZIMCrvParam&,
                                       ZIMCrvParam&) {
  ZIM_NOT_BUILT();
}
bool ZIMBlendRib::UpdateAfterHermetisation(ZIMGeoFactory*, const ZIMRibHermetisationEnd&, const ZIMRibHermetisationEnd&,
                                           int, int, ZIMBlendNuplet*, ZIMBlendNuplet*, const std::array<ZIMPCurve*, 4>&,
                                           std::array<ZIMSurParam, 4>&) {
  ZIM_NOT_BUILT();
}
bool ZIMBlendRib::UpdateAfterHermetisationNew(ZIMGeoFactory*, const ZIMRibHermetisationEnd&,
                                              const ZIMRibHermetisationEnd&, int, int, ZIMBlendNuplet*, ZIMBlendNuplet*,
                                              const std::array<ZIMPCurve*, 4>&, std::array<ZIMSurParam, 4>&) {
  ZIM_NOT_BUILT();
}
void ZIMBlendRib::GetTransEdgeHermetisation(ZIMGeoFactory*, ZIMSurface*, const std::array<ZIMSurParam, 4>&, int,
                                            const std::array<bool, 2>&, int, ZIMPLine*&, std::array<ZIMCrvLimits, 4>&) {
  ZIM_NOT_BUILT();
}
bool ZIMBlendRib::HermetiseTransversalEdge(ZIMGeoFactory*, int, int, int, int, int, int, ZIMEdge*) { ZIM_NOT_BUILT(); }
void ZIMBlendRib::AnalyseTransversalEdge(ZIMEdge*, bool, const std::array<ZIMSurface*, 2>*, std::optional<double>,
                                         std::optional<double>) const {
  ZIM_NOT_BUILT();
}
void ZIMBlendRib::RecordCreatedTransversalEdges(ZIMQRXJournalList*, ZIMListPtrZIMEdge&) { ZIM_NOT_BUILT(); }
void ZIMBlendRib::GetTransversalEdges(ZIMListPtrZIMEdge&) { ZIM_NOT_BUILT(); }
