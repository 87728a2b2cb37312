// Closing the relimitation loops, reporting their cuttings or trimming the skin along them, and the clean-ups of
// ribbons that belong to no loop.

#include <algorithm>
#include <utility>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "relimitation/loop/ZIMBlendRlm.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "relimitation/loop/relimitation_ends.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/intersection/ZIMIntersectRib.h"
#include "ribbon/intersection/ZIMSelfIntersect.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/utilities/end_cuttings.h"
#include "ribbon/utilities/shell_cleaning.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/adjacency.h"

namespace {

constexpr int kIntersectionsChannel = 20;

/// One ribbon end still to be settled.
struct OpenEnd {
  ZIMRlmRib* ribbon = nullptr;
  int direction = 0;
};

/// The ranges of sections of the ribbon whose tracks are to be given: what is left to export at each end, the two
/// merged when they meet, or the whole ribbon.
std::vector<std::pair<int, int>> RangesToGive(const ZIMTopRib& iRib, bool iWholeRibbon) {
  std::vector<std::pair<int, int>> ranges;
  if (iWholeRibbon) {
    if (iRib.GetStartOfRib() >= 1) ranges.emplace_back(iRib.GetStartOfRib(), iRib.GetEndOfRib());
    return ranges;
  }
  for (const int end : kBothEnds) {
    int first = 0, last = 0;
    if (iRib.PartToExport(end, first, last)) ranges.emplace_back(std::min(first, last), std::max(first, last));
  }
  if (ranges.size() == 2 && ranges[1].first <= ranges[0].second) {
    ranges[0] = {std::min(ranges[0].first, ranges[1].first), std::max(ranges[0].second, ranges[1].second)};
    ranges.pop_back();
  }
  return ranges;
}

/// Under the debug facility, the contacts of an intersection are shown by their end vertices, with its confusion
/// edges.
void ShowIntersections(const ZIMContactPairs& iPairs, const ZIMListPtrZIMEdge& iConfusionEdges) {
  if (!ZIMMathDebug::IsActive()) [[likely]]
    return;
  ZIMListPtrZIMVertex contactVertices;
  for (const ZIMContactPair* pair : iPairs)
    if (pair && !pair->empty() && pair->front().GetEndVertex()) contactVertices.Append(pair->front().GetEndVertex());
  DebugStop(kIntersectionsChannel, "ZIMBlendRlm intersections", contactVertices, iConfusionEdges);
}

/// Takes the crossing over from the macro tool when it holds it as an exit contact, else from the intersection, and
/// destroys its end vertex unless one of the two ribbons holds it.
void DropConfusedCrossing(ZIMRlmMacroTool& ioMacroTool, ZIMContactPair* iPair, ZIMRlmRib* iOne, ZIMRlmRib* iTwo,
                          ZIMTopologicalOperator& ioOperator) {
  std::unique_ptr<ZIMContactPair> owned;
  for (int exit = 1; exit <= ioMacroTool.GetNbExitContact(); ++exit) {
    if (ioMacroTool.GetExitContact(exit) != iPair) continue;
    std::vector<std::unique_ptr<ZIMSupContacts>> released = ioMacroTool.ReleaseExitContact(exit);
    if (!released.empty()) owned = std::move(released.front());
    break;
  }
  if (!owned) owned.reset(iPair);
  ZIMVertex* vertex = owned->empty() ? nullptr : owned->front().GetEndVertex();
  if (vertex && !iOne->Contains(vertex) && !iTwo->Contains(vertex)) ioOperator.DestroyVertex(vertex);
}

}  // namespace

// ---- Closing --------------------------------------------------------------------------------------------------------

