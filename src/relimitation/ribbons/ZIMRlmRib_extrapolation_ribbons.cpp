// Where two ends of relimitation ribbons meet through the extrapolation edge ribbons that their out-sections carry on:
// reconciling those ribbons, testing that one may serve a recursive completion or runs back along the ribbon, placing
// an end's extrapolation contact back on the initial face of a loop extension, and extrapolating the last section on
// the complementary faces of its own loop.

#include <memory>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMMathVector.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "relimitation/ribbons/end_sections.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibNupletConnexion.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/utilities/relimitation_conversions.h"
#include "ribbon/utilities/relimitation_queries.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

namespace {

using State = ZIMTopRibNuplet::StateOfNuplet;

/// Below this scalar product, two unit tangents run back against each other.
constexpr double kOppositeTangents = -0.8;

/// Deletes the ribbons that two ends dropped, and their macro tools, each once; the switch ribbons of the macro tool
/// are not the sections' to delete.
void DeleteDropped(ZIMTopRibMacroTool* iOwnerMacroTool, ZIMTopRib* iFirst, ZIMTopRib* iSecond) {
  const auto isOwned = [&](ZIMTopRib* iRibbon) {
    return iRibbon && !(iOwnerMacroTool && iOwnerMacroTool->IsASwitchRibbon(iRibbon));
  };
  ZIMTopRibMacroTool* firstTool = isOwned(iFirst) ? iFirst->GetMacroTool() : nullptr;
  ZIMTopRibMacroTool* secondTool = isOwned(iSecond) && iSecond != iFirst ? iSecond->GetMacroTool() : nullptr;
  if (isOwned(iFirst)) delete iFirst;
  if (isOwned(iSecond) && iSecond != iFirst) delete iSecond;
  delete firstTool;
  if (secondTool != firstTool) delete secondTool;
}

/// Drops and deletes the extrapolation edge ribbon of one end.
void DropAndDelete(ZIMTopRibNuplet* ioSection, int iEnd, int iSupport) {
  ZIMTopRib* ribbon = DropExtrapolationEdgeRibbon(ioSection, iEnd, iSupport);
  DeleteDropped(ioSection->GetMacroTool(), ribbon, nullptr);
}

/// Removes what lies beyond the effective part of a ribbon that stays, and cuts its tracks again.
void CleanKeptRibbon(ZIMTopRib* ioRibbon) {
  if (!ioRibbon) return;
  ioRibbon->RemoveUnusedNuplets(ZIMTopRib::kBothWays, true, true);
  ioRibbon->UpdateInternalCutting(ZIMTopRib::kEffectiveEnd, ZIMTopRib::kEffectiveEnd, ZIMTopRibNuplet::kAllSupports);
}

/// What the connexion test examines of the two ends.
struct FacingEnds {
  ZIMRlmNuplet* first;
  int firstSide;
  ZIMRlmNuplet* second;
  int secondSide;
  int relimiting;
  ZIMRlmOutNuplet* firstOut = nullptr;
  ZIMRlmOutNuplet* secondOut = nullptr;
  ZIMTopRib* firstRibbon = nullptr;
  ZIMTopRib* secondRibbon = nullptr;
  int firstRibEnd = 0;
  int secondRibEnd = 0;

