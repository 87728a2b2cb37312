// The supports from which the initial sections of a closed-ribbon relimitation are searched: the relimiting faces,
// the faces beyond a free border with their loop extensions, and the skin faces, each with its orientation; and the
// choice of the skin faces that a relimitation beyond a border starts from.

#include <algorithm>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "draft/ribbon/ZIMDrftRib.h"
#include "draft/ribbon/ZIMDrftRlmInitOnClosedRibbon.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMScopedGeometry.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMMathBox.h"
#include "math/ZIMTolerance.h"
#include "relimitation/initialisation/ZIMCreatRlmRibOnClosedRibbon.h"
#include "relimitation/initialisation/ZIMRelimCandidateFaces.h"
#include "relimitation/loop/ZIMComplFace.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "relimitation/parting/ZIMParting.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/adjacency.h"
#include "topology/bad_topology.h"
#include "topology/cell_geometry.h"

namespace {

// Gathers the faces that bound the initial sections of a closed-ribbon relimitation and turns the
// chosen ones into supports. SetSupportCellsAndOrientations runs first and fills member lists of
// relimiting, complementary and skin faces, each with matching orientations. CreateSupports then
// reads those lists, may reorder or shorten them, and hands back new supports;
// CreateSupportsForJunction wraps it with a fallback. Positions count from 1, and the lists of one
// kind are read by a common position, so a change to one must be repeated in the others. When
// several faces compete beyond a border, a ray prolonging a border edge picks the skin faces.
constexpr const char* kSupportCellsLabel = "ZIMCreatRlmRibOnClosedRibbon::SetSupportCellsAndOrientations";
constexpr const char* kCreateSupportsLabel = "ZIMCreatRlmRibOnClosedRibbon::CreateSupports";
/// The orientation turned over for a support in slot 2: +1 becomes -1, any other value +1.
int TurnedOver(int iOrientation) { return iOrientation == 1 ? -1 : 1; }

/// The entry of the loop-extension array, null beyond its end.
ZIMLoopExtension* EntryOf(const std::optional<std::vector<ZIMLoopExtension*>>& iArray, int iEntry) {
  // The entry counts from 1 while the vector counts from 0. A null result has two meanings: no
  // such entry, or an entry whose complementary face was found without a loop extension.
  if (!iArray || iEntry < 1 || iEntry > static_cast<int>(iArray->size())) return nullptr;
  return (*iArray)[static_cast<std::size_t>(iEntry - 1)];
}

/// A new support on the cell, with the loop extension whose complementary face the cell is.
std::unique_ptr<ZIMTopRibSupport> NewSupport(ZIMCell* iCell, ZIMLoopExtension* iExtension = nullptr) {
  auto support = std::make_unique<ZIMTopRibSupport>();
  support->SetSuppCell(iCell);
  if (iExtension) support->SetLoopExtension(iExtension);
  return support;
}

/// The edge between the face and the adjacent one that starts or ends at the vertex, with the vertex's side on it,
/// kSideStart or kSideEnd; null, 0 when none does.
std::pair<ZIMEdge*, short> EdgeLeavingOrReaching(ZIMFace* iFace, ZIMFace* iAdjacent, ZIMVertex* iVertex) {
  // With no adjacent face the list stays empty, so the result is null and 0.
  ZIMListPtrZIMCell common;
  if (iAdjacent) TopologicalBasic::GetCommonBorderCells(iFace, iAdjacent, common);
  short side = 0;
  for (ZIMCell* cell : common) {
    auto* edge = ZIMCast<ZIMEdge>(cell);
    if (!edge) continue;
    // The start is tested first, so a closed edge, whose two ends are the same vertex, is reported
    // with kSideStart.
    if (edge->GetStartVertex() == iVertex)
      side = kSideStart;
    else if (edge->GetEndVertex() == iVertex)
      side = kSideEnd;
    if (side != 0) return {edge, side};
  }
  return {nullptr, side};
}

}  // namespace

// ---- Faces and orientations ----------------------------------------------------------------------------------------