bool ZIMBlendRlm::CheckIfClosed(int& oProgress) {
  oProgress = kNothingChanged;

  // An end that can go back to where it still had candidates is rewound, and the propagation will take it up again.
  std::vector<OpenEnd> openEnds;
  bool hasCounted = false;
  for (int index = 1; index <= GetNumberOfRibs(); ++index) {
    ZIMRlmRib* ribbon = GetRlmRib(index);
    if (!ribbon) return false;
    for (const int direction : {kForward, kBackward}) {
      if (!ribbon->HasToPropag(direction)) continue;
      hasCounted = true;
      if (!SkinCanBeExtrapolated(ribbon, direction) && ribbon->Rewind(direction))
        oProgress = kEndRewound;
      else
        openEnds.push_back({ribbon, direction});
    }
  }
  if (hasCounted && oProgress == kEndRewound) return false;

  // An end on a free border of its relimiting support, with nothing to relimit and no parting, stops there.
  std::erase_if(openEnds, [this](const OpenEnd& iEnd) {
    ZIMRlmRib* ribbon = iEnd.ribbon;
    const ZIMRlmMacroTool* macroTool = ribbon->GetRlmMacroTool();
    if (ribbon->GetRibToRelimit() || !macroTool || macroTool->GetPartingElement()) return false;
    if (!ribbon->HasToPropag(iEnd.direction) ||
        !ribbon->IsOnFreeBrdr(iEnd.direction, macroTool->GetRelimitingSupport(), true))
      return false;
    ribbon->UnsetDirection(iEnd.direction);
    _FreeRelimBorderReached = true;
    return true;
  });

  // A waiting end of another ribbon that may close the gap is activated.
  for (const OpenEnd& open : openEnds)
    if (!ActivateWaitingEnd(*open.ribbon, open.direction, oProgress)) return false;
  return openEnds.empty();
}

bool ZIMBlendRlm::ActivateWaitingEnd(ZIMRlmRib& iRibbon, int iDirection, int& oProgress) {
  ZIMTopRib* relimited = iRibbon.GetRibToRelimit();
  ZIMListPtrZIMRlmRib candidates;
  ZIMRawCollint candidateDirections;
  for (int index = 1; index <= GetNumberOfRibs(); ++index) {
    auto* other = static_cast<ZIMRlmRib*>(_Ribs[index]);
    if (other == &iRibbon) continue;
    ZIM_RETURN_IF_NULL(other, false);
    if (!MayCloseGap(*other, iRibbon, iDirection, relimited)) continue;
    candidates.Append(other);
    candidateDirections.Append(-iDirection);
  }
  if (!relimited) FailWithDiagnosis(iRibbon);

  if (candidates.Size() > 1 && HasLevel(ZIMQRXVersionLevel_Fillet_ActivateNewCandidates,
                                        relimited->GetSoftwareConfiguration(), "ZIMBlendRlm::CheckIfClosed "))
    RemoveNonPriorityCandidates(candidates, candidateDirections);
  // The ribbon relimited knows which of them comes first along it.
  if (const int chosen = relimited->GetSmallestRlmRib(candidateDirections, candidates, kBackward); chosen != 0) {
    ZIMRlmRib* activated = candidates[chosen];
    ZIM_RETURN_IF_NULL(activated, false);
    oProgress = kWaitingEndActivated;
    activated->SetDirection(candidateDirections[chosen], true);
  }
  return true;
}

bool ZIMBlendRlm::MayCloseGap(ZIMRlmRib& iOther, ZIMRlmRib& iRibbon, int iDirection, ZIMTopRib* iRelimited) {
  if (!HasCompatibleNumScar(&iOther, &iRibbon)) return false;
  if (!iOther.HasFreeEnd(-iDirection) || iOther.HasToPropag(-iDirection)) return false;
  if (iOther.GetRibToRelimit() != iRelimited) return false;
  if ((-iDirection == kForward ? _FirstMembers : _SecondMembers).Contains(&iOther)) return false;
  if (!iRelimited) FailWithDiagnosis(iRibbon);

  if (!iRelimited->HasCompatibleBlendSupport(&iRibbon, iDirection, &iOther, -iDirection)) return false;
  if (!ShouldBeExtrapolatedInThisDirection(&iRibbon, iDirection, &iOther, -iDirection)) return false;
  if (NewNotchesActivated(&iOther) &&
      !HasLevel(ZIMQRXVersionLevel_Fillet_ActivateNewCandidates, iRelimited->GetSoftwareConfiguration(),
                "ZIMBlendRlm::CheckIfClosed ") &&
      iOther.IsInactiveBecauseOfSpecs(-iDirection) && !iRelimited->HasInitiallyShiftedTracks())
    return false;
  return !iOther.IsOnFreeBrdr(-iDirection, RelimitingIndexOf(&iOther), true);
}

