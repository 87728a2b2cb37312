// The analysis of candidate initial sections of an edge fillet: which package of a list of sections is a valid start.

#include <algorithm>
#include <cmath>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/operator/ZIMFilletEdge.h"
#include "fillet/operator/fillet_edge_sections.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMTolerance.h"
#include "relimitation/parting/ZIMParting.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/model/ribbon_types.h"
#include "ribbon/utilities/nuplet_supports.h"
#include "ribbon/utilities/package_sorting.h"
#include "topops/ZIMTopPropagationEdge.h"

namespace {

/// A parting with more rolling supports than that cannot be followed by the analysis.
constexpr int kMaxRollingSupportsUnderParting = 4;

bool IsOut(ZIMTopRibNuplet& iSection) { return (iSection.GetGlobalSolType() & kSolOut) != 0; }

bool HasConfusedRange(const ZIMFilletPaquage& iPackage) {
  return iPackage.FirstConfused != 0 && iPackage.FirstConfused <= iPackage.LastConfused;
}

/// Whether the section matches the edge iso-topologically: alone below the enhanced level, else among the sections
/// ioFirst to ioLast, which the match may move, and from a level on with the specifications on the supports in the
/// fillet's adjacent mode. A match is marked on the section while the specifications are not on the supports.
bool MatchesIsoTopologically(ZIMBlendNuplet* iSection, ZIMEdge* iEdge, ZIMRawCollPV& ioSections, int& ioFirst,
                             int& ioLast, bool iEnhancedIso, bool iIsoOnSupports, bool iAdjacentMode) {
  bool isIso = false;
  if (!iEnhancedIso) {
    isIso = iSection->EdgeMatchingTopo(iEdge, nullptr, nullptr, nullptr, nullptr, false, false, false);
  } else if (!iIsoOnSupports) {
    isIso = iSection->EdgeMatchingTopo(iEdge, &ioSections, &ioFirst, &ioLast, nullptr, false, false, false);
  } else {
    bool outFlag = false;
    isIso = iSection->EdgeMatchingTopo(iEdge, &ioSections, &ioFirst, &ioLast, &outFlag, true, iAdjacentMode, false);
  }
  if (isIso && !iIsoOnSupports) iSection->SetIsoTopoSpecMatching();
  return isIso;
}

/// Updates the location of the sections iFirst to iLast; false at a section that is no blend section. An error that
/// the filtered flush takes leaves the section as it is.
bool UpdateLocations(ZIMListPtrZIMTopRibNuplet& ioSections, int iFirst, int iLast) {
  for (int index = std::max(iFirst, 1); index <= std::min(iLast, ioSections.Size()); ++index) {
    ZIMBlendNuplet* section = ToBlendNuplet(ioSections[index]);
    ZIM_RETURN_IF_NULL(section, false);
    try {
      section->UpdateLocation();
    } catch (const ZIMError& error) {
      if (!ZIMTopRibObject::FilteredFlush(error)) throw;
    }
  }
  return true;
}

/// The sections iFirst to iLast of the list, those outside it left out.
ZIMListPtrZIMTopRibNuplet Part(const ZIMListPtrZIMTopRibNuplet& iSections, int iFirst, int iLast) {
  ZIMListPtrZIMTopRibNuplet part;
  for (int index = std::max(iFirst, 1); index <= std::min(iLast, iSections.Size()); ++index)
    part.Append(iSections[index]);
  return part;
}

}  // namespace

// ---- Entry

int ZIMFilletEdge::RibbonAnalysis(ZIMListPtrZIMEdge& iEdges, int iNbLists, ZIMListPtrZIMTopRibNuplet& iSections,
                                  int iFirst, int iLast, double& ioInDistance, double& ioOutDistance,
                                  SolutionRange& oRange, bool iInterferenceCheck, bool iIsoTest, bool* oInterference,
                                  bool* oBlocked) {
  if (iIsoTest &&
      HasLevel(ZIMQRXVersionLevel_Fillet_IsotopoOverGeoTest, GetSoftwareConfiguration(), "Fillet_IsotopoOverGeoTest")) {
    // Iso-topological matches alone are tried first.
    const int result = RibbonAnalysisLow(iEdges, iNbLists, iSections, iFirst, iLast, ioInDistance, ioOutDistance,
                                         oRange, iInterferenceCheck, iIsoTest, oInterference, oBlocked, true);
    if (result != kNoSolution) return result;
  }
  return RibbonAnalysisLow(iEdges, iNbLists, iSections, iFirst, iLast, ioInDistance, ioOutDistance, oRange,
                           iInterferenceCheck, iIsoTest, oInterference, oBlocked, false);
}