  void Read() {
    firstOut = ToRlmOutNuplet(first);
    secondOut = ToRlmOutNuplet(second);
    firstRibbon = firstOut ? firstOut->GetExtrapolationEdgeRibbon(firstSide, relimiting, &firstRibEnd) : nullptr;
    secondRibbon = secondOut ? secondOut->GetExtrapolationEdgeRibbon(secondSide, relimiting, &secondRibEnd) : nullptr;
  }
};

/// The case of one extrapolation edge ribbon between two out-sections on different cells: iExamined is the end without
/// ribbon, iOther the one with it. Answers the connexion so far.
bool CheckSingleExtrapolation(ZIMSoftwareConfiguration* iConfig, ZIMRlmOutNuplet* iExamined, int iExaminedSide,
                              ZIMRlmOutNuplet* iOther, int iRelimiting, bool iAnswer) {
  ZIMCrvParam param;
  bool isParamFound = false;
  ZIMCell* cell =
      GetExtrapolationContactCellOnNextNuplet(iExaminedSide, iOther, iExamined, param, isParamFound, nullptr);
  int location = kCellNotLocated;
  ZIMVertex* vertex =
      iExamined->GetExtrapolationVertex(iExaminedSide, nullptr, nullptr, cell, &param, isParamFound, &location);
  if (cell != vertex) iAnswer = location != kCellAwayFromTheWay;
  if (HasLevel(ZIMQRXVersionLevel_Relim_CompletionPapillon, iConfig,
               "ZIMRlmRib::TestConnexionForExtrapolationRibbon") &&
      cell && cell == iExamined->GetExtrapolationContactCell(-iExaminedSide, iRelimiting) && ZIMCast<ZIMVertex>(cell))
    iAnswer = false;
  return iAnswer;
}

/// Both extrapolations reached the same place: neither ribbon is needed any more, when they end at one vertex or when
/// the one recursive ribbon in progress is alone.
void DropWhenDone(const FacingEnds& iEnds, ZIMRlmMacroTool* iMacroTool, ZIMSoftwareConfiguration* iConfig) {
  const int rlm = iEnds.relimiting;
  const bool isDone = iEnds.firstOut->QueryEdgeExtrapolationDone(iEnds.firstSide, rlm) ||
                      iEnds.secondOut->QueryEdgeExtrapolationDone(iEnds.secondSide, rlm);
  if (!isDone) return;
  ZIMTopRib* inProgress = iEnds.secondRibbon ? iEnds.secondRibbon : iEnds.firstRibbon;
  const bool isRecursive = inProgress->GetMacroTool() && inProgress->GetMacroTool()->GetCompletionDepth() >= 1;
  const bool sameVertex = iEnds.firstOut->GetExtrapolationVertex(iEnds.firstSide) ==
                          iEnds.secondOut->GetExtrapolationVertex(iEnds.secondSide);
  const bool onlyOne = !iEnds.firstRibbon != !iEnds.secondRibbon;
  if (sameVertex || (ZIMComplementairesFixed(iConfig) && isRecursive && onlyOne)) {
    ZIMTopRib* first = DropExtrapolationEdgeRibbon(iEnds.first, iEnds.firstSide, rlm);
    ZIMTopRib* second = DropExtrapolationEdgeRibbon(iEnds.second, iEnds.secondSide, rlm);
    DeleteDropped(iMacroTool, first, second);
  }
}

/// Two ribbons towards one vertex: the end that is complete keeps its own. Both or neither complete throws
/// kCodeImpossibleState.
void KeepCompleteEnd(const FacingEnds& iEnds) {
  const int rlm = iEnds.relimiting;
  const bool firstComplete = iEnds.first->IsComplete(iEnds.firstSide, rlm);
  const bool secondComplete = iEnds.second->IsComplete(iEnds.secondSide, rlm);
  if (firstComplete == secondComplete) ThrowInternalError(kCodeImpossibleState);
  if (secondComplete)
    DropAndDelete(iEnds.first, iEnds.firstSide, rlm);
  else
    DropAndDelete(iEnds.second, iEnds.secondSide, rlm);
}

/// Two out-sections meet: their extrapolation edge ribbons settle whether the connexion holds so far (ioAnswer), and
/// whether the ribbon that stays is still to be examined (ioExamine).
void SettleOutEnds(const FacingEnds& iEnds, ZIMRlmMacroTool* iMacroTool, ZIMSoftwareConfiguration* iConfig,
                   bool& ioAnswer, bool& ioExamine) {
  const int rlm = iEnds.relimiting;
  const bool onSameCell = iEnds.first->GetSupp(rlm)->GetSuppCell() == iEnds.second->GetSupp(rlm)->GetSuppCell();
  if (!iEnds.firstRibbon && !iEnds.secondRibbon) {
    ioAnswer = false;
  } else if (onSameCell) {
    ioAnswer = false;
    ioExamine = false;
    DropWhenDone(iEnds, iMacroTool, iConfig);
  } else if (!iEnds.firstRibbon || !iEnds.secondRibbon) {
    ioAnswer =
        iEnds.secondRibbon
            ? CheckSingleExtrapolation(iConfig, iEnds.firstOut, iEnds.firstSide, iEnds.secondOut, rlm, ioAnswer)
            : CheckSingleExtrapolation(iConfig, iEnds.secondOut, iEnds.secondSide, iEnds.firstOut, rlm, ioAnswer);
    ioExamine = ioAnswer;
  } else if (iEnds.firstRibbon == iEnds.secondRibbon) {
    if (iEnds.firstRibEnd != iEnds.secondRibEnd) ThrowInternalError(kCodeImpossibleState);
  } else if (iEnds.firstOut->GetExtrapolationVertex(iEnds.firstSide) !=
             iEnds.secondOut->GetExtrapolationVertex(iEnds.secondSide)) {
    ioAnswer = false;
    ioExamine = false;
  } else {
    KeepCompleteEnd(iEnds);
  }
}

/// The end that still carries an extrapolation edge ribbon, the first one when both do, with the ribbon and its end.
struct CarryingEnd {
  ZIMRlmNuplet* section = nullptr;
  int side = 0;
  ZIMTopRib* ribbon = nullptr;
  int ribEnd = 0;
};

CarryingEnd CarryingEndOf(const FacingEnds& iEnds) {
  CarryingEnd end;
  end.section = iEnds.firstRibbon ? iEnds.first : iEnds.secondRibbon ? iEnds.second : nullptr;
  end.side = iEnds.firstRibbon ? iEnds.firstSide : iEnds.secondSide;
  end.ribbon = iEnds.firstRibbon ? iEnds.firstRibbon : iEnds.secondRibbon;
  end.ribEnd = iEnds.firstRibbon ? iEnds.firstRibEnd : iEnds.secondRibEnd;
  return end;
}

/// The ribbon that the carrying end keeps: when its far section ends where the contact leaves the face, after which
/// both ends are complete; a ribbon that cannot end there is dropped. Null when none is kept.
ZIMTopRib* KeepOrDropRibbon(const FacingEnds& iEnds) {
  const int rlm = iEnds.relimiting;
  const CarryingEnd end = CarryingEndOf(iEnds);
  ZIMTopRibNuplet* far = end.section ? end.section->GetLastExtrapolationEdgeNuplet(end.side, rlm) : nullptr;
  if (end.section && !far) ZIMQRXnull();
  if (!far) return nullptr;
  ZIMCell* farTrack = far->GetTrack(1);
  const ZIMSupContact contact = end.section->GetSupContact(end.side, rlm);
  if (!contact.GetLinkCell()) return contact.GetEndVertex() == far->GetEndVertex(end.ribEnd, 1) ? end.ribbon : nullptr;
  ZIMTopRib& ribbon = *end.ribbon;
  if ((ribbon.GetSize() == 1 &&
       ribbon.GetNuplet(1)->GetEndVertex(kAtStart, 1) == ribbon.GetNuplet(1)->GetEndVertex(kAtEnd, 1)) ||
      !end.section->QueryEdgeExtrapolationDone(end.side, rlm)) {
    DropAndDelete(end.section, end.side, rlm);
    return nullptr;
  }
  // The extrapolation ends where the contact leaves the face: the far section ends there too.
  if (contact.GetLinkCell() == farTrack) {
    far->SwapEndVertex(contact.GetEndVertex(), 1, end.ribEnd);
    far->SwapEndVertex(contact.GetEndVertex(), 2, end.ribEnd);
  }
  iEnds.first->SetContactType(iEnds.firstSide, kContactNotComputed, rlm);
  iEnds.second->SetContactType(iEnds.secondSide, kContactNotComputed, rlm);
  if (iEnds.firstOut) iEnds.first->SetRelimState(iEnds.firstSide, rlm, State::kComplete);
  if (iEnds.secondOut) iEnds.second->SetRelimState(iEnds.secondSide, rlm, State::kComplete);
  return end.ribbon;
}

/// When the record's supports share the track of the kept ribbon's far section, every common cell becomes that track.
void ShareKeptTrack(ZIMTopRibNupletConnexion& ioRecord, const FacingEnds& iEnds) {
  const CarryingEnd end = CarryingEndOf(iEnds);
  ZIMTopRibNuplet* keptFar = end.section->GetLastExtrapolationEdgeNuplet(end.side, iEnds.relimiting);
  ZIMCell* track = keptFar ? keptFar->GetTrack(1) : nullptr;
  bool isShared = false;
  for (int slot = 0; slot < ioRecord.GetNbSupports() && track; ++slot)
    if (const ZIMTopRibSuppConnexion* support = ioRecord.GetSupp(slot); support && support->GetCommonCell() == track)
      isShared = true;
  if (!isShared) return;
  for (int slot = 0; slot < ioRecord.GetNbSupports(); ++slot)
    if (ZIMTopRibSuppConnexion* support = ioRecord.GetSupp(slot); support && support->GetCommonCell())
      support->SetCommonCell(track);
}

}  // namespace

