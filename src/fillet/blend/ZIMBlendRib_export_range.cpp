// How far a fillet ribbon reaches at an end before it is exported: the sections beyond the effective end that the
// stop rules let in, a twisted end replaced, the end trimmed and merged when pointed, and self-intersections removed.

#include <array>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/blend/ZIMBlendTool.h"
#include "fillet/blend/blend_section.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/untwist/ZIMTopRibUnTwist.h"
#include "frame/ZIMBlendParams.h"
#include "frame/ZIMRibInit.h"
#include "math/ZIMMathPoint.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/utilities/debug_display.h"
#include "ribbon/utilities/nuplet_supports.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

namespace {

inline constexpr int kExportChannel = 4;
/// Faces of an edge that make it a border of the body.
inline constexpr int kOneFace = 1;

/// The end of the effective part towards iDir becomes iIndex.
void SetEnd(ZIMTopRib& ioRib, int iDir, int iIndex) {
  if (iDir == kBackward)
    ioRib.SetStartOfRib(iIndex);
  else
    ioRib.SetEndOfRib(iIndex, kForward);
}

int NbSupports(ZIMTopRibNuplet* iNuplet) { return iNuplet->GetTool()->GetNbSupports(); }

/// A support that the end rules look at: a rolling one, a face, or any support of a section rolling on no edge chain,
/// or on a closed one.
bool IsConsidered(ZIMBlendNuplet* iNuplet, int iSupport) {
  ZIMTopRibSupport* support = iNuplet->GetSupp(iSupport);
  if (support->GetSupportType() & kSupportRolling) return true;
  if (!support->HasSuppCell())
    ZIMQRXnull();
  else if (support->GetDimension() == kFaceDimension)
    return true;
  ZIMBlendTool* tool = iNuplet->GetBlendTool();
  ZIMEdgeRibbon* chain = tool ? tool->GetSA() : nullptr;
  return !chain || chain->IsClosed();
}

/// A twist that no support causes, inside the blend surface.
bool HasInnerTwist(ZIMBlendNuplet* iNuplet) {
  int kind = ZIMBlendNuplet::kNotTwisted;
  return iNuplet->IsTwisted(&kind) && kind == ZIMBlendGeoNuplet::kTwistInner;
}

bool IsOut(ZIMTopRibNuplet* iNuplet, int iSupport) { return iNuplet->GetSolTypeOnSupport(iSupport) & kSolOut; }

/// Shows the ribbon on each support, then stops at the check point; the label is made only when the channel is on.
template <class Label>
void DebugPoint(ZIMBlendRib& iRib, const Label& iLabel) {
  if (!GetTopRibDebug(kExportChannel)) return;
  try {
    const int nbSupports = iRib.GetSize() >= 1 ? NbSupports(iRib.GetNuplet(1)) : 0;
    for (int support = 1; support <= nbSupports; ++support)
      ShowRibbon(iRib.GetFactory(), &iRib, support, kNoBreak, kKeepShown, kColourDefault, nullptr);
  } catch (const ZIMError&) {
    ZIMQRXOutput::GetOut() << "Debug Error PartToExport" << std::endl;
  }
  DebugStop(kExportChannel, iLabel());
}

/// A pointed end, where every rolling support is on its border and all end at one vertex: the end moves one section
/// inward, and the end vertices of the rolling tracks there are merged into one.
void MergePointedEnd(ZIMBlendRib& ioRib, ZIMBlendMacroTool& iMacroTool, int iDir, int& ioEnd) {
  ZIMTopRibNuplet* section = ioRib.GetNuplet(ioEnd);
  const int nbRolling = iMacroTool.GetNbRollingSupp();
  if (nbRolling < 1) return;
  ZIMVertex* common = nullptr;
  for (int rank = 1; rank <= nbRolling; ++rank) {
    const int support = iMacroTool.GetPosRolling(rank);
    if (!(section->GetSolTypeOnSupport(support) & kSolConfused)) return;
    ZIMVertex* vertex = section->GetEndVertex(iDir, support);
    if (!vertex || (common && vertex != common)) return;
    common = vertex;
  }
  ioEnd -= iDir;
  if (!ioRib.HasIndex(ioEnd)) ThrowInternalError(kCodeBadSectionIndex);
  ioRib.SplitTrackOnNuplet(iDir, ioEnd, false, false, nullptr);
  ZIMTopRibNuplet* inner = ioRib.GetNuplet(ioEnd);
  ZIMVertex* kept = inner->GetEndVertex(iDir, iMacroTool.GetPosRolling(1));
  ZIMTopologicalOperator* topOp = iMacroTool.GetTopologicalOperator(nullptr, nullptr);
  for (int rank = 2; rank <= nbRolling && kept && topOp; ++rank) {
    ZIMVertex* other = inner->GetEndVertex(iDir, iMacroTool.GetPosRolling(rank));
    if (other && other != kept) topOp->MergeVertices(kept, other);
  }
  ioRib.RemoveFrom(ioEnd, iDir, true);
}

/// The sections added beyond the ends are cut where they run back over the ribbon; the run and its bound follow.
void RemoveSelfIntersections(ZIMBlendRib& ioRib, int iDir, bool iBothEnds, int& ioFirst, int& ioLast, int& ioBound) {
  std::array<int, 2> dirs{};
  std::array<int, 4> ranges{};
  int count = 0;
  for (const int dir : {iDir, -iDir}) {
    if (dir != iDir && !iBothEnds) continue;
    int from = 0, to = 0;
    if (!ioRib.GetPartToCheck(dir, from, to, true)) continue;
    dirs[count] = dir;
    ranges[2 * count] = from;
    ranges[2 * count + 1] = to;
    ++count;
  }
  if (count == 0) return;
  ZIMTopRibNuplet* first = ioRib.HasIndex(ioFirst) ? ioRib.GetNuplet(ioFirst) : nullptr;
  ZIMTopRibNuplet* last = ioRib.HasIndex(ioLast) ? ioRib.GetNuplet(ioLast) : nullptr;
  ZIMTopRibNuplet* bound = ioRib.HasIndex(ioBound) ? ioRib.GetNuplet(ioBound) : nullptr;
  if (!ioRib.RemoveSelfIntersecting(count, dirs.data(), ranges.data(), true)) return;
  ioFirst = first ? ioRib.GetNupletIndex(first) : 0;
  if (ioFirst == 0) ioFirst = ioRib.GetStartOfRib();
  ioLast = last ? ioRib.GetNupletIndex(last) : 0;
  if (ioLast == 0) ioLast = ioRib.GetEndOfRib();
  if (bound) {
    ioBound = ioRib.GetNupletIndex(bound);
    if (ioBound == 0) ThrowInternalError(kCodeBadArgument);
  }
}

}  // namespace

