// How a relimitation ribbon reshapes the candidate supports of its next section: the loops of relimitation candidate
// faces that its ends stand on, the isotopological relimiting support taken from the next border element of such a
// loop, align mode along the border edges of the relimiting faces, and the tweak of covered candidates.

#include <memory>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMEdgeCurve.h"
#include "relimitation/initialisation/ZIMRelimCandidateFaces.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmOutNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/utilities/relimitation_conversions.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopSharpness.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/cell_geometry.h"

namespace {

/// The side of the cell in the domain, or 0 when the domain does not hold it.
short SideIn(const ZIMDomain* iDomain, const ZIMCell* iCell) {
  short side = 0;
  if (!iDomain || !iCell || !iDomain->Owns(iCell, &side)) return 0;
  return side;
}

/// The neighbour of an element of a loop of n elements, round the loop.
int NeighbourIndex(int iIndex, int iStep, int iCount) {
  const int next = iIndex + iStep;
  if (next > iCount) return 1;
  if (next < 1) return iCount;
  return next;
}

/// Whether a section whose support enters by the link cell runs along the border: it enters by a border edge, or by
/// a vertex of border edges only that its loop extension, if it has a complementary face, holds on its link.
bool EntersAlongBorder(ZIMCell* iLink, const ZIMTopRibSupport& iSupport, const ZIMListPtrZIMEdge& iBorderEdges,
                       ZIMBody* iBody) {
  if (auto* edge = ZIMCast<ZIMEdge>(iLink)) return iBorderEdges.Contains(edge);
  auto* vertex = ZIMCast<ZIMVertex>(iLink);
  if (!vertex) return false;
  ZIMLoopExtension* extension = iSupport.GetLoopExtension();
  if (extension && extension->HasComplFace() && !extension->IsCellOnLink(vertex)) return false;
  ZIMListPtrZIMEdge atVertex;
  GetBorderEdgesOnVertex(vertex, iBody, atVertex);
  bool isAlong = true;
  for (ZIMEdge* edge : atVertex)
    if (!iBorderEdges.Contains(edge)) isAlong = false;
  return isAlong;
}

/// The face that the relimiting support stands for, with the support's orientation on it: its own face, or the
/// initial face of its loop extension, the orientation turned.
ZIMCell* StoodForFace(const ZIMTopRibSupport& iCurrent, int& oOrientation) {
  ZIMCell* cell = iCurrent.GetSuppCell();
  oOrientation = iCurrent.GetOrientation();
  if (ZIMLoopExtension* extension = iCurrent.GetLoopExtension()) {
    cell = extension->GetInitialFace();
    oOrientation = -oOrientation;
  }
  return cell;
}

/// What the face across the border edge gives the relimitation: its solution type, the sign of its orientation, and
/// the domain its side is read in, with whether a face beyond a parting took the relimitation on.
struct IsotopSide {
  int solType = kSolAny;
  int sign = 1;
  ZIMDomain* domain = nullptr;
  bool isReplaced = false;
};

/// The solution across the border edge, from the sharpness as the stood-for face sees it, turned when the support
/// runs against its side: in across a convex edge, out across a concave one, unless a face beyond a parting takes it
/// on in, which then replaces the face, its shell the domain.
IsotopSide SolutionAcrossBorder(ZIMRlmMacroTool& iMacroTool, bool iIsTurned, ZIMFace*& ioFace, ZIMEdge* iBorderEdge,
                                ZIMDomain* iDomain, short& ioSharpness) {
  IsotopSide found;
  found.domain = iDomain;
  if (iIsTurned) {
    ioSharpness = static_cast<short>(-ioSharpness);
    found.sign = -1;
  }
  if (ioSharpness == kConvexEdge) {
    found.solType = kSolIn;
  } else if (ioSharpness == kConcaveEdge) {
    found.solType = kSolOut;
    // Beyond a parting, the face across the border edge takes the relimitation on.
    ZIMShell* shell = nullptr;
    if (ZIMFace* outFace = iMacroTool.GetOutFace(ioFace, iBorderEdge, &shell)) {
      ioFace = outFace;
      found.domain = shell;
      found.solType = kSolIn;
      ioSharpness = kConvexEdge;
      found.sign = -found.sign;
      found.isReplaced = true;
    }
  } else {
    found.solType = kSolAny;
  }
  return found;
}

}  // namespace

