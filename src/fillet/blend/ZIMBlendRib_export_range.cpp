// How far a fillet ribbon reaches at an end before it is exported: the sections beyond the effective end that the
// stop rules let in, a twisted end replaced, the end trimmed and merged when pointed, and self-intersections removed.

#include <array>
#include <limits>
#include <ostream>
#include <string>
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
/// Bit of a support type that marks a rolling support.
inline constexpr int kRollingSupportBit = 1;
/// Parting type of a section that lies beyond the parting element.
inline constexpr int kPartingBeyond = 2;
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
  if (support->GetSupportType() & kRollingSupportBit) return true;
  if (!support->HasSuppCell())
    ZIMQRXnull();
  else if (support->GetDimension() == 2)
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

/// Shows the ribbon on each support, then stops at the check point.
void DebugPoint(ZIMBlendRib& iRib, const std::string& iLabel) {
  if (!GetTopRibDebug(kExportChannel)) return;
  try {
    const int nbSupports = iRib.GetSize() >= 1 ? NbSupports(iRib.GetNuplet(1)) : 0;
    for (int support = 1; support <= nbSupports; ++support)
      ShowRibbon(iRib.GetFactory(), &iRib, support, 0, 0, 0, nullptr);
  } catch (const ZIMError&) {
    ZIMQRXOutput::GetOut() << "Debug Error PartToExport" << std::endl;
  }
  DebugStop(kExportChannel, iLabel);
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

bool ZIMBlendRib::PartToExport(int iDir, int& ioFirst, int& ioLast, int& oBound, bool iBothEnds, bool iForExport,
                               bool iRemoveSelfIntersections, int iDepth, bool iTrimToInside,
                               ZIMTopRibPropagation iPropagation, bool iCoarseUntilInside) {
  if (iDir != kBackward && iDir != kForward) ThrowInternalError(kCodeBadArgument);
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const char* label = "MinimalPropagation";
  const bool minProp2 = HasLevel(ZIMQRXVersionLevel_MinimalPropagationStoppingConditionLevel2, config, label);
  DebugPoint(*this, "PartToExport ini");

  if (iForExport) ClearExportedPart(iDir);
  oBound = 0;
  int end = GetEndNupletIndex(iDir);
  const int initialEnd = end;
  ZIMBlendMacroTool* macroTool = dynamic_cast<ZIMBlendMacroTool*>(_MacroTool);
  ZIM_RETURN_IF_NULL(macroTool, false);
  ZIMBlendParams* params = GetSkinOptions(true);
  const bool longSet = macroTool->IsLongPropagationSet();

  bool notEnded = !CheckIfEnded(iDir, iPropagation, end, !iForExport,
                                HasLevel(ZIMQRXVersionLevel_Fillet_NewNotches_Two, config) || _ExtrapolInProgress);
  ZIMTopRibNuplet* firstAdded = nullptr;
  bool allOutSeen = false;
  const bool cycleCheck = HasLevel(ZIMQRXVersionLevel_Fillet_CorrectionsForClosedRibbon, config);
  const bool r17sp1 = HasLevel(ZIMQRXVersionLevel_Fillet_R17SP1, config);
  const bool longWithCoarse = HasLevel(ZIMQRXVersionLevel_Fillet_PropagationLongWithCoarse, config);
  ZIMTopRibPropagation mode = _PropagationMode;
  if (mode == ZIMTopRibPropagation::kUpToSupportEnds && HasLevel(ZIMQRXVersionLevel_Fillet_R18SP3, config) && params) {
    const int paramEnd = iDir == kBackward ? 1 : 2;
    if (!(params->GetRelimitationMode(paramEnd) == ZIMBlendParams::kRelimitationMax &&
          params->GetMaxOption(paramEnd) == ZIMBlendParams::kMaxNone))
      mode = ZIMTopRibPropagation::kNormal;
  }
  const int stoppingBit = iDir == kBackward ? 1 : 2;

  while (end != 0 && HasIndex(end + iDir) && notEnded) {
    ZIMBlendNuplet* current = AsBlend(GetNuplet(end));
    ZIMBlendNuplet* next = AsBlend(GetNuplet(end + iDir));

    // The end section: a cycle, a synchronous stop, and the supports that would pass onto new cells.
    if (cycleCheck && current->IsTestedForCycle(iDir)) {
      notEnded = false;
    } else if (longWithCoarse || longSet) {
      notEnded = !IsSynchronousStop(current, iDir, nullptr);
      if (!notEnded && iForExport)
        for (int support = 1; support <= NbSupports(current); ++support) current->ClearContact(iDir, support);
    }
    bool allOut = true;
    ZIMTopRibNupletCand* combinations = nullptr;
    bool combinationsAsked = false;
    for (int support = 1; notEnded && support <= NbSupports(current); ++support) {
      if (!IsConsidered(current, support) || IsOut(current, support)) continue;
      ZIMSupContact contact = current->GetSupContact(iDir, support);
      ZIMTopRibSupCand* candidates = nullptr;
      if (contact.GetContactType() & kContactOnBorder) {
        if (!combinationsAsked) {
          combinations = GetSupportCandidates(iDir, ZIMTopRibPropagation::kNormal, current, false);
          combinationsAsked = true;
        }
        candidates = current->GetSupCand(iDir, support);
        if (current->HasStoppingFace(iDir)) _StoppingFaceDirections |= stoppingBit;
      }
      const bool noNewSupport = !candidates || candidates->HasNewSupport() == 0;
      if (!HasLevel(ZIMQRXVersionLevel_Fillet_NupletCandPartToExport, config)) {
        notEnded = noNewSupport;
      } else if (!HasLevel(ZIMQRXVersionLevel_Fillet_ShortExportOnSynchronousStop, config)) {
        notEnded = combinations && !combinations->HasCandidate() ? true : noNewSupport;
      } else if (!macroTool->ShouldBeLongPropagated()) {
        notEnded = noNewSupport;
        if (!longWithCoarse && !longSet) notEnded = noNewSupport && !IsSynchronousStop(current, iDir, candidates);
      }

      // Minimal propagation: a support that leaves the chain may still be stopped on.
      if (iForExport && !notEnded && _PropagationType != ZIMBody::ZIMPropagationTypePr3::kMinimal) {
        ZIMRibInit* init = macroTool->GetBlendInit();
        bool ok = false;
        if (init) {
          const int covered = init->IsCovered(iDir, this);
          ok = minProp2 ? covered == ZIMRibInit::kCovered : covered != ZIMRibInit::kNotCovered;
        }
        if (macroTool->ShouldBeLongPropagated() || longWithCoarse || longSet) {
          ZIMQRXOutput::GetOut() << " IsAutomaticMinPropagDisabled " << std::endl;
          if (!longWithCoarse && !longSet && combinations) combinations->ClearSupCand(support);
        } else if ((ok || (_StoppingFaceDirections & stoppingBit)) && combinations) {
          const ZIMBody::ZIMPropagationTypePr3 type = _PropagationType;
          _PropagationType = ZIMBody::ZIMPropagationTypePr3::kMinimal;
          combinations->ClearSupCand(support);
          GetSupportCandidates(iDir, ZIMTopRibPropagation::kNormal, current, &contact, support, candidates, false);
          notEnded = !candidates || candidates->HasNewSupport() == 0;
          combinations->ClearSupCand(support);
          _PropagationType = type;
        }
      }
    }
    for (int support = 1; support <= NbSupports(current); ++support)
      if (IsConsidered(current, support) && !IsOut(current, support)) allOut = false;
    if (allOut) allOutSeen = true;

    // The section beyond it.
    if (cycleCheck && next->IsTestedForCycle(iDir)) notEnded = false;
    bool someNotOut = false;
    for (int support = 1; support <= NbSupports(next); ++support)
      if (IsConsidered(next, support) && !IsOut(next, support)) someNotOut = true;

    bool extend = false;
    if (macroTool->ShouldBeLongPropagated() && mode == ZIMTopRibPropagation::kNormal) {
      if (_PropagationMode != ZIMTopRibPropagation::kNormal)
        extend = notEnded;
      else if (notEnded && !allOutSeen)
        extend = true;
      else
        notEnded = false;
    } else if (notEnded) {
      if (!allOutSeen) {
        if (mode != ZIMTopRibPropagation::kNormal) notEnded = someNotOut;
        extend = notEnded;
      } else {
        notEnded = !HasNupletIn();
        if (HasLevel(ZIMQRXVersionLevel_Fillet_ExportCoarseUntilIn, config)) {
          if (notEnded) extend = true;
          if (someNotOut) notEnded = iCoarseUntilInside;
          if (notEnded) extend = true;
        } else if (!HasLevel(ZIMQRXVersionLevel_Fillet_InnerTwist_OutsideEarlyExport, config)) {
          notEnded = false;
        } else {
          if (HasInnerTwist(current) || HasInnerTwist(next)) {
            bool free = HasLevel(ZIMQRXVersionLevel_Fillet_R16SP5, config);
            for (int support = 1; free && support <= NbSupports(current); ++support) {
              const int lastIn = GetLastIn(iDir, &support);
              ZIMCell* link = lastIn ? GetNuplet(lastIn)->GetLinkCell(iDir, support) : nullptr;
              ZIMEdge* edge = link && link->GetDimension() == 1 ? static_cast<ZIMEdge*>(link) : nullptr;
              ZIMListPtrZIMFace faces;
              if (edge) TopologicalBasic::GetBnddFaces(edge, GetCreationBody(), faces);
              free = edge && faces.Size() == kOneFace;
            }
            if (!free) notEnded = HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR14SP5, config) ? iForExport : true;
          }
          if (notEnded && !CheckIfClosed(iPropagation, false, false)) {
            SetEnd(*this, iDir, end + iDir);
            const bool closed = CheckIfClosed(iPropagation, false, false);
            SetEnd(*this, iDir, end);
            if (closed) notEnded = false;
          }
          extend = notEnded;
        }
      }
    }
    if (!extend) continue;

    // The section beyond joins the effective part.
    ZIMBlendNuplet* previous = current;
    end += iDir;
    SetEnd(*this, iDir, end);
    ZIMBlendNuplet* added = AsBlend(GetNuplet(end));
    if (r17sp1 && HasInitiallyShiftedTracks() && previous->IsSpecMatching()) {
      for (int support = 1; support <= NbSupports(previous) && support <= NbSupports(added); ++support) {
        if ((previous->GetSolTypeOnSupport(support) & kSolIn) && (added->GetSolTypeOnSupport(support) & kSolIn)) {
          added->SetSpecMatching(0.0, 0.0);
          break;
        }
      }
    }
    if (!added->PropagLocation(previous)) added->UpdateLocation();
    if (!firstAdded) firstAdded = added;
    if (CheckIfEnded(iDir, iPropagation, end, true, macroTool->ShouldBeLongPropagated())) {
      notEnded = false;
      if (HasLevel(ZIMQRXVersionLevel_Fillet_SmartSnapping, config))
        SetEnd(*this, iDir, end);
      else
        end = GetNupletIndex(added);
    }
  }

  if (iForExport && params && (params->IsRelimitationDisabled() || params->IsSuperMaxOptionEnabled())) {
    ExtendRibbonUntilLastOutOutNupletInBothDirection();
    end = GetEndNupletIndex(iDir);
  }

  // Multi-face notches: the end comes back to the last section that has left no rolling support.
  if (!iForExport && !_ExtrapolInProgress && HasNupletIn()) {
    if (const int notches = IsMultiFaceNotchActivated(config); notches != 0) {
      int found = 0;
      for (int index = end; HasIndex(index) && index * iDir >= initialEnd * iDir; index -= iDir) {
        ZIMTopRibNuplet* section = GetNuplet(index);
        // A section that has left no rolling support is the new end; one already completed ends the walk unfound.
        if (section->GetNbOutRollingSupports() == 0) {
          found = index;
          break;
        }
        if (section->HasAlreadyBeenCompleted()) break;
      }
      if (found && found != end &&
          (notches == 2 || (notches == 1 && params && AsBlend(GetNuplet(found))->HasStoppingFace(iDir) &&
                            params->GetPropagAutoMode() == ZIMBlendParams::kPropagAutoStoppingFaces))) {
        end = found;
        SetEnd(*this, iDir, found);
        ZIMTopRibPropagationStatus status = GetPropagationStatus(iDir);
        status.SetStatus(ZIMTopRibPropagationStatus::kTryComplete);
        SetPropagationStatus(iDir, status);
      }
    }
  }

  bool replaced = false;
  if (iForExport) {
    const int twisted = ZIMTopRibUnTwist::ReplaceTwistedNuplet(config, this, iDir, iPropagation, end);
    if (twisted != 0) {
      // The twisted end is dropped; the extra sections chained at the new end replace it.
      ZIMTopRibNuplet* kept = GetNuplet(twisted);
      int from = twisted;
      RemoveFrom(from, iDir, false);
      const int nbExtra = ExtrapolWithExtraNuplets(iDir, false);
      SetEndOfRib(GetNupletIndex(kept), iDir);
      if (nbExtra == 0) SplitTrackOnNuplet(iDir, GetEndNupletIndex(iDir), false, false, nullptr);
      if (iDepth > GetSize() + 3) ThrowInternalError(kCodeBadArgument);
      if (iDir == kForward)
        oBound = 0;
      else
        ioLast = 0;
      PartToExport(iDir, ioFirst, ioLast, oBound, false, iForExport, false, iDepth + 1, iTrimToInside, iPropagation,
                   false);
      end = iDir == kForward ? ioLast : ioFirst;
      replaced = true;
    } else {
      if (iTrimToInside && end != 0) {
        if (iDir == kBackward) {
          while (end < GetSize() && !(GetNuplet(end)->GetSolType() & kSolIn)) ++end;
        } else {
          while (end > 1 && !(GetNuplet(end)->GetSolType() & kSolIn)) --end;
        }
        SetEnd(*this, iDir, end);
      }
      if (end != 0 && (iDir == kBackward ? end > 1 : end < GetSize())) {
        SplitTrackOnNuplet(iDir, end, HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR15SP1, config), false, nullptr);
        RemoveFrom(end, iDir, true);
      }
      if (end != 0) MergePointedEnd(*this, *macroTool, iDir, end);
    }
  }
  if (!replaced) {
    if (iDir == kBackward)
      ioFirst = end;
    else
      ioLast = end;
  }

  if (const int added = firstAdded ? GetNupletIndex(firstAdded) : 0; added != 0) SetPartToCheck(iDir, added, end);

  if (iBothEnds) {
    int unused = 0;
    if (iDir == kBackward) {
      if (_ExportedStart) {
        oBound = GetNupletIndex(_ExportedStart);
        ioLast = oBound - 1;
      } else {
        const int first = ioFirst;
        ZIMTopRibNuplet* firstSection = HasIndex(first) ? GetNuplet(first) : nullptr;
        PartToExport(kForward, ioFirst, ioLast, unused, false, iForExport, false, iDepth, iTrimToInside, iPropagation,
                     false);
        ioFirst = firstSection ? GetNupletIndex(firstSection) : first;
      }
    } else {
      if (_ExportedEnd) {
        oBound = GetNupletIndex(_ExportedEnd);
        ioFirst = oBound + 1;
      } else {
        const int last = ioLast;
        ZIMTopRibNuplet* lastSection = HasIndex(last) ? GetNuplet(last) : nullptr;
        PartToExport(kBackward, ioFirst, ioLast, unused, false, iForExport, false, iDepth, iTrimToInside, iPropagation,
                     false);
        ioLast = lastSection ? GetNupletIndex(lastSection) : last;
      }
    }
  }

  if (iRemoveSelfIntersections && ioFirst <= ioLast)
    RemoveSelfIntersections(*this, iDir, iBothEnds, ioFirst, ioLast, oBound);

  DebugPoint(*this, ioFirst > ioLast ? std::string("Nothing to export")
                                     : std::to_string(ioFirst) + " " + std::to_string(ioLast) + " to export");
  return ioFirst <= ioLast;
}