/// The working state of one call of PartToExport: the end towards its direction as it moves, and the switches that the
/// software levels and the macro tool set for the walk.
class ZIMBlendRib::ExportWalk {
 public:
  ExportWalk(ZIMBlendRib& ioRib, ZIMBlendMacroTool& iMacroTool, int iDir, bool iForExport,
             ZIMTopRibPropagation iPropagation, bool iCoarseUntilInside, bool iMinProp2)
      : rib(ioRib),
        macroTool(iMacroTool),
        config(ioRib.GetSoftwareConfiguration()),
        dir(iDir),
        forExport(iForExport),
        propagation(iPropagation),
        coarseUntilInside(iCoarseUntilInside),
        minProp2(iMinProp2) {}

  /// Takes the sections beyond the end into the effective part while the end goes on.
  void GrowEnd();
  /// Multi-face notches: the end comes back to the last section, from the initial end on, that has left no rolling
  /// support.
  void PullBackToNotch(int iInitialEnd);
  /// For the export: the twisted end is replaced by extra sections and the part computed again; else the end is
  /// trimmed to the inside, the sections beyond it go and a pointed end is merged. True when the part was computed
  /// again.
  bool TrimForExport(int& ioFirst, int& ioLast, int& oBound, int iDepth, bool iTrimToInside);
  /// The part towards the other direction too: up to the part exported there, or computed without export of both
  /// ends, the first or last section of this direction's part kept where it was.
  void ExportOtherEnd(int& ioFirst, int& ioLast, int& oBound, int iDepth, bool iTrimToInside);

