// The local selections that a skin-skin fillet makes where two of its ribbons cross at one vertex: their making while
// the ribbons are cut, the sharp link edges through which each fillet reaches the contact, and the four candidate
// relimitation ribbons there.

#include <array>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/relimitation/ZIMFilSelfIntersect.h"
#include "fillet/relimitation/ZIMRlmBlend.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/intersection/ZIMLocalIntersectionCollection.h"
#include "ribbon/intersection/self_intersection_utilities.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopSharpness.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/sharpness.h"

using Self = ZIMFilSelfIntersect;

namespace {

/// The literal level from which a fillet ribbon that meets itself makes a contact between ribbons.
constexpr int kSelfIgnoreSharpEdgeLevel = 9999;

/// The candidate slots of a local selection: those that relimit its first ribbon, then its second, each reaching the
/// contact vertex at its oriented end or at the other.
constexpr int kFirstAtOriented = 1;
constexpr int kFirstAtOther = 2;
constexpr int kSecondAtOriented = 3;
constexpr int kSecondAtOther = 4;

bool IsEdge(const ZIMCell* iCell) { return iCell && iCell->GetDimension() == kEdgeDimension; }

/// The link cell meets the target: the same cell, or a vertex bounding the target edge.
bool LinkMeets(ZIMCell* iLink, ZIMCell* iTarget) {
  if (iLink == iTarget) return true;
  return iLink && iLink->GetDimension() == kVertexDimension && IsEdge(iTarget) && iLink->IsOnBoundaryOf(iTarget);
}

/// The contact, on the relimiting support, of the relimitation ribbon's end section at that end.
ZIMSupContact RelimitingContactAtEnd(ZIMRlmRib* iRibbon, int iEnd, int& oIndex) {
  ZIMRlmMacroTool* macroTool = Required(iRibbon->GetRlmMacroTool());
  oIndex = iRibbon->GetEndNupletIndex(iEnd);
  ZIMTopRibNuplet* section = iRibbon->HasIndex(oIndex) ? iRibbon->GetNuplet(oIndex) : nullptr;
  if (!section) return ZIMSupContact();
  return section->GetSupContact(iEnd, macroTool->GetRelimitingSupport());
}

/// The fillet ribbon's side of a crossing: the section that the track touches at the vertex, the support opposite
/// to the touched one and the solution type there.
bool ReadCrossingSide(ZIMRlmRib* iRibbon, ZIMCell* iTrack, ZIMVertex* iVertex, ZIMTopRib*& oFillet, int& oIndex,
                      int& oOppositeSupport, int& oOppositeType) {
  // Without an opposite support the type stays compatible with any.
  oOppositeSupport = 0;
  oOppositeType = kSolAny;
  oFillet = iRibbon->GetRibToRelimit();
  ZIM_RETURN_IF_NULL(oFillet, false);
  int support = 0, orientation = 0;
  oIndex = 0;
  oFillet->TouchRib(iTrack, iVertex, support, oIndex, orientation, true);
  if (oIndex == 0) ThrowInternalError(kCodeImpossibleState);
  auto* blendRib = ToBlendRib(oFillet);
  ZIM_RETURN_IF_NULL(blendRib, false);
  blendRib->GetOppositeSideOfRibbon(oIndex, support, oOppositeSupport, oOppositeType);
  return true;
}

/// Where a fillet leaves its support's extension: the single edge among the cells that carry the contact's end
/// vertex in the body; null when there is none or more than one.
ZIMEdge* OnlyEdgeAtEndVertex(ZIMTopRib& iFillet, ZIMBody* iBody, const ZIMSupContact& iContact) {
  ZIMTopologicalOperator topOperator(iFillet.GetFactory(), ZIMTopData(iFillet.GetSoftwareConfiguration()), iBody);
  ZIMListPtrZIMCell cells;
  topOperator.GetAllCellSupports(iContact.GetEndVertex(), cells);
  ZIMListPtrZIMEdge edges;
  for (ZIMCell* cell : cells)
    if (IsEdge(cell)) edges.Append(static_cast<ZIMEdge*>(cell));
  return edges.Size() == 1 ? edges[1] : nullptr;
}

/// The cell that section iIndex of the fillet is confused with on the support, else that of the next section along
/// when the ribbon holds one there; null for none. False when that next section is missing.
bool FindConfusedCell(ZIMTopRib& iFillet, ZIMTopRibNuplet& iSection, int iIndex, int iDirection, int iSupport,
                      ZIMCell*& oConfused) {
  oConfused = nullptr;
  if (iSection.IsConfused(iSupport, &oConfused)) return true;
  oConfused = nullptr;
  const int next = iIndex + iDirection;
  if (next < iFillet.GetStartOfRib() || next > iFillet.GetEndOfRib()) return true;
  ZIMTopRibNuplet* nextSection = iFillet.GetNuplet(next);
  ZIM_RETURN_IF_NULL(nextSection, false);
  if (!nextSection->IsConfused(iSupport, &oConfused)) oConfused = nullptr;
  return true;
}

/// The general search for the sharp edge at a link vertex: the vertex's border edges in the body, each once, that
/// bound the contact's base face and are not the confused cell. False when the next section or the base face is
/// missing.
bool FindBorderCandidates(ZIMTopRib& iFillet, ZIMTopRibNuplet& iSection, int iIndex, int iDirection, int iSupport,
                          const ZIMSupContact& iContact, ZIMVertex* iLink, ZIMBody* iBody,
                          ZIMListPtrZIMEdge& ioCandidates) {
  ZIMCell* confused = nullptr;
  if (!FindConfusedCell(iFillet, iSection, iIndex, iDirection, iSupport, confused)) return false;
  ZIMCell* base = iContact.GetBaseCell();
  if (!base || base->GetDimension() != kFaceDimension) {
    ZIMQRXnull();
    return false;
  }
  ZIMListPtrZIMEdge borders;
  GetBorderEdgesOnVertex(iLink, iBody, borders);
  borders.RemoveDuplicates();
  for (ZIMEdge* border : borders)
    if (border && border != confused && border->IsOnBoundaryOf(base)) ioCandidates.Append(border);
  return true;
}

}  // namespace