void ZIMCreatRlmRibOnClosedRibbon::SetSupportCellsAndOrientations() {
  // The array also marks that the lists have been filled: a second call on the same object cleans
  // up and throws instead of appending every face twice.
  if (_LoopExtensions) {
    Clean();
    ThrowBadTopology();
  }
  const int nbElements = _InitialRelimFaces.Size();
  _LoopExtensions.emplace();
  // This is a capacity and not a limit: 3 elements reserve 12 entries, and push_back still grows
  // the array if their extensions bring more.
  _LoopExtensions->reserve(static_cast<std::size_t>(4 * nbElements));

  int nbKept = 0;
  for (int element = 1; element <= nbElements; ++element) {
    bool isKept = false;
    // A failure ends the whole fill at once, so the skin faces are not added either. An element
    // that merely brings nothing new returns true with isKept false, and the loop goes on.
    if (!AddRelimitationElement(element, isKept)) return;
    if (isKept) ++nbKept;
  }
  NoteSingleKeptElement(nbElements, nbKept);
  AddSkinFacesToStartFrom();
}

bool ZIMCreatRlmRibOnClosedRibbon::AddRelimitationElement(int iElement, bool& oIsKept) {
  ZIMFace* face = _InitialRelimFaces[iElement];
  ZIM_RETURN_IF_NULL(face, false);
  // The lists may be shorter than the faces, for example the border edges when the faces come from
  // the parting. A missing type reads as 0, which is handled below like an element on its own
  // face.
  const int type = iElement <= _Types.Size() ? _Types[iElement] : 0;
  ZIMLoop* loop = iElement <= _Loops.Size() ? _Loops[iElement] : nullptr;
  ZIMEdge* edge = _CandidateFaces && iElement <= _BorderEdges.Size() ? _BorderEdges[iElement] : nullptr;

  // The faces the element relimits against: its own, or those beyond its border.
  int nbAppended = 0;
  ZIMFace* lastAppended = nullptr;
  if (type != kBeyondBorder) {
    // A face already listed is left before anything is appended, which keeps faces, border edges
    // and orientations at equal length.
    if (_RelimitingFaces.Contains(face)) return true;
    _RelimitingFaces.Append(face);
    _RelimitingBorderEdges.Append(edge);
  } else {
    if (!AppendFacesBeyondBorder(face, loop, edge, nbAppended, lastAppended)) return false;
    // All the faces beyond the border were already listed by earlier elements, so this one gets no
    // orientation and is not counted as kept.
    if (nbAppended == 0) return true;
  }
  oIsKept = true;

  const int orientation = ElementOrientation(face, type, lastAppended);
  if (type == kBeyondBorder) {
    // A complementary face stands on the other side of the face it extends.
    const int complementary = TurnedOver(orientation);
    // One orientation goes in per face appended, so that both lists stay in step. For the second
    // support, ElementOrientation has already turned the value once: a side of 1 gives -1 there
    // and +1 here, repeated nbAppended times.
    for (int count = 0; count < nbAppended; ++count) _ComplementaryOrientations.Append(complementary);
  } else {
    _RelimitingOrientations.Append(orientation);
  }
  return true;
}

bool ZIMCreatRlmRibOnClosedRibbon::AppendFacesBeyondBorder(ZIMFace* iFace, ZIMLoop* iLoop, ZIMEdge* iEdge,
                                                           int& oNbAppended, ZIMFace*& oLastAppended) {
  ZIM_RETURN_IF_NULL(_MacroTool, false);
  // Candidates are collected first and filtered afterwards, so the out face and the complementary
  // faces go through the same duplicate test.
  std::vector<std::pair<ZIMFace*, ZIMLoopExtension*>> beyond;
  if (iEdge)
    if (ZIMFace* out = _MacroTool->GetOutFace(iFace, iEdge)) beyond.emplace_back(out, nullptr);
  // The loop extension is a fallback: it is looked up or made when there is no border edge or the
  // macro tool gives no out face for it.
  if (beyond.empty()) {
    ZIMLoopExtension* extension = FindOrMakeLoopExtension(iFace, iLoop);
    ZIM_RETURN_IF_NULL(extension, false);
    if (extension->GetNbComplFaces() == 0) ThrowBadTopology();
    for (int index = 1; index <= extension->GetNbComplFaces(); ++index) {
      ZIMComplFace* complement = extension->GetComplFace(index);
      if (ZIMFace* complementary = complement ? complement->GetComplementaryFace() : nullptr)
        beyond.emplace_back(complementary, extension);
    }
  }
  for (const auto& [complementary, extension] : beyond) {
    // Neighbouring elements can share an extension and so offer the same faces again. Skipping
    // them may leave oNbAppended at 0, which the caller reads as an element not kept.
    if (_ComplementaryFaces.Contains(complementary)) continue;
    _ComplementaryFaces.Append(complementary);
    _ComplementaryBorderEdges.Append(iEdge);
    // The extension is pushed even when null, because entry k of this array must describe
    // complementary face k.
    _LoopExtensions->push_back(extension);
    oLastAppended = complementary;
    ++oNbAppended;
  }
  return true;
}

