// The adjacent-faces strategy of the edge-fillet initialisation, and the adoption of candidate sections as ribbons.

#include <algorithm>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/operator/ZIMFilletEdge.h"
#include "fillet/operator/fillet_edge_sections.h"
#include "geometry/ZIMSurLimits.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ribbon_types.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/nuplet_supports.h"
#include "ribbon/utilities/package_sorting.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topops/ZIMTopPropagationEdge.h"

namespace {

/// The debug channel that shows an initial ribbon with its iso-topological matchings.
constexpr int kIsotopoDebugChannel = 21;

/// The last index of the run of in-sections that follows iStart, up to iEnd at most; iStart when the next is not in.
int EndOfInRun(ZIMTopRib& iRibbon, int iStart, int iEnd) {
  // The section at iStart itself is not tested, so the caller decides where the run begins. With
  // iStart 3, iEnd 6, sections 4 and 5 in and 6 not, the result is 5.
  int last = iStart;
  while (last < iEnd && IsSectionIn(iRibbon.GetNuplet(last + 1))) ++last;
  return last;
}

/// Sets the effective part of a ribbon filled from its list.
void SetEffectivePart(ZIMTopRib& ioRibbon, int iStart, int iEnd) {
  ioRibbon.SetStartOfRib(iStart);
  ioRibbon.SetEndOfRib(iEnd, kForward);
}

/// The rolling support on which the section is in; 0 for none, -1 for two or more.
int InSupport(ZIMTopRibMacroTool& iMacroTool, ZIMTopRibNuplet& iSection) {
  // Positions serve as the result, so 0 can stand for none. The scan stops at the second support
  // that is in, since callers treat an ambiguous section alike however many supports it is in on.
  int found = 0;
  for (int rank = 1; rank <= iMacroTool.GetNbRollingSupp(); ++rank) {
    const int support = iMacroTool.GetPosRolling(rank);
    if ((iSection.GetSolTypeOnSupport(support) & kSolIn) == 0) continue;
    if (found != 0) return -1;
    found = support;
  }
  return found;
}

// The solution type is a set of bits. A section that has both the in and the out bit is printed as
// in, because that bit is tested first.
void TraceLocations(ZIMTopRib& iRibbon, const char* iWhen) {
  ZIMQRXOutput::GetOut() << "ZIMFilletEdge::LocalConfusionUpdate " << iWhen << "\n";
  for (int index = 1; index <= iRibbon.GetSize(); ++index) {
    const int type = iRibbon.GetNuplet(index)->GetGlobalSolType();
    ZIMQRXOutput::GetOut() << "  " << index
                           << ((type & kSolIn)    ? " in"
                               : (type & kSolOut) ? " out"
                                                  : " undetermined")
                           << "\n";
  }
}

/// The first section of the trial ribbon that is in on one of its two rolling supports (the first of them when on
/// both), with that support's position in oIn and the other's in oOther; null for none.
ZIMTopRibNuplet* FirstSectionInOnOneRolling(ZIMBlendRib& iTrial, const int (&iRolling)[2], int& oIn, int& oOther) {
  // A start of 0 means that the ribbon has no effective part. The loop condition then fails at
  // once and the function returns null, leaving oIn and oOther untouched.
  const int start = iTrial.GetStartOfRib();
  for (int index = start; start != 0 && index <= iTrial.GetEndOfRib(); ++index) {
    ZIMTopRibNuplet* candidate = iTrial.GetNuplet(index);
    for (int rank = 0; rank < 2; ++rank) {
      if ((candidate->GetSolTypeOnSupport(iRolling[rank]) & kSolIn) == 0) continue;
      oIn = iRolling[rank];
      // With two ranks, 1 - rank is the other one: rank 0 gives 1 and rank 1 gives 0.
      oOther = iRolling[1 - rank];
      return candidate;
    }
  }
  return nullptr;
}

/// The 2D box of the section's track edge on the face at support position iPosition, between the section's ends,
/// widened to the face's limits: the limits alone when the box is empty.
ZIMSurLimits TrackBoxWithFaceLimits(ZIMEdge& iTrack, ZIMFace& iFace, ZIMTopRibNuplet& iSection, int iPosition) {
  ZIMSurLimits extension = iTrack.Get2DBoundingBox(&iFace, iSection.GetEndVertex(kBackward, iPosition),
                                                   iSection.GetEndVertex(kForward, iPosition));
  // A face without limits leaves the track box as it is, even when that box is empty.
  if (const ZIMSurLimits* limits = iFace.GetLimits()) {
    if (extension.IsEmpty()) {
      extension = *limits;
    } else if (!limits->IsEmpty()) {
      // This is the union of both boxes, so the result never shrinks. A track from 0.2 to 0.8 in U
      // on a face limited to 0 and 0.5 gives 0 to 0.8.
      extension.SetExtremities(
          std::min(extension.GetLowU(), limits->GetLowU()), std::min(extension.GetLowV(), limits->GetLowV()),
          std::max(extension.GetHighU(), limits->GetHighU()), std::max(extension.GetHighV(), limits->GetHighV()));
    }
  }
  return extension;
}

}  // namespace

