// The entry points of the search for initial sections: over the orientations of the supports, and over the candidates
// of slots still to be chosen.

#include <iterator>

#include "base/ZIMInlineVector.h"
#include "base/ZIMQRXOutput.h"
#include "base/faults.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/propagation/ZIMTopRib.h"

namespace {

/// The orientations given for the supports, or all +1 when they do not fit; 0 stands for +1.
ZIMRawCollint WorkingOrientations(const ZIMRawCollint& iGiven, int iNbSlots) {
  ZIMRawCollint orientations;
  orientations.Resize(iNbSlots, 1);
  if (iGiven.Size() != iNbSlots) return orientations;
  for (int slot = 1; slot <= iNbSlots; ++slot) orientations[slot] = iGiven[slot] == 0 ? 1 : iGiven[slot];
  return orientations;
}

}  // namespace

void ZIMTopRib::FindInitialNuplet(const ZIMRibStartSlots& iSlots, const ZIMRawCollint& iOrientations,
                                  ZIMStartExtension iExtension, ZIMArrayOfNupletsLists& ioSolutions,
                                  ZIMRawCollint& ioStarts, ZIMRawCollint& ioEnds, bool iBothOrientations,
                                  RibArgType iKind, const ZIMRibSlotTies* iTies) {
  const int nbSlots = iSlots.Size();
  if (nbSlots > kMaxNbSupports) ThrowInternalError(kCodeImpossibleState);

  const bool traces = GetTraceOption(kStartSearchTrace);
  ZIMRawCollint orientations = WorkingOrientations(iOrientations, nbSlots);
  ZIMInlineVector<int, kMaxNbSupports> oriented;
  for (int slot = 1; slot <= nbSlots; ++slot) {
    if (traces) Trace("ZIMTopRib:FindInitialNuplet : Ori[ ", slot, "] = ", orientations[slot]);
    if (IsADirection(orientations[slot])) oriented.push_back(slot);
  }

  // Without orientations, each support is tried both ways; with them, as given and, if asked, all turned over.
  const bool isGiven = iOrientations.Size() == nbSlots;
  const int nbCombinations = isGiven ? (iBothOrientations ? 2 : 1) : 4;
  if (traces) Trace("ZIMTopRib:FindInitialNuplet : Nb combi a tester = ", nbCombinations);

  ZIMTopRibMacroTool* macroTool = GetMacroTool();
  if (!macroTool) return;
  const auto turnOver = [&](int iRank) { orientations[oriented[iRank]] *= -1; };
  const auto search = [&](int iCombination, StartStrategy iStrategy) {
    if (traces) Trace("ZIMTopRib:FindInitialNuplet : Combi numero ", iCombination);
    FindInitialNupletHi(iKind, iSlots, orientations, iExtension, ioSolutions, ioStarts, ioEnds, iStrategy, iTies);
  };
  // The first oriented support turned over alone, then the second alone, where the macro tool lets each be.
  const auto searchEachTurnedAlone = [&](StartStrategy iStrategy) {
    const bool firstAlone = macroTool->IndividualSwitchOfSupportOriAllowed(1);
    if (firstAlone) {
      turnOver(0);
      search(3, iStrategy);
    }
    if (macroTool->IndividualSwitchOfSupportOriAllowed(2) && oriented.size() >= 2) {
      if (firstAlone) turnOver(0);
      turnOver(1);
      search(4, iStrategy);
    }
  };

  macroTool->AddRefLookingForRibbonInit();
  try {
    // The second pass starts from the orientations that the first one left.
    for (const StartStrategy strategy : {StartStrategy::kDiagonal, StartStrategy::kOffDiagonal}) {
      search(1, strategy);
      if (nbCombinations >= 2) {
        for (int rank = 0; rank < std::ssize(oriented); ++rank) turnOver(rank);
        search(2, strategy);
      }
      if (nbCombinations == 4 && !oriented.empty()) searchEachTurnedAlone(strategy);
    }
  } catch (const ZIMError&) {
    macroTool->ReleaseLookingForRibbonInit();
    throw;
  }
  macroTool->ReleaseLookingForRibbonInit();
}

void ZIMTopRib::FindInitialNuplet(const ZIMRibStartSlots& iSlots, const ZIMRibStartSlots& iCandidates,
                                  const ZIMRawCollint& iOrientations,
                                  const ZIMList<ZIMRawCollint>& iCandidateOrientations,
                                  ZIMArrayOfNupletsLists& ioSolutions, ZIMRawCollint& ioStarts, ZIMRawCollint& ioEnds,
                                  bool iBothOrientations, RibArgType iKind) {
  const int nbSlots = iSlots.Size();
  if (iCandidates.Size() != nbSlots || iOrientations.Size() != nbSlots || iCandidateOrientations.Size() != nbSlots)
    ThrowInternalError(kCodeImpossibleState);
  if (iKind != RibArgType::kCells && iKind != RibArgType::kSupports) ThrowInternalError(kCodeImpossibleState);

  // Each candidate of a slot is tried in turn as the only start of that slot.
  for (int slot = 1; slot <= nbSlots; ++slot) {
    const ZIMRibStartList& candidates = iCandidates[slot];
    const ZIMRawCollint& candidateOrientations = iCandidateOrientations[slot];
    if (candidates.IsEmpty() || candidateOrientations.Size() != candidates.Size()) continue;
    for (int candidate = 1; candidate <= candidates.Size(); ++candidate) {
      ZIMRibStartSlots slots = iSlots, others = iCandidates;
      ZIMRawCollint orientations = iOrientations;
      ZIMList<ZIMRawCollint> otherOrientations = iCandidateOrientations;
      slots[slot] = {candidates[candidate]};
      orientations[slot] = candidateOrientations[candidate];
      others[slot] = {};
      otherOrientations[slot] = {};
      FindInitialNuplet(slots, others, orientations, otherOrientations, ioSolutions, ioStarts, ioEnds,
                        iBothOrientations, iKind);
    }
  }

  for (const ZIMRibStartList& starts : iSlots)
    if (starts.IsEmpty()) return;
  FindInitialNuplet(iSlots, iOrientations, ZIMStartExtension::kNone, ioSolutions, ioStarts, ioEnds, iBothOrientations,
                    iKind, nullptr);
}
