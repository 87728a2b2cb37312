// Once the pieces to remove are gone: the kept pieces that meet at a crossing are joined, and the relimitation ribbons
// that the far end of each self-relimitation ribbon meets are linked to it and given the state that lets the
// relimitation loop go on there.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/version_levels.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "math/ZIMTolerance.h"
#include "relimitation/loop/ZIMBlendRlm.h"
#include "ribbon/intersection/ZIMSelfIntersect.h"
#include "ribbon/intersection/self_intersection_utilities.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/propagation/connection.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_geometry.h"

namespace {

using Diagnosis = ZIMSelfIntersect::OppositeDiagnosis;

/// The ribbon that ends at a vertex and the one that starts there, among the candidates.
struct JoinAtVertex {
  ZIMRlmRib* ending = nullptr;
  int endingIndex = 0;
  ZIMRlmRib* starting = nullptr;
};

/// The operator of the family of the ribbon, on the factory of its creation body.
ZIMTopologicalOperator MakeOperator(ZIMTopRibMacroTool& iMacroTool) {
  return ZIMTopologicalOperator(iMacroTool.GetCreationBody()->GetFactory(),
                                ZIMTopData(iMacroTool.GetSoftwareConfiguration()));
}

/// The skin contact of the section leaves at the vertex; the relimiting contact loses its link, to be computed again.
void LinkEndToVertex(ZIMTopRibNuplet& ioSection, int iSide, int iSkin, ZIMVertex* iVertex) {
  ioSection.SetLinkCell(iSide, iVertex, iSkin);
  ioSection.SetContactType(iSide, kContactOnBorder, iSkin);
  ioSection.SetLinkCell(iSide, nullptr, 3 - iSkin);
  ioSection.SetContactType(iSide, kContactNotComputed, 3 - iSkin);
}

/// The end of a self-relimitation ribbon that a found ribbon continues, on one support.
struct ContinuedEnd {
  ZIMTopRibNuplet& section;
  int direction;
  int support;
  ZIMCell* link;  ///< Of the end contact on that support.
};

/// The section that the relimitation set aside at the link of the end contact, on the support cell, goes back to the
/// end of the found ribbon, which then passes through it. False, after telling the null hook, when the loop extension
/// gives more than one support: the propagations are then left as they are.
bool ReturnSetAsideSection(ZIMRlmMacroTool& ioMacroTool, int iMetDirection, ZIMCell* iLink, ZIMCell* iOnSupport,
                           ZIMSelfIntersect::OppositeSide& ioFound) {
  ZIMRlmRib* ribbon = ioFound.ribbon;
  ZIMTopRibNuplet* special = nullptr;
  int specialPosition = 0;
  for (int position = 1; position <= ioMacroTool.GetNbSpecialNuplet() && !special; ++position) {
    std::array<int, 3> types{};
    ZIMTopRibNuplet* candidate = ioMacroTool.GetSpecialNuplet(position, types);
    ZIM_RETURN_IF_NULL(candidate, false);
    for (int support = 1; support <= candidate->GetDimension(); ++support) {
      ZIMCell* track = candidate->GetTrack(support);
      if (!track || track != iLink) continue;
      if (candidate->GetSupp(support)->GetSuppCell() != iOnSupport && track != iOnSupport) continue;
      special = candidate;
      specialPosition = position;
      break;
    }
  }
  if (!special) ThrowInternalError(kCodeImpossibleState);
  ioMacroTool.RemoveSpecialNuplet(specialPosition, specialPosition);
  std::unique_ptr<ZIMTopRibNuplet> owned(special);

  const int relimiting = ioMacroTool.GetRelimitingSupport();
  int endIndex = 0;
  ZIMTopRibNuplet* ribbonEnd = ribbon->GetLastNupletInList(-iMetDirection, &endIndex);
  ZIM_RETURN_IF_NULL(ribbonEnd, false);
  const ZIMSupContact contact = ribbonEnd->GetSupContact(-iMetDirection, relimiting);
  ZIMListPtrZIMTopRibSupport supports;
  ioMacroTool.SwitchToLoopExtension(special->GetSupp(relimiting), supports, relimiting, contact.GetLinkCell(), nullptr,
                                    nullptr);
  if (supports.Size() > 1) {
    for (int extra = 2; extra <= supports.Size(); ++extra) delete supports[extra];
    ZIMQRXnull();
    return false;
  }
  special->SwitchCuttingOnSupport(relimiting, nullptr, nullptr);
  ZIMListPtrZIMTopRibNuplet list = {owned.release()};
  int index = endIndex, firstInList = 1, lastInList = 1;
  if (ribbon->InsertAt(index, -iMetDirection, nullptr, list, firstInList, lastInList, false, nullptr) == 0) {
    delete list[1];
    ThrowInternalError(kCodeImpossibleState);
  }
  ribbon->UpdateExportedPart(-iMetDirection, ribbon->GetStartOfRib(), ribbon->GetEndOfRib(), false);
  ioFound.section = special;
  ioFound.index = ribbon->GetNupletIndex(special);
  ioFound.cellMet = contact.GetLinkCell();
  ioFound.support = relimiting;
  ioFound.diagnosis = Diagnosis::kThrough;
  return true;
}

/// The found section's contact on the met cell, at its end: linked to the edge that the cell lies on, through which
/// the far vertex then gets a point on that edge's curve; to the met cell itself when there is no such edge or it is
/// the skin's. False, after telling the null hook, when the far vertex or its point cannot be had.
bool LinkToEdgeOfMetCell(ZIMRlmMacroTool& ioMacroTool, const ZIMSelfIntersect::OppositeSide& iFound, int iEnd,
                         int iSkin, ZIMVertex* iFar) {
  ZIMTopRibNuplet* section = iFound.section;
  ZIMCell* supportCell = section->GetSupp(iFound.support)->GetSuppCell();
  ZIMTopologicalOperator topOperator = MakeOperator(ioMacroTool);
  ZIMCell* host = ZIMCast<ZIMEdge>(iFound.cellMet) && ZIMCast<ZIMFace>(supportCell)
                      ? topOperator.GetCellSupport(iFound.cellMet, supportCell)
                      : nullptr;
  auto* hostEdge = ZIMCast<ZIMEdge>(host);
  if (!hostEdge || iSkin == iFound.support) {
    section->SetContactType(iEnd, kContactNotComputed, iFound.support);
    section->SetLinkCell(iEnd, iFound.cellMet, iFound.support);
    return true;
  }
  section->SetContactType(iEnd, kContactOnBorder, iFound.support);
  section->SetLinkCell(iEnd, hostEdge, iFound.support);
  ZIM_RETURN_IF_NULL(iFar, false);
  if (TopologicalBasic::GetGeometryOn(iFar, hostEdge)) return true;
  // The far vertex gets a point on the curve of the edge that the met cell lies on.
  ZIMCrvParam param;
  if (!GetParamOnEdge(iFar, ZIMTopRibObject::ConvertToEdge(iFound.cellMet), param))
    ThrowInternalError(kCodeImpossibleState);
  ZIMPointOnEdgeCurve* point =
      ioMacroTool.GetCreationBody()->GetFactory()->CreatePointOnEdgeCurve(hostEdge->GetCurve(), param);
  ZIM_RETURN_IF_NULL(point && iFar->GetMacroPoint(), false);
  iFar->GetMacroPoint()->AddPoint(point);
  return true;
}

/// The found section, which the found ribbon passes through, takes the far vertex as its end and the track of the
/// self-relimitation's end as the link of its skin contact; its contact on the met cell is linked to the edge that
/// the cell lies on, or to the far vertex. ioMerges tells whether the far vertex is to take over the vertex that the
/// end contact links to. False, after telling the null hook, when a vertex or a point cannot be had.
bool ContinueThrough(ZIMRlmMacroTool& ioMacroTool, const ContinuedEnd& iEnd,
                     const ZIMSelfIntersect::OppositeSide& iFound, ZIMVertex*& ioFar, bool& ioMerges) {
  ZIMRlmRib* ribbon = iFound.ribbon;
  ZIMSoftwareConfiguration* config = ioMacroTool.GetSoftwareConfiguration();
  ZIMTopRibNuplet* section = iFound.section;
  ZIMCell* track = iEnd.section.GetTrack(iEnd.support);
  if (HasLevel(ZIMQRXVersionLevel_Fillet_TolerantMultiRibbon, config, "ZIMSelfIntersect::UpdatePropagations"))
    ioFar = iEnd.section.GetEndVertex(iEnd.direction, 1);
  ZIMVertex* far = ioFar;
  const int skin = ioMacroTool.GetSkinToRlm();
  const int end = -iFound.direction;

  int linkType = kContactNotComputed;
  if (iFound.isVertexLink) {
    linkType = section->ReadContactType(end, iFound.support);
    ZIMCell* link = iEnd.link;
    if (link != far && !(!link && HasLevel(ZIMQRXVersionLevel_Fillet_R18SP3, config,
                                           "ZIMSelfIntersect::UpdatePropagations according to Fillet_R18SP3")))
      ioMerges = true;
  }
  for (int support = 1; support <= section->GetDimension(); ++support) section->SwapEndVertex(far, support, end);
  if (HasLevel(ZIMQRXVersionLevel_Fillet_R16SP6, config,
               "ZIMSelfIntersect::UpdatePropagations according to Fillet_R16SP6")) {
    const int index = ribbon->GetNupletIndex(section);
    if (index != 0 && index != ribbon->GetEndNupletIndex(end)) ribbon->SetEndOfRib(index, end);
  }
  section->SetContactType(end, kContactOnBorder, skin);
  section->SetLinkCell(end, track, skin);

  if (!iFound.isVertexLink) {
    if (!LinkToEdgeOfMetCell(ioMacroTool, iFound, end, skin, far)) return false;
  } else {
    section->SetContactType(end, linkType, iFound.support);
    section->SetLinkCell(end, far, iFound.support);
  }
  if (ribbon->HasToPropag(end) || ribbon->HasFreeEnd(end)) ribbon->UnsetFreeDir(end);
  return true;
}

}  // namespace