// ---- Two ends that meet

bool ZIMRlmRib::TestConnexionForExtrapolationRibbon(ZIMRlmNuplet*& ioFirst, int iFirstSide, ZIMRlmNuplet*& ioSecond,
                                                    int iSecondSide, ZIMTopRibNupletConnexion* iRecord) {
  ZIM_RETURN_IF_NULL(ioFirst && ioSecond, false);
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  FacingEnds ends{ioFirst, iFirstSide, ioSecond, iSecondSide, macroTool->GetRelimitingSupport()};
  ends.Read();

  bool answer = true;
  bool examine = true;
  if (ends.firstOut && ends.secondOut) SettleOutEnds(ends, macroTool, config, answer, examine);
  if (examine) {
    ends.Read();
    ZIMTopRib* kept = KeepOrDropRibbon(ends);
    if (iRecord && kept) ShareKeptTrack(*iRecord, ends);
    CleanKeptRibbon(kept);
  }

  // Two in-sections: a switch ribbon at one of the ends is cleaned as well.
  if (ioFirst->GetRlmType() == ZIMRlmNuplet::kRlmIn && ioSecond->GetRlmType() == ZIMRlmNuplet::kRlmIn) {
    ZIMTopRib* switchRibbon = ioFirst->GetSwitchRibbon(iFirstSide);
    if (!switchRibbon) switchRibbon = ioSecond->GetSwitchRibbon(iSecondSide);
    CleanKeptRibbon(switchRibbon);
  }
  return answer;
}