int ZIMCreatRlmRibOnClosedRibbon::ElementOrientation(ZIMFace* iFace, int iType, ZIMFace* iLastAppended) {
  short side = 0;
  ZIMShell* shell = ZIMTopTools::GetShell(iFace, _InitialBody, &side);
  // The starting value is the side of the face in its shell; the parting may then correct or
  // replace it.
  int orientation = side;
  bool isOnPartingShell = false;
  if (_Parting) {
    int partingType = 0;
    if (shell && _Parting->IsPartingShell(shell, &partingType)) {
      // On a parting shell the two signs combine: a side of -1 with a relative orientation of -1
      // gives 1.
      orientation *= _Parting->GetRelativeOrientation(partingType, iFace);
      isOnPartingShell = true;
    } else if (ZIMFace* tested = iType == kBeyondBorder ? iLastAppended : iFace; _Parting->IsPartingFace(tested)) {
      int confusedType = 0;
      // The sign found on the confused parting face replaces the one computed so far, instead of
      // multiplying it. isOnPartingShell stays false here, so the face must still belong to the
      // relimiting shell to pass the test below.
      if (ZIMFace* confused = _Parting->GetConfusedPartingFace(iFace, &confusedType)) {
        short confusedSide = 0;
        ZIMTopTools::GetShell(confused, _InitialBody, &confusedSide);
        orientation = confusedSide * _Parting->GetRelativeOrientation(confusedType, confused);
      }
    }
  }
  // A face must lie on a parting shell or on the relimiting shell; on another shell its side would
  // have no meaning for this relimitation.
  if (!isOnPartingShell && shell != _RelimitingShell) {
    Clean();
    ThrowBadTopology();
  }
  return _DraftSupportIndex == kSecondSupport ? TurnedOver(orientation) : orientation;
}

void ZIMCreatRlmRibOnClosedRibbon::NoteSingleKeptElement(int iNbElements, int iNbKept) {
  // Setting _NoSelection makes CreateSupports skip the search for the best skin faces, so it is
  // done here just for a single kept element.
  if (!_CandidateFaces || iNbKept != 1) return;
  int nbFaces = _CandidateFaces->GetNumberOfDifferentRelimFaces();
  if (_Parting &&
      HasLevel(ZIMQRXVersionLevel_Relim_ClosedInitEnhancement, GetSoftwareConfiguration(), kSupportCellsLabel)) {
    // The parting filter may have shortened _InitialRelimFaces, so the distinct faces are counted
    // on that list itself.
    ZIMListPtrZIMFace distinct = _InitialRelimFaces;
    distinct.RemoveDuplicates();
    nbFaces = distinct.Size();
  }
  // Equality means that no two elements share a face. With 1 element on 1 face the flag is set;
  // with 3 elements on one face, 3 differs from 1 and the selection stays open.
  if (iNbElements == nbFaces) _NoSelection = true;
}

void ZIMCreatRlmRibOnClosedRibbon::AddSkinFacesToStartFrom() {
  for (ZIMFace* skinFace : _SkinFacesToStartFrom) {
    // The side in the skin shell is combined with the orientation of the shell, then negated
    // unless the draft is the first support: -1 times 1 gives -1, which becomes 1 for the second.
    int orientation = GetSideFaceVsShell(_SkinShell, skinFace) * _ShellOrientation;
    if (_DraftSupportIndex != kFirstSupport) orientation = -orientation;
    _SkinFaces.Append(skinFace);
    _SkinOrientations.Append(orientation);
  }
}