// ---- Candidate faces of the ends

void ZIMRlmRib::GetRelimCandFacesFromMacroTool(int iDir, ZIMRlmNuplet* iSection, ZIMSupContact* iContact,
                                               ZIMRelimCandidateFaces*& oFaces, int& oIndex) {
  ZIM_RETURN_IF_NULL(iSection);
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  const ZIMListPtrZIMRelimCandidateFaces* loops = macroTool->GetListOfRelimCandidateFaces();
  if (loops && !loops->IsEmpty() && iSection->IsComplete(iDir, macroTool->GetRelimitingSupport())) {
    for (ZIMRelimCandidateFaces* loop : *loops) {
      if (!loop) continue;
      oIndex = loop->LocateContact(iDir, iContact, iSection);
      if (oIndex >= 1 && oIndex <= loop->GetNumberOfBorderEdges()) {
        oFaces = loop;
        break;
      }
      oIndex = 0;
    }
  }
  iSection->SetRelimCandidateFaces(iDir, oFaces, oIndex);
}

void ZIMRlmRib::GetSetRelimCandFacesFromMacroTool(int iDir, ZIMRlmNuplet* iSection, ZIMSupContact* iContact,
                                                  ZIMRelimCandidateFaces** oFaces, int* oIndex) {
  const int end = iDir == kBackward ? kAtStart : kAtEnd;
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  const ZIMListPtrZIMRelimCandidateFaces* loops = macroTool->GetListOfRelimCandidateFaces();
  if (!_RelimCandFaces[end] && loops && !loops->IsEmpty()) {
    ZIMRlmNuplet* section = iSection ? iSection : ToRlmNuplet(GetLastNupletInList(iDir));
    ZIM_RETURN_IF_NULL(section);
    ZIMSupContact contact;
    if (!iContact)
      section->GetSupContact(iDir, ZIMTopRibPropagation::kNormal, macroTool->GetRelimitingSupport(), &contact);
    ZIMRelimCandidateFaces* faces = nullptr;
    int index = 0;
    GetRelimCandFacesFromMacroTool(iDir, section, iContact ? iContact : &contact, faces, index);
    if (IsADirection(iDir)) {
      _RelimCandFaces[iDir] = faces;
      _RelimCandidateIndex[iDir] = index;
    }
    if (faces) faces->SetHasBeenUsed(true);
  }
  if (oFaces) *oFaces = _RelimCandFaces[end];
  if (oIndex) *oIndex = _RelimCandidateIndex[end];
}

// ---- Isotopological relimiting supports

bool ZIMRlmRib::GetIsotopRelimSupports(int iDir, ZIMRlmNuplet* iSection, ZIMSupContact* iContact,
                                       ZIMTopRibSupCand* ioCandidates, int& oNbAdded, int& oSolType, int& oIndex,
                                       bool& oIsAlign, bool iAdd) {
  ZIM_RETURN_IF_NULL(iSection && iContact && ioCandidates, false);
  oNbAdded = 0;
  oSolType = kSolAny;
  oIndex = _RelimCandidateIndex[iDir];

  std::unique_ptr<ZIMTopRibSupport> next;
  GetNextRelimSupportFromIsotopCandidates(iDir, iSection, iContact, next, oIsAlign);
  if (!next) return false;
  oSolType = next->GetSolType();

  // The support must be reachable from the contact: directly, or from where the extrapolation meets the face.
  ZIMCell* face = next->GetSuppCell();
  ZIMCell* link = iContact->GetLinkCell();
  bool isAcceptable = link && face && link->IsOnBoundaryOf(face);
  if (!isAcceptable && iSection->GetRlmType() == ZIMRlmNuplet::kRlmOut) {
    const int relimiting = iSection->GetRlmIndex();
    ZIMCell* contactCell = iSection->GetExtrapolationContactCell(iDir, relimiting);
    isAcceptable = contactCell && contactCell != link && face && contactCell->IsOnBoundaryOf(face) &&
                   iSection->QueryEdgeExtrapolationDone(iDir, relimiting);
  }
  if (!isAcceptable) {
    if (IsADirection(iDir)) _RelimCandidateIndex[iDir] = oIndex;
    return false;
  }
  if (!iAdd || !ioCandidates->AddIfNew(std::move(next))) return false;
  oNbAdded = 1;
  return true;
}