bool ZIMRlmRib::TestValidityOfConnexionWithExtrapolationRibbon(ZIMRlmNuplet*& ioFirst, int iFirstSide,
                                                               ZIMRlmNuplet*& ioSecond, int iSecondSide,
                                                               ZIMTopRibNupletConnexion* /*iRecord*/) {
  ZIM_RETURN_IF_NULL(ioFirst && ioSecond, false);
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  FacingEnds ends{ioFirst, iFirstSide, ioSecond, iSecondSide, macroTool->GetRelimitingSupport()};
  ends.Read();
  if (!ends.firstOut || !ends.secondOut) return true;
  if (!ends.firstRibbon == !ends.secondRibbon) return true;

  // The end with a ribbon, and the far contact of the other end.
  const bool isFirst = ends.firstRibbon != nullptr;
  ZIMRlmOutNuplet* with = isFirst ? ends.firstOut : ends.secondOut;
  const int withSide = isFirst ? iFirstSide : iSecondSide;
  ZIMRlmNuplet* other = isFirst ? ioSecond : ioFirst;
  const int otherSide = isFirst ? iSecondSide : iFirstSide;
  const ZIMSupContact contact = other->GetSupContact(-otherSide, ends.relimiting);
  ZIMVertex* vertex = with->GetExtrapolationVertex(withSide);
  ZIMListPtrZIMCell carriers;
  if (vertex) macroTool->GetTopologicalOperator()->GetAllCellSupports(vertex, carriers);
  ZIMCell* link = contact.GetLinkCell();
  if (vertex != contact.GetEndVertex() && vertex != link &&
      (!link || !ZIMCast<ZIMVertex>(link) || !carriers.Contains(link)))
    return true;

  // The other contact reaches the extrapolation vertex already: the ribbon leads nowhere.
  DropAndDelete(with, withSide, ends.relimiting);
  return false;
}

