#include "ribbon/propagation/ZIMTopRibCompletionPropagator.h"

#include <memory>
#include <optional>

#include "base/faults.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/propagation/ZIMTopRibExtractAndComplete.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

ZIMTopRibCompletionPropagator::ZIMTopRibCompletionPropagator(ZIMTopRib* iRibbon, int iDir,
                                                             ZIMSoftwareConfiguration* iConfig)
    : ZIMTopRibPropagator(iRibbon, iDir, iConfig) {}

void ZIMTopRibCompletionPropagator::SetForbiddenFacesForExtrRib(const ZIMListPtrZIMFace* iFaces) {
  if (iFaces) _ForbiddenFaces = *iFaces;
}

namespace {

/// Marks the sections from iIndex outwards, so that none is offered for completion again.
void MarkCompleted(ZIMTopRib& ioRibbon, int iIndex, int iDir) {
  for (int index = iIndex; ioRibbon.HasIndex(index); index += iDir)
    ioRibbon.GetNuplet(index)->SetAlreadyCompleted(true);
}

/// The range of sections, from the one to complete outwards, that stay off the support.
std::pair<int, int> GetRangeOffSupport(const ZIMTopRib& iRibbon, int iIndex, int iDir, int iSupport, int iSize) {
  int found = 0;
  for (int index = iIndex; iRibbon.HasIndex(index) && found == 0; index += iDir)
    if (iRibbon.GetNuplet(index)->GetSolTypeOnSupport(iSupport) & (kSolIn | kSolConfused)) found = index;
  if (iDir == kForward) return {iIndex, found != 0 ? found - 1 : iSize};
  return {found != 0 ? found + 1 : 1, iIndex};
}

/// The cut of the ribbon where the prolongation leaves the track: whether it split a section, and the sections before
/// and after the cut.
struct ProlongationCut {
  bool isSplit = false;
  int before = 0;
  int after = 0;

  /// The section whose end the prolongation completes; 0 when the cut gave none.
  int Completed(int iDir) const {
    if (isSplit || before != 0) return iDir == kForward ? before : before + 1;
    if (after != 0) return iDir == kForward ? after - 1 : after;
    return 0;
  }
};

/// Cuts the ribbon where the prolongation leaves the track of the range's first section. Nothing, after a report,
/// when that section has no edge track.
std::optional<ProlongationCut> CutAtProlongation(ZIMTopRib& ioRibbon, const ZIMTopRibExtractAndComplete& iExtraction,
                                                 int iFirst, int iLast, int iSupport) {
  auto* track = ZIMCast<ZIMEdge>(ioRibbon.GetNuplet(iFirst)->GetTrack(iSupport));
  ZIM_RETURN_IF_NULL(track, std::nullopt);
  const ZIMCrvParam param = iExtraction.GetParamOnCutEdge();
  // A parameter that no section of the range holds is an inconsistency of the ribbon, which Split reports.
  const int cut = ioRibbon.FindNupletFromParam(iFirst, iLast, iSupport, track, param);
  ProlongationCut result;
  result.isSplit = ioRibbon.Split(cut, param, iSupport, result.before, result.after, false, nullptr, true);
  return result;
}

/// A new vertex of the creation body with the points of the vertex where the prolongation meets the track. Null,
/// reported, when it cannot be made.
ZIMVertex* CopyReachedVertex(ZIMTopRib& iRibbon, ZIMVertex* iReached) {
  ZIM_RETURN_IF_NULL(iReached && iReached->GetMacroPoint(), nullptr);
  ZIMBody* body = iRibbon.GetCreationBody();
  ZIM_RETURN_IF_NULL(body, nullptr);
  ZIMVertex* vertex = body->CreateVertex(body->GetFactory()->CreateMacroPoint(iReached->GetMacroPoint()->GetPoints()));
  ZIM_RETURN_IF_NULL(vertex, nullptr);
  return vertex;
}

/// The completed end takes the new vertex, and the neighbour beyond a split the same; an end of its own that does not
/// share the reached vertex's points merges with it instead. Both learn where the extrapolation touched.
void JoinAtReachedVertex(ZIMTopRib& ioRibbon, int iCompleted, int iDir, int iSupport, bool iIsSplit, ZIMVertex* iVertex,
                         const ZIMVertex* iReached, ZIMCell* iContactCell, ZIMSoftwareConfiguration* iConfig) {
  ZIMTopRibNuplet* section = ioRibbon.GetNuplet(iCompleted);
  ZIMVertex* end = section->GetEndVertex(iDir, iSupport);
  if (iIsSplit || !end) {
    section->SwapEndVertex(iVertex, iSupport, iDir);
    if (ioRibbon.HasIndex(iCompleted + iDir)) {
      ZIMTopRibNuplet* neighbour = ioRibbon.GetNuplet(iCompleted + iDir);
      neighbour->SwapEndVertex(iVertex, iSupport, -iDir);
      neighbour->SetExtrapolationContactCell(-iDir, iSupport, iContactCell, false, nullptr, false);
    }
  } else if (end->GetMacroPoint() != iReached->GetMacroPoint()) {
    // The new vertex carries the points of the reached one: an end that shares them is already there.
    ZIMTopologicalOperator topOperator(ioRibbon.GetFactory(), ZIMTopData(iConfig), ioRibbon.GetCreationBody());
    topOperator.MergeVertices(end, iVertex);
  }
  section->SetExtrapolationContactCell(iDir, iSupport, iContactCell, false, nullptr, false);
}

/// Ordinary propagation goes on from the cell beyond the border: a support on it, oriented as the support domain
/// holds it, becomes a candidate of the section. False, reported, when the section has no candidates or the domain
/// gives no orientation.
bool OfferCellBeyond(ZIMTopRibMacroTool& iMacroTool, ZIMTopRibNuplet& ioSection, int iDir, int iSupport,
                     ZIMCell* iCandidateCell, ZIMCell* iOutSuppCell) {
  ZIMTopRibSupCand* candidates = ioSection.GetSupCand(iDir, iSupport);
  ZIM_RETURN_IF_NULL(candidates, false);
  auto next = std::make_unique<ZIMTopRibSupport>(*ioSection.GetSupp(iSupport));
  next->SetSuppCell(iCandidateCell);
  next->SetEquivalentSuppCell(iOutSuppCell);
  ZIMDomain* domain = iMacroTool.GetSupportDomain(iSupport, nullptr, 0);
  const int orientation =
      (domain ? domain->GetCellOrientation(iCandidateCell) : 0) * iMacroTool.GetSupportOrientation(iSupport, 0);
  ZIM_RETURN_IF_NULL(domain && IsADirection(orientation), false);
  if (next->GetOrientation() != orientation) next->SwitchOrientation();
  candidates->AddIfNew(std::move(next), 0);
  return true;
}

}  // namespace