namespace {

/// The relimiting face itself, offered on its other side, unless it is an initial face of the loop; null then.
std::unique_ptr<ZIMTopRibSupport> OtherSideInAlignMode(ZIMRelimCandidateFaces& iFaces, ZIMTopRibSupport& iCurrent) {
  ZIMFace* face = iCurrent.GetOldSuppCell();
  int orientation = iCurrent.GetOrientation(), solType = kSolIn;
  if (!face) {
    face = ZIMCast<ZIMFace>(iCurrent.GetSuppCell());
    orientation = -orientation;
    solType = kSolOut;
  }
  ZIMListPtrZIMFace initialFaces;
  iFaces.GetListOfInitialFaces(initialFaces);
  if (!face || initialFaces.Contains(face)) return nullptr;
  auto support = std::make_unique<ZIMTopRibSupport>(face, orientation, kSupportRolling, solType);
  support->SetSwitchForAlignMode(!iCurrent.IsSwitchForAlignMode());
  return support;
}

/// At a junction vertex of the loop, the relimiting support turns back on itself: the current support switched to
/// the other side; null where the section's border elements meet no junction vertex.
std::unique_ptr<ZIMTopRibSupport> TurnBackAtJunction(ZIMRelimCandidateFaces& ioFaces, ZIMRlmRib& ioRib,
                                                     ZIMRlmNuplet& iSection, ZIMTopRibSupport& iCurrent, int iDir,
                                                     int iNbBorderEdges) {
  ioFaces.ActivateDraftFacesIndexes(&ioRib, true);
  int first = 0, second = 0;
  ioFaces.GetPreciseIndex(&iSection, first, second);
  const bool isIn = iSection.GetRlmType() == ZIMRlmNuplet::kRlmIn;
  ZIMRawCollint elements;
  elements.Append(first);
  if (second != first) elements.Append(second);
  for (const int element : elements) {
    ZIMEdge* edge = nullptr;
    ZIMEdge* neighbour = nullptr;
    ioFaces.GetRCFBorderEdge(element, edge);
    ioFaces.GetRCFBorderEdge(NeighbourIndex(element, isIn ? iDir : -iDir, iNbBorderEdges), neighbour);
    ZIMVertex* shared = edge && neighbour ? GetSharedVertex(edge, neighbour) : nullptr;
    if (!shared || !ioFaces.IsJunctionVertex(shared)) continue;
    auto support = std::make_unique<ZIMTopRibSupport>(&iCurrent, isIn ? kSolOut : kSolIn);
    if (!isIn) support->SwitchBackToInitial(kSolIn);
    support->SwitchOrientation();
    support->SwitchExtrapolVertexSearchDirection();
    return support;
  }
  return nullptr;
}

}  // namespace