// ---- An extrapolation ribbon that may serve a recursive completion

namespace {

/// Whether the check of a section's edge against the skin faces is worth making, by the faces of its other support.
bool IsFacesCheckNeeded(const ZIMListPtrZIMFace& iSkinFaces, ZIMFace* iOther) {
  ZIMSurface* surface = iOther->GetSurface();
  ZIMSurface* basis = surface ? surface->GetBasicSurface() : nullptr;
  if (!basis || !basis->IsATypeOf(kPlaneType)) return true;
  for (ZIMFace* skinFace : iSkinFaces) {
    if (skinFace == iOther) continue;
    ZIMSurface* skinSurface = skinFace->GetSurface();
    ZIMSurface* skinBasis = skinSurface ? skinSurface->GetBasicSurface() : nullptr;
    if (skinSurface != surface && skinBasis != basis && !(skinBasis && skinBasis->IsATypeOf(kPlaneType))) return false;
  }
  return true;
}

/// Whether the track of the section is checked against the skin faces: when a support of the section is one of the
/// end's own, only as the faces of its other support ask.
bool ChecksFacesOf(ZIMTopRibNuplet& iSection, const ZIMTopRibSupport* iOwnFirst, const ZIMTopRibSupport* iOwnSecond,
                   const ZIMListPtrZIMFace& iSkinFaces) {
  const ZIMTopRibSupport* own = nullptr;
  for (const ZIMTopRibSupport* candidate : {iOwnFirst, iOwnSecond}) {
    if (candidate->IsEquivalentTo(iSection.GetSupp(1), true) || candidate->IsEquivalentTo(iSection.GetSupp(2), true)) {
      own = candidate;
      break;
    }
  }
  if (!own) return true;
  const int otherIndex = own->IsEquivalentTo(iSection.GetSupp(1), true) ? 2 : 1;
  auto* other = ZIMCast<ZIMFace>(iSection.GetSupp(otherIndex)->GetSuppCell());
  return other ? IsFacesCheckNeeded(iSkinFaces, other) : true;
}

}  // namespace

