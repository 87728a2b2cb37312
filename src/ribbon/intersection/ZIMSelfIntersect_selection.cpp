// Choosing, round each self-relimitation ribbon, which pieces of the cut relimitation ribbons stay and which go, and
// carrying the decisions along the chains that end free.

#include <optional>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/version_levels.h"
#include "relimitation/loop/ZIMBlendRlm.h"
#include "ribbon/intersection/ZIMSelfIntersect.h"
#include "ribbon/intersection/self_intersection_utilities.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/utilities/debug_display.h"

namespace {

/// How a candidate stands against the crossing vO of a self-relimitation ribbon and its far vertex vD.
enum class CandidateCase {
  kNone,
  /// It starts and ends at vO.
  kLoop,
  /// It joins vO and vD.
  kBridge,
  /// It leaves vO and ends elsewhere.
  kOpen,
  /// Open, and the chain of its neighbours reaches vD.
  kReachingChain,
  /// Open, and the chain of its neighbours comes back to vO.
  kClosingChain
};

/// The colours of the debug displays of decided ribbons.
constexpr int kKeptColour = kColourCream;
constexpr int kRemovedColour = kColourByDepth;
constexpr int kUncertainColour = kColourWhite;

void ShowDecision(ZIMRlmRib* iRibbon, ZIMListPtrZIMGeometry* ioShown, int iColour, const char* iCheckPoint) {
  ZIMQRXActivateDebug* debug = GetTopRibDebug(kSelfIntersectionChannel);
  if (!debug || !iRibbon) return;
  ShowRibbon(iRibbon->GetFactory(), iRibbon, 0, kNoBreak, kKeepShown, iColour, ioShown);
  debug->CheckPoint(iCheckPoint);
}

/// The end vertex of the ribbon at that side; a missing one throws kCodeImpossibleState.
ZIMVertex* RequiredEndVertex(const ZIMTopRib* iRibbon, int iSide) {
  ZIMVertex* vertex = RibEndVertex(iRibbon, iSide);
  if (!vertex) ThrowInternalError(kCodeImpossibleState);
  return vertex;
}

/// The case of a candidate that runs from iStart to iEnd, against the crossing and the far vertex, and the way from
/// its end at the crossing into it (oDirection).
CandidateCase CaseAtCrossing(const ZIMVertex* iStart, const ZIMVertex* iEnd, const ZIMVertex* iCrossing,
                             const ZIMVertex* iFar, int& oDirection) {
  oDirection = kForward;
  if (iStart == iCrossing)
    return iEnd == iCrossing ? CandidateCase::kLoop : (iEnd == iFar ? CandidateCase::kBridge : CandidateCase::kOpen);
  if (iEnd != iCrossing) return CandidateCase::kNone;
  oDirection = kBackward;
  return iStart == iFar ? CandidateCase::kBridge : CandidateCase::kOpen;
}

/// An open candidate is followed, through coinciding connexions of its scar, to the far vertex (a reaching chain) or
/// back to the crossing (a closing chain); ioChain gets the ribbons followed and oLast the one that arrives. A chain
/// that ends, or comes round again without meeting either vertex, leaves the candidate open: unresolved.
CandidateCase FollowOpenChain(ZIMBlendRlm& iRelimitation, ZIMRlmRib* iCandidate, int iDirection,
                              const ZIMVertex* iCrossing, const ZIMVertex* iFar, ZIMListPtrZIMRlmRib& ioChain,
                              ZIMRlmRib*& oLast) {
  for (ZIMRlmRib* link = iRelimitation.GetNextRib(iDirection, iCandidate, true, true);;
       link = iRelimitation.GetNextRib(iDirection, link, true, true)) {
    if (!link || ioChain.Contains(link)) return CandidateCase::kOpen;
    ioChain.Append(link);
    ZIMVertex* reached = RequiredEndVertex(link, iDirection);
    if (reached == iFar || reached == iCrossing) {
      oLast = link;
      return reached == iFar ? CandidateCase::kReachingChain : CandidateCase::kClosingChain;
    }
  }
}

/// Both neighbours of a loop whose self-intersection is uncertain stay, undecided, and their chains stop propagating
/// where they end free.
void KeepUndecidedNeighbours(ZIMBlendRlm& iRelimitation, ZIMRlmRib* iCandidate, int iDirection,
                             ZIMListPtrZIMRlmRib& ioKeep, ZIMListPtrZIMRlmRib& ioUncertain,
                             ZIMListPtrZIMGeometry* ioShown) {
  for (const int side : {iDirection, -iDirection}) {
    ZIMRlmRib* next = iRelimitation.GetNextRib(side, iCandidate, false, false);
    if (!next) continue;
    if (!ioKeep.Contains(next)) ZIMSelfIntersect::AppendRibToKeep(ioKeep, next, ioShown);
    ZIMListPtrZIMRlmRib visited;
    ZIMRlmRib* chainEnd = next;
    if (iRelimitation.GetNextRibs(side, next, visited, chainEnd) && chainEnd) chainEnd->UnsetDirection(side);
    if (!ioUncertain.Contains(next)) ZIMSelfIntersect::AppendUncertainRib(ioUncertain, next, ioShown);
  }
}

/// A bridge, or a chain that reaches the far vertex, that the dual selection keeps is decided as a loop, or as a
/// chain that closes at the crossing.
CandidateCase WithDualSelection(ZIMSelfIntersect& iSelf, CandidateCase iKind, ZIMRlmRib* iCandidate, ZIMRlmRib* iLast,
                                ZIMRlmRib* iSelfRelimitation) {
  if (iKind == CandidateCase::kBridge && iSelf.IsToKeepVsDualSelection(iCandidate, iSelfRelimitation))
    return CandidateCase::kLoop;
  if (iKind == CandidateCase::kReachingChain && (iSelf.IsToKeepVsDualSelection(iCandidate, iSelfRelimitation) ||
                                                 iSelf.IsToKeepVsDualSelection(iLast, iSelfRelimitation)))
    return CandidateCase::kClosingChain;
  return iKind;
}

/// The decisions round the crossing of one self-relimitation ribbon: the lists they add to, and the ribbons that end
/// and start at the crossing, as the first decisions name them. The relimitation loop is known not to be null once a
/// candidate is decided.
struct CrossingDecisions {
  ZIMBlendRlm* relimitation;
  ZIMListPtrZIMRlmRib& remove;
  ZIMListPtrZIMRlmRib& keep;
  ZIMListPtrZIMGeometry* shown;
  ZIMRlmRib* ending = nullptr;
  ZIMRlmRib* starting = nullptr;

