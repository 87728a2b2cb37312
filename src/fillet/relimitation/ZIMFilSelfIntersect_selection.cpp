// The choice of the relimitation ribbons that bound a multi-ribbon fillet: the dispatch between the selections, what
// they share about the self-relimitation ribbons, and the removal of the ribbons of edge chains that keep nothing.

#include <optional>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/relimitation/ZIMFilSelfIntersect.h"
#include "fillet/relimitation/ZIMRlmBlend.h"
#include "frame/ZIMBlendTopOp.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/intersection/self_intersection_utilities.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/utilities/debug_display.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

using Self = ZIMFilSelfIntersect;

namespace {

/// The debug switch that makes every multi-ribbon fillet select as a single ribbon; read once, when the library loads.
const int kForceTrueMultiRibbon = ZIMMathDebug::_integerGetEnv("ForceTrueMultiRibbon");

/// The warning of an edge chain whose fillet is removed although it lies between kept ones.
constexpr std::string_view kImpossibleSelectionKey = "TopOpInMultiRibbonImpossibleSelection_ERR_6140";

/// The end vertex of the ribbon's last section at that end, on its first support; null, reported, when missing.
ZIMVertex* EndVertexOfRib(const ZIMTopRib* iRibbon, int iEnd) {
  ZIM_RETURN_IF_NULL(iRibbon, nullptr);
  // The end is signed. The callers pass minus the ribbon's direction for its start and the
  // direction itself for its far end, so a ribbon of direction 1 starts at end -1.
  const ZIMTopRibNuplet* section = iRibbon->GetLastNupletInList(iEnd);
  ZIM_RETURN_IF_NULL(section, nullptr);
  ZIMVertex* vertex = section->GetEndVertex(iEnd, 1);
  ZIM_RETURN_IF_NULL(vertex, nullptr);
  return vertex;
}

}  // namespace

// ---- Shared by the selections

ZIMEdgeRibbon* Self::GetSAOfRlmRib(ZIMRlmRib* iRibbon) const {
  // The chain is reached from the relimitation ribbon through the fillet ribbon it relimits and
  // that fillet's macro tool. A null on the way gives a null chain, which the callers in this file
  // check for before they use it.
  ZIM_RETURN_IF_NULL(iRibbon, nullptr);
  auto* fillet = ToBlendRib(iRibbon->GetRibToRelimit());
  ZIM_RETURN_IF_NULL(fillet, nullptr);
  ZIMBlendMacroTool* macroTool = fillet->GetBlendMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, nullptr);
  // A fillet that looks for edges on its supports' faces may run along several chains: the section tells which.
  if (macroTool->GetLookForEdgesOnFacesOnSupportSurfaceActivated(nullptr)) return fillet->GetSA(iRibbon);
  // Without the search for edges on faces, the macro tool gives one chain for the whole fillet,
  // whichever of its relimitation ribbons was asked about.
  return macroTool->GetSA();
}

// False stands both for a search that is switched off and for a ribbon whose fillet or macro tool
// is missing, so a caller cannot tell the two apart from the result.
bool Self::IsLookForEdgesActivatedForRlmRib(ZIMRlmRib* iRibbon) const {
  ZIM_RETURN_IF_NULL(iRibbon, false);
  ZIMTopRib* fillet = iRibbon->GetRibToRelimit();
  ZIM_RETURN_IF_NULL(fillet, false);
  ZIMTopRibMacroTool* macroTool = fillet->GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  return macroTool->GetLookForEdgesOnFacesOnSupportSurfaceActivated(nullptr);
}

// When every vertex is found, the vertex appended for a ribbon has the same rank as the ribbon. A
// missing vertex ends the loop early and leaves in the list those already appended, so the list
// can be shorter than the ribbons.
void Self::GetStartVerticesOfRibs(ZIMListPtrZIMVertex& oVertices) const {
  for (std::size_t rank = 0; rank < _SelfRelimRibs.size(); ++rank) {
    // The vector of ribbons counts from 0 while the direction, cell and end-state lists count from
    // 1, so rank 0 goes with position 1.
    const int position = static_cast<int>(rank) + 1;
    ZIM_RETURN_IF_NULL(position <= _SelfRelimDirections.Size());
    ZIMVertex* start = EndVertexOfRib(_SelfRelimRibs[rank].get(), -_SelfRelimDirections[position]);
    if (!start) return;
    oVertices.Append(start);
  }
}