bool ZIMRlmRib::IsRecurExtrapRibbonAvailable(int iDir, int iSupport, ZIMRlmRib* iExtrRib, int iExtrDir, int iFrom,
                                             int iTo, ZIMContactPairs& ioPairs) {
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIMShell* skinShell = macroTool ? macroTool->GetSkinShell() : nullptr;
  ZIM_RETURN_IF_NULL(iExtrRib && skinShell, false);
  const ZIMListPtrZIMFace skinFaces = skinShell->GetFaces();
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();

  ZIMVertex* crossing = nullptr;
  ZIMCell* crossingLink = nullptr;
  if (!ioPairs.IsEmpty() && ioPairs.First() && !ioPairs.First()->empty()) {
    crossing = ioPairs.First()->front().GetEndVertex();
    crossingLink = ioPairs.First()->front().GetLinkCell();
  }
  ZIM_RETURN_IF_NULL(IsADirection(iDir), false);
  ZIMTopRibNuplet* end = GetNuplet(GetEndNupletIndex(iDir));
  const ZIMTopRibSupport* ownFirst = end->GetSupp(1);
  const ZIMTopRibSupport* ownSecond = end->GetSupp(2);
  const bool checksConfusion =
      HasLevel(ZIMQRXVersionLevel_ConfusedRecursiveCompletionCheck, config, "ZIMRlmRib::IsRecurExtrapRibbonAvailable");

  // Does a track of the extrapolation ribbon, up to the crossing, run across the skin?
  bool isCrossing = false;
  const int step = iTo >= iFrom ? kForward : kBackward;
  for (int index = iFrom; !isCrossing && iExtrRib->HasIndex(index) && (iTo - index) * step >= 0; index += step) {
    ZIMTopRibNuplet* section = iExtrRib->GetNuplet(index);
    ZIMEdge* track = section->GetTrackEdge(iSupport);
    if (!track) continue;
    ZIMVertex* from = section->GetEndVertex(-iExtrDir, iSupport);
    ZIMVertex* to = track == crossingLink ? crossing : section->GetEndVertex(iExtrDir, iSupport);
    const bool checksFaces = !checksConfusion || ChecksFacesOf(*section, ownFirst, ownSecond, skinFaces);
    isCrossing = IntersectEdgeWithListFaces(config, track, from, to, skinFaces, checksFaces);
  }

  if (isCrossing) {
    // The crossing found by the intersector is of no use: its vertex goes, unless it ends a track of this ribbon.
    int support = 0, index = 0;
    const bool keepsVertex = HasLevel(ZIMQRXVersionLevel_Relim_Compl_DiffDomains_DuplicConfSupp, config,
                                      "ZIMRlmRib::IsRecurExtrapRibbonAvailable") &&
                             crossing && LocateNuplet(crossing, nullptr, support, index, 0);
    if (crossing && !keepsVertex) {
      ZIMTopologicalOperator destroyer(GetFactory(), ZIMTopData(config), GetCreationBody());
      destroyer.DestroyVertex(crossing);
    }
    for (ZIMContactPair* pair : ioPairs) delete pair;
    ioPairs.RemoveAll();
  }
  return !isCrossing;
}

// ---- An extrapolation ribbon that runs back along the ribbon

void ZIMRlmRib::CheckPbOriWithExtrRib(ZIMRlmNuplet* iFirst, int iFirstSide, ZIMRlmNuplet* iSecond, int iSecondSide,
                                      bool& oProblem) {
  ZIM_RETURN_IF_NULL(iFirst && iSecond);
  ZIMMathVector tangents[2];
  const std::pair<ZIMRlmNuplet*, int> ends[2] = {{iFirst, iFirstSide}, {iSecond, iSecondSide}};
  for (int which = 0; which < 2; ++which) {
    auto [section, side] = ends[which];
    ZIMEdge* track = section->GetTrackEdge(1);
    if (!track) return;
    short orientation = 1;
    ZIM_RETURN_IF_NULL(track->GetCurve(&orientation));
    ZIMCrvParam param;
    ZIMVertex* vertex = section->GetEndVertex(side, 1);
    ZIM_RETURN_IF_NULL(vertex && TopologicalBasic::GetGeometryOn(vertex, track, param));
    // The edge's derivative runs along the edge; the curve's along its parameter.
    ZIMMathVector tangent = track->EvalDerivative(param) * static_cast<double>(orientation);
    const int sense = section->GetOrientation() * orientation;
    if ((side == kAtEnd && sense == -1) || (side == kAtStart && sense == 1)) tangent = -tangent;
    tangents[which] = tangent;
  }
  const double firstNorm = tangents[0].Norm(), secondNorm = tangents[1].Norm();
  if (firstNorm <= 0 || secondNorm <= 0) return;
  if (Dot(tangents[0], tangents[1]) / (firstNorm * secondNorm) < kOppositeTangents) oProblem = true;
}

// ---- The extrapolation contact on a loop extension