// ---- Adjacent faces

/// What one pass of the strategy finds: the candidates, and for each list how it stands against the chain.
struct ZIMFilletEdge::AdjacentPass : Candidates {
  /// The behaviours that the configuration asks for, read once per strategy.
  struct Levels {
    bool isoTest = false;
    bool checksRadius = false;
    bool blockedSphere = false;
    bool boxExtension = false;
  };

  // The levels are kept by reference, so they must outlive the pass. AdjacentFacesInit declares
  // them outside its loop for that reason.
  AdjacentPass(ZIMStartExtension iExtension, ZIMBlendRib* iTrial, const Levels& iLevels)
      : extension(iExtension), trial(iTrial), levels(iLevels) {}

  /// How far the section search may extend the supports.
  ZIMStartExtension extension;
  // Null in the ordinary strategy. When set, the supports come from this ribbon and the search
  // runs on supports instead of cells.
  ZIMBlendRib* trial;
  const Levels& levels;
  // One entry per list, counted from 0 like the ranges and best, whereas the lists themselves are
  // numbered from 1. Entry 0 therefore belongs to GetList(1).
  std::vector<int> interference;
  // Both distances live as long as the pass, so the two analyses and all their lists work with the
  // same pair.
  double inDistance = ZIMdoubleMax;
  double outDistance = ZIMdoubleMax;
};

// Tries one initial edge after another: takes the supports, searches sections on them, and adopts
// a candidate. It returns true only when a solution was adopted. After false there may still be
// ribbons waiting among the secondary solutions or the box extension trials, which
// AdoptAdjacentCandidate fills without reporting success.
bool ZIMFilletEdge::AdjacentFacesInit(ZIMStartExtension iExtension, ZIMBlendRib* iTrial) {
  // The mode must be on while SetInitSolution runs, since that method reads it to mark the ribbon.
  // The destructor turns it off on each return and on an exception. It sets false rather than the
  // earlier value, so nested use would end the mode early.
  struct AdjacentModeScope {
    bool& mode;
    explicit AdjacentModeScope(bool& ioMode) : mode(ioMode) { mode = true; }
    ~AdjacentModeScope() { mode = false; }
  } scope(_AdjacentMode);
  ZIM_RETURN_IF_NULL(_CurrentRib, false);

  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  AdjacentPass::Levels levels;
  levels.isoTest = HasLevel(ZIMQRXVersionLevel_Fillet_NewInitialisationOfShiftedTracks, config,
                            "ZIMFilletEdge::AdjacentFacesInit iso test");
  levels.checksRadius = HasLevel(ZIMQRXVersionLevel_Fillet_R17SP4, config, "ZIMFilletEdge::AdjacentFacesInit");
  levels.blockedSphere =
      HasLevel(ZIMQRXVersionLevel_Fillet_Init_BlockedSphere, config, "ZIMFilletEdge::AdjacentFacesInit blocked");
  levels.boxExtension = HasLevel(ZIMQRXVersionLevel_FilletInit_SupportBoxExtension, config,
                                 "ZIMFilletEdge::AdjacentFacesInit box extension");
  // Counts the edges asked for after the first one: FindNextInitialEdge gets 1, then 2, and so on,
  // until it returns a nonzero result and the strategy gives up.
  int trial = 0;
  while (true) {
    ZIMRibStartSlots supports;
    ZIMRawCollint orientations;
    if (iTrial)
      GetSupports(supports, orientations, iTrial);
    else
      GetSupports(supports, orientations);
    // Without supports there is nothing to search, and the loop moves straight on to the next
    // edge.
    if (!supports.IsEmpty()) {
      // A new pass for each edge keeps candidates, distances and the best index of one edge from
      // influencing the next.
      AdjacentPass pass(iExtension, iTrial, levels);
      // A failure here ends the whole strategy, unlike a pass that merely adopts nothing, after
      // which the next edge is tried.
      if (!FindAdjacentCandidates(pass, supports, orientations)) return false;
      if (AdoptAdjacentCandidate(pass)) return true;
    }
    // A trial is made once, on the supports taken from its ribbon.
    if (iTrial || FindNextInitialEdge(++trial)) return false;
  }
}