  int end = 0;
  ZIMBlendParams* params = nullptr;
  /// The first section that GrowEnd took into the effective part.
  ZIMTopRibNuplet* firstAdded = nullptr;

 private:
  /// Whether the end section goes on: neither a cycle nor a synchronous stop, and no support would pass onto a new
  /// cell.
  void ReadEndSection(ZIMBlendNuplet* iCurrent);
  /// Minimal propagation: a support that leaves the chain may still be stopped on.
  void RetryAsMinimal(ZIMBlendNuplet* iCurrent, int iSupport, ZIMSupContact& ioContact, ZIMTopRibSupCand*& ioCandidates,
                      ZIMTopRibNupletCand* iCombinations);
  /// Whether the section beyond the end joins the effective part; the walk's end is decided on the way.
  bool DecideExtension(ZIMBlendNuplet* iCurrent, ZIMBlendNuplet* iNext, bool iSomeNotOut);
  /// Once a section out of all its supports was seen: whether the walk goes on outside.
  bool ExtendOutside(ZIMBlendNuplet* iCurrent, ZIMBlendNuplet* iNext, bool iSomeNotOut);
  /// Whether the end section lies on a free border on every support: each last section in links to an edge of one face.
  bool IsOnFreeBorders(ZIMBlendNuplet* iCurrent);
  /// The section beyond joins the effective part, takes its location and may end the walk.
  void AddSectionBeyond(ZIMBlendNuplet* iPrevious);
  /// Whether every support that the end rules look at is out of the section; every support is looked at.
  static bool IsAllOut(ZIMBlendNuplet* iNuplet);

  ZIMBlendRib& rib;
  ZIMBlendMacroTool& macroTool;
  ZIMSoftwareConfiguration* config;
  int dir;
  bool forExport;
  ZIMTopRibPropagation propagation;
  bool coarseUntilInside;
  bool minProp2;

  bool longSet = false;
  bool cycleCheck = false;
  bool r17sp1 = false;
  bool longWithCoarse = false;
  ZIMTopRibPropagation mode = ZIMTopRibPropagation::kNormal;
  bool notEnded = false;
  bool allOutSeen = false;
};

bool ZIMBlendRib::PartToExport(int iDir, int& ioFirst, int& ioLast, int& oBound, bool iBothEnds, bool iForExport,
                               bool iRemoveSelfIntersections, int iDepth, bool iTrimToInside,
                               ZIMTopRibPropagation iPropagation, bool iCoarseUntilInside) {
  if (iDir != kBackward && iDir != kForward) ThrowInternalError(kCodeBadArgument);
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const bool minProp2 =
      HasLevel(ZIMQRXVersionLevel_MinimalPropagationStoppingConditionLevel2, config, "MinimalPropagation");
  DebugPoint(*this, [] { return std::string_view("PartToExport ini"); });

  if (iForExport) ClearExportedPart(iDir);
  oBound = 0;
  const int initialEnd = GetEndNupletIndex(iDir);
  ZIMBlendMacroTool* macroTool = ToBlendMacroTool(_MacroTool);
  ZIM_RETURN_IF_NULL(macroTool, false);
  ExportWalk walk(*this, *macroTool, iDir, iForExport, iPropagation, iCoarseUntilInside, minProp2);
  walk.end = initialEnd;
  walk.GrowEnd();

  if (iForExport && walk.params && (walk.params->IsRelimitationDisabled() || walk.params->IsSuperMaxOptionEnabled())) {
    ExtendRibbonUntilLastOutOutNupletInBothDirection();
    walk.end = GetEndNupletIndex(iDir);
  }
  if (!iForExport && !_ExtrapolInProgress && HasNupletIn()) walk.PullBackToNotch(initialEnd);
  const bool computedAgain = iForExport && walk.TrimForExport(ioFirst, ioLast, oBound, iDepth, iTrimToInside);
  if (!computedAgain) (iDir == kBackward ? ioFirst : ioLast) = walk.end;
  if (const int added = walk.firstAdded ? GetNupletIndex(walk.firstAdded) : 0; added != 0)
    SetPartToCheck(iDir, added, walk.end);

  if (iBothEnds) walk.ExportOtherEnd(ioFirst, ioLast, oBound, iDepth, iTrimToInside);
  if (iRemoveSelfIntersections && ioFirst <= ioLast)
    RemoveSelfIntersections(*this, iDir, iBothEnds, ioFirst, ioLast, oBound);

  DebugPoint(*this, [&] {
    return ioFirst > ioLast ? std::string("Nothing to export")
                            : std::to_string(ioFirst) + " " + std::to_string(ioLast) + " to export";
  });
  return ioFirst <= ioLast;
}