void ZIMSelfIntersect::UpdateConnexions(int iDirection, ZIMRlmRib* iSelfRelimitation, int iEndState,
                                        ZIMListPtrZIMRlmRib& iCandidates, ZIMListPtrZIMRlmRib& iRemove,
                                        ZIMListPtrZIMRlmRib& iUncertain, ZIMRlmRib*& oEnding, ZIMRlmRib*& oStarting) {
  oEnding = nullptr;
  oStarting = nullptr;
  ZIM_RETURN_IF_NULL(iSelfRelimitation);
  ZIMVertex* crossing = RibEndVertex(iSelfRelimitation, -iDirection);
  if (!crossing) ThrowInternalError(kCodeImpossibleState);
  ZIMVertex* far = nullptr;
  if (iEndState == kEndAtCrossing) {
    far = RibEndVertex(iSelfRelimitation, iDirection);
    if (!far) ThrowInternalError(kCodeImpossibleState);
  }

  JoinAtVertex atCrossing, atFar;
  for (ZIMRlmRib* candidate : iCandidates) {
    if (iRemove.Contains(candidate) || iUncertain.Contains(candidate)) continue;
    ZIM_RETURN_IF_NULL(candidate);
    int endIndex = 0;
    ZIMTopRibNuplet* endSection = candidate->GetLastNupletInList(kAtEnd, &endIndex);
    ZIMTopRibNuplet* startSection = candidate->GetLastNupletInList(kAtStart);
    if (!endSection || !startSection) ThrowInternalError(kCodeImpossibleState);
    ZIMVertex* end = endSection->GetEndVertex(kAtEnd, 1);
    ZIMVertex* start = startSection->GetEndVertex(kAtStart, 1);
    if (!end || !start) ThrowInternalError(kCodeImpossibleState);
    const auto record = [&](JoinAtVertex& ioJoin, ZIMVertex* iVertex) {
      if (start == iVertex) ioJoin.starting = candidate;
      if (end == iVertex) {
        ioJoin.ending = candidate;
        ioJoin.endingIndex = endIndex;
      }
    };
    record(atCrossing, crossing);
    if (far) record(atFar, far);
  }
  if (!atCrossing.ending || !atCrossing.starting) ThrowInternalError(kCodeImpossibleState);

  const auto join = [&](const JoinAtVertex& iJoin, ZIMVertex* iVertex) {
    LinkEndToVertex(*iJoin.ending->GetLastNupletInList(kAtEnd), kAtEnd, SkinIndexOf(iJoin.ending), iVertex);
    LinkEndToVertex(*iJoin.starting->GetLastNupletInList(kAtStart), kAtStart, SkinIndexOf(iJoin.starting), iVertex);
    int endingIndex = iJoin.endingIndex, startingIndex = 1;
    ConnectRib(iJoin.ending, endingIndex, kForward, iJoin.starting, startingIndex, kBackward, nullptr, nullptr);
    ZIM_RETURN_IF_NULL(_BlendRlm);
    _BlendRlm->SetConnexion(iJoin.ending, iJoin.starting);
    iJoin.ending->UnsetDirection(kForward);
    iJoin.starting->UnsetDirection(kBackward);
  };
  join(atCrossing, crossing);
  oEnding = atCrossing.ending;
  oStarting = atCrossing.starting;

  if (!far || (!atFar.ending && !atFar.starting)) return;
  if (!atFar.ending || !atFar.starting) ThrowInternalError(kCodeImpossibleState);
  join(atFar, far);
}

