// The self-relimitation ribbons, which run between the two skins from each crossing, and the cut of the relimitation
// ribbons at the crossings.

#include <algorithm>
#include <array>
#include <optional>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/version_levels.h"
#include "math/ZIMMathDirection.h"
#include "relimitation/loop/ZIMBlendRlm.h"
#include "relimitation/ribbons/complement_test.h"
#include "ribbon/intersection/ZIMSelfIntersect.h"
#include "ribbon/intersection/self_intersection_utilities.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/utilities/relimitation_queries.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopSharpness.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_geometry.h"

namespace {

/// One of the two relimitation ribbons of a crossing, and its skin there.
struct CrossingSide {
  ZIMRlmRib* ribbon = nullptr;
  ZIMRlmMacroTool* macroTool = nullptr;
  ZIMTopRibNuplet* section = nullptr;
  int skin = 0;
  ZIMTopRibSupport* support = nullptr;
  ZIMFace* face = nullptr;
  ZIMSurParam param;
  const ZIMSupContact* contact = nullptr;
  ZIMEdge* track = nullptr;
  /// For a track inside the face: the orientations that the complement test takes in place of the track's sides.
  std::optional<std::array<short, 2>> orientations;
  /// The border edge that follows the track at the crossing, when the track is a border edge ending there.
  ZIMEdge* adjacent = nullptr;
};

/// Whether the two contacts of the pair are one and the same, all their cells set.
bool IsDegenerate(const ZIMContactPair& iPair) {
  if (iPair.size() < 2) return false;
  const ZIMSupContact& first = iPair[0];
  const ZIMSupContact& second = iPair[1];
  return first.GetTrackCell() && first.GetEndVertex() && first.GetLinkCell() && first.GetBaseCell() &&
         first.GetTrackCell() == second.GetTrackCell() && first.GetEndVertex() == second.GetEndVertex() &&
         first.GetLinkCell() == second.GetLinkCell() && first.GetBaseCell() == second.GetBaseCell();
}

bool ShareAnEndVertex(const ZIMContactPair& iFirst, const ZIMContactPair& iSecond) {
  for (const ZIMSupContact& first : iFirst)
    for (const ZIMSupContact& second : iSecond)
      if (first.GetEndVertex() && first.GetEndVertex() == second.GetEndVertex()) return true;
  return false;
}

/// The pairs taken out of the exit contacts while a crossing is treated. Each goes back or is deleted; Settle gives
/// back those that the crossings still name, so that the macro tool owns them as before.
class ReleasedPairs {
 public:
  ReleasedPairs(ZIMRlmMacroTool& ioMacroTool, const ZIMContactPairs& iNamed)
      : _MacroTool(ioMacroTool), _Named(iNamed) {}
  ReleasedPairs(const ReleasedPairs&) = delete;
  ReleasedPairs& operator=(const ReleasedPairs&) = delete;
  /// On an error, those still named are left to their names rather than deleted.
  ~ReleasedPairs() {
    for (std::unique_ptr<ZIMContactPair>& pair : _Pairs)
      if (pair && _Named.Contains(pair.get())) static_cast<void>(pair.release());
  }

  /// Takes the exit contact at that position out of the macro tool.
  void Release(int iExit) {
    for (std::unique_ptr<ZIMContactPair>& pair : _MacroTool.ReleaseExitContact(iExit))
      _Pairs.push_back(std::move(pair));
  }
  bool Holds(const ZIMContactPair* iPair) const { return Find(iPair) != _Pairs.end(); }
  /// Records the pair again; false when the macro tool refused it, and deleted it, or did not hold it.
  bool Restore(const ZIMContactPair* iPair) {
    const auto found = Find(iPair);
    if (found == _Pairs.end()) return false;
    std::unique_ptr<ZIMContactPair> pair = std::move(*found);
    _Pairs.erase(found);
    return _MacroTool.SetExitContact(std::move(pair));
  }
  /// Deletes the pair; false when it is not one of these.
  bool Delete(const ZIMContactPair* iPair) {
    const auto found = Find(iPair);
    if (found == _Pairs.end()) return false;
    _Pairs.erase(found);
    return true;
  }
  /// Gives back the pairs that are still named, and deletes the others.
  void Settle() {
    std::vector<std::unique_ptr<ZIMContactPair>> pairs;
    pairs.swap(_Pairs);
    for (std::unique_ptr<ZIMContactPair>& pair : pairs)
      if (pair && _Named.Contains(pair.get())) _MacroTool.SetExitContact(std::move(pair));
  }