// Fills the pass with lists of sections and analyses them. On false or on an exception the
// sections have already been dropped, so the caller has nothing to release.
bool ZIMFilletEdge::FindAdjacentCandidates(AdjacentPass& ioPass, const ZIMRibStartSlots& iSupports,
                                           const ZIMRawCollint& iOrientations) {
  ZIMArrayOfNupletsLists& lists = ioPass.lists;
  try {
    // A trial searches on the supports of its ribbon and without orientation tuning. An ordinary
    // pass starts from cells and uses the tuning of the operator.
    _CurrentRib->FindInitialNuplet(iSupports, iOrientations, ioPass.extension, lists, ioPass.starts, ioPass.ends,
                                   ioPass.trial ? false : _OrientationTuning,
                                   ioPass.trial ? ZIMTopRib::RibArgType::kSupports : ZIMTopRib::RibArgType::kCells);
    const int nbLists = lists.GetNbLists();
    // The number of lists is known only after the search. Both arrays must have one entry per list
    // before the analysis, which indexes them without a check.
    ioPass.ranges.assign(nbLists, SolutionRange());
    ioPass.interference.assign(nbLists, kNoInterference);
    // The sections are released first, because the macro below leaves the method.
    if (!_InitialEdge) {
      lists.CleanNuplets(ZIMArrayOfNupletsLists::kKeepNone, false);
      ZIM_RETURN_IF_NULL(_InitialEdge, false);
    }
    // The first analysis checks interference. The second, without that check, runs only when no
    // list was in. It does not reset the pass, so a best index, a confused result or an
    // interference mark from the first analysis stays unless it is overwritten.
    bool goesOn = AnalyseAdjacentCandidates(ioPass, true);
    if (goesOn && !ioPass.inFound) goesOn = AnalyseAdjacentCandidates(ioPass, false);
    if (!goesOn) {
      lists.CleanNuplets(ZIMArrayOfNupletsLists::kKeepNone, false);
      ZIMQRXnull();
      return false;
    }
  } catch (...) {
    // The sections would otherwise be left behind when the exception travels on to the caller.
    ioPass.Drop();
    throw;
  }
  return true;
}

// Analyses each list and records the best one in the pass. False means that a section was not of
// the blend kind, and FindAdjacentCandidates then drops all the candidates. Finding no solution is
// not a failure and gives true.
bool ZIMFilletEdge::AnalyseAdjacentCandidates(AdjacentPass& ioPass, bool iInterferenceCheck) {
  const int nbLists = ioPass.lists.GetNbLists();
  for (int list = 0; list < nbLists; ++list) {
    ZIMListPtrZIMTopRibNuplet& sections = ioPass.lists.GetList(list + 1);
    SolutionRange& range = ioPass.ranges[list];
    bool interferes = false;
    bool blocked = false;
    const int result =
        RibbonAnalysis(_InitialEdge, nbLists, sections, 1, sections.Size(), ioPass.inDistance, ioPass.outDistance,
                       range, iInterferenceCheck, ioPass.levels.isoTest, &interferes, &blocked);
    if (result == kNoSolution) continue;
    if (ioPass.levels.checksRadius) {
      // The radius is checked on one section only, the middle of the matching range: 3 to 6 gives
      // 4. If that falls outside the list, the middle of the list is used, so five sections give
      // 3.
      int middle = (range.matchStart + range.matchEnd) / 2;
      if (middle < 1 || middle > sections.Size()) middle = (sections.Size() + 1) / 2;
      ZIMBlendNuplet* section = ToBlendNuplet(sections[middle]);
      if (!section) return false;
      // A list that fails the radius check is skipped before the lines below, so it can become
      // neither the best nor a confused solution.
      if (!section->CheckRadiusLocation()) continue;
    }
    // Until a list is in, each accepted list replaces the previous one. Afterwards only another
    // list that is in does. Results confused, in, confused give best 0, then 1, and it stays 1.
    if (!ioPass.inFound || result == kInSolution) ioPass.best = list;
    if (result == kInSolution) ioPass.inFound = true;
    if (result == kConfusedSolution) ioPass.confusedFound = true;
    // A block counts only together with an interference; the blocked flag alone leaves the entry
    // as it was.
    if (interferes) ioPass.interference[list] = blocked ? kBlocks : kInterferes;
  }
  return true;
}

