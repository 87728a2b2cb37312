// The selection of the relimitation ribbons of a multi-ribbon fillet along closed loops through crossing vertices and,
// when there is none, along open chains walked from their free ends.

#include <algorithm>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/relimitation/ZIMFilSelfIntersect.h"
#include "fillet/relimitation/ZIMRlmBlend.h"
#include "fillet/relimitation/initial_sections.h"
#include "frame/ZIMBlendTopOp.h"
#include "frame/ZIMRibInit.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/intersection/self_intersection_utilities.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/utilities/debug_display.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

using Self = ZIMFilSelfIntersect;

namespace {

/// The colour in which a ribbon met by the loop search is shown.
constexpr int kLoopColour = kColourMagenta;

/// The end vertex of the ribbon's last section at that end; a missing one throws kCodeImpossibleState.
ZIMVertex* RequiredEndOf(const ZIMTopRib* iRibbon, int iEnd) {
  const ZIMTopRibNuplet* section = iRibbon->GetLastNupletInList(iEnd);
  ZIMVertex* vertex = section ? section->GetEndVertex(iEnd, 1) : nullptr;
  if (!vertex) ThrowInternalError(kCodeImpossibleState);
  return vertex;
}

/// The position of the vertex among the start vertices, else among the far-end vertices; 0 when neither.
int LocateCrossing(ZIMVertex* iVertex, const ZIMListPtrZIMVertex& iStarts, const ZIMListPtrZIMVertex& iFarEnds,
                   bool& oFromFarEnd) {
  oFromFarEnd = false;
  if (!iVertex) return 0;
  if (const int position = iStarts.Locate(iVertex)) return position;
  const int position = iFarEnds.Locate(iVertex);
  oFromFarEnd = position != 0;
  return position;
}

/// The ribbons of the list that arrive at the vertex (their end +1 is there) and those that depart from it.
bool SplitAtVertex(const ZIMListPtrZIMRlmRib& iCandidates, ZIMVertex* iVertex, ZIMListPtrZIMRlmRib& oArriving,
                   ZIMListPtrZIMRlmRib& oDeparting) {
  for (ZIMRlmRib* ribbon : iCandidates) {
    ZIM_RETURN_IF_NULL(ribbon, false);
    const bool arrives = RequiredEndOf(ribbon, kAtEnd) == iVertex;
    const bool departs = RequiredEndOf(ribbon, kAtStart) == iVertex;
    if (arrives) oArriving.Append(ribbon);
    if (departs) oDeparting.Append(ribbon);
  }
  return true;
}

bool IsOneOrTwo(int iCount) { return iCount == 1 || iCount == 2; }

/// The side of the relimitation ribbon along its edge chain, iChainOrientation being the chain's orientation: that
/// times the orientation of the fillet it relimits against its chain, times its own against the fillet. 0, reported,
/// when it relimits no fillet; a fillet with no orientation against its chain, or a side of 0, throws
/// kCodeImpossibleState.
int SideAlongChain(ZIMRlmRib* iRibbon, int iChainOrientation) {
  auto* fillet = ToBlendRib(iRibbon->GetRibToRelimit());
  ZIM_RETURN_IF_NULL(fillet, 0);
  const int againstChain = fillet->GetOriVsSA();
  if (!IsADirection(againstChain)) ThrowInternalError(kCodeImpossibleState);
  const int side = iChainOrientation * againstChain * iRibbon->GetRelativeOrientation();
  if (side == 0) ThrowInternalError(kCodeImpossibleState);
  return side;
}

/// Whether the chain of relimitation ribbons from the ribbon, walked in the way iWay, reaches a crossing (one of the
/// start vertices) before it ends or comes round.
bool LeadsToCrossing(ZIMBlendRlm& iRelimitation, const ZIMListPtrZIMVertex& iStarts, ZIMRlmRib* iRibbon, int iWay) {
  ZIMListPtrZIMRlmRib met;
  for (ZIMRlmRib* link = iRibbon; link && !met.Contains(link);
       link = iRelimitation.GetNextRib(iWay, link, true, true)) {
    met.Append(link);
    if (iStarts.Contains(RequiredEndOf(link, iWay))) return true;
  }
  return false;
}

/// The first of the ribbons with a free end at a vertex (no crossing) where another of them also ends free, and whose
/// chain, walked away from that vertex, reaches a crossing; oWay is that walking direction. Null when none.
ZIMRlmRib* RibbonEndingWithAnother(ZIMBlendRlm& iRelimitation, const ZIMListPtrZIMRlmRib& iRibbons,
                                   const ZIMListPtrZIMVertex& iStarts, int& oWay) {
  oWay = 0;
  const auto freeEndAt = [&iRelimitation](ZIMRlmRib* iRibbon, int iEnd) -> ZIMVertex* {
    return iRelimitation.GetNextRib(iEnd, iRibbon, true, true) ? nullptr : RequiredEndOf(iRibbon, iEnd);
  };
  for (ZIMRlmRib* ribbon : iRibbons) {
    for (const int end : {kAtStart, kAtEnd}) {
      ZIMVertex* vertex = freeEndAt(ribbon, end);
      if (!vertex || iStarts.Contains(vertex)) continue;
      const bool isShared = std::any_of(iRibbons.begin(), iRibbons.end(), [&](ZIMRlmRib* iOther) {
        return iOther != ribbon && (freeEndAt(iOther, kAtStart) == vertex || freeEndAt(iOther, kAtEnd) == vertex);
      });
      if (!isShared || !LeadsToCrossing(iRelimitation, iStarts, ribbon, -end)) continue;
      oWay = -end;
      return ribbon;
    }
  }
  return nullptr;
}

/// The skin face of the ribbon at its end iEnd; false, reported, without section.
bool SkinFaceAtEnd(ZIMRlmRib* iRibbon, int iEnd, ZIMFace*& oFace) {
  oFace = nullptr;
  const ZIMTopRibNuplet* section = iRibbon->GetLastNupletInList(iEnd);
  ZIM_RETURN_IF_NULL(section, false);
  ZIMRlmMacroTool* macroTool = Required(iRibbon->GetRlmMacroTool());
  ZIMTopRibSupport* skin = section->GetSupp(macroTool->GetSkinToRlm());
  ZIMCell* cell = skin->HasSuppCell() ? skin->GetSuppCell() : nullptr;
  oFace = ZIMCast<ZIMFace>(cell);
  return true;
}

/// Whether the two loops pass the same crossings.
bool HaveSameCrossings(const Self::ClosedLoop& iFirst, const Self::ClosedLoop& iSecond) {
  if (iFirst.crossings.Size() != iSecond.crossings.Size()) return false;
  return std::all_of(iFirst.crossings.begin(), iFirst.crossings.end(),
                     [&iSecond](int iIndex) { return iSecond.crossings.Contains(iIndex); });
}

/// The ribbon that the connexion starting (iAtFirst) or ending at the ribbon joins it to; null when none.
ZIMRlmRib* PartnerByConnexion(ZIMBlendRlm& iRelimitation, ZIMRlmRib* iRibbon, bool iAtFirst) {
  for (int connexion = 1; connexion <= iRelimitation.GetNbConnexion(); ++connexion) {
    ZIMRlmRib* first = nullptr;
    ZIMRlmRib* second = nullptr;
    iRelimitation.GetConnexion(connexion, first, second);
    if (iAtFirst && first == iRibbon) return second;
    if (!iAtFirst && second == iRibbon) return first;
  }
  return nullptr;
}

bool IsConnected(ZIMBlendRlm& iRelimitation, ZIMRlmRib* iFirst, ZIMRlmRib* iSecond) {
  for (int connexion = 1; connexion <= iRelimitation.GetNbConnexion(); ++connexion) {
    ZIMRlmRib* first = nullptr;
    ZIMRlmRib* second = nullptr;
    iRelimitation.GetConnexion(connexion, first, second);
    if (first == iFirst && second == iSecond) return true;
  }
  return false;
}

/// Whether the chain of relimitation ribbons from the ribbon, in the way iWay, ends free without meeting a candidate.
bool EndsFree(ZIMBlendRlm& iRelimitation, const ZIMListPtrZIMRlmRib& iCandidates, ZIMRlmRib* iRibbon, int iWay) {
  ZIMListPtrZIMRlmRib met;
  for (ZIMRlmRib* link = iRelimitation.GetNextRib(iWay, iRibbon, true, true); link;
       link = iRelimitation.GetNextRib(iWay, link, true, true)) {
    if (iCandidates.Contains(link) || met.Contains(link)) return false;
    met.Append(link);
  }
  return true;
}

/// Of the candidates on the chain, the first of the ribbon's scar whose chain of ribbons ends free forward: the
/// ribbon of that scar at the chain's other free end. Null when none is.
ZIMRlmRib* SameScarAtOtherFreeEnd(ZIMBlendRlm& iRelimitation, const ZIMListPtrZIMRlmRib& iCandidates,
                                  const ZIMListPtrZIMRlmRib& iOnChain, const ZIMRlmRib& iRibbon) {
  for (ZIMRlmRib* candidate : iOnChain)
    if (candidate->GetNumScar() == iRibbon.GetNumScar() && EndsFree(iRelimitation, iCandidates, candidate, kForward))
      return candidate;
  return nullptr;
}

/// The last relimitation ribbon met walking from the ribbon against its side, before the chain ends or comes round.
ZIMRlmRib* LastAgainstSide(ZIMBlendRlm& iRelimitation, ZIMRlmRib* iRibbon, int iSide) {
  ZIMRlmRib* last = iRibbon;
  ZIMListPtrZIMRlmRib walked{iRibbon};
  for (ZIMRlmRib* link = iRelimitation.GetNextRib(-iSide, iRibbon, true, true); link && !walked.Contains(link);
       link = iRelimitation.GetNextRib(-iSide, link, true, true)) {
    last = link;
    walked.Append(link);
  }
  return last;
}

/// The orientation of the edge chain from the edge ribbon iPrevious to iCurrent, the initialisations being walked in
/// iDirection: with iFromInversion from whether iPrevious is inversed, else from the end of iPrevious that is an end of
/// iCurrent (neither throws kCodeImpossibleState).
int ChainOrientation(ZIMEdgeRibbon* iPrevious, ZIMEdgeRibbon* iCurrent, int iDirection, bool iFromInversion) {
  if (iFromInversion) return iPrevious->IsInversed() ? 1 : -1;
  const auto isEndOfCurrent = [iCurrent](ZIMVertex* iVertex) {
    return iVertex && (iVertex == iCurrent->GetStartVertex() || iVertex == iCurrent->GetEndVertex());
  };
  if (isEndOfCurrent(iPrevious->GetEndVertex())) return iDirection;
  if (isEndOfCurrent(iPrevious->GetStartVertex())) return -iDirection;
  ThrowInternalError(kCodeImpossibleState);
}

/// The first of the edge chains with an end that none of the others holds; oTowardsOthers is the end that another
/// holds, +1 its end and -1 its start (neither throws kCodeImpossibleState). Null when every chain shares both ends.
ZIMEdgeRibbon* ChainEndingFree(const ZIMListPtrZIMEdgeRibbon& iChains, int& oTowardsOthers) {
  const auto isShared = [&iChains](ZIMEdgeRibbon* iChain, ZIMVertex* iVertex) {
    for (ZIMEdgeRibbon* other : iChains)
      if (other && other != iChain && (other->GetStartVertex() == iVertex || other->GetEndVertex() == iVertex))
        return true;
    return false;
  };
  for (ZIMEdgeRibbon* chain : iChains) {
    if (!chain) continue;
    if (isShared(chain, chain->GetEndVertex()) && isShared(chain, chain->GetStartVertex())) continue;
    if (isShared(chain, chain->GetEndVertex())) {
      oTowardsOthers = 1;
    } else if (isShared(chain, chain->GetStartVertex())) {
      oTowardsOthers = -1;
    } else {
      ThrowInternalError(kCodeImpossibleState);
    }
    return chain;
  }
  return nullptr;
}

/// Drops the loops that run only beside the fillets beyond their edges: such a loop keeps none of them, and the open
/// chains decide then. It goes as if it had not been walked, so that its far-end crossings no longer count in
/// ioNbFarEndCrossings against the other loops.
void DropLoopsBesideFillets(std::vector<Self::ClosedLoop>& ioLoops, int iNbSelf, int& ioNbFarEndCrossings) {
  std::erase_if(ioLoops, [&](const Self::ClosedLoop& iLoop) {
    if (std::any_of(iLoop.ribbons.begin(), iLoop.ribbons.end(), RunsBesideInitialSection)) return false;
    ioNbFarEndCrossings -= static_cast<int>(std::count_if(iLoop.crossings.begin(), iLoop.crossings.end(),
                                                          [iNbSelf](int iIndex) { return iIndex > iNbSelf; }));
    return true;
  });
}

/// Drops the loops through both ends of one self-relimitation ribbon, which close nothing, each taking one from
/// ioNbFarEndCrossings.
void DropLoopsThroughBothEnds(std::vector<Self::ClosedLoop>& ioLoops, int iNbSelf, int& ioNbFarEndCrossings) {
  std::erase_if(ioLoops, [&](const Self::ClosedLoop& iLoop) {
    for (int index = 1; index <= iNbSelf; ++index) {
      if (iLoop.crossings.Contains(index) && iLoop.crossings.Contains(iNbSelf + index)) {
        --ioNbFarEndCrossings;
        return true;
      }
    }
    return false;
  });
}

/// The step through a vertex where one or two walked ribbons arrive and one or two depart: the way on (oNext) is the
/// one that the current ribbon is not already joined to, the others on each side are oOther1 (arriving) and oOther2
/// (departing), and the face is read at the end of oFaceRibbon given by oFaceEnd. False when the current ribbon's
/// partner is the only way on; an impossible arrangement throws.
bool StepThroughCrossing(ZIMBlendRlm& ioRelimitation, const ZIMListPtrZIMRlmRib& iArriving,
                         const ZIMListPtrZIMRlmRib& iDeparting, ZIMRlmRib* iCurrent, int iDirection, bool iFromFarEnd,
                         ZIMRlmRib*& oNext, ZIMRlmRib*& oOther1, ZIMRlmRib*& oOther2, ZIMRlmRib*& oFaceRibbon,
                         int& oFaceEnd) {
  const bool isForward = iDirection == kForward;
  const ZIMListPtrZIMRlmRib& comingIn = isForward ? iArriving : iDeparting;
  const ZIMListPtrZIMRlmRib& goingOn = isForward ? iDeparting : iArriving;
  if (!comingIn.Contains(iCurrent)) ThrowInternalError(kCodeImpossibleState);
  // The ribbon the current one is already joined to is not the way on.
  ZIMRlmRib* partner = PartnerByConnexion(ioRelimitation, iCurrent, isForward);
  if (partner) {
    if (goingOn.Size() == 1) return false;
    const int position = goingOn.Locate(partner);
    if (position == 0 || position > 2) ThrowInternalError(kCodeImpossibleState);
    oNext = goingOn[3 - position];
  } else {
    if (goingOn.Size() != 1) ThrowInternalError(kCodeImpossibleState);
    oNext = goingOn[1];
  }
  for (ZIMRlmRib* ribbon : iArriving)
    if (ribbon != iCurrent && ribbon != oNext) oOther1 = ribbon;
  for (ZIMRlmRib* ribbon : iDeparting)
    if (ribbon != iCurrent && ribbon != oNext) oOther2 = ribbon;
  const auto amongWalked = [&](const ZIMListPtrZIMRlmRib& iSide) {
    return iSide.Contains(iCurrent) ? iCurrent : oNext;
  };
  if (!iFromFarEnd) {
    oFaceRibbon = oOther1 ? oOther1 : amongWalked(iDeparting);
    oFaceEnd = oOther1 ? kAtEnd : kAtStart;
  } else {
    oFaceRibbon = oOther2 ? oOther2 : amongWalked(iArriving);
    oFaceEnd = oOther2 ? kAtStart : kAtEnd;
  }
  return true;
}

}  // namespace