bool ZIMSelfIntersect::AnalysisOfDiags(int iDirection, std::array<OppositeDiagnosis, 2>& ioDiagnoses) const {
  const Diagnosis first = ioDiagnoses[0], second = ioDiagnoses[1];
  if ((first == Diagnosis::kLinkedNotThrough && second == Diagnosis::kThrough) ||
      (first == Diagnosis::kThrough && second == Diagnosis::kLinkedNotThrough))
    return false;
  const bool linkedAndRelimited =
      (first == Diagnosis::kLinkedNotThrough && second == Diagnosis::kRelimitedNotThrough) ||
      (first == Diagnosis::kRelimitedNotThrough && second == Diagnosis::kLinkedNotThrough);
  if ((first == Diagnosis::kLinkedNotThrough && second == Diagnosis::kLinkedNotThrough) ||
      (linkedAndRelimited && iDirection == kBackward))
    ioDiagnoses = {Diagnosis::kBothSwitch, Diagnosis::kBothSwitch};
  return true;
}

namespace {

/// A cell that a relimitation ribbon holds: the ribbon, its section and support there, and the cell.
struct MetCell {
  ZIMRlmRib* ribbon = nullptr;
  int index = 0;
  int support = 0;
  ZIMCell* cell = nullptr;
};

/// The search, on each support of a self-relimitation ribbon, for the relimitation ribbon that its far end meets. The
/// far vertex may be merged into a found ribbon's end on the way, and the later side then sees the vertex that took
/// it over. A step that answers false has told the null hook, and the search stops there.
struct OppositeSideSearch {
  ZIMBlendRlm& blendRlm;
  ZIMListPtrZIMRlmRib& uncertain;
  ZIMTopRibNuplet& endSection;
  const ZIMSupContact* endContacts;
  const int direction;
  ZIMVertex* const crossing;
  ZIMVertex* far;
  ZIMRlmMacroTool& macroTool;
  const int skin;
  ZIMGeoFactory* const factory;
  const bool isTolerant;
  const bool findsSingleCandidate;
  /// The one support candidate beyond each found ribbon's end, where its end is not touched.
  ZIMCell* candidateCells[2] = {nullptr, nullptr};

