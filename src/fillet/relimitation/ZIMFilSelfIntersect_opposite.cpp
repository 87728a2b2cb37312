// What the local selections of a skin-skin fillet tell beyond their contact: the relimitation ribbons on the two
// sides of the far end of a contact ribbon, and the fillet faces that the sewing leaves around a contact.

#include <optional>
#include <utility>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/version_levels.h"
#include "fillet/relimitation/ZIMFilSelfIntersect.h"
#include "fillet/relimitation/ZIMRlmBlend.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMGeometricType.h"
#include "geometry/ZIMQRXJournalList.h"
#include "math/ZIMTolerance.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/intersection/self_intersection_utilities.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/utilities/debug_display.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

using Self = ZIMFilSelfIntersect;

namespace {

/// The colour in which a face to delete is shown.
constexpr int kFaceToDeleteColour = 1;

/// The diagnoses of one side, by the values the local data give.
constexpr int kKindLinked = 1;
constexpr int kKindThrough = 2;
constexpr int kKindRelimited = 4;

ZIMSelfIntersect::OppositeDiagnosis DiagnosisOfKind(int iKind) {
  return static_cast<ZIMSelfIntersect::OppositeDiagnosis>(iKind);
}

/// Whether the end iEnd of the section and the far end iFarEnd of the contact ribbon's section lie, on the support
/// iFacing, within the gap of the section's link: an edge on a merged curve whose gap is beyond the resolution. They
/// then become one vertex.
bool MergeEndsWithinLinkGap(ZIMRlmMacroTool& ioMacroTool, ZIMGeoFactory* iFactory, ZIMTopRibNuplet& iSection, int iEnd,
                            const ZIMSupContact& iOwnContact, ZIMTopRibNuplet& iFarSection, int iFarEnd,
                            ZIMVertex* iFarVertex, int iFacing) {
  ZIMCell* ownLink = iOwnContact.GetLinkCell();
  if (!ownLink || ownLink->GetDimension() != kEdgeDimension) return false;
  const ZIMEdgeCurve* curve = static_cast<ZIMEdge*>(ownLink)->GetCurve();
  const double gap = iOwnContact.EvalGapOnLink();
  if (!curve || !curve->IsATypeOf(kMergedCurveType) || !iFactory || !(ZIMGetTolerance(iFactory).GetResolution() < gap))
    return false;
  ZIMMathPoint ownPoint, farPoint;
  ZIMMathVector normal;
  if (!iSection.EvalOnNuplet(iEnd, iFacing, kAskPoint, ownPoint, normal) ||
      !iFarSection.EvalOnNuplet(iFarEnd, iFacing, kAskPoint, farPoint, normal) || !((ownPoint - farPoint).Norm() < gap))
    return false;
  ZIMTopologicalOperator* topOperator = ioMacroTool.GetTopologicalOperator();
  ZIMVertex* ownEnd = iOwnContact.GetEndVertex();
  if (topOperator && ownEnd && iFarVertex && ownEnd != iFarVertex) topOperator->MergeVertices(ownEnd, iFarVertex);
  return true;
}

/// The support faces of a section, with its tracks on them.
struct SectionSupports {
  std::array<ZIMFace*, 2> faces = {nullptr, nullptr};
  std::array<ZIMEdge*, 2> tracks = {nullptr, nullptr};
};

/// The faces and track edges of the section's two supports; a support that is no face, or a track that is no edge,
/// throws kCodeImpossibleState.
SectionSupports SupportsOf(ZIMTopRibNuplet& iSection) {
  SectionSupports supports;
  for (int support = 1; support <= 2; ++support) {
    ZIMTopRibSupport* supportObject = iSection.GetSupp(support);
    ZIMCell* cell = supportObject->HasSuppCell() ? supportObject->GetSuppCell() : nullptr;
    ZIMCell* track = iSection.GetTrack(support);
    if (!cell || cell->GetDimension() != kFaceDimension || !track || track->GetDimension() != kEdgeDimension)
      ThrowInternalError(kCodeImpossibleState);
    supports.faces[static_cast<std::size_t>(support - 1)] = static_cast<ZIMFace*>(cell);
    supports.tracks[static_cast<std::size_t>(support - 1)] = static_cast<ZIMEdge*>(track);
  }
  return supports;
}

/// Those of the faces that a candidate of the selection still in the relimitation recognises as a support.
ZIMListPtrZIMFace FacesOfLiveCandidates(const ZIMLocalSelection& iSelection, ZIMBlendRlm& iRelimitation,
                                        const ZIMListPtrZIMFace& iFaces, ZIMQRXJournalList* iJournal) {
  ZIMListPtrZIMFace recognised;
  for (int slot = 1; slot <= ZIMLocalSelection::kNbCandidates; ++slot) {
    ZIMRlmRib* candidate = iSelection.GetRlmRibCandidate(slot);
    if (!candidate || iRelimitation.Locate(candidate) == 0) continue;
    for (ZIMFace* face : iFaces) {
      int support = 0, found = 0;
      if (candidate->RecongniseCellAsSupport(iJournal, face, support, found, 0)) recognised.AppendIfAbsent(face);
    }
  }
  return recognised;
}

/// The far end of a selection's contact ribbon: the end that is not at the contact vertex.
struct FarEnd {
  int side = 0;
  ZIMVertex* vertex = nullptr;
  ZIMTopRibNuplet* section = nullptr;
};

/// The far end of the selection's contact ribbon, with its last section; none after a null, which it reports.
std::optional<FarEnd> FarEndOfContactRibbon(ZIMLocalSelection& iSelection) {
  FarEnd far;
  ZIMRlmRib* contactRib = iSelection.GetContactRib(far.side);
  ZIM_RETURN_IF_NULL(contactRib, std::nullopt);
  far.vertex = contactRib->GetEndVertex(far.side, 1);
  if (far.vertex == iSelection.GetContactVertex()) {
    far.side = -far.side;
    far.vertex = contactRib->GetEndVertex(far.side, 1);
  }
  far.section = contactRib->GetLastNupletInList(far.side);
  ZIM_RETURN_IF_NULL(far.section, std::nullopt);
  return far;
}

/// The support (kFirstSupport or kSecondSupport) of the far section whose contact has the base cell of the own
/// section's second contact; 0 when neither has it, or when that contact has no base cell.
int FacingSupport(const std::array<ZIMSupContact, 2>& iOwn, const std::array<ZIMSupContact, 2>& iFar) {
  ZIMCell* base = iOwn[1].GetBaseCell();
  if (!base) return 0;
  if (base == iFar[0].GetBaseCell()) return kFirstSupport;
  if (base == iFar[1].GetBaseCell()) return kSecondSupport;
  return 0;
}

/// Appends to ioFaces the images of the section's support faces that its tracks bound, less those that a candidate
/// still in the relimitation stands on: they are not the contact's to delete. False, reported, without journal or
/// relimitation loop.
bool AddFacesToDelete(const ZIMLocalSelection& iSelection, ZIMTopRibNuplet& iSection, ZIMQRXJournalList* iJournal,
                      ZIMBlendRlm* iRelimitation, ZIMQRXActivateDebug* iDebug, ZIMListPtrZIMFace& ioFaces) {
  const SectionSupports supports = SupportsOf(iSection);
  ZIM_RETURN_IF_NULL(iJournal, false);
  ZIMListPtrZIMFace images;
  for (std::size_t support = 0; support < 2; ++support) {
    for (ZIMFace* bounded : ImagesBoundedByTrack(*iJournal, supports.faces[support], supports.tracks[support]))
      if (bounded) images.AppendIfAbsent(bounded);
  }
  ZIM_RETURN_IF_NULL(iRelimitation, false);
  const ZIMListPtrZIMFace recognised = FacesOfLiveCandidates(iSelection, *iRelimitation, images, iJournal);
  for (ZIMFace* image : images) {
    if (recognised.Contains(image)) continue;
    ioFaces.AppendIfAbsent(image);
    if (iDebug) {
      ShowGeometry(image, kFaceToDeleteColour, 0, 0);
      iDebug->CheckPoint("Face to delete");
    }
  }
  return true;
}

}  // namespace