// ---- Making the selections while the ribbons are cut

void Self::DuplicateRibs(ZIMCrossingLists& iCrossings, ZIMListPtrZIMRlmRib& oPieces, bool /*iDeleteCut*/) {
  const bool isActive = _IsSkinSkinMode || ZIMMathDebug::_integerGetEnv("Fillet_FaceFaceMultiRib") == 1;
  if (isActive) {
    for (int position = 1; position <= iCrossings.GetNbCrossings(); ++position) {
      ZIMContactPair* pair = iCrossings.pairs[position];
      if (!pair || pair->size() < 2) continue;
      ZIMCell* trackA = (*pair)[0].GetTrackCell();
      ZIMCell* trackB = (*pair)[1].GetTrackCell();
      if (!IsEdge(trackA) || !IsEdge(trackB)) continue;
      ZIMRlmRib* ribA = iCrossings.ribs1[position];
      ZIMRlmRib* ribB = iCrossings.ribs2[position];
      ZIMVertex* vertexA = (*pair)[0].GetEndVertex();
      ZIMVertex* vertexB = (*pair)[1].GetEndVertex();
      ZIM_RETURN_IF_NULL(_MToolSelfRelim);
      const bool meetsItself = HasLevel(kSelfIgnoreSharpEdgeLevel, _MToolSelfRelim->GetSoftwareConfiguration(),
                                        "Fillet_SelfIgnoreSharpEdge");
      if (vertexA != vertexB || (!meetsItself && ribA == ribB)) continue;

      bool isKnown = false;
      for (const std::unique_ptr<ZIMLocalSelection>& selection : _LocalSelections) {
        ZIM_RETURN_IF_NULL(selection);
        if (selection->GetContactVertex() == vertexA) isKnown = true;
      }
      if (isKnown) continue;
      int side = 0;
      ZIMRlmRib* contactRib = FindRibStartingAtVertex(vertexA, side);
      if (!contactRib) continue;
      ZIMLocalSelection* selection = _LocalSelections.emplace_back(std::make_unique<ZIMLocalSelection>(vertexA)).get();
      if (ZIMLocalSelection* recorded = FindIgnoreSharpEdgeSelection(vertexA)) {
        InitSelectionFromIgnoreSharpEdge(selection, recorded);
      } else {
        InitSelectionFromCrossing(selection, ribA, trackA, vertexA, ribB, trackB, vertexB, contactRib, side);
      }
    }
  }
  ZIMSelfIntersect::DuplicateRibs(iCrossings, oPieces, !_IsSkinSkinMode);
  if (isActive) RecordSelectionCandidates(_LocalSelections, oPieces);
}