  bool FindSide(int iSide, ZIMRlmRib* iRibbon, int iRibbonDirection, ZIMSelfIntersect::OppositeSide& oFound);
  /// Through the cell that the far end leaves by.
  void MeetThroughLink(ZIMCell* iLink, ZIMCell* iOnSupport, MetCell& ioMet, ZIMSelfIntersect::OppositeSide& oFound);
  /// Along the ribbon that the relimitation trims, from where the side's ribbon touches it.
  bool MeetAlongRelimited(ZIMRlmRib& iRibbon, int iRibbonDirection, MetCell& ioMet);
  /// A far end that lies within the gap of a merged edge from the found ribbon's end is taken as touching it.
  bool TouchWithinMergedGap(const ZIMSelfIntersect::OppositeSide& iFound, int iMetRelimiting, MetCell& ioMet,
                            bool& oTouched);
  /// Notes the single support candidate beyond the found ribbon's end, if the search asks for it.
  bool NoteSingleCandidate(int iSide, int iMetRelimiting, const ZIMSelfIntersect::OppositeSide& iFound);
};

bool OppositeSideSearch::FindSide(int iSide, ZIMRlmRib* iRibbon, int iRibbonDirection,
                                  ZIMSelfIntersect::OppositeSide& oFound) {
  ZIM_RETURN_IF_NULL(iRibbon, false);
  const int orientation = iRibbon->GetRelativeOrientation();
  ZIMCell* link = endContacts[iSide].GetLinkCell();
  ZIMCell* onSupport = endSection.GetSupp(iSide + 1)->GetSuppCell();

  MetCell met;
  if (link) MeetThroughLink(link, onSupport, met, oFound);
  if (!met.ribbon) {
    if (!MeetAlongRelimited(*iRibbon, iRibbonDirection, met)) return false;
    if (!met.ribbon) return true;
  }

  oFound.ribbon = met.ribbon;
  oFound.direction = met.ribbon->GetRelativeOrientation() * iRibbonDirection * orientation;
  oFound.cellMet = met.cell;
  const int metRelimiting = 3 - SkinIndexOf(met.ribbon);
  if (!ZIMCast<ZIMEdge>(met.cell)) ThrowInternalError(kCodeImpossibleState);
  int touchedOrientation = 0;
  bool isTouched = met.ribbon->TouchRib(met.cell, far, met.support, met.index, touchedOrientation, false);
  if (link && !isTouched && isTolerant && !TouchWithinMergedGap(oFound, metRelimiting, met, isTouched)) return false;

  if (!isTouched) {
    oFound.diagnosis = link ? Diagnosis::kLinkedNotThrough : Diagnosis::kRelimitedNotThrough;
    return NoteSingleCandidate(iSide, metRelimiting, oFound);
  }
  oFound.section = met.ribbon->GetNuplet(met.index);
  oFound.index = met.index;
  oFound.support = met.support;
  oFound.diagnosis = Diagnosis::kThrough;
  return true;
}

void OppositeSideSearch::MeetThroughLink(ZIMCell* iLink, ZIMCell* iOnSupport, MetCell& ioMet,
                                         ZIMSelfIntersect::OppositeSide& oFound) {
  ioMet.ribbon = blendRlm.LocateCell(iLink, iOnSupport, ioMet.index, ioMet.support, &uncertain);
  ioMet.cell = iLink;
  if (ioMet.ribbon && ZIMCast<ZIMVertex>(iLink)) {
    ioMet.cell = ioMet.ribbon->GetNuplet(ioMet.index)->GetTrack(ioMet.support);
    oFound.isVertexLink = true;
  }
}

bool OppositeSideSearch::MeetAlongRelimited(ZIMRlmRib& iRibbon, int iRibbonDirection, MetCell& ioMet) {
  ZIMTopRib* relimited = iRibbon.GetRibToRelimit();
  if (!relimited) ThrowInternalError(kCodeImpossibleState);
  const int relimitedDirection = iRibbonDirection * iRibbon.GetRelativeOrientation();
  ZIMTopRibNuplet* ribbonEnd = iRibbon.GetLastNupletInList(-iRibbonDirection);
  ZIM_RETURN_IF_NULL(ribbonEnd, false);
  ZIMCell* track = ribbonEnd->GetTrack(skin);
  if (track && !ZIMCast<ZIMEdge>(track)) ThrowInternalError(kCodeImpossibleState);
  int touchedSupport = 0, touchedIndex = 0, touchedOrientation = 0;
  relimited->TouchRib(track, crossing, touchedSupport, touchedIndex, touchedOrientation, true);
  int lastIndex = 0;
  relimited->GetLastNupletInList(relimitedDirection, &lastIndex);
  const int step = relimitedDirection < 0 ? kBackward : kForward;
  // A closed ribbon has no end: the walk goes once round it, past the place where its list was closed.
  const bool isClosed = relimited->IsClosed();
  const int nbOnTurn = relimited->GetEndOfRib() - relimited->GetStartOfRib() + 1;
  for (int walked = touchedIndex, nbWalked = 0; relimited->HasIndex(walked) && !ioMet.ribbon; ++nbWalked) {
    ZIMTopRibNuplet* section = relimited->GetNuplet(walked);
    for (int other = 1; other <= section->GetDimension() && !ioMet.ribbon; ++other) {
      if (other == touchedSupport || !(section->GetSupp(other)->GetSupportType() & kSupportRolling)) continue;
      ioMet.cell = section->GetTrack(other);
      ioMet.ribbon = blendRlm.LocateCell(ioMet.cell, section->GetSupp(other)->GetSuppCell(), ioMet.index, ioMet.support,
                                         &uncertain);
    }
    if (!isClosed && walked == lastIndex) break;
    if (isClosed && nbWalked + 1 >= nbOnTurn) break;
    walked = isClosed ? relimited->GetAdjacentNupletIndex(step, walked, true) : walked + step;
  }
  return true;
}

bool OppositeSideSearch::TouchWithinMergedGap(const ZIMSelfIntersect::OppositeSide& iFound, int iMetRelimiting,
                                              MetCell& ioMet, bool& oTouched) {
  int metEndIndex = 0;
  ZIMTopRibNuplet* metEnd = ioMet.ribbon->GetLastNupletInList(-iFound.direction, &metEndIndex);
  ZIM_RETURN_IF_NULL(metEnd, false);
  const ZIMSupContact contact = metEnd->GetSupContact(-iFound.direction, iMetRelimiting);
  auto* linkEdge = ZIMCast<ZIMEdge>(contact.GetLinkCell());
  ZIMEdgeCurve* linkCurve = linkEdge ? linkEdge->GetCurve() : nullptr;
  const double gap = contact.EvalGapOnLink();
  if (!linkCurve || !linkCurve->IsATypeOf(kMergedCurveType) || !(ZIMGetTolerance(factory).GetResolution() < gap))
    return true;
  ZIMMathPoint onMet, onFar;
  ZIMMathVector normal;
  if (metEnd->EvalOnNuplet(-iFound.direction, iMetRelimiting, kAskPoint, onMet, normal) &&
      endSection.EvalOnNuplet(direction, iMetRelimiting, kAskPoint, onFar, normal) && (onFar - onMet).Norm() <= gap) {
    oTouched = true;
    ioMet.index = metEndIndex;
    ioMet.support = iMetRelimiting;
    MakeOperator(macroTool).MergeVertices(contact.GetEndVertex(), far);
    far = endSection.GetEndVertex(direction, 1);
  }
  return true;
}

bool OppositeSideSearch::NoteSingleCandidate(int iSide, int iMetRelimiting,
                                             const ZIMSelfIntersect::OppositeSide& iFound) {
  if (!findsSingleCandidate) return true;
  ZIMRlmRib* met = iFound.ribbon;
  ZIMTopRibNuplet* metEnd = met->GetLastNupletInList(-iFound.direction);
  ZIM_RETURN_IF_NULL(metEnd, false);
  met->GetSupportCandidates(-iFound.direction, ZIMTopRibPropagation::kNormal, metEnd, false);
  ZIMTopRibSupCand* candidates = metEnd->GetSupCand(-iFound.direction, iMetRelimiting);
  if (!candidates || candidates->GetNbSupportCandidates() != 1) return true;
  ZIMTopRibSupport* candidate = iFound.diagnosis == Diagnosis::kRelimitedNotThrough
                                    ? candidates->ReadSupportCandidate(1)
                                    : candidates->GetSupportCandidate(1, iMetRelimiting, metEnd, -iFound.direction);
  candidateCells[iSide] = candidate ? candidate->GetSuppCell() : nullptr;
  return true;
}

/// Which of the two ribbons of the crossing lies on each support of the self-relimitation ribbon, and which way: the
/// second ribbon forward on the first support when the cell is that support's, else the first backward. A cell of
/// neither support throws kCodeImpossibleState.
void AssignRibbonsToSupports(ZIMTopRibNuplet& iStartSection, ZIMCell* iCell, ZIMRlmRib* iRibA, ZIMRlmRib* iRibB,
                             ZIMRlmRib* (&oRibbons)[2], int (&oDirections)[2]) {
  if (iStartSection.GetSupp(1)->GetSuppCell() == iCell) {
    oRibbons[0] = iRibB;
    oDirections[0] = kForward;
    oRibbons[1] = iRibA;
    oDirections[1] = kBackward;
  } else if (iStartSection.GetSupp(2)->GetSuppCell() == iCell) {
    oRibbons[0] = iRibA;
    oDirections[0] = kBackward;
    oRibbons[1] = iRibB;
    oDirections[1] = kForward;
  } else {
    ThrowInternalError(kCodeImpossibleState);
  }
}

/// Two sides that would both move onto the one candidate face belong together, when one of them is linked but not
/// through: both switch.
void JoinSidesOnOneCandidate(ZIMCell* const (&iCandidateCells)[2],
                             std::array<ZIMSelfIntersect::OppositeSide, 2>& ioSides) {
  if (iCandidateCells[0] && iCandidateCells[0] == iCandidateCells[1] &&
      (ioSides[0].diagnosis == Diagnosis::kLinkedNotThrough || ioSides[1].diagnosis == Diagnosis::kLinkedNotThrough)) {
    ioSides[0].diagnosis = Diagnosis::kBothSwitch;
    ioSides[1].diagnosis = Diagnosis::kBothSwitch;
  }
}

}  // namespace