void ZIMBlendRib::ExportWalk::GrowEnd() {
  params = rib.GetSkinOptions(true);
  longSet = macroTool.IsLongPropagationSet();
  notEnded = !rib.CheckIfEnded(dir, propagation, end, !forExport,
                               HasLevel(ZIMQRXVersionLevel_Fillet_NewNotches_Two, config) || rib._ExtrapolInProgress);
  cycleCheck = HasLevel(ZIMQRXVersionLevel_Fillet_CorrectionsForClosedRibbon, config);
  r17sp1 = HasLevel(ZIMQRXVersionLevel_Fillet_R17SP1, config);
  longWithCoarse = HasLevel(ZIMQRXVersionLevel_Fillet_PropagationLongWithCoarse, config);
  mode = rib._PropagationMode;
  if (mode == ZIMTopRibPropagation::kUpToSupportEnds && HasLevel(ZIMQRXVersionLevel_Fillet_R18SP3, config) && params) {
    const int paramEnd = dir == kBackward ? 1 : 2;
    if (!(params->GetRelimitationMode(paramEnd) == ZIMBlendParams::kRelimitationMax &&
          params->GetMaxOption(paramEnd) == ZIMBlendParams::kMaxNone))
      mode = ZIMTopRibPropagation::kNormal;
  }

  while (end != 0 && rib.HasIndex(end + dir) && notEnded) {
    ZIMBlendNuplet* current = AsBlend(rib.GetNuplet(end));
    ZIMBlendNuplet* next = AsBlend(rib.GetNuplet(end + dir));
    ReadEndSection(current);
    if (IsAllOut(current)) allOutSeen = true;

    // The section beyond it.
    if (cycleCheck && next->IsTestedForCycle(dir)) notEnded = false;
    const bool someNotOut = !IsAllOut(next);
    if (DecideExtension(current, next, someNotOut)) AddSectionBeyond(current);
  }
}

bool ZIMBlendRib::ExportWalk::IsAllOut(ZIMBlendNuplet* iNuplet) {
  bool allOut = true;
  for (int support = 1; support <= NbSupports(iNuplet); ++support)
    if (IsConsidered(iNuplet, support) && !IsOut(iNuplet, support)) allOut = false;
  return allOut;
}

void ZIMBlendRib::ExportWalk::ReadEndSection(ZIMBlendNuplet* iCurrent) {
  // A cycle, a synchronous stop, and the supports that would pass onto new cells.
  if (cycleCheck && iCurrent->IsTestedForCycle(dir)) {
    notEnded = false;
  } else if (longWithCoarse || longSet) {
    notEnded = !rib.IsSynchronousStop(iCurrent, dir, nullptr);
    if (!notEnded && forExport)
      for (int support = 1; support <= NbSupports(iCurrent); ++support) iCurrent->ClearContact(dir, support);
  }
  ZIMTopRibNupletCand* combinations = nullptr;
  bool combinationsAsked = false;
  for (int support = 1; notEnded && support <= NbSupports(iCurrent); ++support) {
    if (!IsConsidered(iCurrent, support) || IsOut(iCurrent, support)) continue;
    ZIMSupContact contact = iCurrent->GetSupContact(dir, support);
    ZIMTopRibSupCand* candidates = nullptr;
    if (contact.GetContactType() & kContactOnBorder) {
      if (!combinationsAsked) {
        combinations = rib.GetSupportCandidates(dir, ZIMTopRibPropagation::kNormal, iCurrent, false);
        combinationsAsked = true;
      }
      candidates = iCurrent->GetSupCand(dir, support);
      if (iCurrent->HasStoppingFace(dir)) rib.SetStoppingFaceDirection(dir);
    }
    const bool noNewSupport = !candidates || candidates->HasNewSupport() == 0;
    if (!HasLevel(ZIMQRXVersionLevel_Fillet_NupletCandPartToExport, config)) {
      notEnded = noNewSupport;
    } else if (!HasLevel(ZIMQRXVersionLevel_Fillet_ShortExportOnSynchronousStop, config)) {
      notEnded = combinations && !combinations->HasCandidate() ? true : noNewSupport;
    } else if (!macroTool.ShouldBeLongPropagated()) {
      notEnded = noNewSupport;
      if (!longWithCoarse && !longSet) notEnded = noNewSupport && !rib.IsSynchronousStop(iCurrent, dir, candidates);
    }
    if (forExport && !notEnded && rib._PropagationType != ZIMBody::ZIMPropagationTypePr3::kMinimal)
      RetryAsMinimal(iCurrent, support, contact, candidates, combinations);
  }
}