bool ZIMBlendRib::IsSynchronousStop(ZIMBlendNuplet* iNuplet, int iDir, ZIMTopRibSupCand* iCandidates) {
  ZIM_RETURN_IF_NULL(iNuplet, false);
  if (!iCandidates) GetSupportCandidates(iDir, ZIMTopRibPropagation::kNormal, iNuplet, false);
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMBlendMacroTool* macroTool = dynamic_cast<ZIMBlendMacroTool*>(_MacroTool);
  const bool longSet = macroTool && macroTool->IsLongPropagationSet();

  bool result = false;
  for (int support = 1; support <= NbSupports(iNuplet); ++support) {
    ZIMTopRibSupport* own = iNuplet->GetSupp(support);
    if (IsOut(iNuplet, support) || !(own->GetSupportType() & kRollingSupportBit)) continue;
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
      const bool faces = cell && ownCell && cell->GetDimension() == 2 && ownCell->GetDimension() == 2;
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

void ZIMBlendRib::ExtendRibbonUntilLastOutOutNupletInBothDirection() {
  if (GetSize() < 1 || GetStartOfRib() < 1) return;
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMBlendParams* params = GetSkinOptions(true);
  ZIMMathPoint point;
  const bool hasPoint = params && params->GetBestInInSelectionPoint(point);
  const bool closedInIn = CheckIfClosed(ZIMTopRibPropagation::kNormal, false, false) &&
                          GetNuplet(1)->GetNbOutRollingSupports() == 0 &&
                          GetNuplet(GetSize())->GetNbOutRollingSupports() == 0;

  // The best section in: the only one that matches and has left no rolling support, or the nearest to the point.
  int best = 0;
  if (!closedInIn) {
    const bool recompute = !HasLevel(ZIMQRXVersionLevel_Fillet_R17SP6, config);
    int nbCandidates = 0;
    double bestDistance = std::numeric_limits<double>::max();
    for (int index = GetStartOfRib(); index <= GetEndOfRib(); ++index) {
      ZIMBlendNuplet* section = AsBlend(GetNuplet(index));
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
    if (nbCandidates > 1 && !hasPoint) best = 0;
  }

  if (best != 0) {
    for (const int dir : kBothEnds) {
      ZIMBlendNuplet* outer = AsBlend(GetNuplet(dir == kBackward ? 1 : GetSize()));
      if (outer->GetGlobalTypeVsParting() == kPartingBeyond) continue;
      int previousOut = 0;
      for (int index = best; HasIndex(index); index += dir) {
        ZIMTopRibNuplet* section = GetNuplet(index);
        ZIM_RETURN_IF_NULL(section);
        const int nbOut = section->GetNbOutRollingSupports();
        if (nbOut < previousOut) break;
        SetEnd(*this, dir, index);
        previousOut = nbOut;
      }
    }
    return;
  }

  // Without a best section: each end goes over the sections not all out, then over those all out.
  for (const int dir : kBothEnds) {
    int index = GetEndNupletIndex(dir) + dir;
    for (; HasIndex(index) && !GetNuplet(index)->AreAllRollingSupportsOut(); index += dir) SetEnd(*this, dir, index);
    for (; HasIndex(index) && GetNuplet(index)->AreAllRollingSupportsOut(); index += dir) SetEnd(*this, dir, index);
  }
}
