// Checks around the fillet relimitation: the pairing of ribbon contacts on sharp edges, and the warning on closed loops
// that reach no support.

#include <vector>

#include "base/faults.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/relimitation/ZIMLocalSelection.h"
#include "fillet/relimitation/ZIMRlmBlend.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/ZIMBody.h"

namespace {

/// The skin ribbon that a relimitation ribbon relimits; null for anything else.
ZIMTopRib* SkinOf(ZIMTopRib* iRib) {
  auto* relimitation = ToRlmRib(iRib);
  return relimitation ? relimitation->GetRibToRelimit() : nullptr;
}

/// Whether a ribbon of one loop relimits the same skin ribbon as a ribbon of the other.
bool ShareASkin(const ZIMListPtrZIMTopRib& iLoop, const ZIMListPtrZIMTopRib& iOther) {
  for (ZIMTopRib* ribbon : iLoop)
    for (ZIMTopRib* other : iOther)
      if (SkinOf(ribbon) && SkinOf(ribbon) == SkinOf(other)) return true;
  return false;
}

/// Moves each loop into the first earlier loop that shares a skin ribbon with it; the loop moved stays, empty.
void MergeLoopsSharingASkin(std::vector<ZIMListPtrZIMTopRib>& ioLoops) {
  for (std::size_t later = 1; later < ioLoops.size(); ++later)
    for (std::size_t earlier = 0; earlier < later; ++earlier) {
      if (!ShareASkin(ioLoops[later], ioLoops[earlier])) continue;
      ioLoops[earlier].Append(ioLoops[later]);
      ioLoops[later].RemoveAll();
      break;
    }
}

}  // namespace

void ZIMRlmBlend::UpdateListeOfContactsBetweenRibbons(ZIMBlendRib* iRib,
                                                      std::vector<std::unique_ptr<ZIMLocalSelection>>& ioSelections,
                                                      const ZIMSupContactList& iContacts, const ZIMRawCollint& iIndices,
                                                      const ZIMRawCollint& iDirs, const ZIMRawCollint& iData) {
  for (int index = 1; index <= iContacts.Size(); ++index) {
    const ZIMSupContact* contact = iContacts[index].get();
    if (!contact) ThrowRibbonInternalError();
    ZIMCell* link = contact->GetLinkCell();
    ZIMCell* base = contact->GetBaseCell();
    const bool atEnd = iDirs[index] == kForward;

    // The selection of that link cell whose side of this contact is still free, from another face.
    ZIMLocalSelection* selection = nullptr;
    for (const std::unique_ptr<ZIMLocalSelection>& candidate : ioSelections) {
      if (candidate->GetFirstLinkCell() != link && candidate->GetSecondLinkCell() != link) continue;
      const bool fits = atEnd ? !candidate->GetFirstRib() && candidate->GetSecondBaseCell() != base
                              : !candidate->GetSecondRib() && candidate->GetFirstBaseCell() != base;
      if (fits) {
        selection = candidate.get();
        break;
      }
    }
    if (!selection) selection = ioSelections.emplace_back(std::make_unique<ZIMLocalSelection>()).get();

    if (atEnd && !selection->GetFirstRib()) {
      selection->SetFirstRib(iRib);
      selection->SetFirstLinkCell(link);
      selection->SetFirstBaseCell(base);
      selection->SetFirstNupletIndex(iIndices[index]);
      selection->SetFirstContactData(iData[index]);
    } else if (!atEnd && !selection->GetSecondRib()) {
      selection->SetSecondRib(iRib);
      selection->SetSecondLinkCell(link);
      selection->SetSecondBaseCell(base);
      selection->SetSecondNupletIndex(iIndices[index]);
      selection->SetSecondContactData(iData[index]);
    }
  }
}

void ZIMRlmBlend::WarningNoContactOnASupport() {
  if (GetWarningMode() != kCollectWarnings) return;

  // The loops round one skin ribbon are one loop for this warning.
  std::vector<ZIMListPtrZIMTopRib> loops = GetAllRelimitationLoops();
  MergeLoopsSharingASkin(loops);

  for (const ZIMListPtrZIMTopRib& loop : loops) {
    if (loop.IsEmpty()) continue;
    auto* first = ToRlmRib(loop[1]);
    if (!first) ThrowRibbonInternalError();
    ZIMListPtrZIMRlmRib visited;
    ZIMRlmRib* last = nullptr;
    if (GetNextRibs(kForward, first, visited, last)) continue;
    bool sameScar = true;
    for (ZIMTopRib* ribbon : loop) {
      auto* relimitation = ToRlmRib(ribbon);
      if (!relimitation) ThrowRibbonInternalError();
      sameScar = sameScar && relimitation->GetNumScar() == first->GetNumScar();
    }
    if (!sameScar) continue;
    ZIMListPtrZIMBody bodies;
    for (ZIMTopRib* ribbon : loop) ribbon->CreateBodiesWithTracksOnSupport(1, bodies, true);
    if (bodies.IsEmpty()) continue;
    const ZIMQRXDiagnosis warning("TopOpInRelimitationNoContactOnASupport_6119");
    warning.SetLocation(bodies);
    AppendWarning(warning);
  }
}