int ZIMFilletEdge::RibbonAnalysis(ZIMEdge* iEdge, int iNbLists, ZIMListPtrZIMTopRibNuplet& iSections, int iFirst,
                                  int iLast, double& ioInDistance, double& ioOutDistance, SolutionRange& oRange,
                                  bool iInterferenceCheck, bool iIsoTest, bool* oInterference, bool* oBlocked) {
  ZIMListPtrZIMEdge edges;
  if (iEdge) edges.Append(iEdge);
  return RibbonAnalysis(edges, iNbLists, iSections, iFirst, iLast, ioInDistance, ioOutDistance, oRange,
                        iInterferenceCheck, iIsoTest, oInterference, oBlocked);
}

int ZIMFilletEdge::RibbonAnalysisLow(ZIMListPtrZIMEdge& iEdges, int iNbLists, ZIMListPtrZIMTopRibNuplet& iSections,
                                     int iFirst, int iLast, double& ioInDistance, double& ioOutDistance,
                                     SolutionRange& oRange, bool iInterferenceCheck, bool iIsoTest, bool* oInterference,
                                     bool* oBlocked, bool iIsoOnly) {
  oRange = {iFirst, iLast, 0, 0};
  if (iEdges.IsEmpty() || iSections.IsEmpty()) return kNoSolution;
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();

  if (HasLevel(ZIMQRXVersionLevel_Fillet_R17SP3, config, "ZIMFilletEdge::RibbonAnalysisLow location") &&
      !UpdateLocations(iSections, iFirst, iLast))
    return kNoSolution;

  AnalysisState state;
  state.edges = &iEdges;
  state.nbLists = iNbLists;
  state.sections = &iSections;
  state.packages = SortListOfNuplets(iSections, iFirst, iLast, state.lastPackage, state.nbInPackages, state.inPackage);
  if (ZIMFILTraceOn)
    ZIMQRXOutput::GetOut() << "ZIMFilletEdge::RibbonAnalysis Total des solutions : " << iNbLists << "\n";
  state.lastPackage = std::min(state.lastPackage, static_cast<int>(state.packages.size()) - 1);
  state.bestDistance = ioInDistance;
  state.bestSecondDistance = ioOutDistance;
  state.entryFirstDistance = ioInDistance;
  state.entrySecondDistance = ioOutDistance;
  state.range = oRange;
  state.interferenceCheck = iInterferenceCheck;
  state.isoTest = iIsoTest;
  state.isoOnly = iIsoOnly;
  ZIMTopRibNuplet* first = iSections.First();
  if (!first || !first->HasTool()) ThrowRibbonInternalError();
  state.guideMode = first->GetTool()->GetNbGuideSupp() != 0;
  state.resolution = GetFactory() ? GetFactory()->GetResolution() : ZIMGetDefaultTolerance().GetResolution();
  state.interference = oInterference;
  state.blocked = oBlocked;

  int result = FindValidInSolution(state);
  if (result == kNoSolution) result = FindValidConfusedSolution(state);

  result = ForceLonePackage(state, result, iFirst, iLast);
  if (result == kInSolution) MarkMatchingRange(state, iIsoTest);

  ioInDistance = state.bestDistance;
  ioOutDistance = state.bestSecondDistance;
  oRange = state.range;
  return result;
}

// At the oldest levels, a lone package of sections in is forced when it also has a confused range.
int ZIMFilletEdge::ForceLonePackage(AnalysisState& ioState, int iResult, int iFirst, int iLast) {
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  if (HasLevel(ZIMQRXVersionLevel_Fillet_R17SP1, config, "ZIMFilletEdge::RibbonAnalysisLow forced package") ||
      ioState.inPackage < 0 || ioState.inPackage >= static_cast<int>(ioState.packages.size()))
    return iResult;
  const bool loneIn =
      iResult == kNoSolution && ioState.nbInPackages == 1 && ioState.nbLists == 1 && ioState.chosenPackage < 0;
  const bool loneConnex = HasLevel(ZIMQRXVersionLevel_Fillet_ForceUniqueConnexInPartSelection, config,
                                   "ZIMFilletEdge::RibbonAnalysisLow unique connex") &&
                          iResult == kConfusedSolution && ioState.lastPackage == 1 && ioState.nbInPackages == 1 &&
                          ioState.nbLists == 1 && ioState.chosenPackage >= 0 &&
                          HasConnexIn(Part(*ioState.sections, iFirst, iLast));
  const ZIMFilletPaquage& package = ioState.packages[ioState.inPackage];
  if ((!loneIn && !loneConnex) || !HasConfusedRange(package)) return iResult;
  ioState.range = {package.First, package.Last, package.FirstIn, package.LastIn};
  ioState.chosenPackage = ioState.inPackage;
  return kInSolution;
}