void ZIMBlendRlm::FailWithDiagnosis(ZIMRlmRib& iRibbon) {
  ComputeErrDiags(&iRibbon);
  ThrowInternalError(kCodeImpossibleState);
}

void ZIMBlendRlm::RemoveOpenLoops() {
  if (!_OpenLoopRemovalMode) return;

  // The ends of the chains: a ribbon that starts a connexion and ends none, or ends one and starts none.
  ZIMListPtrZIMRlmRib chainEnds;
  for (int index = 1; index <= GetNbConnexion(); ++index) {
    if (!_SecondMembers.Contains(_FirstMembers[index])) chainEnds.AppendIfAbsent(_FirstMembers[index]);
    if (!_FirstMembers.Contains(_SecondMembers[index])) chainEnds.AppendIfAbsent(_SecondMembers[index]);
  }
  chainEnds.RemoveNulls();
  if (!chainEnds.IsEmpty()) {
    const std::vector<ZIMListPtrZIMTopRib> loops = GetAllRelimitationLoops();
    chainEnds.RemoveIf([&loops](ZIMRlmRib* iRib) {
      return std::ranges::any_of(loops, [iRib](const ZIMListPtrZIMTopRib& iLoop) { return iLoop.Contains(iRib); });
    });
    if (!loops.empty()) {
      for (ZIMRlmRib* ribbon : chainEnds) {
        RemoveConnexion(ribbon);
        RemoveRib(ribbon);
        delete ribbon;
      }
    }
  }

  // A ribbon that takes part in no connexion belongs to no loop.
  for (int index = GetNumberOfRibs(); index >= 1; --index) {
    auto* ribbon = static_cast<ZIMRlmRib*>(_Ribs[index]);
    if (!ribbon || _FirstMembers.Contains(ribbon) || _SecondMembers.Contains(ribbon)) continue;
    RemovePosition(index);
    delete ribbon;
  }
}

// ---- Reporting the cuttings -----------------------------------------------------------------------------------------

void ZIMBlendRlm::UpdateCuttingsAndMerge() {
  for (int index = 1; index <= GetNbConnexion(); ++index) {
    ZIMRlmRib* first = _FirstMembers[index];
    ZIM_RETURN_IF_NULL(first);
    if (!_SecondMembers[index]) ZIMQRXnull();
    first->MergeEndVertexWithLinkCell();
  }

  if (ZIMMathDebug::IsActive() && ZIMMathDebug::_integerGetEnv("QRX_NoReportCutting") != 0) return;
  for (int index = 1; index <= GetNbConnexion(); ++index) {
    ZIMRlmRib* first = _FirstMembers[index];
    ZIMRlmRib* second = _SecondMembers[index];
    ZIM_RETURN_IF_NULL(first && second);
    ZIMRlmNuplet* end = RibbonEndNuplet(first, kAtEnd);
    ZIMRlmNuplet* start = RibbonEndNuplet(second, kAtStart);
    ZIM_RETURN_IF_NULL(end && start);
    // Where the two ends share their vertex, one update covers the joint.
    ZIMVertex* endVertex = end->GetEndVertex(kAtEnd, 1);
    if (endVertex && endVertex == start->GetEndVertex(kAtStart, 1)) {
      UpdateCutting(end, kAtEnd, start, kAtStart, ZIMTopRibNuplet::kAllSupports);
    } else {
      UpdateCutting(end, kAtEnd, nullptr, kAtStart, ZIMTopRibNuplet::kAllSupports);
      UpdateCutting(nullptr, kAtEnd, start, kAtStart, ZIMTopRibNuplet::kAllSupports);
    }
  }
  for (ZIMTopRib* ribbon : _Ribs)
    if (ribbon)
      ribbon->UpdateInternalCutting(ZIMTopRib::kEffectiveEnd, ZIMTopRib::kEffectiveEnd, ZIMTopRibNuplet::kAllSupports);
}

