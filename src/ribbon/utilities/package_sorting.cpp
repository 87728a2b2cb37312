/*
 * Cuts a row of sections into packages, runs that gather around sections that are in, and splits
 * solutions along those cuts. SortNupletLists takes the solutions one by one, has each sorted
 * through SortSolution and SortInAndOutNuplets, then rebuilds the lists from the packages. The
 * sorting is a single pass of PackageSorter: the first section opens a package, and each later one
 * extends it or cuts it. Sections must arrive in order, because each decision rests on what the
 * current package has already seen. Section positions count from 1, package indices from 0.
 */
#include "ribbon/utilities/package_sorting.h"
#include "base/ZIMQRXOutput.h"

#include <memory>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/propagation/initial_nuplets.h"

// Read from the environment once, when the program's globals are initialised. Any value but 0
// turns on the traces here.
int ZIMFILTraceOn = ZIMMathDebug::_integerGetEnv("ZIMFilTraces");

namespace {

enum class Kind { kIn, kOut, kUndetermined };

// The out bit is tested first, so a section with both bits is out, and treating as in never
// overrides out. With iTreatAsIn, no section stays undetermined.
Kind GetKind(ZIMTopRibNuplet& iSection, bool iTreatAsIn) {
  const int type = iSection.GetGlobalSolType();
  if (type & kSolOut) return Kind::kOut;
  if (iTreatAsIn || (type & kSolIn)) return Kind::kIn;
  return Kind::kUndetermined;
}

void TraceKind(Kind iKind) {
  if (!ZIMFILTraceOn) return;
  ZIMQRXOutput::GetOut() << (iKind == Kind::kIn ? " in " : iKind == Kind::kOut ? " out " : " unknown ");
}

/// The sorting of one range: the packages made so far and what the current one has seen.
struct PackageSorter {
  PackageSorter(const ZIMListPtrZIMTopRibNuplet& iSections, int iEnd, ZIMSoftwareConfiguration* iConfig,
                bool iTreatAsIn, ZIMTopRib* iRibbon, int& ioNbIn, int& ioInPackage)
      : sections(iSections),
        end(iEnd),
        config(iConfig),
        treatAsIn(iTreatAsIn),
        ribbon(iRibbon),
        nbIn(ioNbIn),
        inPackage(ioInPackage) {}

  const ZIMListPtrZIMTopRibNuplet& sections;
  int end;
  ZIMSoftwareConfiguration* config;
  bool treatAsIn;
  ZIMTopRib* ribbon;
  // Both counters belong to the caller. The sorter adds to this one without resetting it, so the
  // caller chooses the starting value.
  int& nbIn;
  int& inPackage;

  std::vector<ZIMFilletPaquage> packages;
  // This flag and the next describe the current package only; Open resets them.
  bool hasIn = false;
  bool hasSeenUndetermined = false;
  /// The rank of the rolling support that the undetermined sections are in or confused on; 0 while unknown.
  int knownSupport = 0;

  // Gives -1 before the first package is opened.
  int GetIndex() const { return static_cast<int>(packages.size()) - 1; }
  ZIMFilletPaquage& Current() { return packages.back(); }

  bool Open(int iPosition) {
    // There can be no more packages than sections in the list; reaching that limit stops the
    // sorting.
    if (static_cast<int>(packages.size()) >= sections.Size()) {
      ZIMQRXnull();
      return false;
    }
    // The package starts and ends at this section. The zeros mean that no section in or confused
    // has been met, which is unambiguous because positions start at 1. The known support is left
    // to the callers, which treat it differently.
    packages.push_back({iPosition, iPosition, 0, 0, 0, 0});
    hasIn = false;
    hasSeenUndetermined = false;
    return true;
  }

  // Counts every section in, not every run of them, while inPackage ends as the index of the last
  // package that received one.
  void TakeIn(int iPosition, bool iIsFirst) {
    if (iIsFirst) {
      Current().FirstIn = iPosition;
      hasIn = true;
      inPackage = GetIndex();
    }
    Current().LastIn = iPosition;
    ++nbIn;
  }