// Chooses among three outcomes. Confused lists without one that is in become a secondary solution.
// Lists with neither, in a search up to the maximum limits, become box extension trials. Otherwise
// the best list goes to SetInitSolution. Only the last outcome can return true, so the first two
// let the search continue on the next edge.
bool ZIMFilletEdge::AdoptAdjacentCandidate(AdjacentPass& ioPass) {
  ZIMArrayOfNupletsLists& lists = ioPass.lists;
  const bool hasLists = lists.GetNbLists() > 0;
  bool adopted = false;
  if (!ioPass.inFound && ioPass.confusedFound) {
    SetInitSecondarySolution(lists, ioPass.ranges, ioPass.best, ioPass.inDistance, ioPass.outDistance, false);
  } else if (ioPass.extension == ZIMStartExtension::kUpToMaxLimits && ioPass.levels.boxExtension && hasLists &&
             !ioPass.inFound && !ioPass.confusedFound) {
    SetInitSecondarySolutionForBoxExtensionTrial(lists, ioPass.ranges);
  } else {
    // The index is tested before it is used, since best is negative when no list was accepted.
    const int blocking =
        ioPass.levels.blockedSphere && ioPass.best >= 0 ? ioPass.interference[ioPass.best] : kNoInterference;
    SetInitSolution(lists, ioPass.ranges, ioPass.best, ioPass.inDistance, ioPass.outDistance, blocking);
    // A blocked solution is stored among the secondary ones by RibbonForSolution, so it does not
    // count as adopted and the search goes on.
    adopted = ioPass.best >= 0 && blocking != kBlocks;
  }
  // Ribbons that took sections over have already emptied the lists concerned, so cleaning here
  // does not touch those sections.
  if (!adopted && !lists.IsFree()) lists.Clean(false, ZIMArrayOfNupletsLists::kKeepNone);
  return adopted;
}

// ---- Adopting candidate sections

void ZIMFilletEdge::Candidates::Drop() {
  lists.CleanNuplets(ZIMArrayOfNupletsLists::kKeepNone, false);
  lists.Clean(false, ZIMArrayOfNupletsLists::kKeepNone);
}

// Supplies the ribbon that will receive the sections. An empty current ribbon is reused, a filled
// one is replaced, and a blocking solution gets a ribbon of its own so that the current one stays
// as it is. The returned pointer does not own the ribbon.
ZIMBlendRib* ZIMFilletEdge::RibbonForSolution(int iBlocking) {
  if (_CurrentRib->GetSize() <= 0 && iBlocking != kBlocks) {
    ZIMBlendRib* ribbon = _CurrentRib->GetAsBlendRib();
    ZIM_RETURN_IF_NULL(ribbon, nullptr);
    return ribbon;
  }
  std::unique_ptr<ZIMBlendRib> made = MakeBlendRib();
  ZIMBlendRib* ribbon = made.get();
  if (iBlocking == kBlocks) {
    _SecondarySolutions.Append(std::move(made));
    return ribbon;
  }
  // The new ribbon takes the place of the current one, which is deleted.
  const auto current =
      std::ranges::find_if(_Ribs, [&](const std::unique_ptr<ZIMTopRib>& iRib) { return iRib.get() == _CurrentRib; });
  // Assigning into the slot keeps the ribbon's position in the collection. It also deletes the old
  // ribbon, so _CurrentRib must be redirected right after.
  if (current != _Ribs.end())
    *current = std::move(made);
  else
    _Ribs.Append(std::move(made));
  _CurrentRib = ribbon;
  return ribbon;
}