namespace {

/// The skin that the relimitation splits: that of its first ribbon.
const ZIMDomain* SplitSkinDomain(const ZIMBlendRlm& iRelimitation) {
  ZIMRlmRib* first = iRelimitation.GetRlmRib(1);
  ZIMRlmMacroTool* macroTool = first ? first->GetRlmMacroTool() : nullptr;
  return macroTool ? macroTool->GetSupportDomain(macroTool->GetSkinToRlm(), nullptr, 0) : nullptr;
}

}  // namespace

// ---- Trimming the skin ----------------------------------------------------------------------------------------------

void ZIMBlendRlm::RelimitSkin(ZIMQRXJournalList* iJournal, const ZIMListPtrZIMEdge* iExtraEdges,
                              bool iUseOperatorForFaces) {
  if (!_SplitSkin) return;
  ZIMRlmRib* first = GetRlmRib(1);
  if (!first) return;
  ZIMRlmMacroTool* macroTool = first->GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  ZIMBody* body = macroTool->GetCreationBody();
  ZIMSoftwareConfiguration* config = macroTool->GetSoftwareConfiguration();
  auto* skin = ZIMCast<ZIMShell>(macroTool->GetSupportDomain(macroTool->GetSkinToRlm(), nullptr, 0));
  ZIM_RETURN_IF_NULL(skin);
  ZIMTopologicalOperator topOperator(body->GetFactory(), ZIMTopData(config, iJournal), body);

  topOperator.DisconnectShell(skin, iUseOperatorForFaces);

  ZIMListPtrZIMEdge edges;
  ZIMRawCollint sides;
  GetSplittingEdge(edges, &sides, true, false, false);
  const short side = sides.IsEmpty() ? ZIMCuttingEdges::kBothSides : static_cast<short>(sides.First());
  if (iExtraEdges) edges.Append(*iExtraEdges);

  const ZIMCuttingEdges cuttingEdges{&edges, side, nullptr};
  ZIMBadFaceRemoval removal;
  removal.journal = iJournal;
  removal.edgesToKeep = _EdgesToKeep.get();
  removal.disconnector = iUseOperatorForFaces ? &topOperator : nullptr;
  RemoveBadFaces(body, config, skin, std::span(&cuttingEdges, 1), removal);

  for (ZIMTopRib* ribbon : _Ribs) {
    ZIM_RETURN_IF_NULL(ribbon);
    for (const int end : kBothEnds)
      ribbon->UpdateExportedPart(end, ribbon->GetStartOfRib(), ribbon->GetEndOfRib(), false);
  }
}

namespace {

/// The side of the skin that goes at the section, about the normal of the support's face.
int SideThatGoes(ZIMTopRibNuplet& iSection, ZIMTopRibSupport& iSupport, int iSideToKeep, const ZIMDomain* iSkinDomain,
                 bool iSideVersusShell) {
  int side = -(iSupport.GetOrientation() * iSection.GetOrientation() * iSideToKeep);
  auto* face = ZIMCast<ZIMFace>(iSupport.GetSuppCell());
  if (iSideVersusShell && face && GetSideFaceVsShell(iSkinDomain, face) != 1) side = -side;
  return side;
}

/// The section's supports on complementary faces of loop extensions make those faces part of what is sewn.
void ExportOnLoopExtensions(ZIMTopRibNuplet& ioSection, ZIMCell* iTrack, ZIMList<ZIMLoopExtension*>& ioExtensions,
                            ZIMSewingCompl& ioCompl) {
  for (int rank = 1; rank <= ioSection.GetDimension(); ++rank) {
    ZIMTopRibSupport* onExtension = ioSection.GetSupp(rank);
    ZIMLoopExtension* extension = onExtension->GetLoopExtension();
    if (!extension) continue;
    ioExtensions.AppendIfAbsent(extension);
    const int faceIndex = extension->GetIndexOfComplFace(onExtension->GetComplementaryFace(), true);
    short orientation = kNoOrientation;
    extension->AppendNuplet(faceIndex, &ioSection, rank, nullptr, nullptr, orientation);
    if (extension->GetNbComplFaces() == 0) continue;
    ioCompl.AddComplFace(extension, faceIndex, iTrack, kNoOrientation);
    extension->ExportComplementaryFace(faceIndex);
  }
}

/// The splitting edges of a relimitation as they are gathered, ribbon after ribbon, with the loop extensions that the
/// sections meet.
struct SplittingEdges {
  ZIMListPtrZIMEdge& edges;
  ZIMRawCollint* sides;
  bool withLoopExtensions;
  bool wholeRibbons;
  bool sideVersusShell;
  ZIMSewingCompl& sewing;
  ZIMList<ZIMLoopExtension*> extensions = {};