// The first ribbon whose start is this very vertex object wins, and oSide receives its direction.
// With no match the result is null and oSide is 0. The vertices are compared by address, not by
// their place in space.
ZIMRlmRib* Self::FindRibStartingAtVertex(ZIMVertex* iVertex, int& oSide) const {
  oSide = 0;
  for (std::size_t rank = 0; rank < _SelfRelimRibs.size(); ++rank) {
    const int position = static_cast<int>(rank) + 1;
    ZIM_RETURN_IF_NULL(position <= _SelfRelimDirections.Size(), nullptr);
    const int side = _SelfRelimDirections[position];
    ZIMVertex* start = EndVertexOfRib(_SelfRelimRibs[rank].get(), -side);
    // A ribbon without a start vertex ends the whole search, even if a later ribbon would have
    // matched.
    if (!start) return nullptr;
    if (start != iVertex) continue;
    oSide = side;
    return _SelfRelimRibs[rank].get();
  }
  return nullptr;
}

void Self::RemoveRibsAndKeepVertices(const ZIMRawCollint& iPositions, const ZIMListPtrZIMVertex& iStarts) {
  ZIMRawCollint positions = iPositions;
  // A position listed twice would otherwise erase two ribbons: after entry 3 is gone, a second 3
  // would take the ribbon that was fourth.
  positions.RemoveDuplicates();
  positions.QuickSort();
  ZIMListPtrZIMVertex kept;
  // The vertices are gathered before anything is erased, because iStarts is indexed by the
  // positions the ribbons have on entry.
  for (const int position : positions) {
    if (position < 1 || position > static_cast<int>(_SelfRelimRibs.size())) continue;
    if (position <= iStarts.Size() && iStarts[position]) kept.Append(iStarts[position]);
  }
  // Exactly the listed entries go, from the last, so that the four lists stay in step; an empty cell elsewhere is a
  // ribbon kept without a face and stays.
  for (int rank = positions.Size(); rank >= 1; --rank) {
    // Going down keeps the smaller positions valid. With five ribbons and positions 2 and 4, entry
    // 4 goes first and then entry 2, which leaves 1, 3 and 5; going up, the second step would hit
    // the former fifth.
    const int position = positions[rank];
    if (position < 1 || position > static_cast<int>(_SelfRelimRibs.size())) continue;
    _SelfRelimRibs.erase(_SelfRelimRibs.begin() + (position - 1));
    // Each list is tested against its own size, since it may be shorter than the vector of
    // ribbons.
    if (position <= _SelfRelimCells.Size()) _SelfRelimCells.RemovePosition(position);
    if (position <= _SelfRelimDirections.Size()) _SelfRelimDirections.RemovePosition(position);
    if (position <= _SelfRelimEndStates.Size()) _SelfRelimEndStates.RemovePosition(position);
  }
  // Start vertices of the removed ribbons stay available here after the ribbons have left the
  // lists. When none was gathered, the previous content of _ExtraVertices is left as it was.
  if (!kept.IsEmpty()) _ExtraVertices = std::make_unique<ZIMListPtrZIMVertex>(std::move(kept));
}

// ---- Selection of the ribbons