void ZIMRlmRib::GetNextRelimSupportFromIsotopCandidates(int iDir, ZIMRlmNuplet* iSection, ZIMSupContact* iContact,
                                                        std::unique_ptr<ZIMTopRibSupport>& oSupport, bool& oIsAlign) {
  ZIM_RETURN_IF_NULL(iSection && iContact);
  if (!IsADirection(iDir)) ThrowInternalError(kCodeImpossibleState);
  oSupport.reset();
  oIsAlign = false;

  ZIMRelimCandidateFaces* faces = nullptr;
  int index = 0;
  GetSetRelimCandFacesFromMacroTool(iDir, iSection, iContact, &faces, &index);
  if (!faces) return;
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  const int relimiting = macroTool->GetRelimitingSupport();
  ZIMTopRibSupport* current = iSection->GetSupp(relimiting);
  const bool isComplete = iSection->IsComplete(iDir, relimiting);
  const int nbBorderEdges = faces->GetNumberOfBorderEdges();

  // Along a border edge in align mode, the relimiting face itself is offered on its other side.
  auto* linkEdge = ZIMCast<ZIMEdge>(iContact->GetLinkCell());
  ZIMListPtrZIMEdge borderEdges;
  faces->GetListOfBorderEdges(borderEdges);
  if (macroTool->IsAlignMode() && linkEdge && borderEdges.Contains(linkEdge)) {
    oSupport = OtherSideInAlignMode(*faces, *current);
    if (oSupport) oIsAlign = true;
  }
  if ((!isComplete && faces->GetNbJunctionVertex() == 0) || oSupport) return;

  if ((index < 1 || index > nbBorderEdges) && iContact->GetLinkCell())
    index = faces->LocateContact(iDir, iContact, iSection);
  const int next = faces->GetNextRelimCandidateIndex(iDir, index);
  _RelimCandidateIndex[iDir] = next;

  if (next != 0 && faces->GetNbJunctionVertex() > 0)
    oSupport = TurnBackAtJunction(*faces, *this, *iSection, *current, iDir, nbBorderEdges);

  if (next != 0 && !oSupport && isComplete) {
    if (next < 1 || next > nbBorderEdges) ThrowInternalError(kCodeBadSupport);
    ZIMFace* face = nullptr;
    ZIMTopSharpness sharpness;
    faces->GetRelimCandidateFace(next, face, sharpness);
    ZIMEdge* borderEdge = nullptr;
    faces->GetRCFBorderEdge(next, borderEdge);
    short convexity = sharpness.convexity;
    int solType = kSolAny, orientation = 0, supportType = kSupportUntyped;
    GetSupportDataForIsotopRelimFace(face, borderEdge, convexity, iSection, solType, orientation, supportType);
    if (solType != kSolAny && face && face != current->GetSuppCell() && (solType == kSolIn || solType == kSolOut) &&
        (orientation == 1 || orientation == -1))
      oSupport = std::make_unique<ZIMTopRibSupport>(face, orientation, supportType, solType);
  }

  if (oSupport && current->IsSwitchForAlignMode()) oSupport->SetSwitchForAlignMode(true);
}

void ZIMRlmRib::GetSupportDataForIsotopRelimFace(ZIMFace*& ioFace, ZIMEdge* iBorderEdge, short& ioSharpness,
                                                 ZIMRlmNuplet* iSection, int& oSolType, int& oOrientation,
                                                 int& oSupportType) {
  ZIM_RETURN_IF_NULL(iSection);
  oSolType = kSolAny;
  oOrientation = 0;
  oSupportType = kSupportUntyped;
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  const int relimiting = macroTool->GetRelimitingSupport();
  ZIMTopRibSupport* current = iSection->GetSupp(relimiting);
  oSupportType = current->GetSupportType();

  // The face that the relimiting support stands for, and its side in the relimiting domain.
  int orientation = 0;
  ZIMCell* cell = StoodForFace(*current, orientation);
  ZIMDomain* domain = iSection->GetTool()->GetSupportDomain(relimiting);
  const short side = SideIn(domain, cell);
  if (side != 1 && side != -1) return;
  const IsotopSide found =
      SolutionAcrossBorder(*macroTool, side * orientation == -1, ioFace, iBorderEdge, domain, ioSharpness);
  oSolType = found.solType;
  domain = found.domain;
  if (!ioFace || (oSolType != kSolIn && oSolType != kSolOut)) return;

  if (!found.isReplaced || GetQRXLevel(GetSoftwareConfiguration(), "ZIMRlmRib::GetSupportDataForIsotopRelimFace") <
                               ZIMQRXVersionLevel_HWK_Q9R7SP5_RelimPartingEnhancement_1) {
    const short faceSide = SideIn(domain, ioFace);
    if (faceSide == 1 || faceSide == -1) oOrientation = faceSide * found.sign;
  } else {
    oOrientation =
        -macroTool->CalculateGoodOrientation(relimiting, iSection, current->GetSuppCell(), ioFace, iBorderEdge, false) *
        found.sign;
  }
}