// ---- Crossing a vertex

bool Self::StepAcrossVertex(ZIMListPtrZIMRlmRib& iCandidates, ZIMVertex* iVertex, bool iFromFarEnd, int iDirection,
                            ZIMRlmRib* iCurrent, ZIMRlmRib*& oNext, ZIMRlmRib*& oOther1, ZIMRlmRib*& oOther2,
                            ZIMFace*& oFace) {
  oNext = oOther1 = oOther2 = nullptr;
  oFace = nullptr;
  ZIM_RETURN_IF_NULL(_BlendRlm, false);
  ZIMListPtrZIMRlmRib arriving, departing;
  if (!SplitAtVertex(iCandidates, iVertex, arriving, departing)) return false;
  const int nbArriving = arriving.Size();
  const int nbDeparting = departing.Size();

  ZIMRlmRib* faceRibbon = nullptr;
  int faceEnd = 0;
  if (nbArriving == 1 && nbDeparting == 1) {
    // A single ribbon passing through the vertex must not already be joined across it.
    if (IsConnected(*_BlendRlm, arriving[1], departing[1])) ThrowInternalError(kCodeImpossibleState);
    oNext = iDirection == kForward ? departing[1] : arriving[1];
    faceRibbon = iFromFarEnd ? arriving[1] : departing[1];
    faceEnd = iFromFarEnd ? kAtEnd : kAtStart;
  } else if (IsOneOrTwo(nbArriving) && IsOneOrTwo(nbDeparting)) {
    if (!StepThroughCrossing(*_BlendRlm, arriving, departing, iCurrent, iDirection, iFromFarEnd, oNext, oOther1,
                             oOther2, faceRibbon, faceEnd))
      return false;
  } else {
    ThrowInternalError(kCodeImpossibleState);
  }

  ZIM_RETURN_IF_NULL(faceRibbon, false);
  if (!SkinFaceAtEnd(faceRibbon, faceEnd, oFace)) return false;
  if (!oFace) ThrowInternalError(kCodeImpossibleState);
  return true;
}