  /// The skin tracks of the ribbon's ranges to give that are edges, with the side of the skin that goes at each;
  /// false when something is missing.
  bool GiveTracksOf(ZIMRlmRib& iRibbon, const ZIMDomain* iSplitSkin) {
    ZIMRlmMacroTool* macroTool = iRibbon.GetRlmMacroTool();
    ZIM_RETURN_IF_NULL(macroTool, false);
    const int skin = macroTool->GetSkinToRlm();
    const int sideToKeep = macroTool->GetSideToKeep(skin);
    // A ribbon that relimits no skin of its own but is laid across the skin that the relimitation splits, as the cut
    // that closes a fillet at a corner, has its support face on the shell of that cut: its sides are given for the
    // faces of the split skin, on which that face does not lie.
    const ZIMDomain* ownSkin = macroTool->GetSupportDomain(skin, nullptr, 0);
    const bool isLaidAcross = !iRibbon.GetRibToRelimit() && iSplitSkin && ownSkin != iSplitSkin;
    const ZIMDomain* skinDomain = isLaidAcross ? iSplitSkin : ownSkin;

    for (const auto& [first, last] : RangesToGive(iRibbon, wholeRibbons)) {
      for (int index = first; index <= last; ++index) {
        ZIMTopRibNuplet* section = iRibbon.GetNuplet(index);
        ZIMCell* track = section->GetTrack(skin);
        ZIM_RETURN_IF_NULL(track, false);
        if (auto* edge = ZIMCast<ZIMEdge>(track)) {
          edges.Append(edge);
          if (sides)
            sides->Append(SideThatGoes(*section, *section->GetSupp(skin), sideToKeep, skinDomain, sideVersusShell));
        }
        if (withLoopExtensions) ExportOnLoopExtensions(*section, track, extensions, sewing);
      }
    }
    return true;
  }

  void RemoveUnnecessaryExtrRibs() {
    for (ZIMLoopExtension* extension : extensions)
      for (int faceIndex = 1; faceIndex <= extension->GetNbComplFaces(); ++faceIndex)
        extension->RemoveUnnecessaryExtrRib(faceIndex);
  }
};

}  // namespace

void ZIMBlendRlm::GetSplittingEdge(ZIMListPtrZIMEdge& ioEdges, ZIMRawCollint* ioSides, bool iWithLoopExtensions,
                                   bool iWholeRibbons, bool iSideVersusShell) {
  SplittingEdges given{ioEdges, ioSides, iWithLoopExtensions, iWholeRibbons, iSideVersusShell, _Compl};
  const ZIMDomain* splitSkin = SplitSkinDomain(*this);
  for (ZIMTopRib* entry : _Ribs) {
    auto* ribbon = static_cast<ZIMRlmRib*>(entry);
    ZIM_RETURN_IF_NULL(ribbon);
    if (!given.GiveTracksOf(*ribbon, splitSkin)) return;
  }
  given.RemoveUnnecessaryExtrRibs();
}

// ---- Cutting edges of ribbons that do not relimit by themselves -----------------------------------------------------