  ZIMRlmRib* Next(ZIMRlmRib* iRibbon, int iSide) const {
    return relimitation->GetNextRib(iSide, iRibbon, false, false);
  }
  void Keep(ZIMRlmRib* iRibbon) {
    if (iRibbon && !keep.Contains(iRibbon)) ZIMSelfIntersect::AppendRibToKeep(keep, iRibbon, shown);
  }
  void Remove(ZIMRlmRib* iRibbon) {
    if (iRibbon && !remove.Contains(iRibbon)) ZIMSelfIntersect::AppendRibToRemove(remove, iRibbon, shown);
  }
  /// The first decision that names a ribbon for the slot sets it; later ones leave it.
  static void SetIfUnset(ZIMRlmRib*& ioRibbon, ZIMRlmRib* iValue) {
    if (!ioRibbon) ioRibbon = iValue;
  }

  /// A loop stays; its neighbours go, unless its self-intersection is uncertain: then they stay, undecided.
  void DecideLoop(ZIMRlmRib* iCandidate, int iDirection, bool iIsUncertain, ZIMListPtrZIMRlmRib& ioUncertain) {
    if (iIsUncertain)
      KeepUndecidedNeighbours(*relimitation, iCandidate, iDirection, keep, ioUncertain, shown);
    else
      RemoveOuterNeighbours(iCandidate, iCandidate, iDirection);
    Keep(iCandidate);
    SetIfUnset(starting, iCandidate);
  }
  /// A chain from the crossing to the far vertex goes, and its outer neighbours stay. A bridge is such a chain of one.
  void DecideReachingChain(const ZIMListPtrZIMRlmRib& iChain, ZIMRlmRib* iCandidate, ZIMRlmRib* iLast, int iDirection,
                           bool iEndsAtCrossing) {
    for (ZIMRlmRib* link : iChain) Remove(link);
    Keep(Next(iLast, iDirection));
    Keep(Next(iCandidate, -iDirection));
    if (!iEndsAtCrossing) return;
    SetIfUnset(ending, iCandidate);
    SetIfUnset(starting, Next(iCandidate, -iDirection));
  }
  /// A chain that comes back to the crossing stays, and its outer neighbours go.
  void DecideClosingChain(ZIMRlmRib* iCandidate, ZIMRlmRib* iLast, int iDirection) {
    RemoveOuterNeighbours(iCandidate, iLast, iDirection);
    Keep(iCandidate);
    Keep(iLast);
    SetIfUnset(starting, iDirection == kBackward ? iLast : iCandidate);
  }
  void RemoveOuterNeighbours(ZIMRlmRib* iFirst, ZIMRlmRib* iLast, int iDirection) {
    ZIMRlmRib* ahead = Next(iLast, iDirection);
    ZIMRlmRib* behind = Next(iFirst, -iDirection);
    Remove(ahead);
    Remove(behind);
    SetIfUnset(ending, iDirection == kBackward ? ahead : behind);
  }
};

/// The skin face at the crossing, on the ribbon that ends there, else on the one that starts there; null when neither
/// is known, or (reported) when it cannot be had.
ZIMCell* SkinCellAtCrossing(ZIMRlmRib* iEnding, ZIMRlmRib* iStarting) {
  ZIMRlmRib* reference = iEnding ? iEnding : iStarting;
  if (!reference) return nullptr;
  ZIMTopRibNuplet* section = reference->GetLastNupletInList(iEnding ? kAtEnd : kAtStart);
  ZIM_RETURN_IF_NULL(section, nullptr);
  const int skin = SkinIndexOf(reference);
  ZIM_RETURN_IF_NULL(skin != 0, nullptr);
  ZIMCell* cell = section->GetSupp(skin)->GetSuppCell();
  ZIM_RETURN_IF_NULL(cell, nullptr);
  return cell;
}

/// The end section ioTheirs, at end iSide of the neighbour about to be deleted, lets go of its end vertices and of the
/// tracks that it shares with iOwn, the kept ribbon's end section there.
void LetGoOfShared(ZIMTopRibNuplet& ioTheirs, const ZIMTopRibNuplet& iOwn, int iSide) {
  for (int support = 1; support <= ioTheirs.GetDimension(); ++support) {
    ZIMCell* track = ioTheirs.GetTrack(support);
    if (track && support <= iOwn.GetDimension() && track == iOwn.GetTrack(support))
      ioTheirs.SwapTrack(support, nullptr, nullptr, false);
    ioTheirs.SwapEndVertex(nullptr, support, iSide);
  }
}

/// A kept ribbon keeps the tracks and vertices that it shares with a neighbour about to be deleted: the neighbour's
/// end section lets go of them. False (reported) when an end section is missing.
bool LetNeighboursToDeleteGo(ZIMBlendRlm& ioLoop, const ZIMListPtrZIMRlmRib& iDeleted) {
  for (int position = 1; position <= ioLoop.GetNumberOfRibs(); ++position) {
    ZIMRlmRib* ribbon = ioLoop.GetRlmRib(position);
    if (!ribbon || iDeleted.Contains(ribbon)) continue;
    for (const int side : kBothEnds) {
      ZIMRlmRib* neighbour = ioLoop.GetNextRib(side, ribbon, false, false);
      if (!neighbour || !iDeleted.Contains(neighbour)) continue;
      ZIMTopRibNuplet* own = ribbon->GetLastNupletInList(side);
      ZIMTopRibNuplet* theirs = neighbour->GetLastNupletInList(-side);
      ZIM_RETURN_IF_NULL(own && theirs, false);
      LetGoOfShared(*theirs, *own, -side);
    }
  }
  return true;
}

/// Removes the connexions of the loop that name one of the ribbons.
void RemoveConnexionsOf(ZIMBlendRlm& ioLoop, const ZIMListPtrZIMRlmRib& iRibbons) {
  for (int connexion = 1; connexion <= ioLoop.GetNbConnexion();) {
    ZIMRlmRib* ending = nullptr;
    ZIMRlmRib* starting = nullptr;
    ioLoop.GetConnexion(connexion, ending, starting);
    if (iRibbons.Contains(ending) || iRibbons.Contains(starting)) {
      ioLoop.RemoveConnexion(connexion);
    } else {
      ++connexion;
    }
  }
}

}  // namespace