void ZIMSelfIntersect::FindRelimRibsOnOppositeSide(ZIMRlmRib* iSelfRelimitation, int iDirection, ZIMCell* iCell,
                                                   ZIMRlmRib* iRibA, ZIMRlmRib* iRibB, ZIMListPtrZIMRlmRib& iUncertain,
                                                   std::array<OppositeSide, 2>& oSides, int& ioDirection) {
  oSides = {};
  ZIM_RETURN_IF_NULL(iSelfRelimitation);
  // Without a cell the ribbon names no support at its crossing, so there is no opposite side to look across.
  if (!iCell) return;
  ZIMTopRibNuplet* startSection = iSelfRelimitation->GetLastNupletInList(-iDirection);
  ZIMTopRibNuplet* endSection = iSelfRelimitation->GetLastNupletInList(iDirection);
  ZIM_RETURN_IF_NULL(startSection && endSection && _BlendRlm);
  ZIMSupContact endContacts[2];
  for (int support = 1; support <= 2; ++support)
    endSection->GetSupContact(iDirection, ZIMTopRibPropagation::kNormal, support, &endContacts[support - 1]);
  ZIMVertex* crossing = startSection->GetEndVertex(-iDirection, 1);
  ZIMVertex* far = endSection->GetEndVertex(iDirection, 1);

  ZIMRlmRib* ribbons[2] = {nullptr, nullptr};
  int directions[2] = {0, 0};
  AssignRibbonsToSupports(*startSection, iCell, iRibA, iRibB, ribbons, directions);
  ZIMRlmMacroTool* macroTool = ribbons[0] ? ribbons[0]->GetRlmMacroTool() : nullptr;
  ZIM_RETURN_IF_NULL(macroTool);
  const int skin = macroTool->GetSkinToRlm();
  ZIMBody* body = macroTool->GetCreationBody();
  ZIM_RETURN_IF_NULL(body);
  ZIMGeoFactory* factory = body->GetFactory();
  ZIM_RETURN_IF_NULL(factory);
  ZIMSoftwareConfiguration* config = macroTool->GetSoftwareConfiguration();
  const bool isTolerant =
      HasLevel(ZIMQRXVersionLevel_Fillet_TolerantMultiRibbon, config, "FindRelimRibsOnOppositeSide");
  const bool findsSingleCandidate =
      HasLevel(ZIMQRXVersionLevel_Fillet_NewNotches_One, config, "ZIMSelfIntersect::FindRelimRibsOnOppositeSide");

  OppositeSideSearch search{*_BlendRlm, iUncertain, *endSection, endContacts, iDirection, crossing,
                            far,        *macroTool, skin,        factory,     isTolerant, findsSingleCandidate};
  for (int side = 0; side < 2; ++side)
    if (!search.FindSide(side, ribbons[side], directions[side], oSides[side])) return;

  JoinSidesOnOneCandidate(search.candidateCells, oSides);
  if (ribbons[0] == iRibB) ioDirection = -ioDirection;
}