// Moves the matching range of the best list into a ribbon and then narrows its effective part. A
// negative iBest means no solution and just releases the sections.
void ZIMFilletEdge::SetInitSolution(ZIMArrayOfNupletsLists& ioLists, const std::vector<SolutionRange>& iRanges,
                                    int iBest, double /*iInDistance*/, double /*iOutDistance*/, int iBlocking) {
  if (iBest < 0) {
    ioLists.CleanNuplets(ZIMArrayOfNupletsLists::kKeepNone, false);
    return;
  }
  if (!_CurrentRib || !_Ribbon) {
    // Nothing takes the sections over.
    ioLists.CleanNuplets(ZIMArrayOfNupletsLists::kKeepNone, false);
    ZIM_RETURN_IF_NULL(false);
  }
  ZIMBlendRib* ribbon = RibbonForSolution(iBlocking);
  if (!ribbon) return;

  const SolutionRange& range = iRanges[iBest];
  ZIMListPtrZIMTopRibNuplet& sections = ioLists.GetList(iBest + 1);
  // The ribbon takes the sections over here. The list is emptied next, so that a later cleaning of
  // the lists does not release the same sections again.
  ribbon->SetList(sections, range.matchStart, range.matchEnd, kForward);
  sections.RemoveAll();
  ribbon->SetLastSolNuplet(kBothDirections, ioLists, true);
  // Locations are updated before the effective part is chosen, because the choice below depends on
  // which sections are in.
  LocalConfusionUpdate(ribbon);

  // The effective part begins at the first section in, and ends with the run of sections in that it starts.
  int start = ribbon->GetStartOfRib();
  const int end = ribbon->GetEndOfRib();
  if (start != 0 && start <= end) {
    while (start < end && !IsSectionIn(ribbon->GetNuplet(start))) ++start;
    // With a range of 2 to 7 and sections 4, 5 and 7 in, the effective part becomes 4 to 5. If
    // none is in, start stops at the last section and that one alone remains.
    SetEffectivePart(*ribbon, start, EndOfInRun(*ribbon, start, end));
  }
  if (_AdjacentMode) {
    ribbon->SetAdjacentModeOfInit();
    UpdateIsoTopoSpecmatchings(ribbon);
  }
}

// Stores the best list as a secondary ribbon, pending or not according to iPending, and leaves the
// current ribbon alone. The range is narrowed in three steps, each working on the result of the
// one before: specification matching, best shifted track, then the run of sections in.
void ZIMFilletEdge::SetInitSecondarySolution(ZIMArrayOfNupletsLists& ioLists, const std::vector<SolutionRange>& iRanges,
                                             int iBest, double /*iInDistance*/, double /*iOutDistance*/,
                                             bool iPending) {
  // The other lists are released first; only the list numbered iBest + 1 is still needed.
  ioLists.CleanNuplets(iBest + 1, false);
  if (iBest < 0) return;
  if (!_Ribbon) {
    ioLists.CleanNuplets(ZIMArrayOfNupletsLists::kKeepNone, false);
    ZIM_RETURN_IF_NULL(false);
  }
  std::unique_ptr<ZIMBlendRib> made = MakeBlendRib();
  ZIMBlendRib* ribbon = made.get();
  (iPending ? _PendingSecondarySolutions : _SecondarySolutions).Append(std::move(made));

  const SolutionRange& range = iRanges[iBest];
  ZIMListPtrZIMTopRibNuplet& sections = ioLists.GetList(iBest + 1);
  ribbon->SetList(sections, range.matchStart, range.matchEnd, kForward);
  sections.RemoveAll();
  LocalConfusionUpdate(ribbon);

  int start = ribbon->GetStartOfRib();
  int end = ribbon->GetEndOfRib();
  if (start != 0 && HasLevel(ZIMQRXVersionLevel_Fillet_R17SP1, GetSoftwareConfiguration(),
                             "ZIMFilletEdge::SetInitSecondarySolution")) {
    // Narrow the range to the sections that match the specification, when some do.
    int firstMatching = 0;
    // Only the two outermost matches count. In a range of 2 to 8 with matches at 4 and 6, the
    // result is 4 to 6, and section 5 stays although it does not match.
    int lastMatching = 0;
    for (int index = start; index <= end; ++index) {
      ZIMBlendNuplet* section = ToBlendNuplet(ribbon->GetNuplet(index));
      if (!section || !section->IsSpecMatching()) continue;
      if (firstMatching == 0) firstMatching = index;
      lastMatching = index;
    }
    if (firstMatching != 0) start = firstMatching;
    if (lastMatching != 0) end = lastMatching;
  }
  SelectBestShiftedTrack(ribbon, start, end);
  // EndOfInRun does not test start, so a first section that is not in still opens the range.
  if (start != 0 && start <= end) end = EndOfInRun(*ribbon, start, end);
  SetEffectivePart(*ribbon, start, end);
  // With no section in as a whole, the ribbon is marked as starting from sections that are in on
  // single supports only.
  if (!ribbon->HasNupletIn()) ribbon->SetInitWithShiftedTracks(true);
}