void ZIMFilletEdge::MarkMatchingRange(AnalysisState& ioState, bool iIsoTest) {
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMListPtrZIMTopRibNuplet& sections = *ioState.sections;
  SolutionRange& range = ioState.range;
  if (HasLevel(ZIMQRXVersionLevel_Fillet_IsotopoSpecsOnSupports, config, "Fillet_ForceNewIsotopoInPartSelection") &&
      iIsoTest && !HasConnexIn(Part(sections, range.start, range.end)) &&
      HasIsotopoMatchingSet(Part(sections, range.matchStart, range.matchEnd))) {
    // Narrow the matching range to the sections whose supports match the chain iso-topologically.
    int firstMatching = 0;
    int lastMatching = 0;
    for (int index = std::max(range.matchStart, 1); index <= std::min(range.matchEnd, sections.Size()); ++index) {
      ZIMBlendNuplet* section = ToBlendNuplet(sections[index]);
      if (!section || section->IsNewIsoTopoSpecMatching(section->GetSplitWithMoreThanOneFace(
                          ZIMTopRibNuplet::kCombinedSupports)) != ZIMBlendNuplet::kIsoTopoMatching)
        continue;
      if (firstMatching == 0) firstMatching = index;
      lastMatching = index;
    }
    if (firstMatching != 0) range.matchStart = firstMatching;
    if (lastMatching != 0) range.matchEnd = lastMatching;
  }
  const auto mark = [&](int iIndex) {
    if (ZIMBlendNuplet* section = ToBlendNuplet(sections[iIndex]))
      section->SetSpecMatching(ioState.bestDistance, ioState.bestSecondDistance);
  };
  for (int index = std::max(range.matchStart, 1); index <= std::min(range.matchEnd, sections.Size()); ++index)
    mark(index);
  while (range.matchEnd >= 1 && range.matchEnd < std::min(range.end, sections.Size()) &&
         IsSectionIn(sections[range.matchEnd + 1]))
    mark(++range.matchEnd);
  while (range.matchStart > std::max(range.start, 1) && range.matchStart <= sections.Size() &&
         IsSectionIn(sections[range.matchStart - 1]))
    mark(--range.matchStart);
}

// ---- The search among the sections in

namespace {

void TracePackages(const std::vector<ZIMFilletPaquage>& iPackages, int iLastPackage) {
  if (!ZIMFILTraceOn) return;
  ZIMQRXOutput::GetOut() << "ZIMRibInit::RibbonAnalysis liste des paquets\n";
  for (int k = 0; k <= iLastPackage; ++k)
    ZIMQRXOutput::GetOut() << "paquet no  " << k << " first " << iPackages[k].First << " last " << iPackages[k].Last
                           << " firstIn " << iPackages[k].FirstIn << " lastIn " << iPackages[k].LastIn << "\n";
}

/// Whether the package keeps a section, in or confused, on the side of the parting that stays.
bool KeepsPartingSide(ZIMListPtrZIMTopRibNuplet& iSections, const ZIMFilletPaquage& iPackage) {
  for (int j = std::max(iPackage.First, 1); j <= iPackage.Last; ++j) {
    ZIMBlendNuplet* section = ToBlendNuplet(iSections[j]);
    if (!section || (section->GetGlobalTypeVsParting() & kPartingOut) != 0) continue;
    if (IsSectionIn(section) ||
        (!IsOut(*section) && section->IsInOrConfused(ZIMTopRibNuplet::kAllSupports, nullptr, false)))
      return true;
  }
  return false;
}

}  // namespace

/// One in-solution search: the switches that the software levels set, and whether a section was found. Each section
/// in is weighed against each edge of the chain; the best distances and the chosen range live in the analysis state.
class ZIMFilletEdge::InSearch {
 public:
  InSearch(ZIMFilletEdge& ioOwner, AnalysisState& ioState);