namespace {

/// When the four end contacts lead onto ribbons of one scar, the relimitation goes on there by itself. True then, and
/// also, after a report, when there is no relimitation loop to ask.
bool GoesOnByItself(ZIMBlendRlm* iLoop, const ZIMSupContact (&iStartContacts)[2],
                    const ZIMSupContact (&iEndContacts)[2], ZIMListPtrZIMRlmRib& iUncertain) {
  const ZIMSupContact* all[4] = {&iStartContacts[0], &iStartContacts[1], &iEndContacts[0], &iEndContacts[1]};
  if (!std::all_of(std::begin(all), std::end(all),
                   [](const ZIMSupContact* iContact) { return iContact->GetLinkCell(); }))
    return false;
  ZIM_RETURN_IF_NULL(iLoop, true);
  int scars[4];
  for (int rank = 0; rank < 4; ++rank) {
    int index = 0, support = 0;
    ZIMRlmRib* ribbon =
        iLoop->LocateCell(all[rank]->GetLinkCell(), all[rank]->GetBaseCell(), index, support, &iUncertain);
    scars[rank] = ribbon ? ribbon->GetNumScar() : 0;
  }
  return scars[0] == scars[1] && scars[1] == scars[2] && scars[2] == scars[3];
}

/// The found ribbon of one side goes on as its diagnosis says: through the far end, after the set-aside section comes
/// back, or by propagating towards it. False, after a report, when the propagations are to be left as they are.
bool UpdateSide(ZIMRlmRib* iSelfRelimitation, int iDirection, ZIMTopRibNuplet& iEndSection, int iSide,
                const ZIMSupContact& iEndContact, ZIMSelfIntersect::OppositeSide& ioFound, ZIMVertex*& ioFar,
                bool& ioMerges) {
  ZIMRlmRib* ribbon = ioFound.ribbon;
  const int metDirection = ioFound.direction;
  if (ioFound.diagnosis == Diagnosis::kNone || !ribbon) return true;
  ZIMRlmMacroTool* macroTool = ribbon->GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  if (ioFound.diagnosis == Diagnosis::kLinkedNotThrough &&
      !ReturnSetAsideSection(*macroTool, metDirection, iEndContact.GetLinkCell(),
                             iEndSection.GetSupp(iSide + 1)->GetSuppCell(), ioFound))
    return false;
  if (ioFound.diagnosis == Diagnosis::kThrough) {
    const ContinuedEnd continued{iEndSection, iDirection, iSide + 1, iEndContact.GetLinkCell()};
    return ContinueThrough(*macroTool, continued, ioFound, ioFar, ioMerges);
  }
  if (ioFound.diagnosis == Diagnosis::kBothSwitch) macroTool->SetSwitchRibbon(iSelfRelimitation, iDirection);
  if (ioFound.diagnosis == Diagnosis::kBothSwitch || ioFound.diagnosis == Diagnosis::kRelimitedNotThrough) {
    if (!ribbon->HasToPropag(-metDirection)) ribbon->SetDirection(-metDirection, true);
  }
  return true;
}

/// The far vertex takes over the vertices that the end contacts link to, once for a vertex that both link to. False,
/// after a report, when a found ribbon has no macro tool.
bool MergeLinkedVertices(const std::array<ZIMSelfIntersect::OppositeSide, 2>& iSides,
                         const ZIMSupContact (&iEndContacts)[2], ZIMVertex* iFar, bool (&ioMergesAt)[2]) {
  ZIMCell* links[2] = {iEndContacts[0].GetLinkCell(), iEndContacts[1].GetLinkCell()};
  if (ioMergesAt[0] && ioMergesAt[1] && links[0] == links[1]) ioMergesAt[1] = false;
  for (int side = 0; side < 2; ++side) {
    if (!ioMergesAt[side] || !iSides[side].ribbon) continue;
    ZIMTopRibMacroTool* macroTool = iSides[side].ribbon->GetMacroTool();
    ZIM_RETURN_IF_NULL(macroTool, false);
    MakeOperator(*macroTool).MergeVertices(iFar, ZIMCast<ZIMVertex>(links[side]));
  }
  return true;
}

/// Two found ribbons that both pass through the far vertex are joined there.
void JoinThroughFarVertex(ZIMBlendRlm* iLoop, const std::array<ZIMSelfIntersect::OppositeSide, 2>& iSides) {
  if (iSides[0].diagnosis != Diagnosis::kThrough || iSides[1].diagnosis != Diagnosis::kThrough) return;
  int firstIndex = iSides[0].index, secondIndex = iSides[1].index;
  ConnectRib(iSides[0].ribbon, firstIndex, -iSides[0].direction, iSides[1].ribbon, secondIndex, -iSides[1].direction,
             nullptr, nullptr);
  ZIM_RETURN_IF_NULL(iLoop);
  if (iSides[0].direction == kBackward) {
    iLoop->SetConnexion(iSides[0].ribbon, iSides[1].ribbon);
  } else {
    iLoop->SetConnexion(iSides[1].ribbon, iSides[0].ribbon);
  }
}

}  // namespace