// ---- Closed loops

bool Self::SelectRibsForClosedLoops(ZIMListPtrZIMRlmRib& iCandidates, ZIMListPtrZIMVertex& iStarts,
                                    ZIMListPtrZIMVertex& iFarEnds, ZIMListPtrZIMRlmRib& ioRemove,
                                    ZIMListPtrZIMRlmRib& ioKeep, ZIMRawCollint& oRemoval) {
  ZIM_RETURN_IF_NULL(_BlendRlm, false);
  const int nbSelf = static_cast<int>(_SelfRelimRibs.size());
  std::vector<ClosedLoop> loops;
  int nbFarEndCrossings = 0;
  if (!WalkClosedLoops(iCandidates, iStarts, iFarEnds, loops, nbFarEndCrossings)) return false;
  DropLoopsBesideFillets(loops, nbSelf, nbFarEndCrossings);
  if (loops.empty()) return false;

  bool isChoiceDue = false;
  if (nbFarEndCrossings == 0) {
    isChoiceDue = loops.size() > 1;
  } else {
    DropLoopsThroughBothEnds(loops, nbSelf, nbFarEndCrossings);
    // The loops left must be one more than the far-end crossings.
    if (static_cast<int>(loops.size()) != nbFarEndCrossings + 1) return false;
  }
  if (isChoiceDue && !ChooseClosedLoop(loops)) return false;
  if (!KeepClosedLoops(loops, ioKeep)) return false;

  for (int index = 1; index <= nbSelf; ++index) {
    const bool isInALoop = std::any_of(loops.begin(), loops.end(),
                                       [index](const ClosedLoop& iLoop) { return iLoop.crossings.Contains(index); });
    if (!isInALoop) oRemoval.AppendIfAbsent(index);
  }
  for (ZIMRlmRib* ribbon : iCandidates) {
    if (ioKeep.Contains(ribbon)) continue;
    if (!ioRemove.Contains(ribbon)) AppendRibToRemove(ioRemove, ribbon, &_DebugGeometry);
    PropagateTilFreeEnd(kBackward, ribbon, false, ioRemove, ioKeep);
    PropagateTilFreeEnd(kForward, ribbon, false, ioRemove, ioKeep);
  }
  return true;
}