  /// The passes over the packages; false when a null section ends the search with nothing.
  bool Run();

  bool found = false;

 private:
  /// How the walk goes on after a package.
  enum class Step { kNextPackage, kDone, kNullSection };
  /// The first pass, and the second, where the level allows it, when the first chose nothing.
  static constexpr int kFirstPass = 0;
  static constexpr int kSecondPass = 1;

  Step SearchPackage(int iPass, int iPackage);
  /// Whether a section in the package interferes with the chain; the caller's flag takes the answer.
  bool PackageInterferes(const ZIMFilletPaquage& iPackage);
  /// Whether the section matches the edge iso-topologically; a match is marked on the section at the older levels.
  bool MatchesIsoTopologically(ZIMBlendNuplet* iSection, ZIMEdge* iEdge, ZIMFilletPaquage& ioPackage);
  /// Weighs section iIndex of package iPackage against one edge; the distances carry over from edge to edge.
  void WeighOnEdge(int iPass, int iPackage, int iIndex, ZIMBlendNuplet* iSection, ZIMEdge* iEdge,
                   bool iPackageInterferes, double& ioDistance, double& ioSecondDistance);
  /// Guide mode, where the second distances differ beyond the tolerance: the second distance decides alone.
  void WeighBySecondDistance(int iPackage, int iIndex, double iDistance, double iSecondDistance);
  void WeighByDistance(int iPackage, int iIndex, double iDistance, bool iIsIso);
  /// Package iPackage is chosen, its range matching at section iMatch alone.
  void Choose(int iPackage, int iMatch);

  ZIMFilletEdge& owner;
  AnalysisState& state;
  ZIMListPtrZIMTopRibNuplet& sections;
  std::vector<ZIMFilletPaquage>& packages;
  ZIMRawCollPV sectionsAsRaw;

  bool anyConfusedFromStart = false;
  bool ownConfusedRange = false;
  bool checksPackages = false;
  bool keepEdgesFirst = false;
  bool enhancedIso = false;
  bool isoOnSupports = false;
  bool secondPass = false;
};

int ZIMFilletEdge::FindValidInSolution(AnalysisState& ioState) {
  ioState.chosenPackage = -1;
  TracePackages(ioState.packages, ioState.lastPackage);

  const bool followsParting = _Parting && HasLevel(ZIMQRXVersionLevel_Fillet_InitWithLimiting,
                                                   GetSoftwareConfiguration(), "ZIMFilletEdge::FindValidInSolution");
  const double entryDistance = ioState.bestDistance;
  const double entrySecondDistance = ioState.bestSecondDistance;
  const double entryBound = ioState.entrySecondDistance;
  if (followsParting) {
    ZIM_RETURN_IF_NULL(_MacroTool, kNoSolution);
    const int nbRolling = _MacroTool->GetNbRollingSupp();
    if (nbRolling > kMaxRollingSupportsUnderParting) ThrowInternalError(kCodeBadSupportIndex);
    for (int rank = 1; rank <= nbRolling; ++rank)
      _Parting->UpdatePartingTypesOfNuplets(*ioState.sections, _MacroTool->GetPosRolling(rank));
  }

  InSearch search(*this, ioState);
  if (!search.Run()) return kNoSolution;

  if (search.found && followsParting && ioState.chosenPackage >= 0 &&
      !KeepsPartingSide(*ioState.sections, ioState.packages[ioState.chosenPackage])) {
    // A solution that keeps nothing on the side of the parting that stays is none: the distances go back.
    search.found = false;
    ioState.bestDistance = entryDistance;
    ioState.bestSecondDistance = entrySecondDistance;
    ioState.entrySecondDistance = entryBound;
  }
  return search.found ? kInSolution : kNoSolution;
}