ZIMLocalSelection* Self::FindIgnoreSharpEdgeSelection(ZIMVertex* iVertex) const {
  if (!_RlmBlend) return nullptr;
  ZIMListPtrZIMLocalSelection contacts;
  _RlmBlend->GetContactsForIgnoreSharpEdge(contacts);
  for (ZIMLocalSelection* contact : contacts)
    if (contact && contact->GetContactVertex() == iVertex) return contact;
  return nullptr;
}

void Self::InitSelectionFromIgnoreSharpEdge(ZIMLocalSelection* ioSelection, ZIMLocalSelection* iOther) {
  ZIM_RETURN_IF_NULL(ioSelection && iOther);
  ioSelection->SetFirstLinkCell(iOther->GetFirstLinkCell());
  ZIM_RETURN_IF_NULL(IsEdge(iOther->GetFirstLinkCell()));
  ioSelection->SetSecondLinkCell(iOther->GetSecondLinkCell());
  ZIM_RETURN_IF_NULL(IsEdge(iOther->GetSecondLinkCell()));
  ioSelection->SetFirstContactData(iOther->GetFirstContactData());
  ioSelection->SetSecondContactData(iOther->GetSecondContactData());
  ioSelection->SetFirstRib(iOther->GetFirstRib());
  ioSelection->SetSecondRib(iOther->GetSecondRib());
  ZIM_RETURN_IF_NULL(iOther->GetFirstRib() && iOther->GetSecondRib());
  ioSelection->SetFirstSupportIndex(iOther->GetFirstSupportIndex());
  ioSelection->SetSecondSupportIndex(iOther->GetSecondSupportIndex());
  ioSelection->SetFirstOppositeSolType(iOther->GetFirstOppositeSolType());
  ioSelection->SetSecondOppositeSolType(iOther->GetSecondOppositeSolType());
  ioSelection->SetFirstNupletIndex(iOther->GetFirstNupletIndex());
  ioSelection->SetSecondNupletIndex(iOther->GetSecondNupletIndex());
  int side = 0;
  ZIMRlmRib* contactRib = iOther->GetContactRib(side);
  ioSelection->SetContactRib(contactRib, side);
  ioSelection->SetLocalIntersectionCreated();
  FindAndSetCorrespondingLinkEdge(ioSelection);
}

void Self::InitSelectionFromCrossing(ZIMLocalSelection* ioSelection, ZIMRlmRib* iRibA, ZIMCell* iTrackA,
                                     ZIMVertex* iVertexA, ZIMRlmRib* iRibB, ZIMCell* iTrackB, ZIMVertex* iVertexB,
                                     ZIMRlmRib* iContactRib, int iContactSide) {
  ZIM_RETURN_IF_NULL(ioSelection && iRibA && iRibB);
  ioSelection->SetContactRib(iContactRib, iContactSide);
  ZIMTopRib* fillet = nullptr;
  int index = 0, opposite = 0, oppositeType = kSolAny;
  if (!ReadCrossingSide(iRibB, iTrackB, iVertexB, fillet, index, opposite, oppositeType)) return;
  ioSelection->SetSecondRib(fillet);
  ioSelection->SetSecondNupletIndex(index);
  ioSelection->SetSecondSupportIndex(opposite);
  ioSelection->SetSecondOppositeSolType(oppositeType);
  if (!ReadCrossingSide(iRibA, iTrackA, iVertexA, fillet, index, opposite, oppositeType)) return;
  ioSelection->SetFirstRib(fillet);
  ioSelection->SetFirstNupletIndex(index);
  ioSelection->SetFirstSupportIndex(opposite);
  ioSelection->SetFirstOppositeSolType(oppositeType);
  FindAndSetCorrespondingLinkEdge(ioSelection);
}