void ZIMBlendRib::ExportWalk::RetryAsMinimal(ZIMBlendNuplet* iCurrent, int iSupport, ZIMSupContact& ioContact,
                                             ZIMTopRibSupCand*& ioCandidates, ZIMTopRibNupletCand* iCombinations) {
  ZIMRibInit* init = macroTool.GetBlendInit();
  bool ok = false;
  if (init) {
    const int covered = init->IsCovered(dir, &rib);
    ok = minProp2 ? covered == ZIMRibInit::kCovered : covered != ZIMRibInit::kNotCovered;
  }
  if (macroTool.ShouldBeLongPropagated() || longWithCoarse || longSet) {
    ZIMQRXOutput::GetOut() << " IsAutomaticMinPropagDisabled " << std::endl;
    if (!longWithCoarse && !longSet && iCombinations) iCombinations->ClearSupCand(iSupport);
  } else if ((ok || rib.HasStoppingFace(dir)) && iCombinations) {
    const ZIMBody::ZIMPropagationTypePr3 type = rib._PropagationType;
    rib._PropagationType = ZIMBody::ZIMPropagationTypePr3::kMinimal;
    iCombinations->ClearSupCand(iSupport);
    rib.GetSupportCandidates(dir, ZIMTopRibPropagation::kNormal, iCurrent, &ioContact, iSupport, ioCandidates, false);
    notEnded = !ioCandidates || ioCandidates->HasNewSupport() == 0;
    iCombinations->ClearSupCand(iSupport);
    rib._PropagationType = type;
  }
}

bool ZIMBlendRib::ExportWalk::DecideExtension(ZIMBlendNuplet* iCurrent, ZIMBlendNuplet* iNext, bool iSomeNotOut) {
  if (macroTool.ShouldBeLongPropagated() && mode == ZIMTopRibPropagation::kNormal) {
    if (rib._PropagationMode != ZIMTopRibPropagation::kNormal) return notEnded;
    if (notEnded && !allOutSeen) return true;
    notEnded = false;
    return false;
  }
  if (!notEnded) return false;
  if (allOutSeen) return ExtendOutside(iCurrent, iNext, iSomeNotOut);
  if (mode != ZIMTopRibPropagation::kNormal) notEnded = iSomeNotOut;
  return notEnded;
}

bool ZIMBlendRib::ExportWalk::ExtendOutside(ZIMBlendNuplet* iCurrent, ZIMBlendNuplet* iNext, bool iSomeNotOut) {
  notEnded = !rib.HasNupletIn();
  if (HasLevel(ZIMQRXVersionLevel_Fillet_ExportCoarseUntilIn, config)) {
    bool extend = notEnded;
    if (iSomeNotOut) notEnded = coarseUntilInside;
    return extend || notEnded;
  }
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_InnerTwist_OutsideEarlyExport, config)) {
    notEnded = false;
    return false;
  }
  if (HasInnerTwist(iCurrent) || HasInnerTwist(iNext)) {
    if (!IsOnFreeBorders(iCurrent))
      notEnded = HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR14SP5, config) ? forExport : true;
  }
  if (notEnded && !rib.CheckIfClosed(propagation, false, false)) {
    // A ribbon that the section beyond would close ends here.
    SetEnd(rib, dir, end + dir);
    const bool closed = rib.CheckIfClosed(propagation, false, false);
    SetEnd(rib, dir, end);
    if (closed) notEnded = false;
  }
  return notEnded;
}