void ZIMSelfIntersect::UpdatePropagations(int iDirection, ZIMRlmRib* iSelfRelimitation, ZIMCell* iCell,
                                          ZIMRlmRib* iEnding, ZIMRlmRib* iStarting, ZIMListPtrZIMRlmRib& iUncertain) {
  ZIM_RETURN_IF_NULL(iSelfRelimitation);
  ZIMTopRibNuplet* startSection = iSelfRelimitation->GetLastNupletInList(-iDirection);
  ZIMTopRibNuplet* endSection = iSelfRelimitation->GetLastNupletInList(iDirection);
  ZIM_RETURN_IF_NULL(endSection);
  ZIMVertex* far = endSection->GetEndVertex(iDirection, 1);
  ZIMSupContact endContacts[2];
  ZIMSupContact startContacts[2];
  for (int support = 1; support <= 2; ++support) {
    endSection->GetSupContact(iDirection, ZIMTopRibPropagation::kNormal, support, &endContacts[support - 1]);
    if (startSection)
      startSection->GetSupContact(-iDirection, ZIMTopRibPropagation::kNormal, support, &startContacts[support - 1]);
  }
  if (GoesOnByItself(_BlendRlm, startContacts, endContacts, iUncertain)) return;

  std::array<OppositeSide, 2> sides;
  int direction = iDirection;
  FindRelimRibsOnOppositeSide(iSelfRelimitation, iDirection, iCell, iEnding, iStarting, iUncertain, sides, direction);
  std::array<OppositeDiagnosis, 2> diagnoses = {sides[0].diagnosis, sides[1].diagnosis};
  if (!AnalysisOfDiags(direction, diagnoses)) return;
  for (int side = 0; side < 2; ++side) sides[side].diagnosis = diagnoses[side];

  bool mergesAt[2] = {false, false};
  for (int side = 0; side < 2; ++side)
    if (!UpdateSide(iSelfRelimitation, iDirection, *endSection, side, endContacts[side], sides[side], far,
                    mergesAt[side]))
      return;
  if (!MergeLinkedVertices(sides, endContacts, far, mergesAt)) return;
  JoinThroughFarVertex(_BlendRlm, sides);
}