void DeleteFromLoop(ZIMBlendRlm& ioLoop, const ZIMListPtrZIMRlmRib& iRibbons) {
  for (ZIMRlmRib* ribbon : iRibbons) {
    const int position = ioLoop.Locate(ribbon);
    if (position == 0) ThrowInternalError(kCodeImpossibleState);
    ioLoop.RemovePosition(position);
    delete ribbon;
  }
}

void ZIMSelfIntersect::ComputeRibs(ZIMListPtrZIMRlmRib& ioCandidates) {
  ZIMListPtrZIMRlmRib remove, keep, uncertain;
  DecideRibs(ioCandidates, remove, keep, uncertain);

  ZIM_RETURN_IF_NULL(_BlendRlm);
  if (!LetNeighboursToDeleteGo(*_BlendRlm, remove)) return;
  RemoveConnexionsOf(*_BlendRlm, remove);
  ZIMListPtrZIMRlmRib endings, startings;
  UpdateSelfRelimConnexions(ioCandidates, remove, uncertain, endings, startings);

  // The hook's errors wait for the end of the stage.
  ZIM_RETURN_IF_NULL(_MToolSelfRelim);
  std::optional<ZIMError> kept;
  const auto removeUseless = [&]() {
    try {
      RemoveUselessRibsFromBlendRlm(keep, remove);
    } catch (const ZIMError& error) {
      if (!kept) kept = error;
    }
  };
  const bool removesFirst = HasLevel(ZIMQRXVersionLevel_Fillet_FaceFaceMultiSolEnhancement,
                                     _MToolSelfRelim->GetSoftwareConfiguration(), "ComputeRibs");
  if (removesFirst) removeUseless();

  remove.RemoveDuplicates();
  DeleteFromLoop(*_BlendRlm, remove);
  UpdateSelfRelimPropagations(endings, startings, uncertain);
  if (!removesFirst) removeUseless();
  if (kept) kept->Raise();
}