void ZIMFilletEdge::SetInitSecondarySolutionForBoxExtensionTrial(ZIMArrayOfNupletsLists& ioLists,
                                                                 const std::vector<SolutionRange>& iRanges) {
  ZIM_RETURN_IF_NULL(_Ribbon);
  // Guards both indexings below when the lists and the ranges differ in number.
  const int nbLists = std::min<int>(ioLists.GetNbLists(), static_cast<int>(iRanges.size()));
  for (int list = 0; list < nbLists; ++list) {
    std::unique_ptr<ZIMBlendRib> ribbon = MakeBlendRib();
    ZIMListPtrZIMTopRibNuplet& sections = ioLists.GetList(list + 1);
    // The full solution range is taken here, not the matching part that the other two adoption
    // methods use.
    ribbon->SetList(sections, iRanges[list].start, iRanges[list].end, kForward);
    sections.RemoveAll();
    // A ribbon that is not kept deletes its sections with it.
    if (!ribbon->HasOneShiftedTrackIn()) continue;
    // The plain pointer is taken before the move, which leaves the owning pointer empty.
    ZIMBlendRib* trial = ribbon.get();
    _BoxExtensionTrials.Append(std::move(ribbon));
    LocalConfusionUpdate(trial);
    if (!trial->HasNupletIn()) trial->SetInitWithShiftedTracks(true);
  }
}

// Makes the first secondary solution the only ribbon of the operator and discards the rest. At
// least one must exist. The current ribbon remains null on return, so the caller must work with
// the returned pointer, which the collection owns.
ZIMBlendRib* ZIMFilletEdge::GetSecondarySolution() {
  ZIM_ASSERT(!_SecondarySolutions.IsEmpty());
  // Cleared before the ribbons are deleted, so that it does not point to a deleted one.
  _CurrentRib = nullptr;
  _NbRibsHandedOut = 0;
  _Ribs.RemoveAll();
  // Moved out before DeleteSecondarySolutions, which would otherwise delete it with the others.
  std::unique_ptr<ZIMBlendRib> adopted = std::move(_SecondarySolutions.First());
  ZIMBlendRib* ribbon = adopted.get();
  _Ribs.Append(std::move(adopted));
  DeleteSecondarySolutions();
  return ribbon;
}

bool ZIMFilletEdge::TryWithBoxExtension() {
  if (_BoxExtensionTrials.IsEmpty()) return false;
  for (int position = 1; position <= _BoxExtensionTrials.Size(); ++position) {
    ZIMBlendRib* trial = _BoxExtensionTrials[position].get();
    ZIM_RETURN_IF_NULL(trial, false);
    // With kNone the adoption does not reach the branch that appends box extension trials, so this
    // collection does not grow while the loop walks it.
    if (AdjacentFacesInit(ZIMStartExtension::kNone, trial)) return true;
  }
  return false;
}