  bool OpenFirst(int iPosition, ZIMTopRibNuplet& iSection) {
    knownSupport = 0;
    if (!Open(iPosition)) return false;
    const Kind kind = GetKind(iSection, treatAsIn);
    TraceKind(kind);
    if (kind == Kind::kIn) {
      TakeIn(iPosition, true);
    } else if (kind == Kind::kUndetermined) {
      knownSupport = iSection.GetSupportInOrConfused(nullptr);
      // Confused positions are noted only once a support is known; an out section or one without
      // such a support leaves them at 0.
      if (knownSupport != 0) Current().FirstConfused = iPosition;
    }
    return true;
  }

  /// False when the sorting must stop.
  bool Add(int iPosition, ZIMTopRibNuplet& iSection) {
    const Kind kind = GetKind(iSection, treatAsIn);
    TraceKind(kind);
    if (!hasIn && kind == Kind::kOut) {
      // The out sections before a run of sections in belong to the package before it as well.
      Current().Last = iPosition;
      // Neighbouring packages thus overlap on the whole stretch of out sections. For in, out, out,
      // in without a ribbon, the cut falls at 2, and position 3 then extends both packages: the
      // result is 1 to 3 and 2 to 4. An undetermined section in between ends this sharing.
      if (GetIndex() > 0 && !hasSeenUndetermined) packages[packages.size() - 2].Last = iPosition;
      return true;
    }
    if (!hasIn && kind == Kind::kIn) {
      Current().Last = iPosition;
      TakeIn(iPosition, true);
      return true;
    }
    Current().Last = iPosition;
    // The package already holds a section in here, since out sections before one were dealt with
    // above.
    if (kind == Kind::kOut) return CutIfNecessary(iPosition, true);

    if (kind == Kind::kIn) {
      TakeIn(iPosition, false);
    } else {
      hasSeenUndetermined = true;
      if (knownSupport == 0) {
        bool areAllIn = false;
        knownSupport = iSection.GetSupportInOrConfused(&areAllIn);
        if (knownSupport != 0) Current().FirstConfused = iPosition;
        // One section can be both the first and the last confused one, when it reports that all
        // its supports are in.
        if (areAllIn) Current().LastConfused = iPosition;
      } else if (const int support = iSection.GetSupportInOrConfused(nullptr);
                 support != 0 && support != knownSupport) {
        Current().LastConfused = iPosition;
      }
    }
    // From this level on, a section that is not out as a whole can still cut when it is out on one
    // support. Without a ribbon it never does, and neither does a section in, being itself the
    // last one in.
    if (HasLevel(ZIMQRXVersionLevel_FilletFaceFace_NonConnectedInit, config, "SortInAndOutNuplets") && hasIn &&
        HasOutSupport(iSection))
      return CutIfNecessary(iPosition, false);
    return true;
  }

  static bool HasOutSupport(const ZIMTopRibNuplet& iSection) {
    for (int nb = 1; nb <= iSection.GetDimension(); ++nb)
      if (iSection.GetSolType(nb, nullptr) & kSolOut) return true;
    return false;
  }

  /// Whether a ribbon could go on from the section in the direction.
  bool CanPropagate(ZIMTopRibNuplet* iSection, int iDir) const {
    ZIMTopRibNupletCand* candidates =
        ribbon->GetSupportCandidates(iDir, ZIMTopRibPropagation::kNormal, iSection, false);
    if (!candidates || !candidates->HasCandidate()) return false;
    // From this level on, a section that counts as a sort of blend nuplet needs new candidates;
    // for others, having any candidate is enough.
    return !HasLevel(ZIMQRXVersionLevel_Fillet_LongPropagation_Three, config, "CutInitIfNecessary") ||
           iSection->HasNewCandidates(iDir, ZIMTopRibNuplet::kAllSupports) || !iSection->IsSortOfBlendNuplet();
  }