void ZIMSelfIntersect::DecideRibs(ZIMListPtrZIMRlmRib& iCandidates, ZIMListPtrZIMRlmRib& oRemove,
                                  ZIMListPtrZIMRlmRib& oKeep, ZIMListPtrZIMRlmRib& oUncertain) {
  SelectRibs(iCandidates, oRemove, oKeep, oUncertain);
  oRemove.RemoveDuplicates();
  oKeep.RemoveDuplicates();

  // Decisions spread to the chains that end free.
  if (oKeep.IsEmpty()) {
    if (!_SelfRelimRibs.empty()) ThrowInternalError(kCodeImpossibleState);
  } else if (oKeep.Size() + oRemove.Size() < iCandidates.Size()) {
    const int nbRemoved = oRemove.Size(), nbKept = oKeep.Size();
    for (int position = 1; position <= nbRemoved; ++position) {
      PropagateTilFreeEnd(kBackward, oRemove[position], false, oRemove, oKeep);
      PropagateTilFreeEnd(kForward, oRemove[position], false, oRemove, oKeep);
    }
    for (int position = 1; position <= nbKept; ++position) {
      PropagateTilFreeEnd(kBackward, oKeep[position], true, oRemove, oKeep);
      PropagateTilFreeEnd(kForward, oKeep[position], true, oRemove, oKeep);
    }
  }
  if (_MToolSelfRelim &&
      HasLevel(ZIMQRXVersionLevel_Fillet_MultiRibbonTarvelFix, _MToolSelfRelim->GetSoftwareConfiguration(),
               "TarvelFix") &&
      oKeep.Size() + oRemove.Size() < iCandidates.Size())
    ThrowInternalError(kCodeImpossibleState);
  if (!_CutRelimRibs.IsEmpty() && !oKeep.IsEmpty()) {
    oRemove.AppendMissing(_CutRelimRibs);
    _CutRelimRibs.RemoveAll();
  }
}