 private:
  std::vector<std::unique_ptr<ZIMContactPair>>::iterator Find(const ZIMContactPair* iPair) {
    return std::find_if(_Pairs.begin(), _Pairs.end(), [iPair](const auto& iHeld) { return iHeld.get() == iPair; });
  }
  std::vector<std::unique_ptr<ZIMContactPair>>::const_iterator Find(const ZIMContactPair* iPair) const {
    return std::find_if(_Pairs.begin(), _Pairs.end(), [iPair](const auto& iHeld) { return iHeld.get() == iPair; });
  }

  ZIMRlmMacroTool& _MacroTool;
  const ZIMContactPairs& _Named;
  std::vector<std::unique_ptr<ZIMContactPair>> _Pairs;
};

/// What a crossing needs of one of its ribbons. False, reported, without a face under the skin.
bool ReadCrossingSide(ZIMRlmRib* iRibbon, int iIndex, const ZIMSupContact& iContact, CrossingSide& oSide) {
  oSide.ribbon = Required(iRibbon);
  oSide.macroTool = Required(iRibbon->GetRlmMacroTool());
  oSide.section = iRibbon->GetNuplet(iIndex);
  oSide.skin = oSide.macroTool->GetSkinToRlm();
  oSide.support = oSide.section->GetSupp(oSide.skin);
  oSide.face = ZIMCast<ZIMFace>(oSide.support->GetSuppCell());
  ZIM_RETURN_IF_NULL(oSide.face, false);
  iContact.GetSurParam(oSide.macroTool->GetSoftwareConfiguration(), oSide.face, oSide.param);
  oSide.contact = &iContact;
  oSide.track = ZIMCast<ZIMEdge>(iContact.GetTrackCell());
  if (!oSide.track) ThrowInternalError(kCodeImpossibleState);
  return true;
}

/// How the complement test is to see the track of that side (1 or 2) at the crossing.
void PrepareComplementTest(int iSide, CrossingSide& ioSide) {
  ZIMEdge* track = ioSide.track;
  ZIMFace* face = ioSide.face;
  const bool isBorder = track->IsOnBoundaryOf(face);
  if (!isBorder) {
    const int keptSide = ioSide.macroTool->GetSideToKeep(ioSide.skin) * ioSide.section->GetOrientation() *
                         ioSide.support->GetOrientation();
    ioSide.orientations = std::array<short, 2>{static_cast<short>(keptSide), static_cast<short>(iSide + 1)};
    return;
  }
  // A border track that ends at the crossing: the edge of the face's boundary that continues it there.
  ZIMVertex* vertex = ioSide.contact->GetEndVertex();
  if (!vertex || !vertex->IsOnBoundaryOf(track)) return;
  const short sideOnFace = track->GetSideOnFace(face);
  ZIMEdge* next = track->GetNextEdge(face, sideOnFace);
  if (!next) ThrowInternalError(kCodeImpossibleState);
  if (next->HasVertex(vertex)) {
    ioSide.adjacent = next;
    return;
  }
  ioSide.adjacent = track->GetPreviousEdge(face, sideOnFace);
  if (!ioSide.adjacent) ThrowInternalError(kCodeImpossibleState);
}

/// Whether a relimitation that leaves the crossing in that direction stays inside that side's skin.
bool StaysInside(ZIMSoftwareConfiguration* iConfig, const CrossingSide& iSide, const ZIMMathDirection& iDirection) {
  ZIMMathDirection direction = iDirection;
  const int type =
      CheckIfComplementNeeded(iConfig, iSide.contact->GetEndVertex(), iSide.face, iSide.track, iSide.adjacent, nullptr,
                              direction, iSide.orientations ? &*iSide.orientations : nullptr, nullptr);
  return (type & kSolIn) != 0;
}

/// Whether some support of the section ends at one of the vertices.
bool EndsAtOneOf(const ZIMTopRibNuplet& iSection, const ZIMVertex* iFirst, const ZIMVertex* iSecond) {
  for (int support = 1; support <= iSection.GetDimension(); ++support)
    for (const int side : kBothEnds) {
      const ZIMVertex* vertex = iSection.GetEndVertex(side, support);
      if (vertex && (vertex == iFirst || vertex == iSecond)) return true;
    }
  return false;
}

/// What cutting the ribbons of a loop at their crossings gave. By the position of each ribbon in the loop: the piece
/// that stands for it before its crossings (its last piece) and the one after them (its first); a ribbon without
/// crossings stands for itself on both sides.
struct LoopCuts {
  ZIMListPtrZIMRlmRib before;
  ZIMListPtrZIMRlmRib after;
  /// The ribbons that were cut.
  ZIMListPtrZIMRlmRib cut;
  /// The positions of the ribbons cut into no more pieces than they have crossings.
  ZIMRawCollint fewPieces;
  /// The new joints between pieces, one fewer than the pieces of each ribbon cut.
  int nbCuts = 0;
};

/// The section of each ribbon of a pair on which each crossing lies, 0 for a crossing that cuts nothing. False
/// (reported) when a crossing names no ribbon.
bool LocateCrossings(const ZIMCrossingLists& iCrossings, std::array<ZIMRawCollint, 2>& oSections) {
  const int nbCrossings = iCrossings.GetNbCrossings();
  for (ZIMRawCollint& sections : oSections) sections.Resize(nbCrossings);
  for (int crossing = 1; crossing <= nbCrossings; ++crossing) {
    // A crossing whose pair went, and that an early exit left in the lists, cuts nothing.
    if (!iCrossings.pairs[crossing]) continue;
    const ZIMContactPair& pair = *iCrossings.pairs[crossing];
    if (!ZIMCast<ZIMEdge>(pair[0].GetTrackCell()) || !ZIMCast<ZIMEdge>(pair[1].GetTrackCell())) continue;
    const std::array<ZIMRlmRib*, 2> ribbons = {iCrossings.ribs1[crossing], iCrossings.ribs2[crossing]};
    ZIM_RETURN_IF_NULL(ribbons[0] && ribbons[1], false);
    for (std::size_t side = 0; side < 2; ++side) {
      int support = 0, orientation = 0;
      ribbons[side]->TouchRib(pair[side].GetTrackCell(), pair[side].GetEndVertex(), support, oSections[side][crossing],
                              orientation, true);
    }
    if (oSections[0][crossing] == 0 || oSections[1][crossing] == 0) ThrowInternalError(kCodeImpossibleState);
  }
  return true;
}

/// The crossings that the ribbon carries, as vertices on its sections, each with the other ribbon of its crossing.
ZIMVerticesOnNuplet CrossingsOn(const ZIMRlmRib* iRibbon, const ZIMCrossingLists& iCrossings,
                                const std::array<ZIMRawCollint, 2>& iSections) {
  ZIMVerticesOnNuplet records;
  for (int crossing = 1; crossing <= iCrossings.GetNbCrossings(); ++crossing) {
    if (!iCrossings.pairs[crossing]) continue;
    const ZIMContactPair& pair = *iCrossings.pairs[crossing];
    if (iCrossings.ribs1[crossing] == iRibbon)
      records.push_back({pair[0].GetEndVertex(), iSections[0][crossing], 0, iCrossings.ribs2[crossing]});
    if (iCrossings.ribs2[crossing] == iRibbon)
      records.push_back({pair[1].GetEndVertex(), iSections[1][crossing], 0, iCrossings.ribs1[crossing]});
  }
  return records;
}

/// Cuts each ribbon of the loop that carries crossings at them; its pieces join the loop and oPieces. False (reported)
/// when a ribbon gives no piece.
bool CutAtCrossings(ZIMBlendRlm& ioLoop, const ZIMCrossingLists& iCrossings,
                    const std::array<ZIMRawCollint, 2>& iSections, LoopCuts& oCuts, ZIMListPtrZIMRlmRib& oPieces) {
  const int nbRibbons = ioLoop.GetNumberOfRibs();
  for (int position = 1; position <= nbRibbons; ++position) {
    ZIMRlmRib* ribbon = ioLoop.GetRlmRib(position);
    ZIMVerticesOnNuplet records = CrossingsOn(ribbon, iCrossings, iSections);
    const int nbReferences = static_cast<int>(records.size());
    if (nbReferences == 0) {
      oCuts.before.Append(ribbon);
      oCuts.after.Append(ribbon);
      continue;
    }
    std::vector<std::unique_ptr<ZIMRlmRib>> pieces = ioLoop.CutRlmRib(ribbon, records);
    ZIM_RETURN_IF_NULL(!pieces.empty(), false);
    oCuts.before.Append(pieces.back().get());
    oCuts.after.Append(pieces.front().get());
    for (std::unique_ptr<ZIMRlmRib>& piece : pieces) {
      ZIMRlmRib* added = piece.release();
      ioLoop.Add(added);
      oPieces.Append(added);
    }
    const int nbPieces = static_cast<int>(pieces.size());
    oCuts.nbCuts += nbPieces - 1;
    oCuts.cut.Append(ribbon);
    if (nbPieces <= nbReferences) oCuts.fewPieces.Append(position);
  }
  return true;
}

/// The connexions made before the cuts now join the last piece of one ribbon to the first piece of the next.
void MoveConnexionsOntoPieces(ZIMBlendRlm& ioLoop, const LoopCuts& iCuts) {
  const int nbConnexions = ioLoop.GetNbConnexion();
  if (nbConnexions == iCuts.nbCuts) return;
  for (int connexion = 1; connexion <= nbConnexions - iCuts.nbCuts; ++connexion) {
    if (connexion > ioLoop.GetNbConnexion()) ThrowInternalError(kCodeImpossibleState);
    ZIMRlmRib* ending = nullptr;
    ZIMRlmRib* starting = nullptr;
    ioLoop.GetConnexion(connexion, ending, starting);
    const int endingPosition = ioLoop.Locate(ending);
    const int startingPosition = ioLoop.Locate(starting);
    if (endingPosition == 0 || startingPosition == 0 || endingPosition > iCuts.before.Size() ||
        startingPosition > iCuts.after.Size())
      ThrowInternalError(kCodeImpossibleState);
    ioLoop.SwapConnexion(connexion, iCuts.before[endingPosition], iCuts.after[startingPosition]);
  }
}

/// Adds to oPieces the neighbours in the loop of the ribbons cut into few pieces, beyond their outer pieces; with
/// iOnlyAtCrossings, only beyond an end that is a crossing.
void AddNeighboursOfFewPieces(ZIMBlendRlm& iLoop, const ZIMCrossingLists& iCrossings, const LoopCuts& iCuts,
                              bool iOnlyAtCrossings, ZIMListPtrZIMRlmRib& oPieces) {
  ZIMListPtrZIMVertex crossingVertices;
  for (const ZIMContactPair* pair : iCrossings.pairs)
    if (pair)
      for (const ZIMSupContact& contact : *pair) crossingVertices.Append(contact.GetEndVertex());
  const auto addNeighbour = [&](ZIMRlmRib* iRibbon, int iSide) {
    ZIMVertex* end = RibEndVertex(iRibbon, iSide);
    if (iOnlyAtCrossings && !(end && crossingVertices.Contains(end))) return;
    ZIMRlmRib* neighbour = iLoop.GetNextRib(iSide, iRibbon, false, false);
    if (neighbour) oPieces.AppendIfAbsent(neighbour);
  };
  for (const int position : iCuts.fewPieces) {
    addNeighbour(iCuts.before[position], kAtEnd);
    addNeighbour(iCuts.after[position], kAtStart);
  }
}

}  // namespace

