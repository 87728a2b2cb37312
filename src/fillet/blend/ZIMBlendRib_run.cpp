// The run of a fillet ribbon: pass after pass at each end until nothing propagates, the test whether an end still has
// to propagate, and the coarse extrapolation of a ribbon that stopped short on a border.

#include <algorithm>
#include <optional>
#include <ostream>

#include "base/ZIMError.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/blend/blend_section.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "frame/ZIMRibInit.h"
#include "frame/ZIMSupContact.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topology/sharpness.h"

namespace {

inline constexpr int kRunChannel = 16;

/// Whether a section beyond the end of iDir was marked as tested for a cycle: the first one examined, or, before the
/// newer notches, any of them.
bool CycleMarkedBeyondEnd(const ZIMBlendRib& iRib, int iDir, bool iFirstOnly) {
  for (int index = iRib.GetEndNupletIndex(iDir) + iDir; iRib.HasIndex(index); index += iDir) {
    if (AsBlend(iRib.GetNuplet(index))->IsTestedForCycle(iDir)) return true;
    if (iFirstOnly) return false;
  }
  return false;
}

/// Whether a section out on support iSupport stays out once the ribbon's own chain of edges is allowed for. Out only
/// across an edge of the chain itself, the fillet still covers it: an inner edge of the chain, or an end edge that the
/// fillet's start reports as not covered.
bool StaysOutAcrossChain(ZIMBlendRib& iRib, ZIMTopRibNuplet& iSection, int iDir, int iSupport,
                         ZIMListPtrZIMEdge& iChainEdges) {
  ZIMSupContact contact;
  iSection.GetSupContact(-iDir, ZIMTopRibPropagation::kNormal, iSupport, &contact);
  auto* link = ZIMCast<ZIMEdge>(contact.GetLinkCell());
  const int position = contact.IsOnBorder() && link ? iChainEdges.Locate(link) : 0;
  if (position > 1 && position < iChainEdges.Size()) return false;
  if (position == 0) return true;
  ZIMBlendMacroTool* blendMacroTool = iRib.GetBlendMacroTool();
  ZIMRibInit* init = blendMacroTool ? blendMacroTool->GetBlendInit() : nullptr;
  return !(init && init->IsCovered(iDir, &iRib) == ZIMRibInit::kNotCovered);
}

/// What the supports of an end section tell: with long propagation, whether every rolling support lies on a free
/// border, and whether every one lies on a sharp border without new candidates, both tested first on the first rolling
/// support, whose tests are kept; whether no support or every support is out, and whether one in is infinite.
struct EndSupports {
  bool allOnFreeBorder = true;
  bool allOnSharpBorder = true;
  bool noneOut = true;
  bool allOut = true;
  bool infiniteIn = false;
  ZIMBlendRib::EndBorderTests first;
};

/// The supports of the end section towards iDir, rolling ones and faces; a support out that an edge of the chain
/// (iChainEdges, when given) covers still counts as in.
EndSupports SurveyEndSupports(ZIMBlendRib& iRib, ZIMTopRibNuplet& iSection, int iDir, bool iIsLong,
                              ZIMListPtrZIMEdge* iChainEdges) {
  EndSupports survey;
  for (int support = 1; support <= iSection.GetDimension(); ++support) {
    ZIMTopRibSupport* supp = iSection.GetSupp(support);
    const bool rolling = (supp->GetSupportType() & kSupportRolling) != 0;
    if (!rolling && !ZIMCast<ZIMFace>(supp->GetSuppCell())) continue;
    if (rolling && iIsLong && survey.first.support == 0) {
      // Both tests are made on the first rolling support.
      survey.first = {support, iRib.IsOnFreeBrdr(iDir, support, false), false};
      survey.first.sharp = iRib.IsOnSharpBrdr(iDir, support);
      survey.allOnFreeBorder = survey.first.free;
      survey.allOnSharpBorder = survey.first.sharp && !iSection.HasNewCandidates(iDir, support);
    } else if (rolling && iIsLong) {
      survey.allOnFreeBorder = survey.allOnFreeBorder && iRib.IsOnFreeBrdr(iDir, support, false);
      survey.allOnSharpBorder =
          survey.allOnSharpBorder && iRib.IsOnSharpBrdr(iDir, support) && !iSection.HasNewCandidates(iDir, support);
    }

    bool out = (iSection.GetSolTypeOnSupport(support) & kSolOut) != 0;
    if (out && iChainEdges) out = StaysOutAcrossChain(iRib, iSection, iDir, support, *iChainEdges);
    if (!out) {
      survey.allOut = false;
      if (iIsLong && supp->IsInfinite()) survey.infiniteIn = true;
    } else {
      survey.noneOut = false;
    }
  }
  return survey;
}

/// Over the sections that share the end section's geometry, the first twisted one's answer: whether its twisted
/// support is in. Nothing when none of them is twisted.
std::optional<bool> TwistOfSharedGeometry(ZIMBlendRib& iRib, int iEndIndex, int iDir) {
  int last = 0;
  iRib.SameGeometry(iEndIndex, last, -iDir);
  if (last == 0) last = iEndIndex;
  for (int index = std::min(iEndIndex, last); index <= std::max(iEndIndex, last); ++index) {
    ZIMBlendNuplet* shared = AsBlend(iRib.GetNuplet(index));
    int twist = 0;
    if (!shared->IsTwisted(&twist)) continue;
    return twist > 0 && twist <= shared->GetDimension() && (shared->GetSolTypeOnSupport(twist) & kSolIn);
  }
  return std::nullopt;
}

/// Whether exactly one of the two link edges is smooth; false when either has not two faces on the shell, reported
/// when it has none.
bool OneOfTwoEdgesSmooth(ZIMSoftwareConfiguration* iConfig, const std::array<ZIMEdge*, 2>& iEdges, ZIMDomain* iShell,
                         ZIMBody* iBody) {
  std::array<bool, 2> smooth{};
  for (int k = 0; k < 2; ++k) {
    ZIMEdge* edge = iEdges[static_cast<std::size_t>(k)];
    ZIMFace* faces[2] = {nullptr, nullptr};
    ZIMTopTools::GetBnddFacesOnShell(edge, iShell, iBody, faces, 2);
    ZIM_RETURN_IF_NULL(faces[0], false);
    if (!faces[1]) return false;
    smooth[static_cast<std::size_t>(k)] = IsSmoothEdge(iConfig, edge, faces[0], iBody);
  }
  return smooth[0] != smooth[1];
}

/// Whether the link edge is smooth between two faces of the shell, and every cell at the other link, a vertex, is an
/// edge with two faces on the shell.
bool IsSmoothBesideInnerVertex(ZIMSoftwareConfiguration* iConfig, ZIMEdge* iEdge, ZIMCell* iVertex, ZIMDomain* iShell,
                               ZIMBody* iBody) {
  ZIMFace* faces[2] = {nullptr, nullptr};
  ZIMTopTools::GetBnddFacesOnShell(iEdge, iShell, iBody, faces, 2);
  if (!faces[0] || !faces[1] || !IsSmoothEdge(iConfig, iEdge, faces[0], iBody)) return false;
  ZIMListPtrZIMCell around;
  TopologicalBasic::GetBnddCells(iVertex, iBody, around);
  for (ZIMCell* cell : around) {
    auto* aroundEdge = ZIMCast<ZIMEdge>(cell);
    if (!aroundEdge) return false;
    ZIMFace* aroundFaces[2] = {nullptr, nullptr};
    ZIMTopTools::GetBnddFacesOnShell(aroundEdge, iShell, iBody, aroundFaces, 2);
    if (!aroundFaces[0] || !aroundFaces[1]) return false;
  }
  return true;
}

/// Whether the section is twisted; a section whose twist cannot be told is taken as twisted.
bool IsTwistedOrUntold(ZIMBlendNuplet& iSection) {
  try {
    return iSection.IsTwisted();
  } catch (const ZIMError&) {
    return true;
  }
}

/// Unlocks the enumeration of the section's candidates at end iEnd, if it has one, and clears its support candidates.
void ClearCandidates(ZIMBlendNuplet& ioSection, int iEnd) {
  ZIMTopRibNupletCand* enumeration = ioSection.GetNupletCand(iEnd);
  if (!enumeration) return;
  enumeration->UnLock();
  for (int support = 1; support <= ioSection.GetDimension(); ++support) enumeration->ClearSupCand(support);
}

}  // namespace