bool Self::WalkClosedLoops(ZIMListPtrZIMRlmRib& iCandidates, ZIMListPtrZIMVertex& iStarts,
                           ZIMListPtrZIMVertex& iFarEnds, std::vector<ClosedLoop>& oLoops, int& oNbFarEndCrossings) {
  // Each ribbon takes part in one walk at most, forwards, across the crossing vertices.
  struct FoundLoop {
    ClosedLoop loop;
    bool isDirect = false;
  };
  std::vector<FoundLoop> found;
  ClosedLoopWalk walk{iCandidates, iStarts, iFarEnds, oNbFarEndCrossings, GetTopRibDebug(kSelfIntersectionChannel)};
  for (ZIMRlmRib* ribbon : iCandidates) {
    ClosedLoop loop;
    switch (WalkClosedLoopFrom(walk, ribbon, loop)) {
      case LoopWalkEnd::kNoEndVertex: return false;
      case LoopWalkEnd::kOpen: break;
      case LoopWalkEnd::kClosed: found.push_back({std::move(loop), false}); break;
      case LoopWalkEnd::kClosedOnFirst: found.push_back({std::move(loop), true}); break;
    }
  }

  // A loop found by coming back to its first ribbon may be one already closed across a vertex.
  for (FoundLoop& candidate : found) {
    const bool isDuplicate =
        candidate.isDirect && std::any_of(found.begin(), found.end(), [&candidate](const FoundLoop& iOther) {
          return !iOther.isDirect && HaveSameCrossings(candidate.loop, iOther.loop);
        });
    if (!isDuplicate) oLoops.push_back(std::move(candidate.loop));
  }
  return true;
}

Self::LoopWalkEnd Self::WalkClosedLoopFrom(ClosedLoopWalk& ioWalk, ZIMRlmRib* iRibbon, ClosedLoop& oLoop) {
  const int nbSelf = static_cast<int>(_SelfRelimRibs.size());
  ZIMRlmRib* current = iRibbon;
  while (current) {
    if (ioWalk.visited.Contains(current))
      return !oLoop.ribbons.IsEmpty() && current == oLoop.ribbons[1] ? LoopWalkEnd::kClosedOnFirst : LoopWalkEnd::kOpen;
    ioWalk.visited.Append(current);
    oLoop.ribbons.Append(current);
    if (ioWalk.debug) {
      ZIMListPtrZIMGeometry shown;
      ShowRibbon(current->GetFactory(), current, 0, kNoBreak, kKeepShown, kLoopColour, &shown);
      ioWalk.debug->CheckPoint("Close Loop ?");
      ClearDebugGeometry(shown);
    }
    const ZIMTopRibNuplet* last = current->GetLastNupletInList(kForward);
    ZIMVertex* end = last ? last->GetEndVertex(kAtEnd, 1) : nullptr;
    if (!end) return LoopWalkEnd::kNoEndVertex;
    bool isFromFarEnd = false;
    const int crossing = LocateCrossing(end, ioWalk.starts, ioWalk.farEnds, isFromFarEnd);
    if (crossing == 0) {
      current = _BlendRlm->GetNextRib(kForward, current, true, true);
      continue;
    }
    if (isFromFarEnd) ++ioWalk.nbFarEndCrossings;
    CrossingStep step;
    if (!StepAcrossVertex(ioWalk.candidates, end, isFromFarEnd, kForward, current, step.next, step.other1, step.other2,
                          step.face))
      return LoopWalkEnd::kOpen;
    oLoop.faces.Append(step.face);
    oLoop.crossings.Append(isFromFarEnd ? nbSelf + crossing : crossing);
    current = step.next;
    if (oLoop.ribbons.Contains(step.next)) return LoopWalkEnd::kClosed;
  }
  return LoopWalkEnd::kOpen;
}