ZIMLoopExtension* ZIMCreatRlmRibOnClosedRibbon::FindOrMakeLoopExtension(ZIMFace* iFace, ZIMLoop* iLoop) {
  ZIM_RETURN_IF_NULL(_MacroTool && iFace && iLoop, nullptr);
  // Index 0 means that the macro tool holds no extension for this face and loop; an existing one
  // is reused before a new one is made.
  if (const int index = _MacroTool->LocateLoopExtension(iFace, iLoop); index != 0)
    return _MacroTool->GetLoopExtension(index);

  // A support on the face switched across the loop's first border cell makes the extension.
  ZIMTopRibSupport onFace(iFace, 1, kSupportRolling, kSolOut);
  ZIMListPtrZIMTopRibSupport switched;
  // The destructor runs on return and on an exception alike, and frees the supports that the
  // switch put in the list. It must pass over onFace, which lives on the stack and may be in the
  // list itself.
  struct DeleteCopies {
    ZIMListPtrZIMTopRibSupport& supports;
    const ZIMTopRibSupport* kept;
    ~DeleteCopies() {
      for (ZIMTopRibSupport* support : supports)
        if (support != kept) delete support;
    }
  } deleteCopies{switched, &onFace};
  // The expression 3 - _DraftSupportIndex names the opposite slot: 1 gives 2 and 2 gives 1.
  _MacroTool->SwitchToLoopExtension(&onFace, switched, 3 - _DraftSupportIndex, iLoop->GetCell(1), nullptr, nullptr);
  // The extension is read before deleteCopies destroys the support that refers to it. A null
  // result makes AppendFacesBeyondBorder fail.
  return switched.IsEmpty() || !switched.First() ? nullptr : switched.First()->GetLoopExtension();
}

// ---- Supports ------------------------------------------------------------------------------------------------------

void ZIMCreatRlmRibOnClosedRibbon::CreateSupports(Supports& oSkin, Supports& oRelimiting, Supports& oComplementary) {
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  // These counts say how many leading entries of each list become supports. The steps below lower
  // or raise them, and put the wanted faces at the front of the lists to match.
  int nbSkin = _SkinFaces.Size();
  int nbRelimiting = _RelimitingFaces.Size();
  int nbComplementary = _IsSecondary ? 0 : _ComplementaryFaces.Size();
  int nbAgainst = nbRelimiting + nbComplementary;
  if (!_IsSecondary && _Parting &&
      HasLevel(ZIMQRXVersionLevel_Relim_ClosedInitEnhancement, config, kCreateSupportsLabel))
    nbAgainst += _FacesRemovedByPartingFilter.Size();
  // Faces dropped by the parting filter still count as competitors: one complementary face left
  // after two were dropped gives 3, so a selection is still made.
  const bool hasSeveralRelimitingFaces = nbAgainst > 1;

  if (nbSkin >= 1 && hasSeveralRelimitingFaces && nbComplementary >= 1 && _CandidateFaces && !_NoSelection) {
    // Only the best skin faces start, against the one complementary face that chose them.
    const int nbEntries = nbComplementary;
    nbRelimiting = 0;
    nbComplementary = 1;
    // On failure the method returns before the output lists are cleared, so they keep what the
    // caller passed in.
    if (!StartFromBestSkinFaces(nbEntries, nbSkin)) return;
  } else if (nbComplementary == 0 && nbSkin > 1 && _CandidateFaces && !_ReplacedFaces.IsEmpty()) {
    // The result can be ignored: when nothing is filtered, nbSkin and the skin lists are
    // unchanged.
    FilterSkinFaces(nbSkin);
  }

  // One extension with several complementary faces offers them all.
  if (nbComplementary >= 1) {
    // This can raise the count of 1 set by the selection above. The second entry must carry the
    // same extension, and the count is capped by the list: 4 complementary faces with 3 entries
    // listed give 3.
    ZIMLoopExtension* first = EntryOf(_LoopExtensions, 1);
    if (first && first->GetNbComplFaces() > 1 && EntryOf(_LoopExtensions, 2) == first)
      nbComplementary = std::min(first->GetNbComplFaces(), _ComplementaryFaces.Size());
  }

  oSkin.clear();
  oRelimiting.clear();
  oComplementary.clear();
  for (int face = 1; face <= nbSkin; ++face) oSkin.push_back(NewSupport(_SkinFaces[face]));
  for (int face = 1; face <= nbRelimiting; ++face) oRelimiting.push_back(NewSupport(_RelimitingFaces[face]));

  // A single skin face against one of several complementary faces: the one whose extended face borders the skin.
  if (HasLevel(ZIMQRXVersionLevel_Fillet_R17SP6, config, kCreateSupportsLabel) && !_Parting && nbSkin == 1 &&
      !_RelimitingFaces.IsEmpty() && nbComplementary == 1 && _ComplementaryFaces.Size() > 1) {
    int chosen = 0;
    if (!ChooseComplementaryBesideSkin(chosen)) return;
    // The support is built before the swap, while chosen still points at the right entry.
    oComplementary.push_back(NewSupport(_ComplementaryFaces[chosen], EntryOf(_LoopExtensions, chosen)));
    // The swap brings the chosen entry to position 1, so that the member lists agree with the
    // single support returned.
    if (chosen != 1) SwapComplementaryEntries(1, chosen);
    return;
  }
  for (int face = 1; face <= nbComplementary; ++face)
    oComplementary.push_back(NewSupport(_ComplementaryFaces[face], EntryOf(_LoopExtensions, face)));
}