// ---- Link edges

bool Self::FindAndSetCorrespondingLinkEdge(ZIMLocalSelection* ioSelection) {
  ZIM_RETURN_IF_NULL(ioSelection, false);
  if (ZIMQRXActivateDebug* debug = GetTopRibDebug(kSelfIntersectionChannel)) {
    ioSelection->Show();
    debug->CheckPoint("FindAndSetCorrespondingLinkEdge");
    ioSelection->CleanDebug();
  }
  // The contact section alone first, each way; then walking along the fillets.
  constexpr std::array<std::pair<int, bool>, 4> kAttempts = {
      {{kForward, true}, {kBackward, true}, {kForward, false}, {kBackward, false}}};
  for (const auto& [direction, atSectionOnly] : kAttempts) {
    ZIMEdge* firstLink = nullptr;
    ZIMTopSharpness sharpness;
    SelectedEnd reaching;
    if (!FindLinkEdgeOnRib(ioSelection->GetFirstRib(), ioSelection->GetFirstNupletIndex(),
                           ioSelection->GetFirstSupportIndex(), direction, firstLink, sharpness, reaching,
                           atSectionOnly, nullptr))
      continue;
    ioSelection->SetFirstLinkCell(firstLink);
    ioSelection->SetFirstContactData(sharpness.convexity);
    ioSelection->SetFirstSelected(reaching.ribbon, reaching.nupletIndex, reaching.end);

    ZIMEdge* secondLink = nullptr;
    if (!FindLinkEdgeOnRib(ioSelection->GetSecondRib(), ioSelection->GetSecondNupletIndex(),
                           ioSelection->GetSecondSupportIndex(), -direction, secondLink, sharpness, reaching,
                           atSectionOnly, firstLink))
      continue;
    ioSelection->SetSecondLinkCell(secondLink);
    ioSelection->SetSecondContactData(sharpness.convexity);
    ioSelection->SetSecondSelected(reaching.ribbon, reaching.nupletIndex, reaching.end);
    if (ioSelection->AreLinkCellsCompatible()) break;
  }
  return ioSelection->GetFirstLinkCell() && ioSelection->GetSecondLinkCell();
}