// ---- Align mode

void ZIMRlmRib::KeepGoodSupportsForAlignMode(ZIMSupContact* iContact, ZIMCell* iTrack, ZIMTopRibSupCand* ioCandidates,
                                             bool iIsAlign, int& ioCount, int& ioFirst) {
  ZIM_RETURN_IF_NULL(ioCandidates);
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  auto* vertex = iContact ? ZIMCast<ZIMVertex>(iContact->GetLinkCell()) : nullptr;

  ZIMListPtrZIMFace allowedFaces;
  ZIMListPtrZIMEdge allowedEdges;
  macroTool->GetListOfFacesAndBorderEdgesAllowedForAlign(allowedFaces, allowedEdges);
  ZIMListPtrZIMCell trackSupports;
  ZIMTopologicalOperator* topOperator = macroTool->GetTopologicalOperator(nullptr, nullptr);
  ZIM_RETURN_IF_NULL(topOperator);
  if (iTrack) topOperator->GetAllCellSupports(iTrack, trackSupports);

  // The two faces that the track edge bounds on the relimiting shell.
  ZIMFace* trackFaces[2] = {nullptr, nullptr};
  auto* trackEdge = ZIMCast<ZIMEdge>(iTrack);
  if (vertex && trackEdge)
    ZIMTopTools::GetBnddFacesOnShell(trackEdge,
                                     macroTool->GetSupportDomain(macroTool->GetRelimitingSupport(), nullptr, 0),
                                     macroTool->GetCreationBody(), trackFaces, 2);

  ZIMRawCollint toRemove;
  for (int position = 1; position <= ioCount; ++position) {
    const ZIMTopRibSupport* candidate = ioCandidates->ReadSupportCandidate(position);
    ZIM_RETURN_IF_NULL(candidate);
    ZIMCell* cell = candidate->GetOldSuppCell();
    if (!cell) cell = candidate->GetSuppCell();
    auto* face = ZIMCast<ZIMFace>(cell);
    if (!face) continue;

    if (!vertex) {
      if (!allowedFaces.IsEmpty() && !allowedFaces.Contains(face)) toRemove.Append(position);
      continue;
    }
    bool isSupported = trackSupports.Contains(face);
    bool isEdgeAllowed = false;
    for (ZIMCell* support : trackSupports)
      if (auto* edge = ZIMCast<ZIMEdge>(support); edge && allowedEdges.Contains(GetAdjEdge(edge, vertex, face)))
        isEdgeAllowed = true;
    bool isAlong = false;
    if (trackFaces[0] && trackFaces[1] && (trackFaces[0] == face || trackFaces[1] == face)) {
      isAlong = allowedEdges.Contains(GetAdjEdge(trackEdge, vertex, face));
      if (!isAlong) isSupported = true;
    }
    if (!isAlong && !isEdgeAllowed && isSupported) toRemove.Append(position);
  }
  for (int rank = toRemove.Size(); rank >= 1; --rank) ioCandidates->Remove(toRemove[rank]);

  if (iContact && !iIsAlign) ioFirst = 0;
  ioCount = ioCandidates->GetNbSupportCandidates();
}

