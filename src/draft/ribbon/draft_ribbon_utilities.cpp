#include "draft/ribbon/draft_ribbon_utilities.h"

#include <vector>

#include "base/faults.h"
#include "draft/ribbon/ZIMDrftRib.h"
#include "relimitation/loop/ZIMBlendRlm.h"
#include "relimitation/ribbons/ZIMRlmInNuplet.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "topology/bad_topology.h"

namespace {

/// More steps than this along the chain of ribbons whose sections moved means that the chain loops.
constexpr int kMaxTransferSteps = 100;

/// What the batch sets aside while the new ribbons are judged: the ribbons grown from initial sections, and the
/// connexions among them, as pairs.
struct SetAside {
  ZIMListPtrZIMRlmRib ribs;
  ZIMListPtrZIMRlmRib connexionFirsts;
  ZIMListPtrZIMRlmRib connexionSeconds;
};

/// Whether the ribbon grew from an initial section: one of its in-sections has one.
bool IsGrownFromInitialSection(const ZIMRlmRib* iRib) {
  for (int index = 1; index <= iRib->GetSize(); ++index) {
    const ZIMRlmNuplet* section = iRib->GetRlmNuplet(index);
    if (section && section->GetRlmType() == kSolIn &&
        static_cast<const ZIMRlmInNuplet*>(section)->GetInitialNuplet() != nullptr)
      return true;
  }
  return false;
}

/// Takes the ribbons grown from initial sections out of the relimitation, with their connexions among them; from the
/// first connexion that joins one of them to another ribbon, every ribbon and connexion.
SetAside SetAsideInitialRibs(ZIMBlendRlm& ioRelimitation) {
  SetAside aside;
  for (int index = 1; index <= ioRelimitation.GetNumberOfRibs(); ++index) {
    ZIMRlmRib* rib = ioRelimitation.GetRlmRib(index);
    if (rib && IsGrownFromInitialSection(rib)) aside.ribs.Append(rib);
  }
  bool isMixed = false;
  for (int connexion = 1; connexion <= ioRelimitation.GetNbConnexion() && !isMixed;) {
    ZIMRlmRib *first = nullptr, *second = nullptr;
    ioRelimitation.GetConnexion(connexion, first, second);
    if (!aside.ribs.Contains(first)) {
      ++connexion;
    } else if (aside.ribs.Contains(second)) {
      aside.connexionFirsts.Append(first);
      aside.connexionSeconds.Append(second);
      ioRelimitation.RemoveConnexion(connexion);
    } else {
      isMixed = true;
    }
  }
  if (isMixed) {
    for (int index = 1; index <= ioRelimitation.GetNumberOfRibs(); ++index)
      aside.ribs.AppendIfAbsent(ioRelimitation.GetRlmRib(index));
    while (ioRelimitation.GetNbConnexion() > 0) {
      ZIMRlmRib *first = nullptr, *second = nullptr;
      ioRelimitation.GetConnexion(1, first, second);
      aside.connexionFirsts.Append(first);
      aside.connexionSeconds.Append(second);
      ioRelimitation.RemoveConnexion(1);
    }
  }
  for (ZIMRlmRib* rib : aside.ribs) ioRelimitation.RemoveRib(rib);
  return aside;
}

/// Puts the ribbons set aside back, with their connexions.
void Restore(ZIMBlendRlm& ioRelimitation, const SetAside& iAside) {
  for (ZIMRlmRib* rib : iAside.ribs) ioRelimitation.Append(rib);
  if (iAside.connexionFirsts.Size() != iAside.connexionSeconds.Size()) ThrowBadTopology();
  for (int index = 1; index <= iAside.connexionFirsts.Size(); ++index)
    ioRelimitation.SetConnexion(iAside.connexionFirsts[index], iAside.connexionSeconds[index]);
}

/// Whether the ribbon holds one of the sections iHeld that lies on the relimiting and skin faces of iSection.
bool HoldsSectionOnFacesOf(ZIMRlmRib& iRib, const ZIMRlmNuplet* iSection, const ZIMListPtrZIMTopRibNuplet& iHeld) {
  for (ZIMTopRibNuplet* held : iHeld) {
    const auto* heldSection = static_cast<const ZIMRlmNuplet*>(held);
    if (heldSection->GetRlmFace() != iSection->GetRlmFace() || heldSection->GetSkinFace() != iSection->GetSkinFace())
      continue;
    if (iRib.Contains(held, nullptr, ZIMTopRib::kIgnoreConfusion, 0, 0, nullptr, false)) return true;
  }
  return false;
}

/// Drops, and deletes, the new ribbons that hold a section of a ribbon already in the relimitation. False at a null
/// entry.
bool RemoveRedundantRibs(ZIMListPtrZIMRlmRib& ioNewRibs, const ZIMBlendRlm& iRelimitation) {
  ZIMListPtrZIMTopRibNuplet sections;
  for (int index = 1; index <= iRelimitation.GetNumberOfRibs(); ++index) {
    const ZIMRlmRib* rib = iRelimitation.GetRlmRib(index);
    // A ribbon without sections has no start.
    if (!rib || rib->GetStartOfRib() == 0) continue;
    for (int position = rib->GetStartOfRib(); position <= rib->GetEndOfRib(); ++position)
      sections.Append(rib->GetRlmNuplet(position));
  }
  ZIMListPtrZIMRlmRib redundant;
  for (ZIMRlmRib* rib : ioNewRibs) {
    ZIM_RETURN_IF_NULL(rib, false);
    for (int position = 1; position <= rib->GetSize() && !redundant.Contains(rib); ++position)
      if (HoldsSectionOnFacesOf(*rib, rib->GetRlmNuplet(position), sections)) redundant.Append(rib);
  }
  for (ZIMRlmRib* rib : redundant) {
    ioNewRibs.RemoveEvery(rib);
    delete rib;
  }
  return true;
}

/// Appends the new ribbons and judges both their ends. False at a null entry.
bool AppendAndJudge(ZIMListPtrZIMRlmRib& iNewRibs, ZIMBlendRlm& ioRelimitation, ZIMDrftRib* iDraftRibbon,
                    bool iEndFlag) {
  const int nbHeld = ioRelimitation.GetNumberOfRibs();
  for (int index = 1; index <= iNewRibs.Size(); ++index) {
    ZIMRlmRib* rib = iNewRibs[index];
    ZIM_RETURN_IF_NULL(rib, false);
    if (iDraftRibbon) iDraftRibbon->UpdateRibToRelimit(rib);
    ioRelimitation.Append(rib);
    for (int end : {kAtStart, kAtEnd}) {
      const int verdict = ioRelimitation.CheckIfEnded(nbHeld + index, end, iEndFlag, false);
      if (verdict != ZIMBlendRlm::kEndConnected && verdict != ZIMBlendRlm::kEndClosed) continue;
      rib->UnsetFreeDir(end);
      rib->SetTouched();
    }
  }
  return true;
}

/// The ribbon whose sections the given one's ended in, following the moves made so far.
ZIMRlmRib* FollowTransfers(ZIMRlmRib* iRib, const ZIMListPtrZIMRlmRib& iFrom, const ZIMListPtrZIMRlmRib& iTo) {
  ZIMRlmRib* rib = iRib;
  for (int step = 0; const int position = iFrom.Locate(rib); ++step) {
    if (step >= kMaxTransferSteps) ThrowBadTopology();
    rib = iTo[position];
  }
  return rib;
}

/// Merges the ribbons that the connexions made since iNbOldConnexions join, and connects what is left in a chain.
void MergeAlongNewConnexions(ZIMBlendRlm& ioRelimitation, int iNbOldConnexions) {
  const int nbRibs = ioRelimitation.GetNumberOfRibs();
  std::vector<int> previous(static_cast<std::size_t>(nbRibs), -1), next(static_cast<std::size_t>(nbRibs), -1);
  ZIMListPtrZIMRlmRib transferredFrom, transferredTo;
  const auto positionOf = [&](ZIMRlmRib* iRib) {
    const int position = ioRelimitation.Locate(iRib);
    if (position == 0) ThrowBadTopology();
    return static_cast<std::size_t>(position - 1);
  };
  for (int connexion = 1; connexion <= ioRelimitation.GetNbConnexion(); ++connexion) {
    ZIMRlmRib *first = nullptr, *second = nullptr;
    ioRelimitation.GetConnexion(connexion, first, second);
    if (connexion > iNbOldConnexions) {
      first = FollowTransfers(first, transferredFrom, transferredTo);
      second = FollowTransfers(second, transferredFrom, transferredTo);
      if (first == second) {
        // The ribbon closes on itself: it may grow again both ways.
        first->SetDirection(kAtStart, true);
        first->SetDirection(kAtEnd, true);
        continue;
      }
    }
    const std::size_t firstPosition = positionOf(first), secondPosition = positionOf(second);
    previous[secondPosition] = static_cast<int>(firstPosition);
    next[firstPosition] = static_cast<int>(secondPosition);
    if (connexion <= iNbOldConnexions || !first->TransferNupletsTo(kAtStart, second)) continue;
    transferredFrom.Append(first);
    transferredTo.Append(second);
    previous[secondPosition] = next[firstPosition] = -1;
  }
  std::vector<ZIMRlmRib*> ribs;
  for (int index = 1; index <= nbRibs; ++index) ribs.push_back(ioRelimitation.GetRlmRib(index));
  ioRelimitation.RemoveAllConnexions();
  for (std::size_t index = 0; index < ribs.size(); ++index) {
    if (previous[index] != -1)
      ioRelimitation.SetConnexion(ribs[static_cast<std::size_t>(previous[index])], ribs[index]);
  }
  ioRelimitation.RemoveEmptyRibs();
}

}  // namespace