/// The working state of one call of CreateSelfRelimRibs: the exit contacts set aside, the crossings reached by a
/// ribbon or to delete, the vertices destroyed, and the first error kept for the end.
class ZIMSelfIntersect::SelfRelimBuild {
 public:
  SelfRelimBuild(ZIMSelfIntersect& ioOwner, ZIMRlmMacroTool& ioMacroTool, ZIMCrossingLists& ioCrossings)
      : owner(ioOwner),
        macroTool(ioMacroTool),
        config(ioMacroTool.GetSoftwareConfiguration()),
        crossings(ioCrossings),
        nbCrossings(ioCrossings.GetNbCrossings()),
        released(ioMacroTool, ioCrossings.pairs) {}

  /// Builds the ribbon of one crossing, or drops the crossing; false when an early check fails and the build stops.
  bool TreatCrossing(int iCrossing);
  /// The crossings that gave no ribbon leave the lists and the exit contacts, and their pairs are deleted.
  void RemoveDroppedCrossings();

  ZIMSelfIntersect& owner;
  ZIMRlmMacroTool& macroTool;
  ZIMSoftwareConfiguration* const config;
  ZIMCrossingLists& crossings;
  const int nbCrossings;
  ReleasedPairs released;
  ZIMRawCollint reached;
  ZIMRawCollint toDelete;
  ZIMListPtrZIMVertex destroyed;
  std::optional<ZIMError> kept;
  int nbBuilt = 0;