bool ZIMCreatRlmRibOnClosedRibbon::StartFromBestSkinFaces(int iNbEntries, int& ioNbSkin) {
  ZIMRawCollint best;
  int chosen = 0;
  if (!FindBestSkinFaces(iNbEntries, best, chosen)) return false;
  const int nbBest = best.Size();
  if (nbBest < 1 || nbBest > ioNbSkin) {
    // Without a usable choice, a single entry falls back on the first skin face. With several
    // entries no skin support is made, which sends CreateSupportsForJunction to its fallback on
    // every face.
    ioNbSkin = iNbEntries == 1 ? 1 : 0;
    return true;
  }
  // CreateSupports takes the first ioNbSkin skin faces, so the best ones must stand at the front.
  PutSkinFacesFirst(best);
  if (nbBest > 1) {
    _HasSingleBestSkinFace = false;
    _HasSeveralBestSkinFaces = true;
  }
  if (chosen != 1) {
    SwapComplementaryEntries(1, chosen);
    ZIMLoopExtension* extension = EntryOf(_LoopExtensions, 1);
    ZIM_RETURN_IF_NULL(extension, false);
    ZIMFace* initialFace = best[1] <= _InitialFaces.Size() ? _InitialFaces[best[1]] : nullptr;
    // After the swap, the edge shared by the initial face and the extended face takes the place of
    // the border edge; when there is none, the swapped edge stays.
    if (ZIMEdge* shared = _CandidateFaces->GetEdgeFromBothFaces(initialFace, extension->GetInitialFace()))
      _ComplementaryBorderEdges[1] = shared;
  }
  ioNbSkin = nbBest;
  return true;
}

bool ZIMCreatRlmRibOnClosedRibbon::FindBestSkinFaces(int iNbEntries, ZIMRawCollint& oBest, int& oChosen) {
  // GetBestSkinFaceIndex empties oBest on each call, so the search must stop at the first entry
  // that succeeds or its result would be lost. Both loops do so by testing oChosen.
  const auto tryEntry = [&](int iEntry) {
    ZIMLoopExtension* extension = EntryOf(_LoopExtensions, iEntry);
    // With an extension, the ray starts from the face being extended and not from the
    // complementary face that prolongs it.
    auto* face = extension ? extension->GetInitialFace() : ZIMCast<ZIMFace>(_ComplementaryFaces[iEntry]);
    GetBestSkinFaceIndex(face, _ComplementaryOrientations[iEntry], _CandidateFaces, oBest);
    if (!oBest.IsEmpty()) oChosen = iEntry;
  };
  std::vector<int> deferred;
  for (int entry = 1; entry <= iNbEntries && oChosen == 0; ++entry) {
    ZIMLoopExtension* extension = EntryOf(_LoopExtensions, entry);
    ZIMFace* face = extension ? extension->GetInitialFace() : ZIMCast<ZIMFace>(_ComplementaryFaces[entry]);
    ZIM_RETURN_IF_NULL(face, false);
    // A face on a closed surface gives no clear way out; it is tried last.
    ZIMSurface* surface = face->GetSurface();
    if (surface && (surface->IsClosedInU() || surface->IsClosedInV()))
      deferred.push_back(entry);
    else
      tryEntry(entry);
  }
  // If entry 1 of 3 lies on a closed surface, the order of trial is 2, 3, 1. Finding nothing is no
  // failure: the method still returns true, with oChosen at 0 and oBest empty.
  for (std::size_t rank = 0; rank < deferred.size() && oChosen == 0; ++rank) tryEntry(deferred[rank]);
  return true;
}