void Self::SelectRibs(ZIMListPtrZIMRlmRib& iCandidates, ZIMListPtrZIMRlmRib& ioRemove, ZIMListPtrZIMRlmRib& ioKeep,
                      ZIMListPtrZIMRlmRib& ioUncertain) {
  if (ZIMQRXActivateDebug* debug = GetTopRibDebug(kSelfIntersectionChannel)) {
    ZIMListPtrZIMGeometry shown;
    for (ZIMRlmRib* candidate : iCandidates)
      if (candidate) ShowRibbon(candidate->GetFactory(), candidate, 0, kNoBreak, kKeepShown, kColourWhite, &shown);
    debug->CheckPoint("Select Ribs");
    ClearDebugGeometry(shown);
  }
  ZIM_RETURN_IF_NULL(_BlendTopOp);

  if (_IsSkinSkinMode) {
    // From this level on, the selection on skin needs at least one local selection; below it,
    // skin-skin mode takes that path even when there is none. If neither holds, the choice goes on
    // to the tests below.
    const bool selectsOnSkinAlways = !HasLevel(
        ZIMQRXVersionLevel_Fillet_R18SP3, _BlendTopOp->GetSoftwareConfiguration(), "ZIMFilSelfIntersect::SelectRibs");
    if (!_LocalSelections.empty() || selectsOnSkinAlways) {
      Trace("<<<<New Selection For Ribbons On Skin>>>>");
      NewSelectionOfRibs(iCandidates, ioRemove, ioKeep, ioUncertain);
      return;
    }
  }
  // A fillet with fewer than two ribbon inits has no other edge chain to weigh against, so the
  // general selection of the base class is enough. A non-zero debug switch forces the same path
  // for any number.
  if (_BlendTopOp->GetNbRibInits() < 2 || kForceTrueMultiRibbon != 0) {
    ZIMSelfIntersect::SelectRibs(iCandidates, ioRemove, ioKeep, ioUncertain);
    return;
  }

  // The start and, for a ribbon ending at another crossing, the far-end vertex of each self-relimitation ribbon.
  ZIMListPtrZIMVertex starts, farEnds;
  // Both vertex lists get one entry per ribbon, a null far end included, so one position addresses
  // the ribbon, its start and its far end in the two selections that follow.
  for (std::size_t rank = 0; rank < _SelfRelimRibs.size(); ++rank) {
    const int position = static_cast<int>(rank) + 1;
    ZIM_RETURN_IF_NULL(position <= _SelfRelimDirections.Size() && position <= _SelfRelimEndStates.Size());
    const ZIMRlmRib* ribbon = _SelfRelimRibs[rank].get();
    const int side = _SelfRelimDirections[position];
    ZIMVertex* start = EndVertexOfRib(ribbon, -side);
    // Leaving here comes before either loop selection has run, so nothing has yet been put in the
    // keep or remove lists by this path.
    if (!start) return;
    ZIMVertex* farEnd = nullptr;
    // Only a ribbon that stops at another crossing can lead on to a further ribbon; for the others
    // the null far end says that the path ends there.
    if (_SelfRelimEndStates[position] == kEndAtCrossing) {
      farEnd = EndVertexOfRib(ribbon, side);
      if (!farEnd) return;
    }
    starts.Append(start);
    farEnds.Append(farEnd);
  }

  ZIMRawCollint removal;
  // Closed loops are tried first, and true means that the choice is complete. Ribbons to discard
  // are only noted by position in removal, because erasing them during the selection would shift
  // the positions that starts and farEnds rely on.
  if (SelectRibsForClosedLoops(iCandidates, starts, farEnds, ioRemove, ioKeep, removal)) {
    RemoveRibsAndKeepVertices(removal, starts);
    return;
  }
  // The open-loop selection receives the same keep, remove and removal lists, so whatever the
  // first attempt put there is still present. The uncertain list is not passed to either of the
  // two.
  SelectRibsForOpenLoops(iCandidates, starts, farEnds, ioRemove, ioKeep, removal);
  RemoveRibsAndKeepVertices(removal, starts);
}

// ---- Edge chains that keep nothing

bool Self::IsSABetweenKeptSAs(ZIMEdgeRibbon* iEdgeRibbon, const ZIMListPtrZIMEdgeRibbon& iKept) const {
  if (!iEdgeRibbon || iKept.IsEmpty()) return false;
  ZIMVertex* start = iEdgeRibbon->GetStartVertex();
  ZIMVertex* end = iEdgeRibbon->GetEndVertex();
  // A closed chain has no two distinct ends, so it cannot lie between others.
  if (start == end) return false;
  // Each end must be an end of exactly one kept chain.
  const auto isEndOfOneKept = [&iKept](ZIMVertex* iVertex, bool& oFound) {
    // The return value tells whether the check could be made, and oFound carries the answer. With
    // kept chains A-B and C-D, a chain B-C passes because B and C are each found once, while B-E
    // fails on E.
    oFound = false;
    for (ZIMEdgeRibbon* kept : iKept) {
      ZIM_RETURN_IF_NULL(kept, false);
      if (kept->GetStartVertex() != iVertex && kept->GetEndVertex() != iVertex) continue;
      // Two kept chains meeting at the same vertex leave no room for a third one between kept
      // chains there, so this is treated as an internal error rather than as a plain no.
      if (oFound) ThrowInternalError(kCodeImpossibleState);
      oFound = true;
    }
    return true;
  };
  bool isStartFound = false, isEndFound = false;
  if (!isEndOfOneKept(start, isStartFound) || !isEndOfOneKept(end, isEndFound)) return false;
  // The two ends are looked up separately, so a single kept chain that touches both of them also
  // satisfies the test.
  return isStartFound && isEndFound;
}