 private:
  /// The exit contacts set aside while a crossing is treated.
  struct SetAside {
    /// The crossing's own pair was an exit contact.
    bool wasExit = false;
    /// An exit contact whose two contacts are one.
    const ZIMContactPair* degenerate = nullptr;
  };

  /// The crossing must not stop its own ribbon: it leaves the exit contacts for the time of the build, and so does any
  /// exit contact whose two contacts are one.
  SetAside SetExitContactsAside(const ZIMContactPair* iPair);
  /// The number of directions, among the start directions and their opposites, in which a relimitation between the two
  /// skins may leave the crossing.
  int CountLeavingDirections(std::array<CrossingSide, 2>& ioSides, const ZIMMathDirection* iStarts, int iNbStarts);
  /// Makes the ribbon from the crossing and runs it on; ioStartDirection becomes the direction that it was made in.
  /// False, with an error kept unless the filter takes it, when it cannot be made or run.
  bool MakeRibbon(ZIMRlmRib& ioRibbon, ZIMTopRibTool* iTool, const ZIMListPtrZIMTopRibSupport& iSupports,
                  int iDirection, bool iSeveralDirections, int& ioStartDirection);
  /// Keeps the ribbon, with the crossing it reaches at its far end, and gives back the exit contacts set aside.
  void KeepRibbon(int iCrossing, ZIMContactPair* iPair, std::unique_ptr<ZIMRlmRib> iRibbon, int iStartDirection,
                  const SetAside& iSetAside);
  /// No ribbon: the crossings at the same place go with this one, and its vertices when no section ends there.
  void DropCrossing(int iCrossing, const ZIMContactPair* iPair, const std::array<CrossingSide, 2>& iSides);
};