// Running

/// One run of the ribbon's growth: what it reads of the release level, and the passes made so far at either end.
class ZIMBlendRib::Running {
 public:
  Running(ZIMBlendRib& ioRib, ZIMTopRibPropagation iMode)
      : rib(ioRib), config(ioRib.GetSoftwareConfiguration()), macroTool(Required(ioRib.GetMacroTool())), mode(iMode) {}

  bool Run(int iDir);

 private:
  static constexpr const char* kLabel = "ZIMBlendRib::Run";

  /// The part to export starts at the current ends; under long propagation only the part to check is reset there.
  void ResetParts(int iDir);
  void ShowNewRibbon();
  void ReadLevels();
  /// The passes at one end, until one does not progress; whether one did.
  bool GrowTowards(int iDir);
  /// Whether the pass at the end makes a step.
  bool MakesStep(int iDir);
  /// The steps after the passes: the coarse extrapolation of a short ribbon, the iso-topological marks, the closure of
  /// a ribbon whose geometry closes and the cut of a closed track. False, reported, when the first section has no
  /// geometry.
  bool Finish(int iDir);
  void RecordPartToExport(int iDir, bool iFromEnds);

  ZIMBlendRib& rib;
  ZIMSoftwareConfiguration* config;
  ZIMTopRibMacroTool* macroTool;
  ZIMTopRibPropagation mode;
  bool snappedEndsStop = false;
  bool checksCycles = false;
  bool firstCycleMarkOnly = false;
  bool twistedSecondPass = false;
  int nbPasses = 0;
};