bool Self::FindLinkEdgeOnRib(ZIMTopRib* iFillet, int iIndex, int iSupport, int iDirection, ZIMEdge*& oLinkEdge,
                             ZIMTopSharpness& oSharpness, SelectedEnd& oReaching, bool iAtSectionOnly,
                             ZIMCell* iPreviousLink) {
  oLinkEdge = nullptr;
  oSharpness = ZIMTopSharpness();
  oReaching = SelectedEnd();
  ZIM_RETURN_IF_NULL(iFillet && iFillet->HasIndex(iIndex), false);
  ZIMTopRibNuplet* contactSection = iFillet->GetNuplet(iIndex);
  ZIM_RETURN_IF_NULL(contactSection && iSupport >= 1 && iSupport <= contactSection->GetDimension(), false);
  if (!contactSection->GetSupp(iSupport)->HasSuppCell()) ZIMQRXnull();
  const int first = iFillet->GetStartOfRib();
  const int last = iFillet->GetEndOfRib();
  if (iIndex < first || iIndex > last) return false;

  for (int index = iIndex; index >= first && index <= last; index += iDirection) {
    ZIMEdge* edge = nullptr;
    ZIMTopSharpness sharpness;
    if (!FindSharpContact(iFillet, index, iDirection, iSupport, edge, sharpness, iPreviousLink)) {
      if (iAtSectionOnly) return false;
      continue;
    }
    // The relimitation ribbon that reaches the sharp edge: that of the section, or one further along.
    auto* blendSection = ToBlendNuplet(iFillet->GetNuplet(index));
    ZIMRlmRib* reaching = blendSection ? blendSection->GetRlmRib(iSupport, 1) : nullptr;
    int reachingIndex = 0;
    int reachingEnd = 0;
    if (reaching) {
      reachingEnd = reaching->GetRelativeOrientation() * iDirection;
    } else {
      reaching = FindRlmRibReachingLinkCell(iFillet, iFillet->GetNuplet(index), iDirection, iSupport, edge,
                                            reachingIndex, reachingEnd);
    }
    if (!reaching) return false;
    if (reachingIndex == 0) {
      const ZIMSupContact contact = iFillet->GetNuplet(index)->GetSupContact(iDirection, iSupport);
      ZIM_RETURN_IF_NULL(IsEdge(contact.GetTrackCell()) && contact.GetEndVertex(), false);
      int support = 0, orientation = 0;
      reaching->TouchRib(contact.GetTrackCell(), contact.GetEndVertex(), support, reachingIndex, orientation, true);
      if (reachingIndex == 0) ThrowInternalError(kCodeImpossibleState);
    }
    ZIMTopRibNuplet* reachingSection = reaching->HasIndex(reachingIndex) ? reaching->GetNuplet(reachingIndex) : nullptr;
    ZIMRlmMacroTool* macroTool = reaching->GetRlmMacroTool();
    ZIM_RETURN_IF_NULL(reachingSection && macroTool, false);
    ZIMCell* link = reachingSection->GetSupContact(reachingEnd, macroTool->GetRelimitingSupport()).GetLinkCell();
    ZIM_RETURN_IF_NULL(link, false);
    if (!LinkMeets(link, edge)) ThrowInternalError(kCodeImpossibleState);
    oLinkEdge = edge;
    oSharpness = sharpness;
    oReaching = {reaching, reachingIndex, reachingEnd};
    return true;
  }
  return false;
}

bool Self::FindSharpContact(ZIMTopRib* iFillet, int iIndex, int iDirection, int iSupport, ZIMEdge*& oEdge,
                            ZIMTopSharpness& oSharpness, ZIMCell* iPreviousLink) {
  oEdge = nullptr;
  ZIM_RETURN_IF_NULL(iFillet, false);
  ZIMTopRibMacroTool* macroTool = iFillet->GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool && iFillet->HasIndex(iIndex), false);
  ZIMTopRibNuplet* section = iFillet->GetNuplet(iIndex);
  ZIM_RETURN_IF_NULL(section, false);
  const int solType = section->GetSolTypeOnSupport(iSupport);
  ZIMTopRibSupport* support = section->GetSupp(iSupport);
  const ZIMSupContact contact = section->GetSupContact(iDirection, iSupport);
  auto* shell = ZIMCast<ZIMShell>(macroTool->GetSupportDomain(iSupport, nullptr, 0));
  ZIM_RETURN_IF_NULL(shell, false);
  ZIMBody* body = macroTool->GetCreationBody();
  ZIMSoftwareConfiguration* config = macroTool->GetSoftwareConfiguration();

  if (contact.GetContactType() != kContactOnBorder) {
    // A fillet that leaves its support's extension may still run into a sharp edge at its end vertex.
    if (!macroTool->GetLookForEdgesOnFacesOnSupportSurfaceActivated(nullptr) || solType != kSolOut) return false;
    if (ZIMEdge* edge = OnlyEdgeAtEndVertex(*iFillet, body, contact))
      ComputeEdgeSharpness(section, support, edge, shell, body, oSharpness, oEdge);
    return oEdge != nullptr;
  }

  ZIMCell* link = contact.GetLinkCell();
  ZIM_RETURN_IF_NULL(link, false);
  if (IsEdge(link)) {
    ComputeEdgeSharpness(section, support, static_cast<ZIMEdge*>(link), shell, body, oSharpness, oEdge);
    return oEdge != nullptr;
  }
  ZIM_RETURN_IF_NULL(link->GetDimension() == kVertexDimension, false);

  ZIMListPtrZIMEdge candidates;
  bool isGeneralSearch = true;
  if (IsEdge(iPreviousLink) &&
      HasLevel(ZIMQRXVersionLevel_Fillet_SelfIntersectWithCompatibleLinkEdges, config, "FindSharpContact")) {
    const bool bounds = link->IsOnBoundaryOf(iPreviousLink);
    // The other side's link edge, when the vertex bounds it; from a level on, another edge is looked for otherwise.
    if (bounds) {
      candidates.Append(static_cast<ZIMEdge*>(iPreviousLink));
      isGeneralSearch = false;
    } else {
      isGeneralSearch = HasLevel(ZIMQRXVersionLevel_Fillet_R18SP2, config, "FindSharpContact");
    }
  }
  if (isGeneralSearch && !FindBorderCandidates(*iFillet, *section, iIndex, iDirection, iSupport, contact,
                                               static_cast<ZIMVertex*>(link), body, candidates))
    return false;
  if (candidates.Size() != 1) ThrowInternalError(kCodeImpossibleState);
  ComputeEdgeSharpness(section, support, candidates[1], shell, body, oSharpness, oEdge);
  return oEdge != nullptr;
}