bool Self::KeepClosedLoops(const std::vector<ClosedLoop>& iLoops, ZIMListPtrZIMRlmRib& ioKeep) {
  const int nbSelf = static_cast<int>(_SelfRelimRibs.size());
  const int nbCellsBefore = _SelfRelimCells.Size();
  const int nbKeptBefore = ioKeep.Size();
  for (int index = 1; index <= nbSelf; ++index) _SelfRelimCells.Append(nullptr);
  for (const ClosedLoop& loop : iLoops) {
    for (ZIMRlmRib* ribbon : loop.ribbons)
      if (!ioKeep.Contains(ribbon)) AppendRibToKeep(ioKeep, ribbon, &_DebugGeometry);
    for (int rank = 1; rank <= loop.crossings.Size(); ++rank) {
      const int index = loop.crossings[rank];
      if (index > nbSelf) continue;
      if (_SelfRelimCells[index]) {
        // The open chains fill the cells afresh, and decide afresh which ribbons stay.
        _SelfRelimCells.Resize(nbCellsBefore);
        ioKeep.Resize(nbKeptBefore);
        return false;
      }
      _SelfRelimCells[index] = loop.faces[rank];
    }
  }
  return true;
}

bool Self::ChooseClosedLoop(std::vector<ClosedLoop>& ioLoops) {
  if (ioLoops.empty()) return false;
  std::size_t best = 0;
  for (std::size_t rank = 1; rank < ioLoops.size(); ++rank) {
    const int nbBest = ioLoops[best].crossings.Size();
    if (nbBest == 0 || ioLoops[rank].crossings.Size() < nbBest) best = rank;
  }
  // Every loop but the one with fewest crossings is compared once with the best so far.
  const std::size_t fewest = best;
  for (std::size_t rank = 0; rank < ioLoops.size(); ++rank) {
    if (rank == fewest) continue;
    const LoopChoice answer = CompareClosedLoops(ioLoops[best], ioLoops[rank]);
    if (answer == LoopChoice::kUndecided) return false;
    if (answer == LoopChoice::kTakeSecond) best = rank;
  }
  ClosedLoop chosen = std::move(ioLoops[best]);
  ioLoops.clear();
  ioLoops.push_back(std::move(chosen));
  return true;
}

// ---- Open chains

std::vector<ZIMRibInit*> Self::GetInitsOfDistinctChains() const {
  // The filleting of an earlier packet can join two edges into one tangent chain (two edges that meet a filleted
  // corner): both initialisations then propagate to that chain, and the second fillet is dropped as redundant.
  ZIM_RETURN_IF_NULL(_BlendTopOp, {});
  std::vector<ZIMRibInit*> inits;
  for (int position = 1; position <= _BlendTopOp->GetNbRibInits(); ++position) {
    ZIMRibInit* init = _BlendTopOp->GetRibInit(position);
    ZIMEdgeRibbon* chain = init ? init->GetRibbon() : nullptr;
    ZIM_RETURN_IF_NULL(chain, {});
    const bool isRepeated = std::any_of(inits.begin(), inits.end(), [chain](ZIMRibInit* iEarlier) {
      ZIMEdgeRibbon* earlier = iEarlier->GetRibbon();
      return earlier == chain || (earlier->Contains(chain) && chain->Contains(earlier));
    });
    if (!isRepeated) inits.push_back(init);
  }
  return inits;
}

bool Self::IsChainOfSAsClosed() {
  ZIM_RETURN_IF_NULL(_BlendTopOp, false);
  const std::vector<ZIMRibInit*> inits = GetInitsOfDistinctChains();
  if (inits.empty()) return false;
  ZIMEdgeRibbon* first = inits.front()->GetRibbon();
  ZIMEdgeRibbon* last = inits.back()->GetRibbon();
  if (first == last) return false;
  ZIMVertex* firstEnd = first->IsInversed() ? first->GetStartVertex() : first->GetEndVertex();
  ZIMVertex* lastStart = last->IsInversed() ? last->GetEndVertex() : last->GetStartVertex();
  return firstEnd == lastStart;
}

void Self::GetRibCandidatesForOpenLoops(ZIMListPtrZIMRlmRib& iCandidates, ZIMListPtrZIMVertex& iStarts,
                                        ZIMListPtrZIMVertex& /*iFarEnds*/, ZIMListPtrZIMRlmRib& ioStarts,
                                        ZIMRawCollint& ioSides, int iDirection, bool iTolerateNone) {
  ZIM_RETURN_IF_NULL(_BlendTopOp && _BlendRlm);
  if (iDirection != kForward && iDirection != kBackward) ThrowInternalError(kCodeImpossibleState);
  const int nbInits = _BlendTopOp->GetNbRibInits();
  const int first = iDirection == kForward ? 1 : nbInits;
  ZIMRibInit* firstInit = first >= 1 ? _BlendTopOp->GetRibInit(first) : nullptr;
  ZIM_RETURN_IF_NULL(firstInit);
  ZIMEdgeRibbon* previous = firstInit->GetRibbon();
  ZIM_RETURN_IF_NULL(_MToolSelfRelim);
  const bool isFromInversion = HasLevel(ZIMQRXVersionLevel_Fillet_SAConnectivityIndependentSelection,
                                        _MToolSelfRelim->GetSoftwareConfiguration(), "GetRibCandidatesForOpenLoops");

  for (int position = first + iDirection; position >= 1 && position <= nbInits; position += iDirection) {
    ZIMRibInit* init = _BlendTopOp->GetRibInit(position);
    ZIM_RETURN_IF_NULL(init && previous);
    ZIMEdgeRibbon* current = init->GetRibbon();
    ZIM_RETURN_IF_NULL(current);
    const int chainOrientation = ChainOrientation(previous, current, iDirection, isFromInversion);

    ZIMListPtrZIMRlmRib onPrevious;
    for (ZIMRlmRib* candidate : iCandidates) {
      ZIM_RETURN_IF_NULL(candidate);
      if (GetSAOfRlmRib(candidate) == previous) onPrevious.Append(candidate);
    }
    const ZIMListPtrZIMRlmRib recorded = FreeRibbonsOfChain(iCandidates, onPrevious);
    if (recorded.IsEmpty() && !iTolerateNone) ThrowInternalError(kCodeImpossibleState);
    if (recorded.Size() == 2 && recorded[1]->GetNumScar() == recorded[2]->GetNumScar())
      ThrowInternalError(kCodeImpossibleState);

    for (ZIMRlmRib* ribbon : recorded) {
      const int side = SideAlongChain(ribbon, chainOrientation);
      if (side == 0) return;
      ZIMRlmRib* start =
          side == iDirection ? ribbon : SameScarAtOtherFreeEnd(*_BlendRlm, iCandidates, onPrevious, *ribbon);
      if (!start) ThrowInternalError(kCodeImpossibleState);
      const int way = side * iDirection;
      if (LeadsToCrossing(*_BlendRlm, iStarts, start, way)) {
        ioStarts.Append(start);
        ioSides.Append(way);
      }
    }
    previous = current;
  }
}