ZIMSelfIntersect::SelfRelimBuild::SetAside ZIMSelfIntersect::SelfRelimBuild::SetExitContactsAside(
    const ZIMContactPair* iPair) {
  SetAside setAside;
  for (int exit = 1; exit <= macroTool.GetNbExitContact();) {
    const ZIMContactPair* exitPair = macroTool.GetExitContact(exit);
    if (exitPair == iPair) {
      released.Release(exit);
      setAside.wasExit = true;
      break;
    }
    if (exitPair && IsDegenerate(*exitPair)) {
      setAside.degenerate = exitPair;
      released.Release(exit);
      continue;
    }
    ++exit;
  }
  return setAside;
}

int ZIMSelfIntersect::SelfRelimBuild::CountLeavingDirections(std::array<CrossingSide, 2>& ioSides,
                                                             const ZIMMathDirection* iStarts, int iNbStarts) {
  std::vector<ZIMMathDirection> candidates(iStarts, iStarts + std::max(iNbStarts, 0));
  for (int start = 0; start < iNbStarts; ++start) {
    const ZIMMathVector opposite = -iStarts[start].AsVector();
    candidates.push_back(opposite.SquareNorm() > 0 ? ZIMMathDirection(opposite) : ZIMMathDirection(1, 0, 0));
  }
  PrepareComplementTest(1, ioSides[0]);
  PrepareComplementTest(2, ioSides[1]);
  int nbValid = 0;
  for (const ZIMMathDirection& direction : candidates)
    if (StaysInside(config, ioSides[0], direction) && StaysInside(config, ioSides[1], direction)) ++nbValid;
  return nbValid;
}