  /// Cuts the package at the section when a ribbon could start on either side of it.
  bool CutIfNecessary(int iPosition, bool iIsOut) {
    // Without a ribbon to ask, or without an earlier section in, being out decides alone.
    bool cut = iIsOut;
    if (ribbon) {
      const int lastIn = Current().LastIn;
      if (lastIn >= 1 && lastIn <= iPosition - 1) {
        ZIMTopRibNuplet* last = sections[lastIn];
        // A missing section lets the sorting go on without a cut.
        ZIM_RETURN_IF_NULL(last, true);
        const bool forward = CanPropagate(last, kForward);

        ZIMTopRibNuplet* next = nullptr;
        // Looks for the next section in, within the sorted range only. If there is none, the
        // backward test is false.
        for (int position = iPosition + 1; position <= end && !next; ++position) {
          ZIMTopRibNuplet* section = sections[position];
          ZIM_RETURN_IF_NULL(section, true);
          if (GetKind(*section, treatAsIn) == Kind::kIn) next = section;
        }
        const bool backward = next && CanPropagate(next, kBackward);
        // With the level, a cut needs a later section in and a way on from at least one side.
        // Below it, the cut is dropped only when a later section in exists and both sides are
        // blocked; with none later, it is made.
        if (HasLevel(ZIMQRXVersionLevel_FilletFaceFace_NonConnectedInit, config, "CutInitIfNecessary"))
          cut = next && (forward || backward);
        else
          cut = !(!forward && next && !backward);
      }
    }
    if (!cut) return true;

    // The section closes the package and opens the next one.
    const int known = knownSupport;
    // Opening at the same position makes the section shared. It also clears hasIn, so the out
    // sections that follow take the overlapping branch in Add.
    if (!Open(iPosition)) return false;
    knownSupport =
        HasLevel(ZIMQRXVersionLevel_Fillet_NewInitialisationOfShiftedTracks, config, "CutInitIfNecessary") ? 0 : known;
    if (ZIMFILTraceOn) ZIMQRXOutput::GetOut() << " out ";
    return true;
  }
};

}  // namespace

std::optional<std::vector<ZIMFilletPaquage>> SortInAndOutNuplets(const ZIMListPtrZIMTopRibNuplet& iSections, int iStart,
                                                                 int iEnd, int& oLast, int& ioNbIn, int& ioInPackage,
                                                                 ZIMSoftwareConfiguration* iConfig, bool iTreatAsIn,
                                                                 ZIMTopRib* iRibbon) {
  oLast = -1;
  if (ZIMFILTraceOn)
    ZIMQRXOutput::GetOut() << "ZIMRibInit::SortListOfNuplets liste des nuplets"
                           << "\n"
                           << "ZIMRibInit::SortListOfNuplets start " << iStart << "\n"
                           << "ZIMRibInit::SortListOfNuplets end " << iEnd << "\n";

  PackageSorter sorter(iSections, iEnd, iConfig, iTreatAsIn, iRibbon, ioNbIn, ioInPackage);
  // A range whose start lies beyond its end gives an empty result, with oLast still -1.
  for (int position = iStart; position <= iEnd; ++position) {
    ZIMTopRibNuplet* section = iSections[position];
    if (!section) {
      ZIMQRXnull();
      return std::nullopt;
    }
    const bool goesOn = position == iStart ? sorter.OpenFirst(position, *section) : sorter.Add(position, *section);
    // Updated before the stop is checked, so that a caller who gets no result can still see how
    // far the packages went.
    oLast = sorter.GetIndex();
    if (!goesOn) return std::nullopt;
  }

  if (ZIMFILTraceOn)
    ZIMQRXOutput::GetOut() << "\n"
                           << "NumberOfPaquages : " << oLast << ", NumberOfInPaquages : " << ioNbIn << "\n\n";
  // The packages are a member of the sorter, which a plain return would copy into the result.
  return std::move(sorter.packages);
}