ZIMListPtrZIMRlmRib Self::FreeRibbonsOfChain(const ZIMListPtrZIMRlmRib& iCandidates,
                                             const ZIMListPtrZIMRlmRib& iOnChain) {
  ZIMListPtrZIMRlmRib recorded;
  const auto recordFree = [&](int iWay) {
    for (ZIMRlmRib* candidate : iOnChain) {
      if (!EndsFree(*_BlendRlm, iCandidates, candidate, iWay)) continue;
      if (recorded.Size() == 2) ThrowInternalError(kCodeImpossibleState);
      recorded.Append(candidate);
    }
  };
  if (!iOnChain.IsEmpty()) {
    recordFree(kBackward);
    if (recorded.IsEmpty() && IsLookForEdgesActivatedForRlmRib(iOnChain[1])) recordFree(kForward);
  }
  return recorded;
}

bool Self::GetRibCandidatesOnClosedChain(ZIMListPtrZIMRlmRib& iCandidates, ZIMListPtrZIMVertex& iStarts,
                                         ZIMListPtrZIMVertex& /*iFarEnds*/, ZIMListPtrZIMRlmRib& ioStarts,
                                         ZIMRawCollint& ioSides) {
  ZIM_RETURN_IF_NULL(_BlendTopOp && _BlendRlm, false);
  std::array<ZIMListPtrZIMEdgeRibbon, 2> handled;
  const std::vector<ZIMRibInit*> inits = GetInitsOfDistinctChains();
  // None at all, with initialisations there, is a missing one, already reported.
  if (inits.empty() && _BlendTopOp->GetNbRibInits() > 0) return false;
  for (ZIMRibInit* init : inits) {
    ZIMEdgeRibbon* chain = init->GetRibbon();
    ZIM_RETURN_IF_NULL(chain, false);
    for (int scar = 1; scar <= 2; ++scar) {
      if (handled[scar - 1].Contains(chain)) continue;
      if (!StartWalkOfScar(iCandidates, iStarts, chain, scar, handled[scar - 1], ioStarts, ioSides)) return false;
    }
  }
  return true;
}

bool Self::StartWalkOfScar(ZIMListPtrZIMRlmRib& iCandidates, ZIMListPtrZIMVertex& iStarts, ZIMEdgeRibbon* iChain,
                           int iScar, ZIMListPtrZIMEdgeRibbon& ioHandled, ZIMListPtrZIMRlmRib& ioStarts,
                           ZIMRawCollint& ioSides) {
  ZIMListPtrZIMRlmRib group;
  if (!GatherScarOfChain(iCandidates, iChain, iScar, group)) return false;
  ZIMListPtrZIMRlmRib visited;
  ZIMListPtrZIMEdgeRibbon visitedChains;
  if (WalkAcrossCrossings(iCandidates, iStarts, group, visited, visitedChains) == 0) return true;

  ZIMListPtrZIMEdgeRibbon chains = visitedChains;
  chains.RemoveDuplicates();
  if (chains.Size() < 2) ThrowInternalError(kCodeImpossibleState);
  int towardsOthers = 0;
  ZIMEdgeRibbon* endChain = ChainEndingFree(chains, towardsOthers);
  if (!endChain) {
    // The edge chains close on themselves: no chain ends free. The boundary of this side of the skin then runs
    // through a vertex where two of its ribbons end free together (their tracks meet on a sharp edge), which no
    // crossing cuts off; the walk starts there, away from that vertex.
    int way = 0;
    if (ZIMRlmRib* start = RibbonEndingWithAnother(*_BlendRlm, visited, iStarts, way)) {
      ioStarts.Append(start);
      ioSides.Append(way);
      ioHandled.AppendMissing(chains);
      return true;
    }
    ioStarts.RemoveAll();
    ioSides.RemoveAll();
    return false;
  }
  ioHandled.AppendMissing(chains);

  ZIMRlmRib* ribbon = visited[visitedChains.Locate(endChain)];
  const int side = SideAlongChain(ribbon, towardsOthers);
  if (side == 0) return false;
  ioStarts.Append(LastAgainstSide(*_BlendRlm, ribbon, side));
  ioSides.Append(side);
  return true;
}

bool Self::GatherScarOfChain(const ZIMListPtrZIMRlmRib& iCandidates, ZIMEdgeRibbon* iChain, int iScar,
                             ZIMListPtrZIMRlmRib& oGroup) {
  for (ZIMRlmRib* candidate : iCandidates) {
    ZIM_RETURN_IF_NULL(candidate, false);
    const int candidateScar = candidate->GetNumScar();
    if (candidateScar < 1 || candidateScar > 2) ThrowInternalError(kCodeImpossibleState);
    if (candidateScar == iScar && GetSAOfRlmRib(candidate) == iChain) oGroup.Append(candidate);
  }
  return true;
}

int Self::WalkAcrossCrossings(ZIMListPtrZIMRlmRib& iCandidates, const ZIMListPtrZIMVertex& iStarts,
                              ZIMListPtrZIMRlmRib& ioGroup, ZIMListPtrZIMRlmRib& oVisited,
                              ZIMListPtrZIMEdgeRibbon& oVisitedChains) {
  int nbHits = 0;
  for (int rank = 1; rank <= ioGroup.Size(); ++rank) {
    ZIMRlmRib* member = ioGroup[rank];
    if (oVisited.Contains(member)) continue;
    for (const int way : {kBackward, kForward})
      nbHits += WalkOneWay(iCandidates, iStarts, member, way, ioGroup, oVisited, oVisitedChains);
  }
  return nbHits;
}