void ZIMRlmRib::SetContactOnInitialFaceOfLoopExtension(int iDir, int iSupport, int iOtherEnd, int iIndex,
                                                       ZIMTopRibNuplet* iTarget) {
  ZIM_RETURN_IF_NULL(HasIndex(iIndex));
  ZIMTopRibNuplet* nuplet = GetNuplet(iIndex);
  ZIMLoopExtension* extension = nuplet->GetSupp(iSupport)->GetLoopExtension();
  if (!extension || extension->GetNbComplFaces() < 2) return;
  if (nuplet->GetExtrapolationContactCell(-iDir, iSupport)) return;

  const auto contactCell = [&](ZIMTopRibNuplet* iSection) -> ZIMCell* {
    const ZIMSupContact contact = iSection->GetSupContact(-iDir, iSupport);
    return contact.GetLinkCell() ? contact.GetLinkCell() : contact.GetEndVertex();
  };
  if (ZIMCell* own = contactCell(nuplet); own && extension->IsCellOnLink(own)) return;

  // The first cell on a link of the extension among the sections behind it.
  for (int index = iIndex - iDir; (iOtherEnd - index) * -iDir >= 0; index -= iDir) {
    ZIM_RETURN_IF_NULL(HasIndex(index));
    ZIMTopRibNuplet* section = GetNuplet(index);
    ZIMLoopExtension* other = section->GetSupp(iSupport)->GetLoopExtension();
    if (other && other != extension) return;
    ZIMCell* cell = section->GetExtrapolationContactCell(-iDir, iSupport);
    if (!cell) cell = contactCell(section);
    if (!cell || !extension->IsCellOnLink(cell)) continue;
    (iTarget ? iTarget : nuplet)->SetExtrapolationContactCell(-iDir, iSupport, cell, false);
    return;
  }
}

// ---- Reusing the last geometry on the same loop

int ZIMRlmRib::ReUseLastGeoNupletForExtrapolation(int iDir, int iIndex, ZIMTopRibNuplet* iPrototype,
                                                  ZIMTopRibPropagation /*iMode*/) {
  ZIM_RETURN_IF_NULL(iPrototype && HasIndex(iIndex), 0);
  auto* section = ToRlmNuplet(GetNuplet(iIndex));
  if (!section || !section->IsExtrapolationNuplet()) return 0;
  if (section->GetDimension() != 2) ThrowInternalError(kCodeImpossibleState);

  ZIMListPtrZIMTopRibSupport ownSupports, prototypeSupports;
  ZIMList<ZIMLoopExtension*> ownLoops, prototypeLoops;
  if (!NupletSuppOnSameLoopWithAtLeastOneMultiComplLoop(section, iPrototype, ownSupports, prototypeSupports, ownLoops,
                                                        prototypeLoops))
    return 0;
  ZIMArrayOfNupletsLists lists;
  if (!TryExtrapolationOfLastNupletOnSameLoop(iDir, iPrototype, section, StrategyForExtrapolation::kCurveToEnd, lists,
                                              GetRlmMacroTool()) ||
      lists.GetNbLists() < 1) {
    lists.CleanNuplets(ZIMArrayOfNupletsLists::kKeepNone, false);
    return 0;
  }
  if (GetTraceOption()) Trace("YKE_PROPAG_EXTRAPOLATION");

  // The extrapolated section replaces the end of the ribbon.
  int index = iIndex;
  RemoveFrom(index, iDir, true);
  int at = iDir == kForward ? GetEndOfRib() : GetStartOfRib();
  if (iDir != kForward && at == 0) at = 1;
  ZIMListPtrZIMTopRibNuplet& first = lists.GetList(1);
  int from = 1, to = first.Size();
  InsertAt(at, iDir, nullptr, first, from, to, false, nullptr);
  lists.CleanNuplets(ZIMArrayOfNupletsLists::kKeepNone, false);
  return iDir == kForward ? iIndex + 1 : GetStartOfRib();
}