void Self::FindRelimRibsOnOppositeSide(ZIMRlmRib* iSelfRelimitation, int iDirection, ZIMCell* iCell, ZIMRlmRib* iRibA,
                                       ZIMRlmRib* iRibB, ZIMListPtrZIMRlmRib& iUncertain,
                                       std::array<OppositeSide, 2>& oSides, int& ioDirection) {
  ZIMLocalSelection* selection = nullptr;
  for (const std::unique_ptr<ZIMLocalSelection>& candidate : _LocalSelections) {
    int side = 0;
    if (candidate && candidate->GetContactRib(side) == iSelfRelimitation) {
      selection = candidate.get();
      break;
    }
  }
  if (!selection) {
    ZIMSelfIntersect::FindRelimRibsOnOppositeSide(iSelfRelimitation, iDirection, iCell, iRibA, iRibB, iUncertain,
                                                  oSides, ioDirection);
    return;
  }

  bool isCrossed = false;
  for (int side = 0; side < 2; ++side) {
    int answered = side;
    FindOppositeRelimRibsWithLocalData(selection, answered, oSides[static_cast<std::size_t>(side)]);
    if (answered != side) isCrossed = true;
  }
  if (isCrossed && iSelfRelimitation &&
      HasLevel(ZIMQRXVersionLevel_Fillet_R18SP3, iSelfRelimitation->GetSoftwareConfiguration(),
               "ZIMFilSelfIntersect::FindRelimRibsOnOppositeSide according to Fillet_R18SP3"))
    std::swap(oSides[0], oSides[1]);
  ioDirection = 0;
}