bool ZIMBlendRib::Run(int iDir, ZIMTopRibPropagation iMode) { return Running(*this, iMode).Run(iDir); }

bool ZIMBlendRib::Running::Run(int iDir) {
  int dir = iDir != 0 ? iDir : kForward;
  ResetParts(dir);
  ShowNewRibbon();
  const int nbDirections = iDir == 0 ? 2 : 1;
  if (iDir == 0) {
    dir = rib.GetBestDirection();
    if (dir == 0) dir = kForward;
  }
  ReadLevels();

  bool propagated = false;
  for (int pass = 0; pass < nbDirections; ++pass, dir = -dir)
    if (GrowTowards(dir)) propagated = true;
  if (!Finish(iDir)) return false;
  rib.CleanCompletionRibs();
  return propagated;
}

void ZIMBlendRib::Running::RecordPartToExport(int iDir, bool iFromEnds) {
  int first = 0, last = 0, bound = 0;
  rib.PartToExport(iDir, first, last, bound, iFromEnds, false, false, 0, false, mode, false);
}

void ZIMBlendRib::Running::ResetParts(int iDir) {
  if (!macroTool->ShouldBeLongPropagated() || mode != ZIMTopRibPropagation::kNormal) {
    RecordPartToExport(iDir, true);
  } else {
    rib.SetPartToCheck(kForward, rib._EndOfRib, rib._EndOfRib);
    rib.SetPartToCheck(kBackward, rib._StartOfRib, rib._StartOfRib);
  }
  if (rib._StartOfRib == 0 || rib._EndOfRib == 0) ThrowInternalError(kCodeBadArgument);
}

void ZIMBlendRib::Running::ShowNewRibbon() {
  ZIMQRXActivateDebug* debug = GetTopRibDebug(kRunChannel);
  if (!debug) return;
  try {
    rib.ShowTrack(rib.GetFactory(), debug, nullptr);
    debug->CheckPoint("New Ribbon");
  } catch (const ZIMError&) {
    debug->CheckPoint("PBDebug ZIMBlendRib::Run");
  }
}

void ZIMBlendRib::Running::ReadLevels() {
  snappedEndsStop = HasLevel(ZIMQRXVersionLevel_Fillet_NoPropagCoarseAfterSnapping, config, kLabel);
  checksCycles = HasLevel(ZIMQRXVersionLevel_Fillet_CorrectionsForClosedRibbon, config, kLabel);
  firstCycleMarkOnly = HasLevel(ZIMQRXVersionLevel_Fillet_NewNotches_Two, config, kLabel);
  twistedSecondPass = HasLevel(ZIMQRXVersionLevel_Fillet_WithParting_JournalCorrection, config, kLabel);
}

bool ZIMBlendRib::Running::GrowTowards(int iDir) {
  rib.SetDirection(iDir, true);
  ZIMBlendNuplet* endSection = AsBlend(rib.GetEndNuplet(iDir));
  bool goOn = !endSection->IsTestedForCycle(iDir) && !(snappedEndsStop && endSection->IsSnapped(iDir));
  LoopPattern guard = rib._LoopGuard[iDir];
  bool propagated = false;
  while (goOn) {
    ++nbPasses;
    bool progressed = false;
    if (MakesStep(iDir)) {
      rib.SetDirection(iDir, true);
      progressed = rib.ContinueRibbon(iDir, mode) && rib.HasToPropag(iDir);
      rib.UnsetDirection(iDir);
    }
    const bool longNormal = macroTool->ShouldBeLongPropagated() && mode == ZIMTopRibPropagation::kNormal;
    if (!progressed || longNormal) {
      if (longNormal) RecordPartToExport(iDir, false);
      if (progressed) propagated = true;
      break;
    }
    rib.CheckInfiniteLoop(iDir, guard);
    RecordPartToExport(iDir, false);
    propagated = true;
    if (checksCycles && CycleMarkedBeyondEnd(rib, iDir, firstCycleMarkOnly)) goOn = false;
  }
  rib.UnsetDirection(iDir);
  rib._LoopGuard[iDir] = guard;
  return propagated;
}