void ZIMBlendRlm::CuttingEdgesForInactiveRib(int iRibIndex) {
  ZIMRlmRib* ribbon = GetRlmRib(iRibIndex);
  if (!ribbon) return;
  ZIMRlmMacroTool* macroTool = ribbon->GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  // The macro tool starts collecting afresh; what it held is kept here.
  _CollectingMacroTool = macroTool;
  _ReleasedSplittingEdges = macroTool->ReleaseSplittingEdge();

  const ZIMDomain* skinDomain = macroTool->GetSupportDomain(macroTool->GetSkinToRlm(), nullptr, 0);
  for (int index = 1; index <= GetNumberOfRibs(); ++index) {
    if (index == iRibIndex) continue;
    ZIMRlmRib* other = GetRlmRib(index);
    if (!other) continue;
    ZIMRlmMacroTool* otherMacroTool = other->GetRlmMacroTool();
    if (otherMacroTool && otherMacroTool->GetSupportDomain(otherMacroTool->GetSkinToRlm(), nullptr, 0) == skinDomain)
      CuttingEdgesForOneRib(other);
  }
}

void ZIMBlendRlm::CuttingEdgesForOneRib(ZIMRlmRib* iRib) {
  if (!_CollectingMacroTool) return;
  ZIM_RETURN_IF_NULL(iRib);
  const int skin = SkinIndexOf(iRib);
  if (skin == 0) return;
  for (const int end : {kAtEnd, kAtStart}) {
    int first = 0, last = 0;
    if (!iRib->PartToExport(end, first, last)) continue;
    for (int index = std::min(first, last); index <= std::max(first, last); ++index) {
      ZIMTopRibNuplet* section = iRib->GetNuplet(index);
      int orientation = 1;
      ZIMCell* track = section->GetTrack(skin, &orientation);
      ZIM_RETURN_IF_NULL(track);
      auto* edge = ZIMCast<ZIMEdge>(track);
      auto* face = ZIMCast<ZIMFace>(section->GetSupp(skin)->GetSuppCell());
      if (!edge || !face) continue;
      const short side = static_cast<short>(skin == kSecondSupport ? -orientation : orientation);
      _CollectingMacroTool->AddSplittingEdge(face, edge, side);
    }
  }
}

// ---- The self-intersection's vertices and faces ---------------------------------------------------------------------

void ZIMBlendRlm::RemoveSelfRelimVertices() {
  if (!_SelfIntersect) return;
  const ZIMListPtrZIMVertex* toRemove = _SelfIntersect->GetSelfRelimVerticesToRemove();
  if (!toRemove || toRemove->IsEmpty()) return;

  ZIMListPtrZIMVertex endVertices;
  for (ZIMTopRib* ribbon : _Ribs) {
    if (!ribbon) continue;
    for (const int end : kBothEnds) {
      ZIMTopRibNuplet* last = ribbon->GetLastNupletInList(end);
      if (!last) continue;
      for (int support = 1; support <= last->GetDimension(); ++support) {
        ZIMVertex* vertex = last->GetEndVertex(end, support);
        if (!vertex) ThrowInternalError(kCodeImpossibleState);
        endVertices.AppendIfAbsent(vertex);
      }
    }
  }

  ZIMRlmRib* first = GetRlmRib(1);
  if (!first) return;
  ZIMBody* body = first->GetCreationBody();
  ZIM_RETURN_IF_NULL(body);
  ZIMTopologicalOperator topOperator(body->GetFactory(), ZIMTopData(first->GetSoftwareConfiguration()), body);
  const bool destroysAll = HasLevel(ZIMQRXVersionLevel_Fillet_CorrectActivationOfRlmRibs,
                                    first->GetSoftwareConfiguration(), "ZIMBlendRlm::RemoveSelfRelimVertices ");
  for (ZIMVertex* vertex : *toRemove)
    if (vertex && (destroysAll || endVertices.Contains(vertex))) topOperator.DestroyVertex(vertex);
}

void ZIMBlendRlm::ComputeSelfRelimFacesToDelete(ZIMQRXJournalList* iJournal, ZIMListPtrZIMFace* ioFaces,
                                                bool iReportEdges) {
  if (_SelfIntersect && ioFaces) _SelfIntersect->ComputeFacesToDelete(iJournal, *ioFaces, iReportEdges);
}