void UseInitsBlendRlmContainer(ZIMListPtrZIMRlmRib* ioNewRibs, short iSide, ZIMBlendRlm* ioRelimitation,
                               ZIMDrftRib* iDraftRibbon, ZIMListPtrZIMTopRib* ioConvexRibs,
                               ZIMListPtrZIMTopRib* ioConcaveRibs, bool iEndFlag, bool iMerge) {
  ZIM_RETURN_IF_NULL(ioNewRibs && ioRelimitation);
  SetAside aside = SetAsideInitialRibs(*ioRelimitation);
  // Until they go back, the ribbons set aside belong to nobody: an error deletes them, also one of the check or of
  // the merge, which would otherwise lose them.
  bool isComplete = false;
  try {
    const int nbOldConnexions = ioRelimitation->GetNbConnexion();
    // A null new ribbon ends the batch; what was set aside still goes back.
    isComplete = (ioRelimitation->GetNumberOfRibs() <= 1 || RemoveRedundantRibs(*ioNewRibs, *ioRelimitation)) &&
                 AppendAndJudge(*ioNewRibs, *ioRelimitation, iDraftRibbon, iEndFlag);
    if (isComplete && ZIMTopRibObject::GetCheckOption() != 0 && ioRelimitation->GetNbConnexion() > ioNewRibs->Size())
      ThrowBadTopology();
    if (isComplete && iMerge) MergeAlongNewConnexions(*ioRelimitation, nbOldConnexions);
  } catch (const ZIMError&) {
    for (ZIMRlmRib* rib : aside.ribs) delete rib;
    throw;
  }

  ZIMListPtrZIMTopRib* collection = iSide == 1 ? ioConvexRibs : (iSide == -1 ? ioConcaveRibs : nullptr);
  for (int index = 1; isComplete && index <= ioRelimitation->GetNumberOfRibs(); ++index) {
    ZIMRlmRib* rib = ioRelimitation->GetRlmRib(index);
    if (!rib || rib->GetSize() == 0) continue;
    if (iDraftRibbon) iDraftRibbon->UpdateRibToRelimit(rib);
    if (collection) collection->AppendIfAbsent(rib);
  }
  Restore(*ioRelimitation, aside);
}