ZIMFilletEdge::InSearch::InSearch(ZIMFilletEdge& ioOwner, AnalysisState& ioState)
    : owner(ioOwner),
      state(ioState),
      sections(*ioState.sections),
      packages(ioState.packages),
      sectionsAsRaw(*ioState.sections) {
  ZIMSoftwareConfiguration* config = owner.GetSoftwareConfiguration();
  anyConfusedFromStart =
      HasLevel(ZIMQRXVersionLevel_Fillet_R18SP3, config, "ZIMFilletEdge::FindValidInSolution confused range") &&
      std::any_of(packages.begin(), packages.begin() + (state.lastPackage + 1), HasConfusedRange);
  ownConfusedRange =
      !HasLevel(ZIMQRXVersionLevel_Fillet_R18SP3, config, "ZIMFilletEdge::FindValidInSolution confused range") &&
      HasLevel(ZIMQRXVersionLevel_Fillet_InitialChoiceOfShiftedTracks, config,
               "ZIMFilletEdge::FindValidInSolution shifted tracks");
  checksPackages = state.interferenceCheck && HasLevel(ZIMQRXVersionLevel_Fillet_InitWithoutInterference, config,
                                                       "ZIMFilletEdge::FindValidInSolution interference");
  keepEdgesFirst = HasLevel(ZIMQRXVersionLevel_Fillet_R18SP1, config, "ZIMFilletEdge::FindValidInSolution");
  enhancedIso = HasLevel(ZIMQRXVersionLevel_Fillet_IsotopologicalInitEnhancement, config,
                         "ZIMFilletEdge::FindValidInSolution iso");
  isoOnSupports = HasLevel(ZIMQRXVersionLevel_Fillet_IsotopoSpecsOnSupports, config,
                           "ZIMFilletEdge::FindValidInSolution iso supports");
  secondPass = owner._AdjacentMode && HasLevel(ZIMQRXVersionLevel_Fillet_NewInitialisationOfShiftedTracks_3, config,
                                               "ZIMFilletEdge::FindValidInSolution second pass");
}

bool ZIMFilletEdge::InSearch::Run() {
  // The second pass, where the level allows it, looks again when the first chose nothing.
  for (int pass = kFirstPass; pass <= kSecondPass; ++pass) {
    if (pass == kSecondPass && (!secondPass || state.chosenPackage >= 0)) break;
    for (int k = 0; k <= state.lastPackage; ++k) {
      if (state.nbInPackages == 1 && k != state.inPackage) continue;
      const Step step = SearchPackage(pass, k);
      if (step == Step::kNullSection) return false;
      if (step == Step::kDone || (state.nbInPackages == 1 && state.chosenPackage >= 0)) return true;
    }
  }
  return true;
}

ZIMFilletEdge::InSearch::Step ZIMFilletEdge::InSearch::SearchPackage(int iPass, int iPackage) {
  ZIMFilletPaquage& package = packages[iPackage];
  const bool packageInterferes = PackageInterferes(package);
  const bool confusedFlag = anyConfusedFromStart || (ownConfusedRange && HasConfusedRange(package));
  for (int j = std::max(package.FirstIn, 1); j <= package.LastIn; ++j) {
    ZIMBlendNuplet* section = ToBlendNuplet(sections[j]);
    ZIM_RETURN_IF_NULL(section, Step::kNullSection);
    if (IsOut(*section)) continue;
    if (state.nbInPackages == 1 && state.nbLists == 1 && !confusedFlag) {
      // The one package in of the one solution is taken as it stands.
      state.chosenPackage = iPackage;
      state.range = {package.First, package.Last, package.FirstIn, package.LastIn};
      found = true;
      return Step::kDone;
    }
    double distance = ZIMdoubleMax;
    double secondDistance = ZIMdoubleMax;
    for (ZIMEdge* edge : *state.edges)
      WeighOnEdge(iPass, iPackage, j, section, edge, packageInterferes, distance, secondDistance);
  }
  return Step::kNextPackage;
}

bool ZIMFilletEdge::InSearch::PackageInterferes(const ZIMFilletPaquage& iPackage) {
  if (!checksPackages) return false;
  bool interferes = false;
  for (int j = std::max(iPackage.FirstIn, 1); j <= iPackage.LastIn && !interferes; ++j) {
    ZIMBlendNuplet* section = ToBlendNuplet(sections[j]);
    interferes = section && owner.IsInterferingWithSA(section, keepEdgesFirst, false, state.blocked);
  }
  if (state.interference) *state.interference = interferes;
  return interferes;
}

bool ZIMFilletEdge::InSearch::MatchesIsoTopologically(ZIMBlendNuplet* iSection, ZIMEdge* iEdge,
                                                      ZIMFilletPaquage& ioPackage) {
  return ::MatchesIsoTopologically(iSection, iEdge, sectionsAsRaw, ioPackage.FirstIn, ioPackage.LastIn, enhancedIso,
                                   isoOnSupports, owner._AdjacentMode);
}