void Self::ComputeEdgeSharpness(ZIMTopRibNuplet* iSection, ZIMTopRibSupport* iSupport, ZIMEdge* iEdge, ZIMShell* iShell,
                                ZIMBody* iBody, ZIMTopSharpness& oSharpness, ZIMEdge*& oEdge) {
  ZIM_RETURN_IF_NULL(iEdge && iShell && iSection && iSupport);
  ZIMFace* faces[2] = {nullptr, nullptr};
  if (ZIMTopTools::GetBnddFacesOnShell(iEdge, iShell, iBody, faces, 2) < 2 || !faces[0] || !faces[1]) return;
  ZIMTopSharpness sharpness;
  GetGlobalSharpness(iSection->GetSoftwareConfiguration(), iEdge, faces[0], faces[1], sharpness, nullptr, iShell);
  if (sharpness.kind == kSmooth) return;
  ZIM_RETURN_IF_NULL(iSupport->HasSuppCell());
  ZIMCell* cell = iSupport->GetSuppCell();
  const short orientation =
      cell->GetDimension() == kFaceDimension ? iShell->GetCellOrientation(cell) : static_cast<short>(0);
  if (orientation == 0) ThrowInternalError(kCodeImpossibleState);
  // The convexity as the fillet sees the edge from its support.
  sharpness.convexity = static_cast<short>(-(iSupport->GetOrientation() * orientation * sharpness.convexity));
  oSharpness = sharpness;
  oEdge = iEdge;
}

ZIMRlmRib* Self::FindRlmRibReachingLinkCell(ZIMTopRib* iFillet, ZIMTopRibNuplet* iFrom, int iDirection, int iSupport,
                                            ZIMCell* iTarget, int& oIndex, int& oEnd) {
  oIndex = oEnd = 0;
  ZIM_RETURN_IF_NULL(iFillet && iTarget, nullptr);
  const int from = iFillet->GetNupletIndex(iFrom);
  const int first = iFillet->GetStartOfRib();
  const int last = iFillet->GetEndOfRib();
  if (iDirection == kForward ? from > last : first > from) return nullptr;
  for (int index = from + iDirection; index >= first && index <= last; index += iDirection) {
    auto* section = ToBlendNuplet(iFillet->GetNuplet(index));
    ZIMRlmRib* ribbon = section ? section->GetRlmRib(iSupport, 1) : nullptr;
    if (!ribbon) continue;
    const int end = -(ribbon->GetRelativeOrientation() * iDirection);
    int endIndex = 0;
    ZIMTopRibNuplet* endSection = ribbon->GetLastNupletInList(end, &endIndex);
    ZIM_RETURN_IF_NULL(endSection, nullptr);
    ZIMRlmMacroTool* macroTool = Required(ribbon->GetRlmMacroTool());
    ZIMCell* link = endSection->GetSupContact(end, macroTool->GetRelimitingSupport()).GetLinkCell();
    ZIM_RETURN_IF_NULL(link, nullptr);
    if (LinkMeets(link, iTarget)) {
      oIndex = endIndex;
      oEnd = end;
      return ribbon;
    }
  }
  return nullptr;
}