// ---- Confusions between ribbons -------------------------------------------------------------------------------------

void ZIMBlendRlm::FindConfusionsBetweenRibbons() {
  std::unique_ptr<ZIMRlmMacroTool> scratch;
  const int nbRibs = GetNumberOfRibs();
  for (int i = 1; i <= nbRibs; ++i) {
    for (int j = i; j <= nbRibs; ++j) {
      ZIMRlmRib* one = GetRlmRib(i);
      ZIMRlmRib* two = GetRlmRib(j);
      if (!one || !two || !FindConfusionsOfPair(one, two, scratch)) return;
    }
  }
}

bool ZIMBlendRlm::FindConfusionsOfPair(ZIMRlmRib* iOne, ZIMRlmRib* iTwo, std::unique_ptr<ZIMRlmMacroTool>& ioScratch) {
  ZIMRlmMacroTool* oneTool = iOne->GetRlmMacroTool();
  ZIMRlmMacroTool* twoTool = iTwo->GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(oneTool && twoTool, false);
  if (iOne->GetNumScar() != iTwo->GetNumScar()) return true;
  if (iOne->GetStartOfRib() == 0 || iOne->GetEndOfRib() == 0 || iTwo->GetStartOfRib() == 0 || iTwo->GetEndOfRib() == 0)
    return true;
  const int oneSkin = oneTool->GetSkinToRlm(), twoSkin = twoTool->GetSkinToRlm();

  if (!ioScratch) {
    // A macro tool whose two supports are the two skins, for the intersections alone.
    ZIMRlmMacroTool* firstTool = GetRlmRib(1)->GetRlmMacroTool();
    ZIM_RETURN_IF_NULL(firstTool, false);
    ioScratch = std::make_unique<ZIMRlmMacroTool>(firstTool->GetSoftwareConfiguration());
    const ZIMListPtrZIMBody bodies = {oneTool->GetSupportBody(oneSkin, 0), twoTool->GetSupportBody(twoSkin, 0)};
    const ZIMListPtrZIMDomain domains = {oneTool->GetSupportDomain(oneSkin, nullptr, 0),
                                         twoTool->GetSupportDomain(twoSkin, nullptr, 0)};
    ioScratch->Set(twoTool->GetCreationBody(), 0, kSolIn, &bodies, &domains, nullptr, nullptr, false);
    ioScratch->SetRibTopOp(_RibTopOp);
  }

  ZIMIntersectRib intersector(iOne, ZIMIntersectRib::kAllCrossings, iOne->GetStartOfRib(), iOne->GetEndOfRib(),
                              oneTool->GetRelimitingSupport(), ZIMIntersectRib::kNoSelection);
  intersector.SetVsRib(iTwo, ZIMIntersectRib::kAllCrossings, iTwo->GetStartOfRib(), iTwo->GetEndOfRib(),
                       twoTool->GetRelimitingSupport(), ZIMIntersectRib::kNoSelection);
  intersector.SetMacroTool(ioScratch.get());
  ZIMTopRib* relimited = iOne->GetRibToRelimit();
  if (relimited && relimited == iTwo->GetRibToRelimit()) intersector.SetSameRibToRelimit(true);
  intersector.SetConfusionManagement(true);
  ZIMContactPairs pairs;
  ZIMRawCollint indices1, indices2;
  intersector.Run(pairs, indices1, indices2);
  ZIMListPtrZIMEdge confusionEdges;
  intersector.GetConfusionEdges(confusionEdges);
  ShowIntersections(pairs, confusionEdges);

  // The crossings are no crossings: the ribbons run confused there.
  ZIMTopologicalOperator* topOperator = oneTool->GetTopologicalOperator(nullptr, nullptr);
  ZIM_RETURN_IF_NULL(topOperator, false);
  for (ZIMContactPair* pair : pairs)
    if (pair) DropConfusedCrossing(*ioScratch, pair, iOne, iTwo, *topOperator);
  return true;
}