int Self::WalkOneWay(ZIMListPtrZIMRlmRib& iCandidates, const ZIMListPtrZIMVertex& iStarts, ZIMRlmRib* iMember, int iWay,
                     ZIMListPtrZIMRlmRib& ioGroup, ZIMListPtrZIMRlmRib& ioVisited,
                     ZIMListPtrZIMEdgeRibbon& ioVisitedChains) {
  int nbHits = 0;
  ZIMListPtrZIMRlmRib walked;
  for (ZIMRlmRib* link = iMember; link && !walked.Contains(link);
       link = _BlendRlm->GetNextRib(iWay, link, true, true)) {
    if (link != iMember && ioGroup.Contains(link)) break;
    walked.Append(link);
    if (!ioVisited.Contains(link)) {
      ioVisited.Append(link);
      ioVisitedChains.Append(GetSAOfRlmRib(link));
    }
    ZIMVertex* end = RequiredEndOf(link, iWay);
    if (!iStarts.Contains(end)) continue;
    ++nbHits;
    ZIMRlmRib* next = nullptr;
    ZIMRlmRib* other1 = nullptr;
    ZIMRlmRib* other2 = nullptr;
    ZIMFace* face = nullptr;
    if (!StepAcrossVertex(iCandidates, end, false, iWay, link, next, other1, other2, face)) continue;
    for (ZIMRlmRib* reached : {next, other1, other2})
      if (reached) ioGroup.AppendIfAbsent(reached);
  }
  return nbHits;
}

bool Self::CheckConnexionsAtVertex(ZIMListPtrZIMRlmRib& iCandidates, ZIMVertex* iVertex, ZIMRlmRib* iCurrent,
                                   const ZIMListPtrZIMRlmRib& iRemove) {
  if (iRemove.Contains(iCurrent)) return false;
  ZIM_RETURN_IF_NULL(_BlendRlm, false);
  ZIMListPtrZIMRlmRib arriving, departing;
  if (!SplitAtVertex(iCandidates, iVertex, arriving, departing)) return false;
  if (arriving.Size() == 1 && departing.Size() == 1) {
    if (IsConnected(*_BlendRlm, arriving[1], departing[1])) ThrowInternalError(kCodeImpossibleState);
    return true;
  }
  if (!IsOneOrTwo(arriving.Size()) || !IsOneOrTwo(departing.Size())) ThrowInternalError(kCodeImpossibleState);
  for (ZIMRlmRib* ribbon : arriving) {
    ZIMRlmRib* partner = PartnerByConnexion(*_BlendRlm, ribbon, true);
    if (partner && iRemove.Contains(ribbon) && iRemove.Contains(partner)) return false;
  }
  return true;
}

void Self::SelectRibsForOpenLoops(ZIMListPtrZIMRlmRib& iCandidates, ZIMListPtrZIMVertex& iStarts,
                                  ZIMListPtrZIMVertex& iFarEnds, ZIMListPtrZIMRlmRib& ioRemove,
                                  ZIMListPtrZIMRlmRib& ioKeep, ZIMRawCollint& oRemoval) {
  ZIM_RETURN_IF_NULL(_BlendRlm);
  OpenChainWalk walk{iCandidates, iStarts, iFarEnds, ioRemove, ioKeep};
  if (!FindOpenChainStarts(iCandidates, iStarts, iFarEnds, walk.startRibs, walk.sides)) return;

  const int nbSelf = static_cast<int>(_SelfRelimRibs.size());
  for (int index = 1; index <= nbSelf; ++index) _SelfRelimCells.Append(nullptr);
  for (int rank = 1; rank <= walk.startRibs.Size(); ++rank)
    if (!WalkOpenChain(walk, rank)) return;
  SettleOpenChainWalks(walk, nbSelf, oRemoval);
}

bool Self::WalkOpenChain(OpenChainWalk& ioWalk, int iRank) {
  ZIMRlmRib* start = ioWalk.startRibs[iRank];
  const int way = ioWalk.sides[iRank];
  ZIM_RETURN_IF_NULL(start && start->GetRibToRelimit(), false);
  if (IsLookForEdgesActivatedForRlmRib(start) && ioWalk.deferred.Contains(start)) return true;

  const int keptBefore = ioWalk.keep.Size();
  ZIMRlmRib* current = start;
  // A chain closed on itself without crossing is walked once.
  ZIMListPtrZIMRlmRib walked;
  while (current && !walked.Contains(current)) {
    walked.Append(current);
    if (!ioWalk.keep.Contains(current)) AppendRibToKeep(ioWalk.keep, current, &_DebugGeometry);
    const ZIMTopRibNuplet* last = current->GetLastNupletInList(way);
    ZIM_RETURN_IF_NULL(last, false);
    ZIMVertex* end = last->GetEndVertex(way, 1);
    ZIM_RETURN_IF_NULL(end, false);
    bool isFromFarEnd = false;
    const int index = LocateCrossing(end, ioWalk.startVertices, ioWalk.farEndVertices, isFromFarEnd);
    current = index == 0 ? _BlendRlm->GetNextRib(way, current, true, true)
                         : CrossOnOpenChain(ioWalk, iRank, keptBefore, current, end, index, isFromFarEnd);
  }
  return true;
}