// ---- Candidates

void Self::RecordSelectionCandidates(std::span<const std::unique_ptr<ZIMLocalSelection>> iSelections,
                                     const ZIMListPtrZIMRlmRib& iRibbons) {
  for (const std::unique_ptr<ZIMLocalSelection>& selection : iSelections) {
    ZIM_RETURN_IF_NULL(selection);
    if (!selection->GetFirstLinkCell() || !selection->GetSecondLinkCell() || !selection->AreLinkCellsCompatible())
      continue;
    ZIMVertex* vertex = selection->GetContactVertex();
    ZIM_RETURN_IF_NULL(vertex);
    ZIMTopRib* first = selection->GetFirstRib();
    ZIMTopRib* second = selection->GetSecondRib();
    for (ZIMRlmRib* ribbon : iRibbons) {
      ZIM_RETURN_IF_NULL(ribbon);
      ZIMRawCollint slots;
      MatchRibWithContactVertex(ribbon, vertex, first, second, slots);
      for (const int slot : slots) selection->SetRlmRibCandidate(slot, ribbon);
      SelectedEnd firstSelected, secondSelected;
      MatchRibWithLinkCells(ribbon, selection->GetFirstLinkCell(), selection->GetSecondLinkCell(), first, second,
                            firstSelected, secondSelected);
      if (firstSelected.ribbon)
        selection->SetFirstSelected(firstSelected.ribbon, firstSelected.nupletIndex, firstSelected.end);
      if (secondSelected.ribbon)
        selection->SetSecondSelected(secondSelected.ribbon, secondSelected.nupletIndex, secondSelected.end);
    }
  }
}

bool Self::MatchRibWithContactVertex(ZIMRlmRib* iRibbon, ZIMVertex* iVertex, ZIMTopRib* iFirst, ZIMTopRib* iSecond,
                                     ZIMRawCollint& ioSlots) {
  ZIM_RETURN_IF_NULL(iRibbon && iVertex && iFirst && iSecond, false);
  ZIMRlmMacroTool* macroTool = Required(iRibbon->GetRlmMacroTool());
  ZIMTopRib* fillet = iRibbon->GetRibToRelimit();
  ZIM_RETURN_IF_NULL(fillet, false);
  const int orientation = iRibbon->GetRelativeOrientation();
  const bool meetsItself =
      HasLevel(kSelfIgnoreSharpEdgeLevel, macroTool->GetSoftwareConfiguration(), "Fillet_SelfIgnoreSharpEdge");
  const int nbBefore = ioSlots.Size();

  if (iFirst == iSecond && meetsItself) {
    const bool atOriented = iRibbon->GetEndVertex(orientation, 1) == iVertex;
    const bool atOther = iRibbon->GetEndVertex(-orientation, 1) == iVertex;
    if (atOriented && atOther) {
      ioSlots.Append(kFirstAtOriented);
      ioSlots.Append(kSecondAtOther);
    } else if (atOriented) {
      ioSlots.Append(kSecondAtOriented);
    } else if (atOther) {
      ioSlots.Append(kFirstAtOther);
    } else {
      return false;
    }
    return true;
  }

  // The slot of a ribbon whose end at the contact vertex is its oriented one, or the other.
  const auto endSlot = [&](int iAtOriented, int iAtOther) {
    int index = 0;
    if (RelimitingContactAtEnd(iRibbon, orientation, index).GetEndVertex() == iVertex) return iAtOriented;
    if (RelimitingContactAtEnd(iRibbon, -orientation, index).GetEndVertex() == iVertex) return iAtOther;
    return 0;
  };
  bool isOnFirst = false;
  if (fillet == iFirst) {
    if (const int slot = endSlot(kFirstAtOriented, kFirstAtOther)) {
      ioSlots.Append(slot);
      isOnFirst = true;
    }
  }
  if (fillet == iSecond) {
    if (const int slot = endSlot(kSecondAtOriented, kSecondAtOther)) {
      if (isOnFirst && iFirst != iSecond) ThrowInternalError(kCodeImpossibleState);
      ioSlots.Append(slot);
    }
  }
  return ioSlots.Size() > nbBefore;
}