void ZIMRlmRib::AddFollowingNupletsForAlign(int iDir, int& ioEndIndex) {
  if (!IsInEffectivePart(ioEndIndex) || !HasIndex(ioEndIndex)) return;
  ZIMTopRibNuplet* previous = GetNuplet(ioEndIndex);
  if (previous->GetDimension() != 2) return;
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  const int relimiting = macroTool->GetRelimitingSupport();
  const int skin = 3 - relimiting;

  ZIMListPtrZIMEdge borderEdges;
  ZIMRelimCandidateFaces* faces = nullptr;
  GetSetRelimCandFacesFromMacroTool(iDir, ToRlmNuplet(previous), nullptr, &faces, nullptr);
  if (faces)
    faces->GetListOfBorderEdges(borderEdges);
  else
    macroTool->GetListOfBrdrEdgesOfRelimitFaces(borderEdges);

  for (int index = ioEndIndex + iDir; index >= 1 && index <= GetSize(); index += iDir) {
    ZIMTopRibNuplet* nuplet = GetNuplet(index);
    ZIMTopRibSupport* support = nuplet->GetSupp(relimiting);
    ZIMCell* link = nuplet->GetSupContact(-iDir, relimiting).GetLinkCell();

    if (!EntersAlongBorder(link, *support, borderEdges, GetCreationBody())) return;

    const bool isOnRelimiting = nuplet->IsInOrConfused(relimiting);
    const bool isOnSkin = nuplet->IsInOrConfused(skin);
    if (!isOnSkin) return;
    if (isOnRelimiting) {
      previous = nuplet;
      SetEndOfRib(GetEndNupletIndex(iDir) + iDir, iDir);
      ioEndIndex += iDir;
      continue;
    }

    // The section becomes one of the other kind on the same geometry.
    ZIMTopRibNuplet* converted = nullptr;
    const bool isConverted = support->GetLoopExtension()
                                 ? ConvertOutNupletToInNuplet(iDir, nuplet, previous, converted, macroTool)
                                 : ConvertInNupletToOutNuplet(iDir, nuplet, previous, converted, macroTool);
    if (!isConverted || !converted) return;
    RemoveNuplet(index, false);
    if (iDir == kBackward) --_StartOfRib;
    ZIMListPtrZIMTopRibNuplet inserted;
    inserted.Append(converted);
    int first = 1, last = 1;
    int at = index != 1 ? index - 1 : 1;
    InsertAt(at, index != 1 ? kInsideRibbon : iDir, nullptr, inserted, first, last, false, nullptr);
    ioEndIndex += iDir;
    if (iDir == kForward || index != 1) SetEndOfRib(GetEndNupletIndex(iDir) + iDir, iDir);
    previous = converted;
  }
}

// ---- Tweak: covered candidates, and the reversed relimiting support at a border vertex