bool ZIMSelfIntersect::SelfRelimBuild::TreatCrossing(int iCrossing) {
  ZIMContactPair* pair = crossings.pairs[iCrossing];
  std::array<CrossingSide, 2> sides;
  if (!ReadCrossingSide(crossings.ribs1[iCrossing], crossings.indices1[iCrossing], (*pair)[0], sides[0]) ||
      !ReadCrossingSide(crossings.ribs2[iCrossing], crossings.indices2[iCrossing], (*pair)[1], sides[1]))
    return false;
  ZIMMathDirection starts[2];
  ZIMTopSharpness sharpness;
  const int nbStarts =
      GetInitDataOnIntersection(sides[0].face->GetSurface(), sides[0].param, sides[1].face->GetSurface(),
                                sides[1].param, starts, sharpness, config);
  if (nbStarts > 2) return false;

  const SetAside setAside = SetExitContactsAside(pair);
  const int nbValid = CountLeavingDirections(sides, starts, nbStarts);
  if (nbValid == 0) {
    toDelete.Append(iCrossing);
    return true;
  }

  ZIMTopRibSupport first(sides[0].face, sides[0].support->GetOrientation(), kSupportRolling, kSolIn);
  ZIMTopRibSupport second(sides[1].face, sides[1].support->GetOrientation(), kSupportRolling, kSolIn);
  const ZIMListPtrZIMTopRibSupport supports = {&first, &second};
  ZIMTopRibTool* tool = macroTool.GetTool(supports);
  ZIMContactPair start = *pair;
  if (!tool) {
    ZIMQRXnull();
    return false;
  }
  tool->SetInitContact(start);
  int direction = 0;
  owner.ComputeSelfRelimDirection(&start, sides[0].section, sides[1].section, 3 - sides[0].skin, 3 - sides[1].skin,
                                  direction);
  if (direction == 0) ThrowInternalError(kCodeImpossibleState);

  auto ribbon = std::make_unique<ZIMRlmRib>(nullptr, 0);
  ribbon->SetMacroTool(&macroTool);
  int startDirection = direction == kBothDirections ? kForward : direction;
  if (MakeRibbon(*ribbon, tool, supports, direction, nbValid > 1, startDirection))
    KeepRibbon(iCrossing, pair, std::move(ribbon), startDirection, setAside);
  else
    DropCrossing(iCrossing, pair, sides);
  return true;
}

bool ZIMSelfIntersect::SelfRelimBuild::MakeRibbon(ZIMRlmRib& ioRibbon, ZIMTopRibTool* iTool,
                                                  const ZIMListPtrZIMTopRibSupport& iSupports, int iDirection,
                                                  bool iSeveralDirections, int& ioStartDirection) {
  try {
    bool isBuilt = ioRibbon.MakeAndAddNuplets(ioStartDirection, iTool, iSupports, nullptr, nullptr, iSeveralDirections,
                                              nullptr, true);
    // A direction that the crossing cannot tell: the other way is tried too.
    if (!isBuilt && iDirection == kBothDirections) {
      ioStartDirection = kBackward;
      isBuilt = ioRibbon.MakeAndAddNuplets(ioStartDirection, iTool, iSupports, nullptr, nullptr, false, nullptr, true);
    }
    if (!isBuilt) return false;
  } catch (const ZIMError& error) {
    if (!FilteredFlush(error)) kept = error;
    return false;
  }
  try {
    ioRibbon.SetDirection(ioStartDirection, true);
    ioRibbon.ContinueRibbon(ioStartDirection, ZIMTopRibPropagation::kNormal);
    ioRibbon.UnsetDirection(ioStartDirection);
  } catch (const ZIMError& error) {
    if (!FilteredFlush(error)) kept = error;
    return false;
  }
  return true;
}