bool ZIMBlendRib::Running::MakesStep(int iDir) {
  if (rib.HasToPropagBlend(iDir, mode)) return true;
  if (mode != ZIMTopRibPropagation::kCoarse) return false;
  // A coarse run makes one step in any case, and a second one from a twisted end.
  int twist = 0;
  return nbPasses == 1 || (nbPasses == 2 && twistedSecondPass && AsBlend(rib.GetEndNuplet(iDir))->IsTwisted(&twist) &&
                           twist == ZIMBlendGeoNuplet::kTwistInner);
}

bool ZIMBlendRib::Running::Finish(int iDir) {
  if (HasLevel(ZIMQRXVersionLevel_Fillet_ExportCoarseUntilIn, config, kLabel) && iDir == 0 &&
      mode == ZIMTopRibPropagation::kNormal) {
    ZIMBlendMacroTool* blendMacroTool = rib.GetBlendMacroTool();
    if (blendMacroTool && blendMacroTool->ShouldExtrapolShortRibbon() && rib.ExtrapolShortRibbon(0))
      ZIMQRXOutput::GetOut() << "\nE X T R A P O L   C O A R S E\n" << std::flush;
  }

  if (HasLevel(ZIMQRXVersionLevel_Fillet_NewNotches_Three, config, kLabel)) {
    ZIMBlendMacroTool* blendMacroTool = rib.GetBlendMacroTool();
    if (ZIMRibInit* init = blendMacroTool ? blendMacroTool->GetBlendInit() : nullptr)
      init->UpdateIsoTopoSpecmatchings(&rib);
  }

  if (HasLevel(ZIMQRXVersionLevel_Fillet_R17SP3, config, kLabel) && rib._Type != ZIMRibClosure::kClosed) {
    int last = 0;
    ZIMTopRibGeoNuplet* geometry = rib.SameGeometry(rib._StartOfRib, last, kForward);
    ZIM_RETURN_IF_NULL(geometry, false);
    if (geometry->IsClosed() && last >= rib._EndOfRib) rib.CheckIfClosed(ZIMTopRibPropagation::kCoarse, true, false);
  }
  if (HasLevel(ZIMQRXVersionLevel_Ribbon_ClosedTrack_RareSplit, config, kLabel)) rib.CutIfClosed();
  return true;
}

bool ZIMBlendRib::HasToPropagBlend(int iDir, ZIMTopRibPropagation iMode) {
  EndBorderTests first;
  return HasToPropagBlendTelling(iDir, iMode, first);
}

bool ZIMBlendRib::HasToPropagBlendTelling(int iDir, ZIMTopRibPropagation iMode, EndBorderTests& oFirst) {
  oFirst = {};
  if (_Type == ZIMRibClosure::kClosed) return false;
  ZIMTopRibMacroTool* macroTool = Required(GetMacroTool());
  const int endIndex = GetEndNupletIndex(iDir);
  ZIMTopRibNuplet* section = GetNuplet(endIndex);
  const bool isLong = macroTool->ShouldBeLongPropagated();
  ZIMEdgeRibbon* chain = GetSA();
  ZIMListPtrZIMEdge* chainEdges = chain ? chain->GetMacroEdge() : nullptr;

  const EndSupports supports = SurveyEndSupports(*this, *section, iDir, isLong, chainEdges);
  if (supports.noneOut) {
    oFirst = supports.first;
    return !(isLong && iMode == ZIMTopRibPropagation::kNormal &&
             (supports.allOnFreeBorder || supports.allOnSharpBorder));
  }
  if (supports.allOut) return false;

  // Some supports out, some not: a twisted geometry decides, else long propagation takes the end over.
  if (const std::optional<bool> twisted = TwistOfSharedGeometry(*this, endIndex, iDir)) return *twisted;
  if (isLong && iMode == ZIMTopRibPropagation::kNormal) {
    SetLongPropagation(iDir, true);
    return !supports.allOnFreeBorder && !supports.allOnSharpBorder && !supports.infiniteIn;
  }
  return false;
}