bool ZIMBlendRib::ExportWalk::IsOnFreeBorders(ZIMBlendNuplet* iCurrent) {
  bool free = HasLevel(ZIMQRXVersionLevel_Fillet_R16SP5, config);
  for (int support = 1; free && support <= NbSupports(iCurrent); ++support) {
    const int lastIn = rib.GetLastIn(dir, &support);
    ZIMCell* link = lastIn ? rib.GetNuplet(lastIn)->GetLinkCell(dir, support) : nullptr;
    ZIMEdge* edge = ZIMCast<ZIMEdge>(link);
    ZIMListPtrZIMFace faces;
    if (edge) TopologicalBasic::GetBnddFaces(edge, rib.GetCreationBody(), faces);
    free = edge && faces.Size() == kOneFace;
  }
  return free;
}

void ZIMBlendRib::ExportWalk::AddSectionBeyond(ZIMBlendNuplet* iPrevious) {
  end += dir;
  SetEnd(rib, dir, end);
  ZIMBlendNuplet* added = AsBlend(rib.GetNuplet(end));
  if (r17sp1 && rib.HasInitiallyShiftedTracks() && iPrevious->IsSpecMatching()) {
    for (int support = 1; support <= NbSupports(iPrevious) && support <= NbSupports(added); ++support) {
      if ((iPrevious->GetSolTypeOnSupport(support) & kSolIn) && (added->GetSolTypeOnSupport(support) & kSolIn)) {
        added->SetSpecMatching(0.0, 0.0);
        break;
      }
    }
  }
  if (!added->PropagLocation(iPrevious)) added->UpdateLocation();
  if (!firstAdded) firstAdded = added;
  if (rib.CheckIfEnded(dir, propagation, end, true, macroTool.ShouldBeLongPropagated())) {
    notEnded = false;
    if (HasLevel(ZIMQRXVersionLevel_Fillet_SmartSnapping, config))
      SetEnd(rib, dir, end);
    else
      end = rib.GetNupletIndex(added);
  }
}

void ZIMBlendRib::ExportWalk::PullBackToNotch(int iInitialEnd) {
  const int notches = IsMultiFaceNotchActivated(config);
  if (notches == 0) return;
  int found = 0;
  for (int index = end; rib.HasIndex(index) && index * dir >= iInitialEnd * dir; index -= dir) {
    ZIMTopRibNuplet* section = rib.GetNuplet(index);
    // A section that has left no rolling support is the new end; one already completed ends the walk unfound.
    if (section->GetNbOutRollingSupports() == 0) {
      found = index;
      break;
    }
    if (section->HasAlreadyBeenCompleted()) break;
  }
  if (found && found != end &&
      (notches == 2 || (notches == 1 && params && AsBlend(rib.GetNuplet(found))->HasStoppingFace(dir) &&
                        params->GetPropagAutoMode() == ZIMBlendParams::kPropagAutoStoppingFaces))) {
    end = found;
    SetEnd(rib, dir, found);
    ZIMTopRibPropagationStatus status = rib.GetPropagationStatus(dir);
    status.SetStatus(ZIMTopRibPropagationStatus::kTryComplete);
    rib.SetPropagationStatus(dir, status);
  }
}