bool ZIMCreatRlmRibOnClosedRibbon::ChooseComplementaryBesideSkin(int& oChosen) {
  auto* skinFace = ZIMCast<ZIMFace>(_SkinFaces[1]);
  ZIMSurface* skinSurface = skinFace ? skinFace->GetSurface() : nullptr;
  ZIM_RETURN_IF_NULL(skinSurface, false);
  oChosen = 0;
  for (int entry = 1; entry <= _ComplementaryFaces.Size() && oChosen == 0; ++entry) {
    ZIMLoopExtension* extension = EntryOf(_LoopExtensions, entry);
    ZIMFace* initialFace = extension ? extension->GetInitialFace() : nullptr;
    // The first match wins. An entry without a loop extension has no extended face to test and is
    // passed over.
    if (_ComplementaryFaces[entry] && initialFace && HasNeighbourOnSurface(initialFace, skinSurface)) oChosen = entry;
  }
  // Falling back on entry 1 leaves the order of the lists as it was.
  if (oChosen == 0) oChosen = 1;
  return true;
}

bool ZIMCreatRlmRibOnClosedRibbon::HasNeighbourOnSurface(ZIMFace* iFace, ZIMSurface* iSurface) const {
  ZIMListPtrZIMEdge edges;
  GetPseudoLoop(iFace, edges);
  for (ZIMEdge* edge : edges) {
    ZIMFace* adjacent = GetAdjFace(edge, iFace, _CreationBody);
    ZIMSurface* surface = adjacent ? adjacent->GetSurface() : nullptr;
    // Surfaces are compared by geometry, so a neighbour matches even if it is another face, or
    // another surface object, than the skin face.
    if (surface && iSurface->HasSameGeometry(surface)) return true;
  }
  return false;
}

void ZIMCreatRlmRibOnClosedRibbon::CreateSupportsForJunction(Supports& oSkin, Supports& oRelimiting,
                                                             Supports& oComplementary) {
  ZIM_RETURN_IF_NULL(_CandidateFaces);
  if (_CandidateFaces->GetNbJunctionVertex() == 0) ThrowBadTopology();
  CreateSupports(oSkin, oRelimiting, oComplementary);
  // A section needs a skin support and at least one support opposite it, relimiting or
  // complementary.
  if (!oSkin.empty() && (!oRelimiting.empty() || !oComplementary.empty())) return;

  // Too few: every face, without selection.
  oSkin.clear();
  oRelimiting.clear();
  oComplementary.clear();
  // The lists are read as CreateSupports left them, perhaps reordered. Complementary faces are
  // included here even for a secondary relimitation, for which CreateSupports leaves them out.
  for (ZIMCell* face : _SkinFaces) oSkin.push_back(NewSupport(face));
  for (ZIMCell* face : _RelimitingFaces) oRelimiting.push_back(NewSupport(face));
  for (int face = 1; face <= _ComplementaryFaces.Size(); ++face)
    oComplementary.push_back(NewSupport(_ComplementaryFaces[face], EntryOf(_LoopExtensions, face)));
}

// ---- Choice of the skin faces --------------------------------------------------------------------------------------