void ZIMFilletEdge::InSearch::WeighOnEdge(int iPass, int iPackage, int iIndex, ZIMBlendNuplet* iSection, ZIMEdge* iEdge,
                                          bool iPackageInterferes, double& ioDistance, double& ioSecondDistance) {
  // Iso-topological matching is tried on the first pass only; the geometric match is the fallback.
  const bool isIso =
      state.isoTest && iPass == kFirstPass && MatchesIsoTopologically(iSection, iEdge, packages[iPackage]);
  if (!isIso) {
    if (state.isoOnly) return;
    if (!iSection->EdgeMatching(iEdge, ioDistance, ioSecondDistance, iPass == kSecondPass)) return;
  }
  if (state.interferenceCheck &&
      (iPackageInterferes || owner.IsInterferingWithSA(iSection, keepEdgesFirst, false, state.blocked)))
    return;
  if (state.guideMode && std::abs(ioSecondDistance - state.bestSecondDistance) >
                             owner.GetSecondDistanceTolerance(state, ioSecondDistance)) {
    WeighBySecondDistance(iPackage, iIndex, ioDistance, ioSecondDistance);
    return;
  }
  WeighByDistance(iPackage, iIndex, ioDistance, isIso);
}

void ZIMFilletEdge::InSearch::WeighBySecondDistance(int iPackage, int iIndex, double iDistance,
                                                    double iSecondDistance) {
  if (iSecondDistance >= state.bestSecondDistance) return;
  if (iSecondDistance < state.entrySecondDistance) {
    if (state.chosenPackage < 0) {
      Choose(iPackage, iIndex);
    } else {
      state.range.end = packages[iPackage].Last;
      state.range.matchEnd = iIndex;
    }
  }
  state.bestSecondDistance = iSecondDistance;
  state.bestDistance = iDistance;
  found = true;
}

void ZIMFilletEdge::InSearch::WeighByDistance(int iPackage, int iIndex, double iDistance, bool iIsIso) {
  if (state.chosenPackage < 0 && (iDistance < state.bestDistance || iIsIso)) {
    Choose(iPackage, iIndex);
  } else if (iDistance <= state.bestDistance + state.resolution || iIsIso) {
    state.range.end = packages[iPackage].Last;
    state.range.matchEnd = iIndex;
  }
  if (iDistance < state.bestDistance || iIsIso) {
    state.bestDistance = iDistance;
    found = true;
  }
}

void ZIMFilletEdge::InSearch::Choose(int iPackage, int iMatch) {
  const ZIMFilletPaquage& package = packages[iPackage];
  state.chosenPackage = iPackage;
  state.range = {package.First, package.Last, iMatch, iMatch};
}

// ---- The search among the confused sections

class ZIMFilletEdge::ConfusedSearch {
 public:
  ConfusedSearch(ZIMFilletEdge& ioOwner, AnalysisState& ioState);

  /// The walk over the packages until one is chosen: kConfusedSolution when a section matched an edge and the
  /// distances accepted it, else kNoSolution, which a null section answers too.
  int Run();

 private:
  /// Weighs the sections of the package that has a confused range and does not interfere; false at a null section.
  bool SearchPackage(int iPackage);
  /// Whether a section in the package interferes with the chain, at the newer level; the caller's flag takes it.
  bool PackageInterferes(const ZIMFilletPaquage& iPackage);
  /// Whether section iIndex is weighed: not an out-section at an end of the confused range, nor, at the older level,
  /// interfering with the chain. One that is not, at an end of the confused range, narrows the range.
  bool IsWeighed(ZIMFilletPaquage& ioPackage, int iIndex, ZIMBlendNuplet* iSection);
  /// Weighs section iIndex against the chain's edges up to the first that it matches and that the distances accept;
  /// the distances carry over from edge to edge.
  void WeighOnEdges(int iPackage, int iIndex, ZIMBlendNuplet* iSection);
  /// Whether the section matches the edge iso-topologically; a match is marked on the section at the older levels.
  bool MatchesIsoTopologically(ZIMBlendNuplet* iSection, ZIMEdge* iEdge, const ZIMFilletPaquage& iPackage);
  /// Whether the distances of the section's match accept it; they choose the package, or widen the chosen range, on
  /// the way. In guide mode, where the second distances differ beyond the tolerance, the second distance decides.
  bool Accepts(int iPackage, int iIndex, bool iIsIso, double iDistance, double iSecondDistance);
  /// Package iPackage is chosen with its confused range.
  void Choose(int iPackage);

