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
  ioRibbon->RemoveUnusedNuplets(0, true, true);
  ioRibbon->UpdateInternalCutting(0, 0, 0);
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
    firstOut = AsOutNuplet(first);
    secondOut = AsOutNuplet(second);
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
  int location = 0;
  ZIMVertex* vertex =
      iExamined->GetExtrapolationVertex(iExaminedSide, nullptr, nullptr, cell, &param, isParamFound, &location);
  if (cell != vertex) iAnswer = location != 1;
  if (HasLevel(ZIMQRXVersionLevel_Relim_CompletionPapillon, iConfig,
               "ZIMRlmRib::TestConnexionForExtrapolationRibbon") &&
      cell && cell == iExamined->GetExtrapolationContactCell(-iExaminedSide, iRelimiting) && ZIMCast<ZIMVertex>(cell))
    iAnswer = false;
  return iAnswer;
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
  const int rlm = ends.relimiting;
  ends.Read();

  bool answer = true;
  bool examine = true;
  if (ends.firstOut && ends.secondOut) {
    const bool onSameCell = ioFirst->GetSupp(rlm)->GetSuppCell() == ioSecond->GetSupp(rlm)->GetSuppCell();
    if (!ends.firstRibbon && !ends.secondRibbon) {
      answer = false;
    } else if (onSameCell) {
      answer = false;
      examine = false;
      const bool isDone = ends.firstOut->QueryEdgeExtrapolationDone(iFirstSide, rlm) ||
                          ends.secondOut->QueryEdgeExtrapolationDone(iSecondSide, rlm);
      if (isDone) {
        // Both extrapolations reached the same place: neither ribbon is needed any more.
        ZIMTopRib* inProgress = ends.secondRibbon ? ends.secondRibbon : ends.firstRibbon;
        const bool isRecursive = inProgress->GetMacroTool() && inProgress->GetMacroTool()->GetCompletionDepth() >= 1;
        const bool sameVertex =
            ends.firstOut->GetExtrapolationVertex(iFirstSide) == ends.secondOut->GetExtrapolationVertex(iSecondSide);
        const bool onlyOne = !ends.firstRibbon != !ends.secondRibbon;
        if (sameVertex || (ZIMComplementairesFixed(config) && isRecursive && onlyOne)) {
          ZIMTopRib* first = DropExtrapolationEdgeRibbon(ioFirst, iFirstSide, rlm);
          ZIMTopRib* second = DropExtrapolationEdgeRibbon(ioSecond, iSecondSide, rlm);
          DeleteDropped(macroTool, first, second);
        }
      }
    } else if (!ends.firstRibbon || !ends.secondRibbon) {
      answer = ends.secondRibbon
                   ? CheckSingleExtrapolation(config, ends.firstOut, iFirstSide, ends.secondOut, rlm, answer)
                   : CheckSingleExtrapolation(config, ends.secondOut, iSecondSide, ends.firstOut, rlm, answer);
      examine = answer;
    } else if (ends.firstRibbon == ends.secondRibbon) {
      if (ends.firstRibEnd != ends.secondRibEnd) ThrowInternalError(kCodeImpossibleState);
    } else if (ends.firstOut->GetExtrapolationVertex(iFirstSide) !=
               ends.secondOut->GetExtrapolationVertex(iSecondSide)) {
      answer = false;
      examine = false;
    } else {
      // Two ribbons towards one vertex: the end that is complete keeps its own.
      const bool firstComplete = ioFirst->IsComplete(iFirstSide, rlm);
      const bool secondComplete = ioSecond->IsComplete(iSecondSide, rlm);
      if (firstComplete == secondComplete) ThrowInternalError(kCodeImpossibleState);
      if (secondComplete)
        DropAndDelete(ioFirst, iFirstSide, rlm);
      else
        DropAndDelete(ioSecond, iSecondSide, rlm);
    }
  }

  if (examine) {
    ends.Read();
    ZIMRlmNuplet* section = ends.firstRibbon ? ioFirst : ends.secondRibbon ? ioSecond : nullptr;
    const int side = ends.firstRibbon ? iFirstSide : iSecondSide;
    ZIMTopRib* ribbon = ends.firstRibbon ? ends.firstRibbon : ends.secondRibbon;
    const int ribEnd = ends.firstRibbon ? ends.firstRibEnd : ends.secondRibEnd;
    ZIMTopRib* kept = nullptr;
    ZIMTopRibNuplet* far = section ? section->GetLastExtrapolationEdgeNuplet(side, rlm) : nullptr;
    if (section && !far) ZIMQRXnull();
    if (far) {
      ZIMCell* farTrack = far->GetTrack(1);
      const ZIMSupContact contact = section->GetSupContact(side, rlm);
      if (!contact.GetLinkCell()) {
        if (contact.GetEndVertex() == far->GetEndVertex(ribEnd, 1)) kept = ribbon;
      } else if ((ribbon->GetSize() == 1 &&
                  ribbon->GetNuplet(1)->GetEndVertex(kAtStart, 1) == ribbon->GetNuplet(1)->GetEndVertex(kAtEnd, 1)) ||
                 !section->QueryEdgeExtrapolationDone(side, rlm)) {
        DropAndDelete(section, side, rlm);
      } else {
        // The extrapolation ends where the contact leaves the face: the far section ends there too.
        if (contact.GetLinkCell() == farTrack) {
          far->SwapEndVertex(contact.GetEndVertex(), 1, ribEnd);
          far->SwapEndVertex(contact.GetEndVertex(), 2, ribEnd);
        }
        ioFirst->SetContactType(iFirstSide, kContactNotComputed, rlm);
        ioSecond->SetContactType(iSecondSide, kContactNotComputed, rlm);
        if (ends.firstOut) ioFirst->SetRelimState(iFirstSide, rlm, State::kComplete);
        if (ends.secondOut) ioSecond->SetRelimState(iSecondSide, rlm, State::kComplete);
        kept = ribbon;
      }
    }

    if (iRecord && kept) {
      ZIMTopRibNuplet* keptFar = section->GetLastExtrapolationEdgeNuplet(side, rlm);
      ZIMCell* track = keptFar ? keptFar->GetTrack(1) : nullptr;
      bool isShared = false;
      for (int slot = 0; slot < iRecord->GetNbSupports() && track; ++slot)
        if (const ZIMTopRibSuppConnexion* support = iRecord->GetSupp(slot);
            support && support->GetCommonCell() == track)
          isShared = true;
      if (isShared) {
        for (int slot = 0; slot < iRecord->GetNbSupports(); ++slot)
          if (ZIMTopRibSuppConnexion* support = iRecord->GetSupp(slot); support && support->GetCommonCell())
            support->SetCommonCell(track);
      }
    }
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
  const int step = iTo >= iFrom ? 1 : -1;
  for (int index = iFrom; !isCrossing && iExtrRib->HasIndex(index) && (iTo - index) * step >= 0; index += step) {
    ZIMTopRibNuplet* section = iExtrRib->GetNuplet(index);
    ZIMEdge* track = section->GetTrackEdge(iSupport);
    if (!track) continue;
    ZIMVertex* from = section->GetEndVertex(-iExtrDir, iSupport);
    ZIMVertex* to = track == crossingLink ? crossing : section->GetEndVertex(iExtrDir, iSupport);
    bool checksFaces = true;
    if (checksConfusion) {
      const ZIMTopRibSupport* own = nullptr;
      for (const ZIMTopRibSupport* candidate : {ownFirst, ownSecond}) {
        if (candidate->IsEquivalentTo(section->GetSupp(1), true) ||
            candidate->IsEquivalentTo(section->GetSupp(2), true)) {
          own = candidate;
          break;
        }
      }
      if (own) {
        const int otherIndex = own->IsEquivalentTo(section->GetSupp(1), true) ? 2 : 1;
        if (auto* other = ZIMCast<ZIMFace>(section->GetSupp(otherIndex)->GetSuppCell()))
          checksFaces = IsFacesCheckNeeded(skinFaces, other);
      }
    }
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