bool Self::MatchRibWithLinkCells(ZIMRlmRib* iRibbon, ZIMCell* iFirstLink, ZIMCell* iSecondLink, ZIMTopRib* iFirst,
                                 ZIMTopRib* iSecond, SelectedEnd& oFirstSelected, SelectedEnd& oSecondSelected) {
  oFirstSelected = SelectedEnd();
  oSecondSelected = SelectedEnd();
  ZIM_RETURN_IF_NULL(iRibbon && iFirstLink && iSecondLink && iFirst && iSecond, false);
  Required(iRibbon->GetRlmMacroTool());
  ZIMTopRib* fillet = iRibbon->GetRibToRelimit();
  ZIM_RETURN_IF_NULL(fillet, false);
  const int orientation = iRibbon->GetRelativeOrientation();
  // The end of the ribbon that reaches the link cell, with its section.
  const auto reach = [&](ZIMCell* iLink, SelectedEnd& oSelected) {
    for (const int end : {orientation, -orientation}) {
      int index = 0;
      if (RelimitingContactAtEnd(iRibbon, end, index).GetLinkCell() == iLink) {
        oSelected = {iRibbon, index, end};
        return;
      }
    }
  };
  if (fillet == iFirst) reach(iFirstLink, oFirstSelected);
  if (fillet == iSecond) reach(iSecondLink, oSecondSelected);
  return oFirstSelected.ribbon || oSecondSelected.ribbon;
}

// ---- Uncertain crossings

bool Self::UncertainSelfIntersection(ZIMRlmRib* iSelfRelimitation, ZIMRlmRib* iFirst, int iFirstEnd, ZIMRlmRib* iSecond,
                                     int iSecondEnd, ZIMListPtrZIMRlmRib& iCandidates) {
  ZIM_RETURN_IF_NULL(_MToolSelfRelim, false);
  const bool meetsItself =
      HasLevel(kSelfIgnoreSharpEdgeLevel, _MToolSelfRelim->GetSoftwareConfiguration(), "Fillet_SelfIgnoreSharpEdge");
  ZIMListPtrZIMVertex starts;
  GetStartVerticesOfRibs(starts);
  for (std::size_t rank = 0; rank < _SelfRelimRibs.size(); ++rank) {
    const int position = static_cast<int>(rank) + 1;
    if (_SelfRelimRibs[rank].get() != iSelfRelimitation || position > _SelfRelimEndStates.Size() ||
        _SelfRelimEndStates[position] != kEndElsewhere || position > starts.Size())
      continue;
    ZIMVertex* start = starts[position];
    if (meetsItself && _LocalIntersections && _LocalIntersections->HasAnIntersectionOnVertex(start)) continue;

    ZIM_RETURN_IF_NULL(iFirst && iSecond, false);
    const ZIMTopRibNuplet* firstSection = iFirst->GetLastNupletInList(iFirstEnd);
    const ZIMTopRibNuplet* secondSection = iSecond->GetLastNupletInList(iSecondEnd);
    ZIM_RETURN_IF_NULL(firstSection && secondSection, false);
    ZIMCell* firstTrack = firstSection->GetTrack(SkinIndexOf(iFirst));
    ZIMCell* secondTrack = secondSection->GetTrack(SkinIndexOf(iSecond));

    // A selection made on the spot says whether the crossing can be decided.
    const auto local = std::make_unique<ZIMLocalSelection>(start);
    if (IsEdge(firstTrack) && IsEdge(secondTrack)) {
      InitSelectionFromCrossing(local.get(), iFirst, firstTrack, start, iSecond, secondTrack, start, iSelfRelimitation,
                                _SelfRelimDirections[position]);
      RecordSelectionCandidates(std::span<const std::unique_ptr<ZIMLocalSelection>>(&local, 1), iCandidates);
    }
    return !local->IsValid() &&
           (local->GetFirstOppositeSolType() == kSolOut || local->GetSecondOppositeSolType() == kSolOut);
  }
  return false;
}