  ZIMFilletEdge& owner;
  AnalysisState& state;
  ZIMListPtrZIMTopRibNuplet& sections;
  ZIMRawCollPV sectionsAsRaw;
  bool keepEdgesFirst = false;
  bool newShiftedTracks = false;
  bool enhancedIso = false;
  bool isoOnSupports = false;
  /// The state's distances at entry, which this search leaves as they are.
  double entryDistance = 0.;
  double bestDistance = 0.;
  double bestSecondDistance = 0.;
  int result = kNoSolution;
};

ZIMFilletEdge::ConfusedSearch::ConfusedSearch(ZIMFilletEdge& ioOwner, AnalysisState& ioState)
    : owner(ioOwner), state(ioState), sections(*ioState.sections), sectionsAsRaw(*ioState.sections) {
  ZIMSoftwareConfiguration* config = owner.GetSoftwareConfiguration();
  keepEdgesFirst = HasLevel(ZIMQRXVersionLevel_Fillet_R18SP1, config, "ZIMFilletEdge::FindValidConfusedSolution");
  newShiftedTracks = HasLevel(ZIMQRXVersionLevel_Fillet_NewInitialisationOfShiftedTracks, config,
                              "ZIMFilletEdge::FindValidConfusedSolution shifted tracks");
  enhancedIso = HasLevel(ZIMQRXVersionLevel_Fillet_IsotopologicalInitEnhancement, config,
                         "ZIMFilletEdge::FindValidConfusedSolution iso");
  isoOnSupports = HasLevel(ZIMQRXVersionLevel_Fillet_IsotopoSpecsOnSupports, config,
                           "ZIMFilletEdge::FindValidConfusedSolution iso supports");
  entryDistance = state.entryFirstDistance;
  bestDistance = state.bestDistance;
  bestSecondDistance = state.bestSecondDistance;
}

int ZIMFilletEdge::ConfusedSearch::Run() {
  if (ZIMFILTraceOn && state.chosenPackage < 0)
    ZIMQRXOutput::GetOut() << "ZIMRibInit::RibbonAnalysis liste des paquets : 2eme essai\n"
                           << "ZIMRibInit::RibbonAnalysis recherche des confusions interessantes\n";
  for (int k = 0; k <= state.lastPackage && state.chosenPackage < 0; ++k)
    if (!SearchPackage(k)) return kNoSolution;
  return result;
}

bool ZIMFilletEdge::ConfusedSearch::SearchPackage(int iPackage) {
  ZIMFilletPaquage& package = state.packages[iPackage];
  if (ZIMFILTraceOn)
    ZIMQRXOutput::GetOut() << "paquet no  " << iPackage << " first " << package.First << " last " << package.Last
                           << " firstConfused " << package.FirstConfused << " lastConfused " << package.LastConfused
                           << "\n";
  if (!HasConfusedRange(package) || PackageInterferes(package)) return true;
  for (int j = std::max(package.First, 1); j <= package.Last; ++j) {
    ZIMBlendNuplet* section = ToBlendNuplet(sections[j]);
    ZIM_RETURN_IF_NULL(section, false);
    if (IsWeighed(package, j, section))
      WeighOnEdges(iPackage, j, section);
    else if (!HasConfusedRange(package))
      break;
  }
  return true;
}

bool ZIMFilletEdge::ConfusedSearch::PackageInterferes(const ZIMFilletPaquage& iPackage) {
  if (!newShiftedTracks || !owner.IsInterferingWithSA(sections, iPackage.First, iPackage.Last, keepEdgesFirst, nullptr))
    return false;
  if (state.interference) *state.interference = true;
  return true;
}

bool ZIMFilletEdge::ConfusedSearch::IsWeighed(ZIMFilletPaquage& ioPackage, int iIndex, ZIMBlendNuplet* iSection) {
  const bool considered =
      !(IsOut(*iSection) && (iIndex == ioPackage.FirstConfused || iIndex == ioPackage.LastConfused));
  if (considered && (newShiftedTracks || !owner.IsInterferingWithSA(iSection, keepEdgesFirst, true, nullptr)))
    return true;
  if (iIndex == ioPackage.FirstConfused)
    ++ioPackage.FirstConfused;
  else if (iIndex == ioPackage.LastConfused)
    --ioPackage.LastConfused;
  return false;
}