// Prepares the supports of a trial ribbon: one on which a section is in, and the opposite one,
// extended. oSupports stays empty if it came in empty and the ribbon already has a section in,
// does not have two rolling supports, or offers no suitable section.
void ZIMFilletEdge::GetSupportsFromRib(ZIMRibStartSlots& oSupports, ZIMBlendRib* iTrial) {
  ZIM_RETURN_IF_NULL(iTrial && iTrial->GetMacroTool());
  ZIMTopRibMacroTool* macroTool = iTrial->GetMacroTool();
  if (iTrial->HasNupletIn() || macroTool->GetNbRollingSupp() != 2) return;
  const int rolling[2] = {macroTool->GetPosRolling(1), macroTool->GetPosRolling(2)};

  int inPosition = 0;
  int otherPosition = 0;
  ZIMTopRibNuplet* section = FirstSectionInOnOneRolling(*iTrial, rolling, inPosition, otherPosition);
  if (!section) return;
  ZIMTopRibSupport* inSupport = section->GetSupp(inPosition);
  ZIMTopRibSupport* otherSupport = section->GetSupp(otherPosition);
  ZIM_RETURN_IF_NULL(otherSupport);

  // The other support is extended over the part of the face that its track edge covers.
  ZIMFace* face = ZIMCast<ZIMFace>(otherSupport->GetSuppCell());
  ZIMEdge* track = ZIMCast<ZIMEdge>(section->GetTrack(otherPosition));
  // Without a face or a track edge the support is still used, just not extended.
  if (face && track) otherSupport->SetExtension(TrackBoxWithFaceLimits(*track, *face, *section, otherPosition));
  // Each support goes to the list of its own position, as the section search reads them.
  ZIM_RETURN_IF_NULL(inPosition >= 1 && inPosition <= 2 && otherPosition >= 1 && otherPosition <= 2);
  for (ZIMListPtrZIMTopRibSupport& supports : _SupportsFromRib) supports.RemoveAll();
  // Positions count from 1 and the array from 0. The slots thus follow the support positions,
  // whichever of the two is in.
  _SupportsFromRib[inPosition - 1].Append(inSupport);
  _SupportsFromRib[otherPosition - 1].Append(otherSupport);
  for (const ZIMListPtrZIMTopRibSupport& supports : _SupportsFromRib) oSupports.Append(ZIMRibStartList(supports));
}

// Cuts the range into runs of sections in on one support and keeps the run that continues best
// towards both ends. When the choice is unclear, ioStart and ioEnd are left as they came.
void ZIMFilletEdge::SelectBestShiftedTrack(ZIMBlendRib* iRibbon, int& ioStart, int& ioEnd) {
  ZIM_RETURN_IF_NULL(iRibbon && iRibbon->GetMacroTool());
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_R17SP2, GetSoftwareConfiguration(),
                "ZIMFilletEdge::SelectBestShiftedTrack according to Fillet_R17SP2"))
    return;
  if (ioStart < 1 || ioEnd > iRibbon->GetSize()) return;
  ZIMTopRibMacroTool& macroTool = *iRibbon->GetMacroTool();

  // Runs of consecutive sections that are in on the same support.
  struct Run {
    int first;
    int last;
    int support;
  };
  std::vector<Run> runs;
  int previous = 0;
  for (int index = ioStart; index <= ioEnd; ++index) {
    const int support = InSupport(macroTool, *iRibbon->GetNuplet(index));
    // A section in on several supports belongs to no single run, so the selection is abandoned.
    if (support < 0) return;
    if (support != 0 && support == previous)
      runs.back().last = index;
    else if (support != 0)
      runs.push_back({index, index, support});
    // Storing 0 for a section in on no support makes a gap end the run. Supports 1, 1, 0, 1, 2
    // give three runs: 1 to 2, 4 alone and 5 alone.
    previous = support;
  }
  const int nbRuns = static_cast<int>(runs.size());
  if (nbRuns <= 1) return;

  // A run scores by the candidates that continue it on its own support, towards each end.
  const auto hasCandidateOn = [&](int iDir, int iIndex, int iSupport) {
    ZIMTopRibNupletCand* candidates =
        iRibbon->GetSupportCandidates(iDir, ZIMTopRibPropagation::kNormal, iRibbon->GetNuplet(iIndex), false);
    return candidates && candidates->GetNbSupportCandidates(iSupport) > 0;
  };
  std::vector<int> scores(nbRuns, 0);
  for (int run = 1; run <= nbRuns; ++run) {
    const Run& current = runs[run - 1];
    // A run earns the number of runs before it if it continues backward, and the number after it
    // if it continues forward. Among three runs, the first can earn 2 going forward, the middle 1
    // each way, and the last 2 going backward.
    if (hasCandidateOn(kBackward, current.first, current.support)) scores[run - 1] += run - 1;
    if (hasCandidateOn(kForward, current.last, current.support)) scores[run - 1] += nbRuns - run;
  }
  // A score is at most nbRuns - 1, so the descent starts high enough to meet the best one first.
  for (int score = 2 * nbRuns; score >= 0; --score) {
    const int holders = static_cast<int>(std::count(scores.begin(), scores.end(), score));
    if (holders == 0) continue;
    // A tie for the best score gives no reason to prefer one run. Scores 2, 0, 1 select the first
    // run, while 2, 2, 0 leave the range unchanged.
    if (holders > 1) return;
    const Run& chosen = runs[std::find(scores.begin(), scores.end(), score) - scores.begin()];
    ioStart = chosen.first;
    ioEnd = chosen.last;
    return;
  }
}