void ZIMSelfIntersect::UpdateSelfRelimConnexions(ZIMListPtrZIMRlmRib& iCandidates, ZIMListPtrZIMRlmRib& iRemove,
                                                 ZIMListPtrZIMRlmRib& iUncertain, ZIMListPtrZIMRlmRib& oEndings,
                                                 ZIMListPtrZIMRlmRib& oStartings) {
  for (std::size_t rank = 0; rank < _SelfRelimRibs.size(); ++rank) {
    const int position = static_cast<int>(rank) + 1;
    ZIMRlmRib* ending = nullptr;
    ZIMRlmRib* starting = nullptr;
    UpdateConnexions(_SelfRelimDirections[position], _SelfRelimRibs[rank].get(), _SelfRelimEndStates[position],
                     iCandidates, iRemove, iUncertain, ending, starting);
    oEndings.Append(ending);
    oStartings.Append(starting);
  }
}

void ZIMSelfIntersect::UpdateSelfRelimPropagations(const ZIMListPtrZIMRlmRib& iEndings,
                                                   const ZIMListPtrZIMRlmRib& iStartings,
                                                   ZIMListPtrZIMRlmRib& iUncertain) {
  for (std::size_t rank = 0; rank < _SelfRelimRibs.size(); ++rank) {
    const int position = static_cast<int>(rank) + 1;
    ZIMCell* cell = position <= _SelfRelimCells.Size() ? _SelfRelimCells[position] : nullptr;
    UpdatePropagations(_SelfRelimDirections[position], _SelfRelimRibs[rank].get(), cell, iEndings[position],
                       iStartings[position], iUncertain);
  }
}

void ZIMSelfIntersect::SelectRibs(ZIMListPtrZIMRlmRib& iCandidates, ZIMListPtrZIMRlmRib& ioRemove,
                                  ZIMListPtrZIMRlmRib& ioKeep, ZIMListPtrZIMRlmRib& ioUncertain) {
  for (std::size_t rank = 0; rank < _SelfRelimRibs.size(); ++rank) {
    const int direction = _SelfRelimDirections[static_cast<int>(rank) + 1];
    if (!SelectRibsSingle(direction, _SelfRelimRibs[rank].get(), iCandidates, ioRemove, ioKeep, ioUncertain))
      ThrowInternalError(kCodeImpossibleState);
  }
  if (iCandidates.Size() < ioRemove.Size() + ioKeep.Size()) ThrowInternalError(kCodeImpossibleState);
}

bool ZIMSelfIntersect::SelectRibsSingle(int iDirection, ZIMRlmRib* iSelfRelimitation, ZIMListPtrZIMRlmRib& iCandidates,
                                        ZIMListPtrZIMRlmRib& ioRemove, ZIMListPtrZIMRlmRib& ioKeep,
                                        ZIMListPtrZIMRlmRib& ioUncertain) {
  ZIM_RETURN_IF_NULL(iSelfRelimitation, false);
  ZIMVertex* far = RequiredEndVertex(iSelfRelimitation, iDirection);
  ZIMVertex* crossing = RequiredEndVertex(iSelfRelimitation, -iDirection);
  const int nbKeptBefore = ioKeep.Size();
  int nbUnresolved = 0;
  CrossingDecisions decisions{_BlendRlm, ioRemove, ioKeep, &_DebugGeometry};

  for (ZIMRlmRib* candidate : iCandidates) {
    ZIM_RETURN_IF_NULL(candidate, false);
    ZIMVertex* start = RequiredEndVertex(candidate, kAtStart);
    ZIMVertex* end = RequiredEndVertex(candidate, kAtEnd);
    int direction = kForward;
    CandidateCase kind = CaseAtCrossing(start, end, crossing, far, direction);
    if (kind == CandidateCase::kNone) continue;
    ZIM_RETURN_IF_NULL(_BlendRlm, false);
    ZIMRlmRib* last = nullptr;
    ZIMListPtrZIMRlmRib chain = {candidate};
    if (kind == CandidateCase::kOpen) {
      kind = FollowOpenChain(*_BlendRlm, candidate, direction, crossing, far, chain, last);
      if (kind == CandidateCase::kOpen) ++nbUnresolved;
    }
    kind = WithDualSelection(*this, kind, candidate, last, iSelfRelimitation);

    switch (kind) {
      case CandidateCase::kLoop: {
        ZIM_RETURN_IF_NULL(_MToolSelfRelim, false);
        const bool isUncertain =
            HasLevel(ZIMQRXVersionLevel_Rib_Relim_ActivateNonCompulsoryPropag,
                     _MToolSelfRelim->GetSoftwareConfiguration(), "ZIMSelfIntersect::SelectRibsSingle") &&
            UncertainSelfIntersection(iSelfRelimitation, candidate, -direction, candidate, direction, iCandidates);
        decisions.DecideLoop(candidate, direction, isUncertain, ioUncertain);
        break;
      }
      case CandidateCase::kBridge:
        decisions.DecideReachingChain(chain, candidate, candidate, direction, end == crossing);
        break;
      case CandidateCase::kReachingChain:
        decisions.DecideReachingChain(chain, candidate, last, direction, end == crossing);
        break;
      case CandidateCase::kClosingChain: decisions.DecideClosingChain(candidate, last, direction); break;
      default: break;
    }
  }

  ZIMCell* cell = SkinCellAtCrossing(decisions.ending, decisions.starting);
  if (!cell) return false;
  _SelfRelimCells.Append(cell);
  return nbUnresolved == 0 || ioKeep.Size() > nbKeptBefore;
}