void ZIMSelfIntersect::SelfRelimBuild::KeepRibbon(int iCrossing, ZIMContactPair* iPair,
                                                  std::unique_ptr<ZIMRlmRib> iRibbon, int iStartDirection,
                                                  const SetAside& iSetAside) {
  ZIMVertex* far = RibEndVertex(iRibbon.get(), iStartDirection);
  if (!far) ThrowInternalError(kCodeImpossibleState);
  int endState = kEndElsewhere;
  for (int other = 1; other <= nbCrossings; ++other) {
    const ZIMContactPair* otherPair = crossings.pairs[other];
    if (other == iCrossing || !otherPair) continue;
    if ((*otherPair)[0].GetEndVertex() != far && (*otherPair)[1].GetEndVertex() != far) continue;
    reached.Append(other);
    endState = kEndAtCrossing;
    break;
  }
  owner._SelfRelimRibs.push_back(std::move(iRibbon));
  owner._SelfRelimDirections.Append(iStartDirection);
  owner._SelfRelimEndStates.Append(endState);
  ++nbBuilt;
  try {
    if (iSetAside.wasExit && !released.Restore(iPair)) {
      // Refused, and deleted: the crossing can no longer be named.
      crossings.pairs[iCrossing] = nullptr;
      toDelete.Append(iCrossing);
    }
  } catch (const ZIMError& error) {
    if (!kept) kept = error;
  }
  if (iSetAside.degenerate) released.Restore(iSetAside.degenerate);
}

void ZIMSelfIntersect::SelfRelimBuild::DropCrossing(int iCrossing, const ZIMContactPair* iPair,
                                                    const std::array<CrossingSide, 2>& iSides) {
  for (int other = 1; other <= nbCrossings; ++other) {
    const ZIMContactPair* otherPair = crossings.pairs[other];
    if (other == iCrossing || !otherPair || !ShareAnEndVertex(*iPair, *otherPair)) continue;
    reached.Append(other);
    toDelete.Append(other);
  }
  ZIMVertex* vertex0 = (*iPair)[0].GetEndVertex();
  ZIMVertex* vertex1 = (*iPair)[1].GetEndVertex();
  if (!EndsAtOneOf(*iSides[0].section, vertex0, vertex1) && !EndsAtOneOf(*iSides[1].section, vertex0, vertex1)) {
    ZIMBody* body = iSides[0].macroTool->GetCreationBody();
    ZIMTopologicalOperator topOperator(body->GetFactory(), ZIMTopData(iSides[0].macroTool->GetSoftwareConfiguration()));
    topOperator.DestroyVertex(vertex0);
    destroyed.Append(vertex0);
    if (vertex1 != vertex0) {
      topOperator.DestroyVertex(vertex1);
      destroyed.Append(vertex1);
    }
  }
  toDelete.Append(iCrossing);
}

void ZIMSelfIntersect::SelfRelimBuild::RemoveDroppedCrossings() {
  toDelete.RemoveDuplicates();
  if (toDelete.IsEmpty()) return;
  // The pair recorded the other way round leaves the exit contacts too when a vertex of this one went.
  for (const int position : toDelete) {
    ZIMContactPair* pair = crossings.pairs[position];
    if (!pair) continue;
    bool hasLostVertex = false;
    for (const ZIMSupContact& contact : *pair)
      hasLostVertex = hasLostVertex || destroyed.Contains(contact.GetEndVertex());
    if (hasLostVertex) ClearMirroredExitContact(macroTool, *pair, crossings.pairs);
    if (const int exit = FindExitContact(macroTool, pair)) {
      macroTool.ClearExitContact(exit);
    } else if (!released.Delete(pair)) {
      delete pair;
    }
    crossings.pairs[position] = nullptr;
  }
  RemoveCrossings(toDelete, crossings);
}

int ZIMSelfIntersect::CreateSelfRelimRibs(ZIMCrossingLists& ioCrossings, ZIMContactPairs* iExtra) {
  if (!_MToolSelfRelim) return 0;
  SelfRelimBuild build(*this, *_MToolSelfRelim, ioCrossings);
  for (int crossing = 1; crossing <= build.nbCrossings && !build.kept; ++crossing) {
    if (build.reached.Contains(crossing) || (iExtra && iExtra->Contains(ioCrossings.pairs[crossing]))) continue;
    if (!build.TreatCrossing(crossing)) {
      build.released.Settle();
      return 0;
    }
  }
  build.RemoveDroppedCrossings();
  build.released.Settle();
  if (build.kept) build.kept->Raise();
  return build.nbBuilt;
}

