#include "ribbon/propagation/ZIMTopRibCompletionPropagator.h"

#include <memory>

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
  const int side = macroTool->GetSideToKeep(support) == 1 ? kBackward : kForward;
  auto extraction = std::make_unique<ZIMTopRibExtractAndComplete>(_Ribbon, _Config);
  _CompletedSupport = support;
  extraction->SetInput(support, first, last, dir, side);
  extraction->SetForbiddenFacesForExtrRib(&_ForbiddenFaces);
  extraction->Run();
  _CandidateCell = extraction->GetCandidateCell();
  if (!_CandidateCell) return false;

  // Cut the ribbon where the prolongation leaves the track.
  auto* track = ZIMCast<ZIMEdge>(ribbon.GetNuplet(first)->GetTrack(support));
  ZIM_RETURN_IF_NULL(track, false);
  const ZIMCrvParam param = extraction->GetParamOnCutEdge();
  // A parameter that no section of the range holds is an inconsistency of the ribbon, which Split reports.
  const int cut = ribbon.FindNupletFromParam(first, last, support, track, param);
  int before = 0;
  int after = 0;
  const bool isSplit = ribbon.Split(cut, param, support, before, after, false, nullptr, true);

  // The end there gets the vertex where the prolongation meets the track.
  ZIMVertex* reached = extraction->GetContact().GetEndVertex();
  ZIM_RETURN_IF_NULL(reached && reached->GetMacroPoint(), false);
  ZIMBody* body = ribbon.GetCreationBody();
  ZIM_RETURN_IF_NULL(body, false);
  ZIMVertex* vertex = body->CreateVertex(body->GetFactory()->CreateMacroPoint(reached->GetMacroPoint()->GetPoints()));
  ZIM_RETURN_IF_NULL(vertex, false);

  int completed = 0;
  if (isSplit || before != 0)
    completed = dir == kForward ? before : before + 1;
  else if (after != 0)
    completed = dir == kForward ? after - 1 : after;
  ZIM_RETURN_IF_NULL(completed != 0, false);

  ZIMCell* contactCell = extraction->GetExtrapolationContactCell();
  ZIMTopRibNuplet* section = ribbon.GetNuplet(completed);
  ZIMVertex* end = section->GetEndVertex(dir, support);
  if (isSplit || !end) {
    section->SwapEndVertex(vertex, support, dir);
    if (ribbon.HasIndex(completed + dir)) {
      ZIMTopRibNuplet* neighbour = ribbon.GetNuplet(completed + dir);
      neighbour->SwapEndVertex(vertex, support, -dir);
      neighbour->SetExtrapolationContactCell(-dir, support, contactCell, false, nullptr, false);
    }
  } else if (end->GetMacroPoint() != reached->GetMacroPoint()) {
    // The new vertex carries the points of the reached one: an end that shares them is already there.
    ZIMTopologicalOperator topOperator(ribbon.GetFactory(), ZIMTopData(_Config), body);
    topOperator.MergeVertices(end, vertex);
  }
  section->SetExtrapolationContactCell(dir, support, contactCell, false, nullptr, false);
  section->SetCompletionRibbon(dir, extraction->TakeRelimitationRibbon());
  section->SetLinkCell(dir, extraction->GetContact().GetLinkCell(), support);
  section->SetContactType(dir, kContactOnBorder, support);

  // Ordinary propagation goes on from the cell beyond the border.
  ZIMTopRibSupCand* candidates = section->GetSupCand(dir, support);
  ZIM_RETURN_IF_NULL(candidates, false);
  auto next = std::make_unique<ZIMTopRibSupport>(*section->GetSupp(support));
  next->SetSuppCell(_CandidateCell);
  next->SetEquivalentSuppCell(extraction->GetOutSuppCell());
  ZIMDomain* domain = macroTool->GetSupportDomain(support, nullptr, 0);
  const int orientation =
      (domain ? domain->GetCellOrientation(_CandidateCell) : 0) * macroTool->GetSupportOrientation(support, 0);
  ZIM_RETURN_IF_NULL(domain && (orientation == 1 || orientation == -1), false);
  if (next->GetOrientation() != orientation) next->SwitchOrientation();
  candidates->AddIfNew(std::move(next), 0);

  _CompletedNuplet = completed;
  MarkCompleted(ribbon, completed, dir);
  return true;
}