namespace {

/// Whether the support stands on a face that the operation covers.
bool IsOnCoveredFace(const ZIMTopRibSupport& iSupport, const ZIMListPtrZIMFace& iCovered) {
  ZIMFace* face = iSupport.GetInitialFace();
  return face && iCovered.Contains(face);
}

/// A copy of the support, of the same type, with its orientation switched and its switch-for-align flag turned over.
std::unique_ptr<ZIMTopRibSupport> SwitchedCopyForAlign(const ZIMTopRibSupport* iModel) {
  auto copy = std::make_unique<ZIMTopRibSupport>(iModel, iModel->GetSolType());
  copy->SwitchOrientation();
  copy->SetSwitchForAlignMode(!copy->IsSwitchForAlignMode());
  return copy;
}

/// Whether the skin, stopped at a vertex of the border of the face that its contact lies on, lets the relimiting
/// support turn back restricted to the one face that its track runs on: oCovering.
bool IsReversedOfferDue(int iDir, ZIMTopRibNuplet& iNuplet, int iSkin, ZIMRlmMacroTool& iMacroTool,
                        ZIMFace*& oCovering) {
  ZIMEdge* track = iNuplet.GetTrackEdge(iSkin);
  if (!track) return false;
  ZIMTopologicalOperator* topOperator = iMacroTool.GetTopologicalOperator(nullptr, nullptr);
  ZIM_RETURN_IF_NULL(topOperator, false);
  ZIMListPtrZIMCell hosts;
  topOperator->GetAllCellSupports(track, hosts);
  oCovering = hosts.Size() == 1 ? ZIMCast<ZIMFace>(hosts.First()) : nullptr;
  if (!oCovering) return false;
  if (ZIMTopRibObject::GetTraceOption()) ZIMQRXOutput::GetOut() << "\n SuppCell de tag : " << oCovering->GetTag();

  const ZIMSupContact leaving = iNuplet.GetSupContact(iDir, iSkin);
  auto* corner = ZIMCast<ZIMVertex>(leaving.GetLinkCell());
  auto* face = ZIMCast<ZIMFace>(leaving.GetBaseCell());
  ZIMVertex* otherEnd = iNuplet.GetSupContact(-iDir, iSkin).GetEndVertex();
  if (!corner || !face) return false;

  // The two edges of the face at the corner, on a face of one loop.
  ZIMListPtrZIMEdge loopEdges;
  ZIMRawCollint loopNumbers;
  int nbLoops = 0;
  GetPseudoLoop(face, loopEdges, &loopNumbers, &nbLoops);
  if (nbLoops > 1) return false;
  ZIMListPtrZIMEdge atCorner;
  for (ZIMEdge* edge : loopEdges)
    if (edge && edge->HasVertex(corner)) atCorner.AppendIfAbsent(edge);
  if (atCorner.Size() != 2) return false;
  ZIMEdge* first = atCorner[1];
  ZIMEdge* second = atCorner[2];
  if (first->GetCurve() == second->GetCurve() && first->GetCurve() &&
      !first->GetCurve()->GetPCurve(oCovering->GetSurface()))
    return false;

  ZIMVertex* firstOther = GetOtherVertex(first, corner);
  ZIMVertex* secondOther = GetOtherVertex(second, corner);
  if (firstOther == secondOther || (otherEnd != firstOther && otherEnd != secondOther)) return true;

  // The edge that does not lead back to the other end, and its neighbour round the loop.
  ZIMEdge* away = otherEnd == secondOther ? first : second;
  const auto isAtCorner = [&](const ZIMEdge* iEdge) { return !iEdge || iEdge == first || iEdge == second; };
  ZIMEdge* neighbour = GetNextInPseudoLoop(away, loopEdges, loopNumbers, nbLoops, kForward);
  if (isAtCorner(neighbour)) neighbour = GetNextInPseudoLoop(away, loopEdges, loopNumbers, nbLoops, kBackward);
  if (isAtCorner(neighbour)) ThrowInternalError(kCodeImpossibleState);
  if (CheckVtxIsopar(away, face) == CheckVtxIsopar(neighbour, face)) return true;
  ZIMFace* neighbourFaces[2] = {nullptr, nullptr};
  return ZIMTopTools::GetBnddFacesOnShell(neighbour, iMacroTool.GetSupportDomain(3 - iSkin, nullptr, 0),
                                          iMacroTool.GetCreationBody(), neighbourFaces, 2) == 2;
}

/// Removes the first iNbCandidates candidates that lie on covered faces; in the align mode, when the skin has no
/// candidate or all of these are covered, only the covered ones that are out.
void RemoveCoveredCandidates(ZIMTopRibSupCand& ioCandidates, int iNbCandidates, const ZIMListPtrZIMFace& iCovered,
                             bool iIsAlign, int iNbOnSkin) {
  ZIMRawCollint covered, coveredOut;
  for (int position = 1; position <= iNbCandidates; ++position) {
    const ZIMTopRibSupport* candidate = ioCandidates.ReadSupportCandidate(position);
    if (!candidate || !IsOnCoveredFace(*candidate, iCovered)) continue;
    covered.Append(position);
    if (candidate->GetSolType() == kSolOut) coveredOut.Append(position);
  }
  if (covered.IsEmpty()) return;
  const bool removesOutOnly = iIsAlign && (iNbOnSkin == 0 || iNbCandidates <= covered.Size());
  const ZIMRawCollint& toRemove = removesOutOnly ? coveredOut : covered;
  for (int rank = toRemove.Size(); rank >= 1; --rank) ioCandidates.Remove(toRemove[rank]);
}

/// Offers the relimiting support turned round, out, and a copy of the skin support, both allowed onto the covering
/// face; the skin's candidates are then frozen.
void OfferReversedAtCoveringFace(const ZIMTopRibSupport& iCurrent, const ZIMTopRibNuplet& iSection, int iSkin,
                                 ZIMFace* iCovering, ZIMTopRibSupCand& ioOnRelimiting, ZIMTopRibSupCand& ioOnSkin) {
  auto reversed = std::make_unique<ZIMTopRibSupport>(&iCurrent, kSolOut);
  reversed->SwitchOrientation();
  reversed->SwitchExtrapolVertexSearchDirection();
  reversed->SetAllowedCovFace(iCovering);
  ioOnRelimiting.AddIfNew(std::move(reversed));
  const ZIMTopRibSupport* skinSupport = iSection.GetSupp(iSkin);
  auto skinCopy = std::make_unique<ZIMTopRibSupport>(skinSupport, skinSupport->GetSolType());
  skinCopy->SetAllowedCovFace(iCovering);
  ioOnSkin.AddIfNew(std::move(skinCopy));
  ioOnSkin.Freeze();
}

}  // namespace