bool ZIMBlendRib::ExportWalk::TrimForExport(int& ioFirst, int& ioLast, int& oBound, int iDepth, bool iTrimToInside) {
  const int twisted = ZIMTopRibUnTwist::ReplaceTwistedNuplet(config, &rib, dir, propagation, end);
  if (twisted != 0) {
    // The twisted end is dropped; the extra sections chained at the new end replace it.
    ZIMTopRibNuplet* kept = rib.GetNuplet(twisted);
    int from = twisted;
    rib.RemoveFrom(from, dir, false);
    const int nbExtra = rib.ExtrapolWithExtraNuplets(dir, false);
    rib.SetEndOfRib(rib.GetNupletIndex(kept), dir);
    if (nbExtra == 0) rib.SplitTrackOnNuplet(dir, rib.GetEndNupletIndex(dir), false, false, nullptr);
    if (iDepth > rib.GetSize() + 3) ThrowInternalError(kCodeBadArgument);
    if (dir == kForward)
      oBound = 0;
    else
      ioLast = 0;
    rib.PartToExport(dir, ioFirst, ioLast, oBound, false, forExport, false, iDepth + 1, iTrimToInside, propagation,
                     false);
    end = dir == kForward ? ioLast : ioFirst;
    return true;
  }
  if (iTrimToInside && end != 0) {
    while (rib.HasIndex(end - dir) && !(rib.GetNuplet(end)->GetSolType() & kSolIn)) end -= dir;
    SetEnd(rib, dir, end);
  }
  if (end != 0 && rib.HasIndex(end + dir)) {
    rib.SplitTrackOnNuplet(dir, end, HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR15SP1, config), false, nullptr);
    rib.RemoveFrom(end, dir, true);
  }
  if (end != 0) MergePointedEnd(rib, macroTool, dir, end);
  return false;
}

void ZIMBlendRib::ExportWalk::ExportOtherEnd(int& ioFirst, int& ioLast, int& oBound, int iDepth, bool iTrimToInside) {
  // This direction's end of the part stays; the far end is the one that moves.
  int& ownEnd = dir == kBackward ? ioFirst : ioLast;
  int& farEnd = dir == kBackward ? ioLast : ioFirst;
  if (ZIMTopRibNuplet* exported = dir == kBackward ? rib._ExportedStart : rib._ExportedEnd) {
    oBound = rib.GetNupletIndex(exported);
    farEnd = oBound + dir;
    return;
  }
  const int own = ownEnd;
  ZIMTopRibNuplet* ownSection = rib.HasIndex(own) ? rib.GetNuplet(own) : nullptr;
  int unused = 0;
  rib.PartToExport(-dir, ioFirst, ioLast, unused, false, forExport, false, iDepth, iTrimToInside, propagation, false);
  ownEnd = ownSection ? rib.GetNupletIndex(ownSection) : own;
}

bool ZIMBlendRib::IsSynchronousStop(ZIMBlendNuplet* iNuplet, int iDir, ZIMTopRibSupCand* iCandidates) {
  ZIM_RETURN_IF_NULL(iNuplet, false);
  if (!iCandidates) GetSupportCandidates(iDir, ZIMTopRibPropagation::kNormal, iNuplet, false);
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMBlendMacroTool* macroTool = ToBlendMacroTool(_MacroTool);
  const bool longSet = macroTool && macroTool->IsLongPropagationSet();

  bool result = false;
  for (int support = 1; support <= NbSupports(iNuplet); ++support) {
    ZIMTopRibSupport* own = iNuplet->GetSupp(support);
    if (IsOut(iNuplet, support) || !(own->GetSupportType() & kSupportRolling)) continue;
    if (!(iNuplet->GetSupContact(iDir, support).GetContactType() & kContactOnBorder)) {
      if (HasLevel(ZIMQRXVersionLevel_Fillet_PropagationLongWithCoarse, config) || longSet) return false;
      continue;
    }
    ZIMTopRibSupCand* candidates = iNuplet->GetSupCand(iDir, support);
    if (iCandidates ? candidates != iCandidates : !candidates) continue;
    if (candidates->HasNewSupport()) return result;

    ZIMCell* ownCell = own->HasSuppCell() ? own->GetSuppCell() : nullptr;
    for (int rank = 1; rank <= candidates->GetNbSupportCandidates(); ++rank) {
      ZIMTopRibSupport* candidate = candidates->ReadSupportCandidate(rank);
      ZIMCell* cell = candidate && candidate->HasSuppCell() ? candidate->GetSuppCell() : nullptr;
      if (cell == ownCell) continue;
      int kind = 0;
      const bool twisted = iNuplet->IsTwisted(&kind);
      const bool faces =
          cell && ownCell && cell->GetDimension() == kFaceDimension && ownCell->GetDimension() == kFaceDimension;
      if (!faces || (twisted && kind >= 1 && kind != support)) return result;

      // Both rolling supports leave a face for a face at once, unless the section beyond is already in there.
      const int position = GetNupletIndex(iNuplet);
      ZIMRawCollint indices, supports;
      if (IsPropagLongWithExtrapol(iDir)) NupletsUsingCell(ownCell, indices, supports);
      bool anyIn = false;
      for (int k = 1; k <= indices.Size(); ++k) {
        if (indices[k] != position + iDir || supports[k] != support || !HasIndex(indices[k])) continue;
        ZIMBlendNuplet* beyond = AsBlend(GetNuplet(indices[k]));
        beyond->UpdateLocation();
        if (beyond->GetSolTypeOnSupport(support) & kSolIn) anyIn = true;
      }
      if (!anyIn) result = !result;
    }
  }
  return result;
}