void ZIMSelfIntersect::ComputeSelfRelimDirection(ZIMContactPair* iPair, ZIMTopRibNuplet* iSection1,
                                                 ZIMTopRibNuplet* iSection2, int iRelimiting1, int iRelimiting2,
                                                 int& oDirection) {
  oDirection = 0;
  if (!iPair || iPair->size() < 2 || !iSection1 || !iSection2) return;
  ZIMCell* base = (*iPair)[0].GetBaseCell();
  if (!base || base != (*iPair)[1].GetBaseCell()) return;

  // The relimiting face of each section at the crossing: its support face, or the bumper of an edge support there.
  ZIMFace* faces[2] = {nullptr, nullptr};
  ZIMTopRibNuplet* sections[2] = {iSection1, iSection2};
  const int relimiting[2] = {iRelimiting1, iRelimiting2};
  for (int side = 0; side < 2; ++side) {
    ZIMTopRibSupport* support = sections[side]->GetSupp(relimiting[side]);
    ZIMCell* cell = support->GetSuppCell();
    ZIM_RETURN_IF_NULL(cell);
    if (cell->GetDimension() == kFaceDimension) {
      faces[side] = ZIMCast<ZIMFace>(cell);
    } else if (cell->GetDimension() == kEdgeDimension) {
      for (int bumper = 1; bumper <= support->GetNumberOfBumpers() && !faces[side]; ++bumper)
        if (support->GetBumper(bumper) == base) faces[side] = ZIMCast<ZIMFace>(base);
    } else {
      return;
    }
  }
  if (!faces[0] || faces[0] != faces[1] || faces[0] != base) return;

  // The self-relimitation ribbon runs along n x (t0 x t1) reversed: where the two tracks turn about the face normal.
  ZIMSoftwareConfiguration* config = iSection1->GetSoftwareConfiguration();
  ZIMSurParam param;
  (*iPair)[0].GetSurParam(config, faces[0], param);
  ZIMMathVector normal;
  if (!EvalOnFace(faces[0], param, kCellDirection, nullptr, &normal)) return;
  normal = normal * iSection1->GetSupp(iRelimiting1)->GetOrientation();
  ZIMMathVector tangents[2];
  for (int side = 0; side < 2; ++side) {
    const ZIMSupContact& contact = (*iPair)[side];
    if (!EvalOnCell(config, contact.GetEndVertex(), contact.GetTrackCell(), contact.GetTrackCell(), kCellDirection,
                    nullptr, &tangents[side]))
      return;
    tangents[side] = tangents[side] * sections[side]->GetOrientation();
  }
  const double turn = Dot(normal, Cross(tangents[0], tangents[1]));
  if (turn < 0) oDirection = kForward;
  if (turn > 0) oDirection = kBackward;
}

void ZIMSelfIntersect::DuplicateRibs(ZIMCrossingLists& iCrossings, ZIMListPtrZIMRlmRib& oPieces, bool iDeleteCut) {
  ZIM_RETURN_IF_NULL(_BlendRlm);
  std::array<ZIMRawCollint, 2> sections;
  if (!LocateCrossings(iCrossings, sections)) return;
  LoopCuts cuts;
  if (!CutAtCrossings(*_BlendRlm, iCrossings, sections, cuts, oPieces)) return;
  MoveConnexionsOntoPieces(*_BlendRlm, cuts);

  // A ribbon cut into no more pieces than it has crossings may close through its neighbours, which are candidates too.
  if (!cuts.fewPieces.IsEmpty()) {
    const bool onlyAtCrossings = _MToolSelfRelim && HasLevel(ZIMQRXVersionLevel_Fillet_MultiRibbonTarvelFix,
                                                             _MToolSelfRelim->GetSoftwareConfiguration(), "TarvelFix");
    AddNeighboursOfFewPieces(*_BlendRlm, iCrossings, cuts, onlyAtCrossings, oPieces);
  }

  ZIM_RETURN_IF_NULL(_MToolSelfRelim);
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_CorrectActivationOfRlmRibs, _MToolSelfRelim->GetSoftwareConfiguration(),
                "ZIMSelfIntersect::DuplicateRibs"))
    iDeleteCut = true;
  if (!cuts.cut.IsEmpty()) {
    if (iDeleteCut)
      DeleteFromLoop(*_BlendRlm, cuts.cut);
    else
      _CutRelimRibs.Append(cuts.cut);
  }
  oPieces.RemoveDuplicates();
}