bool ZIMTopRibCompletionPropagator::Run() {
  ZIM_RETURN_IF_NULL(_Ribbon && IsADirection(_Direction), false);
  ZIMTopRib& ribbon = *_Ribbon;
  const int dir = _Direction;
  ZIMTopRibMacroTool* macroTool = ribbon.GetMacroTool();
  const int size = ribbon.GetSize();

  int support = 0;
  const int index = ribbon.IsToBeCompleted(dir, support);
  ZIM_RETURN_IF_NULL(index != 0, false);
  if (index < 1 || index > size) return false;
  MarkCompleted(ribbon, index, dir);
  if (!macroTool || !macroTool->ReadRibTopOp() || support == 0) return false;

  // Prolong the border of the face that ran out, from the stretch of the ribbon that lies beyond it.
  const auto [first, last] = GetRangeOffSupport(ribbon, index, dir, support, size);
  const int side = macroTool->GetSideToKeep(support) == kSideLeft ? kBackward : kForward;
  auto extraction = std::make_unique<ZIMTopRibExtractAndComplete>(_Ribbon, _Config);
  _CompletedSupport = support;
  extraction->SetInput(support, first, last, dir, side);
  extraction->SetForbiddenFacesForExtrRib(&_ForbiddenFaces);
  extraction->Run();
  _CandidateCell = extraction->GetCandidateCell();
  if (!_CandidateCell) return false;

  const std::optional<ProlongationCut> cut = CutAtProlongation(ribbon, *extraction, first, last, support);
  if (!cut) return false;
  ZIMVertex* reached = extraction->GetContact().GetEndVertex();
  ZIMVertex* vertex = CopyReachedVertex(ribbon, reached);
  if (!vertex) return false;
  const int completed = cut->Completed(dir);
  ZIM_RETURN_IF_NULL(completed != 0, false);

  JoinAtReachedVertex(ribbon, completed, dir, support, cut->isSplit, vertex, reached,
                      extraction->GetExtrapolationContactCell(), _Config);
  ZIMTopRibNuplet* section = ribbon.GetNuplet(completed);
  section->SetCompletionRibbon(dir, extraction->TakeRelimitationRibbon());
  section->SetLinkCell(dir, extraction->GetContact().GetLinkCell(), support);
  section->SetContactType(dir, kContactOnBorder, support);
  if (!OfferCellBeyond(*macroTool, *section, dir, support, _CandidateCell, extraction->GetOutSuppCell())) return false;

  _CompletedNuplet = completed;
  MarkCompleted(ribbon, completed, dir);
  return true;
}