namespace {

/// The section in that the ends move out from: the only one that matches and has left no rolling support, or of
/// those the nearest to the point the options give; none on a ribbon closed on sections in.
int FindBestSectionIn(ZIMBlendRib& iRib) {
  ZIMBlendParams* params = iRib.GetSkinOptions(true);
  ZIMMathPoint point;
  const bool hasPoint = params && params->GetBestInInSelectionPoint(point);
  const bool closedInIn = iRib.CheckIfClosed(ZIMTopRibPropagation::kNormal, false, false) &&
                          iRib.GetNuplet(1)->GetNbOutRollingSupports() == 0 &&
                          iRib.GetNuplet(iRib.GetSize())->GetNbOutRollingSupports() == 0;
  if (closedInIn) return 0;

  const bool recompute = !HasLevel(ZIMQRXVersionLevel_Fillet_R17SP6, iRib.GetSoftwareConfiguration());
  int best = 0;
  int nbCandidates = 0;
  double bestDistance = std::numeric_limits<double>::max();
  for (int index = iRib.GetStartOfRib(); index <= iRib.GetEndOfRib(); ++index) {
    ZIMBlendNuplet* section = AsBlend(iRib.GetNuplet(index));
    if (!section->IsSpecMatching(recompute) || section->GetNbOutRollingSupports() != 0) continue;
    ++nbCandidates;
    if (nbCandidates == 1) best = index;
    if (hasPoint) {
      const double distance = section->MinimalDistanceBetweenEndVerticesAndPoint(point);
      if (distance <= bestDistance) {
        bestDistance = distance;
        best = index;
      }
    }
  }
  return nbCandidates > 1 && !hasPoint ? 0 : best;
}

/// Each end that is not out of the parting moves out from the best section while the sections beyond leave no fewer
/// rolling supports.
void ExtendFromSection(ZIMBlendRib& ioRib, int iBest) {
  for (const int dir : kBothEnds) {
    ZIMBlendNuplet* outer = AsBlend(ioRib.GetNuplet(dir == kBackward ? 1 : ioRib.GetSize()));
    if (outer->GetGlobalTypeVsParting() == kPartingOut) continue;
    int previousOut = 0;
    for (int index = iBest; ioRib.HasIndex(index); index += dir) {
      ZIMTopRibNuplet* section = ioRib.GetNuplet(index);
      ZIM_RETURN_IF_NULL(section);
      const int nbOut = section->GetNbOutRollingSupports();
      if (nbOut < previousOut) break;
      SetEnd(ioRib, dir, index);
      previousOut = nbOut;
    }
  }
}

/// Each end goes over the sections beyond it that are not all out, then over those all out.
void ExtendOverOutSections(ZIMBlendRib& ioRib) {
  for (const int dir : kBothEnds) {
    int index = ioRib.GetEndNupletIndex(dir) + dir;
    for (; ioRib.HasIndex(index) && !ioRib.GetNuplet(index)->AreAllRollingSupportsOut(); index += dir)
      SetEnd(ioRib, dir, index);
    for (; ioRib.HasIndex(index) && ioRib.GetNuplet(index)->AreAllRollingSupportsOut(); index += dir)
      SetEnd(ioRib, dir, index);
  }
}

}  // namespace

void ZIMBlendRib::ExtendRibbonUntilLastOutOutNupletInBothDirection() {
  if (GetSize() < 1 || GetStartOfRib() < 1) return;
  if (const int best = FindBestSectionIn(*this); best != 0)
    ExtendFromSection(*this, best);
  else
    ExtendOverOutSections(*this);
}