ZIMRlmRib* Self::CrossOnOpenChain(OpenChainWalk& ioWalk, int iRank, int iKeptBefore, ZIMRlmRib* iCurrent,
                                  ZIMVertex* iEnd, int iIndex, bool iFromFarEnd) {
  const int way = ioWalk.sides[iRank];
  CrossingStep step;
  const bool isVisited = ioWalk.crossed.Contains(iEnd);
  if (!iFromFarEnd && isVisited && !_SelfRelimCells[iIndex]) {
    if (!StepAcrossVertex(ioWalk.candidates, iEnd, false, way, iCurrent, step.next, step.other1, step.other2,
                          step.face))
      ThrowInternalError(kCodeImpossibleState);
    _SelfRelimCells[iIndex] = step.face;
  }
  if (!iFromFarEnd && !CheckConnexionsAtVertex(ioWalk.candidates, iEnd, iCurrent, ioWalk.remove)) {
    // What this walk kept leads into removed ribbons: it is removed instead.
    for (int position = iKeptBefore + 1; position <= ioWalk.keep.Size(); ++position)
      if (!ioWalk.remove.Contains(ioWalk.keep[position]))
        AppendRibToRemove(ioWalk.remove, ioWalk.keep[position], &_DebugGeometry);
    ioWalk.keep.Resize(iKeptBefore);
    return nullptr;
  }
  if (isVisited) return nullptr;
  if (!StepAcrossVertex(ioWalk.candidates, iEnd, iFromFarEnd, way, iCurrent, step.next, step.other1, step.other2,
                        step.face))
    ThrowInternalError(kCodeImpossibleState);
  ioWalk.crossed.Append(iEnd);
  _SelfRelimCells[iIndex] = step.face;

  if (!ioWalk.keep.Contains(step.next) && IsLookForEdgesActivatedForRlmRib(step.next) &&
      ioWalk.remove.Contains(step.next)) {
    ioWalk.keep.RemoveEvery(iCurrent);
    AppendRibToRemove(ioWalk.remove, iCurrent, &_DebugGeometry);
    return nullptr;
  }
  if (!ioWalk.keep.Contains(step.next)) AppendRibToKeep(ioWalk.keep, step.next, &_DebugGeometry);
  ioWalk.deferred.RemoveEvery(step.next);
  for (ZIMRlmRib* other : {step.other1, step.other2})
    if (other && !ioWalk.remove.Contains(other)) AppendRibToRemove(ioWalk.remove, other, &_DebugGeometry);
  DropOthersAtCrossing(ioWalk, iRank, iIndex, iFromFarEnd, step);
  return step.next;
}

void Self::DropOthersAtCrossing(OpenChainWalk& ioWalk, int iRank, int iIndex, bool iFromFarEnd,
                                const CrossingStep& iStep) {
  if (iIndex <= static_cast<int>(_SelfRelimEndStates.Size()) && _SelfRelimEndStates[iIndex] == kEndAtCrossing) {
    // The self-relimitation ribbon ends at another crossing: the ribbons up to there go, and a walk starts beyond.
    ZIMVertex* otherEnd = iFromFarEnd ? ioWalk.startVertices[iIndex] : ioWalk.farEndVertices[iIndex];
    int inserted = iRank;
    for (const auto& [other, direction] : {std::pair{iStep.other1, kBackward}, std::pair{iStep.other2, kForward}}) {
      if (!other) continue;
      if (ZIMRlmRib* beyond = RemoveUpToVertex(other, direction, otherEnd, ioWalk.remove)) {
        ++inserted;
        ioWalk.startRibs.InsertAt(inserted, beyond);
        ioWalk.sides.InsertAt(inserted, direction);
      }
      ioWalk.crossed.AppendIfAbsent(otherEnd);
    }
    return;
  }
  const bool defers = (!iStep.other1 || IsLookForEdgesActivatedForRlmRib(iStep.other1)) &&
                      (!iStep.other2 || IsLookForEdgesActivatedForRlmRib(iStep.other2));
  ZIMListPtrZIMRlmRib& into = defers ? ioWalk.deferred : ioWalk.remove;
  if (iStep.other1) PropagateTilFreeEnd(kBackward, iStep.other1, false, into, ioWalk.keep);
  if (iStep.other2) PropagateTilFreeEnd(kForward, iStep.other2, false, into, ioWalk.keep);
}

void Self::SettleOpenChainWalks(OpenChainWalk& ioWalk, int iNbSelf, ZIMRawCollint& oRemoval) {
  for (ZIMRlmRib* ribbon : ioWalk.deferred)
    if (!ioWalk.remove.Contains(ribbon)) AppendRibToRemove(ioWalk.remove, ribbon, &_DebugGeometry);
  for (int index = 1; index <= iNbSelf && index <= ioWalk.startVertices.Size(); ++index)
    if (!ioWalk.crossed.Contains(ioWalk.startVertices[index])) oRemoval.AppendIfAbsent(index);
}

bool Self::FindOpenChainStarts(ZIMListPtrZIMRlmRib& iCandidates, ZIMListPtrZIMVertex& iStarts,
                               ZIMListPtrZIMVertex& iFarEnds, ZIMListPtrZIMRlmRib& oStarts, ZIMRawCollint& oSides) {
  if (IsChainOfSAsClosed() && GetRibCandidatesOnClosedChain(iCandidates, iStarts, iFarEnds, oStarts, oSides))
    return true;
  ZIM_RETURN_IF_NULL(_MToolSelfRelim, false);
  if (HasLevel(ZIMQRXVersionLevel_Fillet_MultiRibbonClosedRlmRibFix, _MToolSelfRelim->GetSoftwareConfiguration(),
               "SelectRibsForOpenLoops")) {
    GetRibCandidatesForOpenLoops(iCandidates, iStarts, iFarEnds, oStarts, oSides, kForward, true);
    if (oStarts.IsEmpty())
      GetRibCandidatesForOpenLoops(iCandidates, iStarts, iFarEnds, oStarts, oSides, kBackward, true);
    if (oStarts.IsEmpty()) ThrowInternalError(kCodeImpossibleState);
  } else {
    GetRibCandidatesForOpenLoops(iCandidates, iStarts, iFarEnds, oStarts, oSides, kForward, false);
  }
  return true;
}

ZIMRlmRib* Self::RemoveUpToVertex(ZIMRlmRib* iRibbon, int iDirection, ZIMVertex* iVertex,
                                  ZIMListPtrZIMRlmRib& ioRemove) {
  ZIMRlmRib* link = iRibbon;
  ZIMListPtrZIMRlmRib met;
  while (link && !met.Contains(link)) {
    met.Append(link);
    if (!ioRemove.Contains(link)) AppendRibToRemove(ioRemove, link, &_DebugGeometry);
    if (RequiredEndOf(link, iDirection) == iVertex) break;
    link = _BlendRlm->GetNextRib(iDirection, link, true, true);
  }
  if (!link || RequiredEndOf(link, iDirection) != iVertex) ThrowInternalError(kCodeImpossibleState);
  return _BlendRlm->GetNextRib(iDirection, link, true, true);
}