void ZIMRlmRib::ModifyOrderOfCandForTweakAndAlign(int iDir, ZIMTopRibNuplet* iNuplet) {
  ZIM_RETURN_IF_NULL(iNuplet);
  if (iNuplet->GetDimension() != 2) return;
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  const int skin = macroTool->GetSkinToRlm();
  const int relimiting = 3 - skin;
  const bool isAlign = macroTool->IsAlignMode();
  ZIMTopRibSupCand* onFirst = iNuplet->GetSupCand(iDir, kFirstSupport);
  ZIMTopRibSupCand* onSecond = iNuplet->GetSupCand(iDir, kSecondSupport);
  // A ribbon between two skins (skin index 0, as at a self-intersection) has neither a skin nor a relimiting
  // support: only the unfreezing of the align mode applies to it.
  const bool hasSkin = IsFirstOrSecondSupport(skin);
  ZIMTopRibSupCand* onRelimiting = hasSkin ? iNuplet->GetSupCand(iDir, relimiting) : nullptr;
  ZIMTopRibSupCand* onSkin = hasSkin ? iNuplet->GetSupCand(iDir, skin) : nullptr;
  ZIM_RETURN_IF_NULL(onFirst && onSecond && (!hasSkin || (onRelimiting && onSkin)));
  const bool isFirstFrozen = onFirst->IsFrozen(), isSecondFrozen = onSecond->IsFrozen();
  // The decisions below go by the candidates found for the section, not by those left after the covered ones went.
  const int nbOnFirst = onFirst->GetNbSupportCandidates(), nbOnSecond = onSecond->GetNbSupportCandidates();
  const int nbOnSkin = !hasSkin ? 0 : skin == kFirstSupport ? nbOnFirst : nbOnSecond;
  const int nbOnRelimiting = !hasSkin ? 0 : relimiting == kFirstSupport ? nbOnFirst : nbOnSecond;

  if (nbOnRelimiting > 0)
    RemoveCoveredCandidates(*onRelimiting, nbOnRelimiting, macroTool->GetCoveredFaces(), isAlign, nbOnSkin);
  if (!isAlign) return;

  if (nbOnFirst == 0 && isSecondFrozen)
    onSecond->UnFreeze();
  else if (nbOnSecond == 0 && isFirstFrozen)
    onFirst->UnFreeze();

  if (!hasSkin || _RibIsInitFromRCF != 0 || macroTool->GetDefaultTypeSol() == kSolAny) return;
  ZIMTopRibSupport* current = iNuplet->GetSupp(relimiting);
  if (nbOnSkin > 0 && nbOnRelimiting == 0) {
    onRelimiting->AddIfNew(SwitchedCopyForAlign(current));
    return;
  }
  if (!HasLevel(ZIMQRXVersionLevel_TrimSew_PropagAlongBorders, GetSoftwareConfiguration(),
                "ZIMRlmRib::ModifyOrderOfCandForTweakAndAlign"))
    return;
  if (nbOnSkin != 0 || nbOnRelimiting == 0 || !(current->GetSolType() & kSolIn) || skin == 0) return;

  ZIMFace* covering = nullptr;
  if (!IsReversedOfferDue(iDir, *iNuplet, skin, *macroTool, covering)) return;
  OfferReversedAtCoveringFace(*current, *iNuplet, skin, covering, *onRelimiting, *onSkin);
  macroTool->SetBestFaceForExtrRib(nullptr, kNoBestFace);
}