std::optional<std::vector<ZIMFilletPaquage>> SortInAndOutNuplets(const ZIMRawCollPV& iSections, int iStart, int iEnd,
                                                                 int& oLast, int& ioNbIn, int& ioInPackage,
                                                                 ZIMSoftwareConfiguration* iConfig, bool iTreatAsIn,
                                                                 ZIMTopRib* iRibbon) {
  ZIMListPtrZIMTopRibNuplet sections;
  // The cast from an untyped pointer checks nothing, so the collection must hold sections only.
  // Null entries are passed on and make the other overload give no result.
  for (void* section : iSections) sections.Append(static_cast<ZIMTopRibNuplet*>(section));
  return SortInAndOutNuplets(sections, iStart, iEnd, oLast, ioNbIn, ioInPackage, iConfig, iTreatAsIn, iRibbon);
}

// ---- Splitting solutions -------------------------------------------------------------------------------------------

namespace {

/// The range of the initial sections of one solution.
std::pair<int, int> GetInitialRange(const ZIMListPtrZIMTopRibNuplet& iSolution) {
  // The search for initial sections works on an array of solutions, so this one is wrapped in a
  // temporary array.
  ZIMArrayOfNupletsLists alone;
  alone.AppendSize(1);
  alone.AddNextList();
  alone.GetLastList() = iSolution;
  ZIMRawCollint starts;
  ZIMRawCollint ends;
  ZIMTopRibDetermineInitNupletList(kSolIn, alone, starts, ends, false);
  // The borrowed sections are taken out first, so that the clean-up finds none of them in the
  // temporary array.
  alone.GetLastList().RemoveAll();
  alone.Clean(false, ZIMArrayOfNupletsLists::kKeepNone);
  // Only the first range counts; 0 and 0 mean that none was found.
  return {starts.IsEmpty() ? 0 : starts.First(), ends.IsEmpty() ? 0 : ends.First()};
}

/// Sorts one solution into packages, asking a ribbon of the family for candidates when a macro tool is given.
std::optional<std::vector<ZIMFilletPaquage>> SortSolution(ZIMSoftwareConfiguration* iConfig,
                                                          ZIMListPtrZIMTopRibNuplet& ioSolution, bool iSplit,
                                                          ZIMTopRibMacroTool* iMacroTool, int& oLast, int& oNbIn) {
  std::unique_ptr<ZIMTopRib> ribbon;
  // Without a ribbon, every out section that follows one in within a package cuts it.
  if (iSplit && iMacroTool) {
    ribbon = std::make_unique<ZIMTopRib>();
    ribbon->SetMacroTool(iMacroTool);
    ribbon->SetList(ioSolution, 1, ioSolution.Size(), kForward);
  }
  int inPackage = 0;
  oNbIn = 0;
  // Everything that is not out is treated as in, so no undetermined sections occur on this path.
  // The index of the package with sections in is not needed here.
  std::optional<std::vector<ZIMFilletPaquage>> packages =
      SortInAndOutNuplets(ioSolution, 1, ioSolution.Size(), oLast, oNbIn, inPackage, iConfig, true, ribbon.get());
  if (ribbon) {
    ZIMListPtrZIMTopRibNuplet back;
    // The sections are taken back before the ribbon is destroyed, and the solution then takes the
    // list as the ribbon returns it.
    ribbon->ExtractNuplets(back);
    ribbon.reset();
    for (ZIMTopRibNuplet* section : back) Required(section);
    ioSolution = back;
  }
  // Candidates from the propagation tests are removed in both directions, also when the sorting
  // gave no result.
  for (ZIMTopRibNuplet* section : ioSolution)
    if (section) section->DeleteNupletCand(kBothDirections);
  return packages;
}

void SwapSolutions(ZIMArrayOfNupletsLists& ioSolutions, ZIMRawCollint& ioStarts, ZIMRawCollint& ioEnds, int iFirst,
                   int iSecond) {
  // A solution and its range share one index, so all three collections must be swapped together.
  std::swap(ioSolutions.GetList(iFirst), ioSolutions.GetList(iSecond));
  std::swap(ioStarts[iFirst], ioStarts[iSecond]);
  std::swap(ioEnds[iFirst], ioEnds[iSecond]);
}

/// Makes a solution of each package that holds sections in. False when the sorting must stop.
bool SplitIntoPackages(ZIMSoftwareConfiguration* iConfig, ZIMArrayOfNupletsLists& ioSolutions, ZIMRawCollint& ioStarts,
                       ZIMRawCollint& ioEnds, int iPosition, const std::vector<ZIMFilletPaquage>& iPackages) {
  // A copy is needed: the first package overwrites this list below, while later packages still
  // read their positions from it.
  const ZIMListPtrZIMTopRibNuplet sorted = ioSolutions.GetList(iPosition);
  int nbTaken = static_cast<int>(iPackages.size());
  if (!HasLevel(ZIMQRXVersionLevel_FilletFaceFace_NonConnectedInit, iConfig, "SortNupletLists")) --nbTaken;

  // Shared by all packages, so the second use of a section is noticed wherever it occurs. Packages
  // 1 to 3 and 2 to 4 give one solution with sections 1, 2, 3 and another with copies of 2 and 3
  // followed by 4.
  ZIMListPtrZIMTopRibNuplet used;
  bool isFirst = true;
  for (int index = 0; index < nbTaken; ++index) {
    const ZIMFilletPaquage& package = iPackages[static_cast<std::size_t>(index)];
    if (package.FirstIn == 0 || package.LastIn == 0) continue;
    ZIMListPtrZIMTopRibNuplet solution;
    for (int position = package.First; position <= package.Last; ++position) {
      ZIMTopRibNuplet* section = sorted[position];
      ZIM_RETURN_IF_NULL(section, false);
      if (used.Locate(section)) {
        // The section closes the package before as well: this one gets a copy.
        section = section->Clone();
        ZIM_RETURN_IF_NULL(section, false);
      } else {
        used.Append(section);
      }
      solution.Append(section);
    }

    // The old range no longer applies, since positions now count within the new, shorter list.
    const auto [start, end] = GetInitialRange(solution);
    // The first package kept replaces the solution in place and the others go to the end. If no
    // package holds a section in, the solution stays as it was.
    if (isFirst) {
      ioSolutions.GetList(iPosition) = solution;
      ioStarts[iPosition] = start;
      ioEnds[iPosition] = end;
      isFirst = false;
    } else {
      ioSolutions.AppendSize(1);
      ioSolutions.AddNextList();
      ioSolutions.GetLastList() = solution;
      ioStarts.Append(start);
      ioEnds.Append(end);
    }
  }
  return true;
}

}  // namespace