// ---- Location and iso-topological matchings of an initial ribbon

void ZIMFilletEdge::LocalConfusionUpdate(ZIMBlendRib* iRibbon) {
  if (!iRibbon) ThrowRibbonInternalError();
  // A single section, or a ribbon without an effective part, is left as it is.
  if (iRibbon->GetSize() <= 1 || iRibbon->GetStartOfRib() == 0 || iRibbon->GetEndOfRib() == 0) return;
  if (ZIMFILTraceOn) TraceLocations(*iRibbon, "before");
  iRibbon->UpdateLocation();
  if (ZIMFILTraceOn) TraceLocations(*iRibbon, "after");
}

// Sets the iso-topological matchings of a ribbon that has a section in. The effective sections
// only decide whether and how this is done; the update itself may cover the whole ribbon.
void ZIMFilletEdge::UpdateIsoTopoSpecmatchings(ZIMTopRib* iRibbon) {
  ZIMBlendRib* ribbon = iRibbon ? iRibbon->GetAsBlendRib() : nullptr;
  ZIM_RETURN_IF_NULL(ribbon && ribbon->GetMacroTool() && _Ribbon && _Ribbon->GetSA());
  if (!ribbon->HasNupletIn()) return;
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_NewNotches_Three, GetSoftwareConfiguration(),
                "ZIMFilletEdge::UpdateIsoTopoSpecmatchings"))
    return;
  ZIMListPtrZIMTopRibNuplet effective;
  // The lower bound of 1 keeps the list empty when the start is 0.
  for (int index = ribbon->GetStartOfRib(); index >= 1 && index <= ribbon->GetEndOfRib(); ++index)
    effective.Append(ribbon->GetNuplet(index));
  const bool isConnex = HasConnexIn(effective);
  if (!HasIsotopoMatchingSet(effective)) return;

  // When the sections in are not connected, every section of the ribbon is evaluated again against
  // the chain of edges, even outside the effective part. When they are connected, the matching is
  // simply set on the effective part.
  if (!isConnex) {
    ribbon->SetIsoTopoNeeded();
    ZIMListPtrZIMEdge chain = _Ribbon->GetSA()->GetEdges();
    ZIMRawCollPV sections(ribbon->GetNupletList());
    const bool isClosed = _Ribbon->IsClosed();
    for (int index = 1; index <= ribbon->GetSize(); ++index) {
      ZIMBlendNuplet* section = ToBlendNuplet(ribbon->GetNuplet(index));
      ZIM_RETURN_IF_NULL(section);
      section->UpdateIsoTopoSpecmatchings(&chain, &sections, 1, ribbon->GetSize(), isClosed,
                                          ribbon->IsAdjacentModeOfInit());
    }
  } else {
    ForceIsoTopoSpecMatching(ribbon);
  }
  if (ZIMQRXActivateDebug* debug = GetTopRibDebug(kIsotopoDebugChannel)) {
    ribbon->ShowTrackWithIsotopoMatching();
    _Ribbon->Show(GetFactory(), debug, nullptr);
    DebugStop(kIsotopoDebugChannel, "Absorbtion Debug Initial ribbon");
  }
}

// Sets the matching without evaluating it, so the caller must already know that it holds. A
// section that is not of the blend kind stops the loop, and those before it keep the setting.
void ZIMFilletEdge::ForceIsoTopoSpecMatching(ZIMBlendRib* iRibbon) {
  ZIM_RETURN_IF_NULL(iRibbon);
  for (int index = iRibbon->GetStartOfRib(); index >= 1 && index <= iRibbon->GetEndOfRib(); ++index) {
    ZIMBlendNuplet* section = ToBlendNuplet(iRibbon->GetNuplet(index));
    ZIM_RETURN_IF_NULL(section);
    section->SetIsoTopoSpecMatching();
  }
}