void Self::FindOppositeRelimRibsWithLocalData(ZIMLocalSelection* iSelection, int& ioSide, OppositeSide& oSide) {
  ZIM_RETURN_IF_NULL(iSelection);
  if (ioSide != 0 && ioSide != 1) ThrowInternalError(kCodeImpossibleState);
  int index = 0, end = 0;
  ZIMRlmRib* ribbon =
      ioSide == 0 ? iSelection->GetFirstSelected(index, end) : iSelection->GetSecondSelected(index, end);
  ZIM_RETURN_IF_NULL(ribbon);
  oSide.ribbon = ribbon;
  oSide.direction = end;
  oSide.index = index;
  ZIM_RETURN_IF_NULL(index != 0 && ribbon->HasIndex(index));
  oSide.section = ribbon->GetNuplet(index);
  ZIMRlmMacroTool* macroTool = ribbon->GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  const bool isTolerant = HasLevel(ZIMQRXVersionLevel_Fillet_TolerantMultiRibbon, ribbon->GetSoftwareConfiguration(),
                                   "FindOppositeRelimRibsWithLocalData");
  oSide.support = macroTool->GetRelimitingSupport();
  ZIMCell* track = oSide.section->GetTrack(oSide.support);
  oSide.cellMet = track;

  std::optional<FarEnd> farEnd = FarEndOfContactRibbon(*iSelection);
  if (!farEnd) return;
  const int contactSide = farEnd->side;
  ZIMVertex* farVertex = farEnd->vertex;
  ZIMTopRibNuplet* farSection = farEnd->section;
  const std::array<ZIMSupContact, 2> far = {farSection->GetSupContact(contactSide, kFirstSupport),
                                            farSection->GetSupContact(contactSide, kSecondSupport)};
  const std::array<ZIMSupContact, 2> own = {oSide.section->GetSupContact(end, kFirstSupport),
                                            oSide.section->GetSupContact(end, kSecondSupport)};
  const int facing = FacingSupport(own, far);
  if (facing == 0) {
    if (ZIMQRXActivateDebug* debug = GetTopRibDebug(kSelfIntersectionChannel))
      debug->CheckPoint("ZIMFilSelfIntersect::FindOppositeRelimRibsWithLocalData");
    ThrowInternalError(kCodeImpossibleState);
  }
  const ZIMSupContact& farContact = far[static_cast<std::size_t>(facing - 1)];
  const ZIMSupContact& ownContact = own[static_cast<std::size_t>(facing - 1)];

  int touchSupport = 0, touchIndex = 0, touchOrientation = 0;
  bool isTouching = track && ribbon->TouchRib(track, farVertex, touchSupport, touchIndex, touchOrientation, false);
  ZIMCell* link = farContact.GetLinkCell();
  if (link && link->GetDimension() == kVertexDimension) oSide.isVertexLink = true;

  if (!isTouching) {
    const bool isWithinGap = isTolerant && link && link->GetDimension() != kVertexDimension &&
                             MergeEndsWithinLinkGap(*macroTool, ribbon->GetFactory(), *oSide.section, end, ownContact,
                                                    *farSection, contactSide, farVertex, facing);
    if (!isWithinGap) {
      oSide.diagnosis = DiagnosisOfKind(link ? kKindLinked : kKindRelimited);
      oSide.direction = -oSide.direction;
      ioSide = facing - 1;
      return;
    }
    touchIndex = oSide.index;
    touchSupport = oSide.support;
  }
  if (ribbon->GetNuplet(touchIndex) != oSide.section || touchSupport != oSide.support || touchIndex != oSide.index)
    ThrowInternalError(kCodeImpossibleState);
  oSide.diagnosis = DiagnosisOfKind(kKindThrough);
  oSide.direction = -oSide.direction;
  ioSide = facing - 1;
}

void Self::ComputeFacesToDelete(ZIMQRXJournalList* iJournal, ZIMListPtrZIMFace& ioFaces, bool iFlag) {
  if (_LocalSelections.empty() || !iFlag) {
    ZIMSelfIntersect::ComputeFacesToDelete(iJournal, ioFaces, false);
    return;
  }
  ZIMQRXActivateDebug* debug = GetTopRibDebug(kSelfIntersectionChannel);
  for (const std::unique_ptr<ZIMLocalSelection>& selection : _LocalSelections) {
    if (!selection || !selection->IsValid()) continue;
    int contactSide = 0;
    ZIMRlmRib* contactRib = selection->GetContactRib(contactSide);
    ZIM_RETURN_IF_NULL(contactRib);
    const int first = contactRib->GetLastIn(kBackward);
    const int last = contactRib->GetLastIn(kForward);
    for (int index = first; index >= 1 && index <= last; ++index) {
      if (!AddFacesToDelete(*selection, *contactRib->GetNuplet(index), iJournal, _BlendRlm, debug, ioFaces)) return;
    }
  }
}