void SortNupletLists(ZIMSoftwareConfiguration* iConfig, ZIMArrayOfNupletsLists& ioSolutions, ZIMRawCollint& ioStarts,
                     ZIMRawCollint& ioEnds, bool iSplit, ZIMTopRibMacroTool* iMacroTool) {
  // The last position still to examine. It is read once, so solutions appended by a split lie
  // beyond it and are not sorted again.
  int unmoved = ioSolutions.GetNbLists();
  for (int position = 1; position <= unmoved;) {
    int last = -1;
    int nbIn = 0;
    std::optional<std::vector<ZIMFilletPaquage>> packages =
        SortSolution(iConfig, ioSolutions.GetList(position), iSplit, iMacroTool, last, nbIn);
    if (!packages) return;

    // A solution with several starts goes to the end of the part not yet examined.
    int sortedPosition = position;
    // Two sections in are enough, even side by side. With three solutions of which the first
    // qualifies, it changes places with the third, the limit drops to 2, and position 1 is
    // examined again with its new content. Each pass either advances or lowers the limit, so the
    // loop ends.
    if (nbIn > 1 && position != unmoved) {
      SwapSolutions(ioSolutions, ioStarts, ioEnds, position, unmoved);
      sortedPosition = unmoved;
      --unmoved;
    } else {
      ++position;
    }
    // Without iSplit the effect is only one of order: solutions with at most one section in come
    // first, the others after them.
    if (nbIn > 1 && iSplit && !SplitIntoPackages(iConfig, ioSolutions, ioStarts, ioEnds, sortedPosition, *packages))
      return;
  }
}