void ZIMCreatRlmRibOnClosedRibbon::GetBestSkinFaceIndex(ZIMFace* iFace, int /*iOrientation*/,
                                                        ZIMRelimCandidateFaces* iCandidates, ZIMRawCollint& oIndices) {
  oIndices.RemoveAll();
  // With a draft totally outside and one skin face there is nothing to choose, so position 1 is
  // given without casting a ray.
  if (_DraftRibbon && _DraftRibbon->IsTotallyOutside() && _SkinFaces.Size() == 1) {
    oIndices.Append(1);
    return;
  }
  ZIM_RETURN_IF_NULL(iCandidates);
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();

  // The extrapolation vertex where the loop leaves the face, turning the other way round when it finds none.
  ZIMVertex* first = nullptr;
  ZIMVertex* second = nullptr;
  ZIMRelimCandidateFaces::ExtrapolationChain chain;
  bool isReversed = false;
  bool isFound = iCandidates->GetFirstExtrapolationVertices(kConvexEdge, iFace, first, second, &chain);
  if (!isFound && ZIMComplementairesFixed(config)) {
    // Whatever the failed convex search left behind is cleared, so that the vertices and the chain
    // come from the concave search alone.
    first = second = nullptr;
    chain = {};
    isFound = iCandidates->GetFirstExtrapolationVertices(kConcaveEdge, iFace, first, second, &chain);
    isReversed = true;
  }
  if (!isFound) return;
  // The chain end must match the vertex used: the first is preferred, and the second serves when
  // the first is null.
  const ZIMRelimCandidateFaces::ChainEnd& end = first ? chain.first : chain.second;
  ZIMVertex* vertex = first ? first : second;
  if (!vertex) return;

  ZIM_RETURN_IF_NULL(_MacroTool);
  ZIMMathPoint point;
  if (!end.endEdge || !EvalOnCell(config, vertex, end.endEdge, iFace, kCellPoint, &point, nullptr)) return;

  // The edge between the face and the next one that starts or ends at the vertex: the ray prolongs it.
  const auto [along, side] = EdgeLeavingOrReaching(iFace, end.adjacentFace, vertex);
  ZIMMathVector tangent;
  if (along && EvalOnCell(config, vertex, along, along, kCellDirection, nullptr, &tangent)) {
    ZIMMathVector direction = tangent.Normalized();
    // The ray has to leave the edge. At the start vertex the direction points into the edge and is
    // turned; at the end vertex it already points out. A reversed search turns it once more, so at
    // a start vertex the two turns cancel.
    if (side == kSideStart) direction *= -1;
    if (isReversed) direction *= -1;
    CastRayOnSkinFaces(point, direction, oIndices);
    // Once a ray has been cast its result stands, even if empty; the fallback below serves when no
    // direction could be evaluated.
    return;
  }

  // Without a way to cast the ray, the initial face the loop ends on, when the initial faces are the skin faces.
  if (_InitialFaces.Size() != _SkinFaces.Size()) return;
  int position = _InitialFaces.Locate(chain.first.initialFace);
  if (position == 0) position = _InitialFaces.Locate(chain.second.initialFace);
  if (position != 0) oIndices.Append(position);
}

void ZIMCreatRlmRibOnClosedRibbon::CastRayOnSkinFaces(const ZIMMathPoint& iPoint, const ZIMMathVector& iDirection,
                                                      ZIMRawCollint& oIndices) {
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIM_RETURN_IF_NULL(_CreationBody && _RelimitingShell && _SkinShell);
  ZIMGeoFactory* factory = _CreationBody->GetFactory();
  ZIMMathBox box = _RelimitingShell->GetBoundingBox();
  box.AddInside(_SkinShell->GetBoundingBox());
  // The ray has to cross both shells, hence the joint box, but is capped at the model size. The
  // length holds because the caller passes a normalized direction.
  const double length =
      std::min(ComputeBoxExtension(iDirection, box).GetLength(), ZIMGetTolerance(factory).GetModelSize());
  const ZIMScopedGeometry<ZIMLine> ray(factory->CreateLine(iPoint, iPoint + length * iDirection));
  ZIM_RETURN_IF_NULL(ray.Get());
  if (!_CandidateFaces) return;
  ZIM_RETURN_IF_NULL(_MacroTool);

  // The skin faces that the ray meets first, from the side that the relimitation keeps.
  ZIMSoftwareConfiguration* initConfig = config;
  if (_DraftRibbon) {
    ZIMTopRibMacroTool* draftMacroTool = _DraftRibbon->GetMacroTool();
    ZIM_RETURN_IF_NULL(draftMacroTool);
    initConfig = draftMacroTool->GetSoftwareConfiguration();
  }
  const ZIMListPtrZIMFace noFaces;
  // The search of the rule line is reused with the ray as its curve: the skin shell takes the
  // place of the relimiting shell, and the skin faces to start from that of the relimitation
  // faces.
  ZIMDrftRlmInitOnClosedRibbon init(_CreationBody, initConfig, _SkinShell, factory, noFaces, _SkinFacesToStartFrom,
                                    nullptr, ray.Get(), ray->GetLimits(), 1);
  ZIMListPtrZIMFace faces;
  ZIMRawCollint sides;
  if (!init.Run(faces, sides) || sides.Size() != faces.Size()) return;
  for (int index = 1; index <= faces.Size(); ++index) {
    if (sides[index] != kPositionInside) continue;
    // The result is a position in _SkinFaces, noted once even if the ray meets the face again; a
    // face that is not in that list is ignored.
    if (const int position = _SkinFaces.Locate(faces[index]); position != 0) oIndices.AppendIfAbsent(position);
  }
}