void ZIMSelfIntersect::PropagateTilFreeEnd(int iDirection, ZIMRlmRib* iRibbon, bool iKeep,
                                           ZIMListPtrZIMRlmRib& ioRemove, ZIMListPtrZIMRlmRib& ioKeep) {
  ZIM_RETURN_IF_NULL(_BlendRlm);
  // The chain beyond the ribbon; nothing spreads into a decided ribbon, nor round a loop.
  ZIMListPtrZIMRlmRib chain;
  for (ZIMRlmRib* link = _BlendRlm->GetNextRib(iDirection, iRibbon, true, true); link;
       link = _BlendRlm->GetNextRib(iDirection, link, true, true)) {
    if (ioRemove.Contains(link) || ioKeep.Contains(link) || link == iRibbon || chain.Contains(link)) return;
    chain.Append(link);
  }
  for (ZIMRlmRib* link : chain) {
    if (iKeep) {
      AppendRibToKeep(ioKeep, link, &_DebugGeometry);
    } else {
      AppendRibToRemove(ioRemove, link, &_DebugGeometry);
    }
  }
}

void ZIMSelfIntersect::AppendRibToKeep(ZIMListPtrZIMRlmRib& ioList, ZIMRlmRib* iRibbon,
                                       ZIMListPtrZIMGeometry* ioShown) {
  ioList.Append(iRibbon);
  ShowDecision(iRibbon, ioShown, kKeptColour, "Rib to keep");
}

void ZIMSelfIntersect::AppendRibToRemove(ZIMListPtrZIMRlmRib& ioList, ZIMRlmRib* iRibbon,
                                         ZIMListPtrZIMGeometry* ioShown) {
  ioList.Append(iRibbon);
  ShowDecision(iRibbon, ioShown, kRemovedColour, "Rib to remove");
}

void ZIMSelfIntersect::AppendUncertainRib(ZIMListPtrZIMRlmRib& ioList, ZIMRlmRib* iRibbon,
                                          ZIMListPtrZIMGeometry* ioShown) {
  ioList.Append(iRibbon);
  ShowDecision(iRibbon, ioShown, kUncertainColour, "Uncertain Rib ");
}

void ZIMSelfIntersect::ShowRibs() {
  ZIMQRXActivateDebug* debug = GetTopRibDebug(kSelfIntersectionChannel);
  if (!debug) return;
  ZIMListPtrZIMGeometry shown;
  for (const std::unique_ptr<ZIMRlmRib>& ribbon : _SelfRelimRibs)
    if (ribbon) ShowRibbon(ribbon->GetFactory(), ribbon.get(), 0, kNoBreak, kKeepShown, kUncertainColour, &shown);
  if (!_SelfRelimRibs.empty()) debug->CheckPoint("Self-intersection ribbons");
  if (_BlendRlm) {
    for (int position = 1; position <= _BlendRlm->GetNumberOfRibs(); ++position)
      if (ZIMTopRib* ribbon = _BlendRlm->GetRib(position))
        ShowRibbon(ribbon->GetFactory(), ribbon, 0, kNoBreak, kKeepShown, kKeptColour, &shown);
    debug->CheckPoint("Relimitation ribbons");
  } else {
    ZIMQRXnull();
  }
  ClearDebugGeometry(shown);
}