void Self::RemoveUselessRibsFromBlendRlm(ZIMListPtrZIMRlmRib& ioKeep, ZIMListPtrZIMRlmRib& ioRemove) {
  // The general clean-up runs first, so the chains below are gathered from the keep and remove
  // lists as it leaves them.
  ZIMSelfIntersect::RemoveUselessRibsFromBlendRlm(ioKeep, ioRemove);
  ZIM_RETURN_IF_NULL(_MToolSelfRelim && _BlendTopOp && _BlendRlm);
  // From this level on, useless ribbons are only entered in the remove list and stay in the
  // relimitation. Below it they are taken out of the relimitation and deleted in DropUselessRibs.
  const bool isMarkedOnly = HasLevel(ZIMQRXVersionLevel_Fillet_FaceFaceMultiSolEnhancement,
                                     _MToolSelfRelim->GetSoftwareConfiguration(), "RemoveUselessRibsFromBlendRlm");
  if (_BlendTopOp->GetNbRibInits() < 2 || kForceTrueMultiRibbon != 0) return;

  // The edge chains that keep a ribbon, and, at the newer level, those whose ribbons are removed.
  ZIMListPtrZIMEdgeRibbon keptChains, removedChains;
  if (!GatherChainsOfRibs(ioKeep, keptChains)) return;
  if (isMarkedOnly && !GatherChainsOfRibs(ioRemove, removedChains)) return;
  // Once as many distinct chains keep a ribbon as there are ribbon inits, no chain is left empty
  // and nothing has to be dropped.
  if (keptChains.Size() == _BlendTopOp->GetNbRibInits()) return;

  ZIMListPtrZIMRlmRib useless;
  std::optional<ZIMError> pending;
  for (int position = 1; position <= _BlendRlm->GetNumberOfRibs(); ++position) {
    ZIMRlmRib* ribbon = _BlendRlm->GetRlmRib(position);
    ZIMEdgeRibbon* chain = GetSAOfRlmRib(ribbon);
    ZIM_RETURN_IF_NULL(chain);
    if (keptChains.Contains(chain)) continue;
    if (!isMarkedOnly) {
      // At the older level, belonging to a chain that keeps nothing is enough to make a ribbon
      // useless, with no check of the chain's place.
      useless.Append(ribbon);
      continue;
    }
    // A ribbon already marked for removal is passed over, so it does not enter useless and
    // DropUselessRibs does not treat its connexions or faces.
    if (useless.Contains(ribbon) || ioRemove.Contains(ribbon)) continue;
    // One removed ribbon condemns its chain: since the chain keeps nothing, its remaining ribbons
    // follow the one already removed.
    if (removedChains.Contains(chain)) {
      AppendRibToRemove(ioRemove, ribbon, &_DebugGeometry);
      useless.Append(ribbon);
      continue;
    }
    Trace("<<<<PROBLEME RUBAN FILLET SUPPRIME>>>>");
    // The chain here has neither a kept nor a removed ribbon, so the selection never ruled on it.
    // It may go only if it lies between kept chains.
    if (!IsSABetweenKeptSAs(chain, keptChains)) {
      // The error is held back, and only the first one, so that the other ribbons are still sorted
      // and the useless ones dropped before it is raised at the end.
      if (!pending) pending = VovodadezudOdizuduveInternalError(kCodeImpossibleState);
      continue;
    }
    AppendRibToRemove(ioRemove, ribbon, &_DebugGeometry);
    useless.Append(ribbon);
    if (GetWarningMode() == kCollectWarnings) WarnOfImpossibleSelection(ribbon, chain);
  }

  // A pending error is passed on so that the consistency checks inside do not throw first and hide
  // it.
  if (!useless.IsEmpty()) DropUselessRibs(useless, isMarkedOnly, pending.has_value(), ioKeep, ioRemove);
  if (pending) pending->Raise();
}