bool ZIMCreatRlmRibOnClosedRibbon::FilterSkinFaces(int& ioCount) {
  if (ioCount < 1 || !_CandidateFaces || _ReplacedFaces.IsEmpty()) ThrowInvalidInput();

  // The skin faces that stand in for initial faces of the loop.
  ZIMListPtrZIMFace initialFaces;
  _CandidateFaces->GetListOfInitialFaces(initialFaces);
  initialFaces.RemoveDuplicates();
  ZIMListPtrZIMCell keptFaces;
  ZIMRawCollint keptOrientations;
  for (ZIMFace* initial : initialFaces) {
    // Entry k of _ReplacingFaces stands in for entry k of _ReplacedFaces. An initial face that was
    // not replaced contributes nothing.
    const int replaced = _ReplacedFaces.Locate(initial);
    if (replaced == 0) continue;
    ZIMFace* replacing = replaced <= _ReplacingFaces.Size() ? _ReplacingFaces[replaced] : nullptr;
    ZIM_RETURN_IF_NULL(replacing, false);
    const int position = _SkinFaces.Locate(replacing);
    // Two initial faces may be replaced by the same face, which is kept once.
    if (position == 0 || keptFaces.Contains(replacing)) continue;
    keptFaces.Append(replacing);
    keptOrientations.Append(_SkinOrientations[position]);
  }
  // Keeping none would leave no skin face to start from, and keeping all changes nothing, so both
  // cases leave the lists alone.
  if (keptFaces.IsEmpty() || keptFaces.Size() == _SkinFaces.Size()) return false;

  // Unlike PutSkinFacesFirst, this removes the other skin faces from the members for good. With 5
  // faces and 2 kept, ioCount becomes 2 and the flags note several best faces.
  _SkinFaces = keptFaces;
  _SkinOrientations = keptOrientations;
  ioCount = keptFaces.Size();
  if (ioCount > 1) {
    _HasSingleBestSkinFace = false;
    _HasSeveralBestSkinFaces = true;
  }
  return true;
}

void ZIMCreatRlmRibOnClosedRibbon::PutSkinFacesFirst(const ZIMRawCollint& iPositions) {
  // The new order is built in copies, since both loops read the old positions. Positions 3 and 1
  // of A, B, C, D give C, A, B, D. Each position must be valid and appear once, or a face would be
  // repeated.
  ZIMListPtrZIMCell faces;
  ZIMRawCollint orientations;
  for (int position : iPositions) {
    faces.Append(_SkinFaces[position]);
    orientations.Append(_SkinOrientations[position]);
  }
  for (int position = 1; position <= _SkinFaces.Size(); ++position) {
    if (iPositions.Contains(position)) continue;
    faces.Append(_SkinFaces[position]);
    orientations.Append(_SkinOrientations[position]);
  }
  _SkinFaces = faces;
  _SkinOrientations = orientations;
}

void ZIMCreatRlmRibOnClosedRibbon::SwapComplementaryEntries(int iFirst, int iSecond) {
  if (iFirst == iSecond) return;
  // Each list is swapped if it reaches the higher entry, so a shorter one is left alone instead of
  // being read past its end. All four describe the same complementary faces and have to move
  // together.
  const int needed = std::max(iFirst, iSecond);
  if (_LoopExtensions && static_cast<int>(_LoopExtensions->size()) >= needed)
    std::swap((*_LoopExtensions)[static_cast<std::size_t>(iFirst - 1)],
              (*_LoopExtensions)[static_cast<std::size_t>(iSecond - 1)]);
  if (_ComplementaryOrientations.Size() >= needed) _ComplementaryOrientations.Swap(iFirst, iSecond);
  if (_ComplementaryFaces.Size() >= needed) _ComplementaryFaces.Swap(iFirst, iSecond);
  if (_ComplementaryBorderEdges.Size() >= needed) _ComplementaryBorderEdges.Swap(iFirst, iSecond);
}