void ZIMFilletEdge::ConfusedSearch::WeighOnEdges(int iPackage, int iIndex, ZIMBlendNuplet* iSection) {
  double distance = ZIMdoubleMax;
  double secondDistance = ZIMdoubleMax;
  for (ZIMEdge* edge : *state.edges) {
    const bool isIso = state.isoTest && MatchesIsoTopologically(iSection, edge, state.packages[iPackage]);
    if (!isIso && (state.isoOnly || !iSection->EdgeMatching(edge, distance, secondDistance))) continue;
    if (!Accepts(iPackage, iIndex, isIso, distance, secondDistance)) continue;
    if (ZIMFILTraceOn) ZIMQRXOutput::GetOut() << "Paquet OK \n";
    iSection->SetSpecMatching(bestDistance, bestSecondDistance);
    result = kConfusedSolution;
    return;
  }
}

bool ZIMFilletEdge::ConfusedSearch::MatchesIsoTopologically(ZIMBlendNuplet* iSection, ZIMEdge* iEdge,
                                                            const ZIMFilletPaquage& iPackage) {
  // The package's range stays as it is: the match moves copies of its ends.
  int first = iPackage.First;
  int last = iPackage.Last;
  return ::MatchesIsoTopologically(iSection, iEdge, sectionsAsRaw, first, last, enhancedIso, isoOnSupports,
                                   owner._AdjacentMode);
}

bool ZIMFilletEdge::ConfusedSearch::Accepts(int iPackage, int iIndex, bool iIsIso, double iDistance,
                                            double iSecondDistance) {
  const ZIMFilletPaquage& package = state.packages[iPackage];
  SolutionRange& range = state.range;
  if (state.guideMode &&
      std::abs(iSecondDistance - bestSecondDistance) > owner.GetSecondDistanceTolerance(state, iSecondDistance)) {
    if (iSecondDistance >= bestSecondDistance) return false;
    if (iSecondDistance < state.entrySecondDistance) {
      if (state.chosenPackage < 0) {
        Choose(iPackage);
      } else {
        range.end = package.Last;
        range.matchEnd = iIndex;
      }
    }
    return true;
  }
  if (state.chosenPackage < 0 && (iDistance < entryDistance || iIsIso)) {
    Choose(iPackage);
  } else if (iDistance <= entryDistance || iIsIso) {
    range.end = package.Last;
    range.matchEnd = iIndex;
  }
  return iDistance < bestDistance || iIsIso;
}

void ZIMFilletEdge::ConfusedSearch::Choose(int iPackage) {
  const ZIMFilletPaquage& package = state.packages[iPackage];
  state.chosenPackage = iPackage;
  state.range = {package.First, package.Last, package.FirstConfused, package.LastConfused};
}

int ZIMFilletEdge::FindValidConfusedSolution(AnalysisState& ioState) { return ConfusedSearch(*this, ioState).Run(); }

double ZIMFilletEdge::GetSecondDistanceTolerance(const AnalysisState& iState, double iSecond) const {
  const double absolute = ZIMGetTolerance(GetFactory()).GetLengthEpsilon();
  const double relative = ZIMGetDefaultTolerance().GetRelativeEpsilon();
  return absolute + std::max(std::abs(iState.bestSecondDistance), std::abs(iSecond)) * relative;
}

// ---- Interference with the chain

bool ZIMFilletEdge::IsInterferingWithSA(ZIMBlendNuplet* iSection, bool iKeepEdgesFirst, bool iWholeTrack,
                                        bool* oBlocked) {
  ZIM_RETURN_IF_NULL(iSection && _Ribbon, false);
  ZIMTopPropagationEdge* propagation = _Ribbon->GetSA();
  if (!propagation) return false;
  for (ZIMEdge* edge : propagation->GetEdges()) {
    if (!iSection->IsInterferingWith(edge, iKeepEdgesFirst, iWholeTrack, oBlocked)) continue;
    if (ZIMFILTraceOn) ZIMQRXOutput::GetOut() << "Interference avec la super arete \n";
    return true;
  }
  return false;
}

bool ZIMFilletEdge::IsInterferingWithSA(ZIMListPtrZIMTopRibNuplet& iSections, int iFirst, int iLast,
                                        bool iKeepEdgesFirst, bool* oBlocked) {
  for (int index = iFirst; index >= 1 && index <= iLast && index <= iSections.Size(); ++index) {
    ZIMBlendNuplet* section = ToBlendNuplet(iSections[index]);
    if (section && IsInterferingWithSA(section, iKeepEdgesFirst, false, oBlocked)) return true;
  }
  return false;
}