bool ZIMBlendRib::ExtrapolShortRibbon(int iDir) {
  if (_Type != ZIMRibClosure::kRuledOut) return false;
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  bool shifted = false;
  if (HasLevel(ZIMQRXVersionLevel_Fillet_IsotopologicalInitEnhancement1, config, "ZIMBlendRib::ExtrapolShortRibbon") &&
      !HasNupletIn()) {
    int first = 0, second = 0;
    shifted = HasOneShiftedTrackIn(&first, &second) && first != second;
  }
  const bool shortIndices = HasLevel(ZIMQRXVersionLevel_Fillet_R17SP5, config, "ZIMBlendRib::ExtrapolShortRibbon");

  bool extended = false;
  for (int end : kBothEnds) {
    if (iDir != 0 && iDir != end) continue;
    const int listEnd = end == kBackward ? 1 : GetSize();
    const int endIndex = GetEndNupletIndex(end);
    auto* section = AsBlend(GetNuplet(endIndex));
    bool shortIndex = false;
    if (listEnd != endIndex && !shifted) {
      shortIndex = shortIndices && std::abs(listEnd - endIndex) == 1 && IndexesAreOkForShortExtrapol(section, end);
      if (!shortIndex) continue;
    }

    if (IsTwistedOrUntold(*section)) continue;

    bool qualifies = false;
    for (int support = 1; support <= section->GetDimension() && !qualifies; ++support) {
      ZIMTopRibSupport* supp = section->GetSupp(support);
      if (!(supp->GetSupportType() & kSupportRolling) || !ZIMCast<ZIMFace>(supp->GetSuppCell())) continue;
      if (section->GetSolTypeOnSupport(support) & kSolOut) continue;
      ZIMSupContact contact;
      section->GetSupContact(end, ZIMTopRibPropagation::kNormal, support, &contact);
      if (!contact.IsOnBorder()) continue;
      GetSupportCandidates(end, ZIMTopRibPropagation::kNormal, section, false);
      ZIMTopRibSupCand* candidates = section->HasSupCand(end, support);
      if (!shifted && candidates && candidates->HasNewSupport()) continue;
      qualifies = section->GetTrackEdge(support) != nullptr;
    }
    if (!qualifies) continue;

    if (shortIndex) ClearCandidates(*section, end);
    if (GetNewNuplets(end, ZIMTopRibPropagation::kCoarse) != 0) {
      extended = true;
      if (shortIndices) SetPartToCheck(end, GetNupletIndex(section), GetEndNupletIndex(end));
    }
  }
  return extended;
}

bool ZIMBlendRib::IndexesAreOkForShortExtrapol(ZIMBlendNuplet* iNuplet, int iDir) {
  ZIM_RETURN_IF_NULL(iNuplet, false);
  if (iNuplet->GetDimension() != 2) return false;
  std::array<ZIMCell*, 2> links{};
  for (int support = 1; support <= 2; ++support) {
    ZIMSupContact contact;
    iNuplet->GetSupContact(iDir, ZIMTopRibPropagation::kNormal, support, &contact);
    if (contact.GetContactType() != kContactOnBorder || !contact.GetLinkCell()) return false;
    links[support - 1] = contact.GetLinkCell();
    if (!ZIMCast<ZIMEdge>(links[support - 1]) && !ZIMCast<ZIMVertex>(links[support - 1])) return false;
  }
  auto* firstEdge = ZIMCast<ZIMEdge>(links[0]);
  auto* secondEdge = ZIMCast<ZIMEdge>(links[1]);
  if (!firstEdge && !secondEdge) return false;

  ZIMTopRibMacroTool* macroTool = Required(GetMacroTool());
  ZIMDomain* firstShell = macroTool->GetSupportDomain(1);
  ZIMDomain* secondShell = macroTool->GetSupportDomain(2);
  ZIMBody* body = GetCreationBody();
  ZIM_RETURN_IF_NULL(firstShell && secondShell && body, false);
  if (firstShell != secondShell) return false;
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();

  if (firstEdge && secondEdge) return OneOfTwoEdgesSmooth(config, {firstEdge, secondEdge}, firstShell, body);
  // One edge and one vertex: the edge is smooth, and the vertex lies inside the shell.
  return firstEdge ? IsSmoothBesideInnerVertex(config, firstEdge, links[1], firstShell, body)
                   : IsSmoothBesideInnerVertex(config, secondEdge, links[0], firstShell, body);
}