// Each chain is entered once, which lets the caller compare the size of the list with the number
// of ribbon inits. A false result can leave the list partly filled.
bool Self::GatherChainsOfRibs(const ZIMListPtrZIMRlmRib& iRibs, ZIMListPtrZIMEdgeRibbon& ioChains) const {
  for (ZIMRlmRib* ribbon : iRibs) {
    ZIM_RETURN_IF_NULL(ribbon && ribbon->GetRibToRelimit(), false);
    ZIMEdgeRibbon* chain = GetSAOfRlmRib(ribbon);
    ZIM_RETURN_IF_NULL(chain, false);
    ioChains.AppendIfAbsent(chain);
  }
  return true;
}

void Self::WarnOfImpossibleSelection(ZIMRlmRib* iRibbon, ZIMEdgeRibbon* iChain) {
  ZIMListPtrZIMBody tracks, edges;
  iRibbon->CreateBodiesWithTracksOnSupport(1, tracks, false);
  iChain->CreateBodiesWithEdges(edges);
  // The tracks give the warning its place on the model; without them no warning is issued.
  if (tracks.IsEmpty()) return;
  const ZIMQRXDiagnosis warning(kImpossibleSelectionKey);
  warning.SetLocation(tracks, edges);
  AppendWarning(warning);
}

void Self::DropUselessRibs(const ZIMListPtrZIMRlmRib& iUseless, bool iIsMarkedOnly, bool iHasPending,
                           ZIMListPtrZIMRlmRib& ioKeep, ZIMListPtrZIMRlmRib& ioRemove) {
  // The counter moves on only when the connexion stays. After a removal the next connexion takes
  // the freed position, so the same number is examined again.
  for (int connexion = 1; connexion <= _BlendRlm->GetNbConnexion();) {
    ZIMRlmRib* ending = nullptr;
    ZIMRlmRib* starting = nullptr;
    _BlendRlm->GetConnexion(connexion, ending, starting);
    const bool isEndingUseless = iUseless.Contains(ending);
    const bool isStartingUseless = iUseless.Contains(starting);
    if (isEndingUseless && isStartingUseless) {
      _BlendRlm->RemoveConnexion(connexion);
      continue;
    }
    // A connexion with just one useless ribbon would tie a kept ribbon to a dropped one. That is
    // an internal error, unless one is already pending and will be raised by the caller.
    if ((isEndingUseless || isStartingUseless) && !iHasPending) ThrowInternalError(kCodeImpossibleState);
    ++connexion;
  }
  // The skin faces of the useless ribbons go with them.
  for (ZIMRlmRib* ribbon : iUseless) {
    ZIMRlmMacroTool* macroTool = Required(ribbon->GetRlmMacroTool());
    const int skin = macroTool->GetSkinToRlm();
    // The lower bound also guards against a ribbon whose start index is 0 or less, for which no
    // section is read.
    for (int index = ribbon->GetStartOfRib(); index >= 1 && index <= ribbon->GetEndOfRib(); ++index) {
      ZIMTopRibNuplet* section = ribbon->GetNuplet(index);
      if (!section) continue;
      ZIMCell* cell = section->GetSupp(skin)->GetSuppCell();
      // The dimension test is what makes the cast to a face valid. Several sections can lie on the
      // same face, hence the test for absence.
      if (cell && cell->GetDimension() == kFaceDimension) _FacesToDelete.AppendIfAbsent(static_cast<ZIMFace*>(cell));
    }
  }
  // Deletion comes last because the connexions and the skin faces above are still read from these
  // ribbons.
  if (!iIsMarkedOnly) {
    for (ZIMRlmRib* ribbon : iUseless) {
      const int position = _BlendRlm->Locate(ribbon);
      if (position == 0) {
        if (!iHasPending) ThrowInternalError(kCodeImpossibleState);
        continue;
      }
      _BlendRlm->RemovePosition(position);
      // The selection's lists must not name a deleted ribbon.
      ioRemove.RemoveEvery(ribbon);
      ioKeep.RemoveEvery(ribbon);
      // From here on iUseless holds a pointer to a deleted ribbon, so its entries must not be
      // followed after this loop; the caller does not read the list again.
      delete ribbon;
    }
  }
}
