// One propagation step of a fillet ribbon: reuse of the sections already beyond the end, long propagation over the
// borders beyond the edge chain, and, with multi-face notches, the state machine of an end that completes a support
// that ran out and propagates in and out across it.

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/blend/blend_section.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "frame/ZIMSupContact.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/utilities/nuplet_supports.h"
#include "topology/TopologicalBasic.h"

namespace {

ZIMTopRibPropagationStatus MakeStatus(ZIMTopRibPropagationStatus::State iState, int iSupport, bool iNormal) {
  ZIMTopRibPropagationStatus status;
  status.SetStatus(iState);
  status.SetSupp(iSupport);
  status.SetNormalPropag(iNormal);
  return status;
}

}  // namespace

// Returns 0 when the end cannot go further, otherwise a nonzero index. A nonzero result does not
// prove that the end moved: some steps only change the status and return the present end so that
// the propagation goes on.
int ZIMBlendRib::GetNewNuplets(int iDir, ZIMTopRibPropagation iMode) {
  ZIMTopRibMacroTool* macroTool = Required(GetMacroTool());
  if (iMode != ZIMTopRibPropagation::kCoarse && macroTool->ShouldBeLongPropagated() &&
      CheckIfLongPropagationEnded(iDir)) {
    UnsetDirection(iDir);
    return 0;
  }
  // Coarse runs, extrapolation in progress and ribbons without multi-face notches bypass the state
  // machine, and their status is neither read nor changed here.
  if (iMode == ZIMTopRibPropagation::kCoarse || _ExtrapolInProgress ||
      !IsMultiFaceNotchActivated(GetSoftwareConfiguration()))
    return GetNewNupletsPropag(iDir, iMode, false);

  // The state machine of the end; a copy of its status chooses the step, which may change the status.
  const ZIMTopRibPropagationStatus status = GetPropagationStatus(iDir);
  switch (status.GetStatus()) {
    case ZIMTopRibPropagationStatus::kNormal: return StepNormal(iDir, iMode);
    case ZIMTopRibPropagationStatus::kTryComplete: return StepTryComplete(iDir, iMode);
    case ZIMTopRibPropagationStatus::kCompleted: return StepCompleted(iDir, iMode);
    case ZIMTopRibPropagationStatus::kNextIncluded: return StepNextIncluded(iDir, iMode);
    case ZIMTopRibPropagationStatus::kOutPropag: return StepOutPropag(iDir, iMode);
    case ZIMTopRibPropagationStatus::kStop: return 0;
  }
  return 0;
}

int ZIMBlendRib::StepNormal(int iDir, ZIMTopRibPropagation iMode) {
  // The support of the former status is carried over; only the state and the normal flag are
  // forced.
  SetPropagationStatus(iDir,
                       MakeStatus(ZIMTopRibPropagationStatus::kNormal, GetPropagationStatus(iDir).GetSupp(), true));
  return GetNewNupletsPropag(iDir, iMode, false);
}

// Tries in order to propagate, to complete the support that ran out, and to take in the next
// section. The first that succeeds sets the next state, so the order decides which one wins.
int ZIMBlendRib::StepTryComplete(int iDir, ZIMTopRibPropagation iMode) {
  const int support0 = GetPropagationStatus(iDir).GetSupp();
  int result = GetNewNupletsPropag(iDir, iMode, false);
  if (result != 0) {
    SetPropagationStatus(iDir, MakeStatus(ZIMTopRibPropagationStatus::kNormal, support0, true));
    return result;
  }

  bool completed = false, tried = false;
  int support = 0;
  result = GetNewNupletsCompletion(iDir, iMode, &completed, &support, &tried, false);
  if (result != 0) {
    // The normal flag goes down here, which makes GetInOutPropagation true for this end until a
    // step sets a normal status again.
    SetPropagationStatus(iDir, MakeStatus(ZIMTopRibPropagationStatus::kCompleted, support, false));
    return result;
  }

  // A completion was made for this support but did not move the end.
  if (support != 0) {
    bool doSwitch = false;
    // Only doSwitch matters here; the returned value is ignored. When the completion succeeded the
    // call leaves doSwitch as it came in, false.
    ShouldSwitchToInOutPropagation(iDir, iMode, completed, support, doSwitch);
    const int next = GetEndNupletIndex(iDir) + iDir;
    if (!doSwitch && HasIndex(next) && GetNuplet(next)->IsNupletInOnAllOtherRollingSupports(support)) {
      // On a ribbon that has just closed the end must not move. The status still changes, but
      // result stays 0 and the return at the bottom decides.
      if (!CheckIfClosed(iMode, true, false)) {
        SetEndOfRib(next, iDir);
        result = next;
      }
      SetPropagationStatus(iDir, MakeStatus(ZIMTopRibPropagationStatus::kNextIncluded, support, false));
      if (result != 0) return result;
    }
  }
  // After a completion was tried the end stays where it is, and the next step tries again.
  return tried ? GetEndNupletIndex(iDir) : result;
}

int ZIMBlendRib::StepCompleted(int iDir, ZIMTopRibPropagation /*iMode*/) {
  // This is a reference to the status being replaced. It works because MakeStatus reads its values
  // before SetPropagationStatus writes.
  const ZIMTopRibPropagationStatus& status = GetPropagationStatus(iDir);
  SetPropagationStatus(iDir,
                       MakeStatus(ZIMTopRibPropagationStatus::kOutPropag, status.GetSupp(), status.GetNormalPropag()));
  // The end has not moved, but the result must be nonzero, since 0 would stop the propagation
  // before the out step is ever run.
  return GetEndNupletIndex(iDir);
}

int ZIMBlendRib::StepNextIncluded(int iDir, ZIMTopRibPropagation iMode) { return StepCompleted(iDir, iMode); }

// Propagates out across the support, then looks among the sections beyond the end to choose the
// next state: normal when the ribbon comes back in on the support, completed or next included when
// another support can be treated, stop otherwise.
int ZIMBlendRib::StepOutPropag(int iDir, ZIMTopRibPropagation iMode) {
  ZIMTopRibMacroTool* macroTool = Required(GetMacroTool());
  const int support = GetPropagationStatus(iDir).GetSupp();
  const bool isLong = macroTool->ShouldBeLongPropagated();
  int end = GetEndNupletIndex(iDir);
  if (!isLong && CheckIfEnded(iDir, ZIMTopRibPropagation::kNormal, end, true, false)) return 0;

  // Out across the support, the step is always a normal one.
  ZIMBlendNuplet* formerEnd = AsBlend(GetEndNuplet(iDir));
  int result = ZIMTopRib::GetNewNuplets(iDir, ZIMTopRibPropagation::kNormal);
  // Nothing was found and long propagation was not yet needed: it is switched on, the candidates
  // of the former end are unlocked, and the same step is tried once more. NeedLongPropagation is
  // true once the flag is set, so this does not repeat at each call unless long propagation is
  // ignored.
  if (isLong && result == 0 && !NeedLongPropagation(iDir)) {
    SetLongPropagation(iDir, false);
    formerEnd->UnLockSuppCand(iDir, ZIMTopRibNuplet::kAllSupports);
    result = ZIMTopRib::GetNewNuplets(iDir, ZIMTopRibPropagation::kNormal);
  }
  if (result == 0) return 0;

  // Read again, because the propagation above may have moved the end or renumbered the list.
  end = GetEndNupletIndex(iDir);
  const int firstOut = FindFirstNupletOutOnOneOtherRollingSupport(iDir, end, support);
  const int firstIn = FindFirstNupletInOnSupport(iDir, end, support);
  // Indices grow forward and shrink backward, so the comparison turns with the direction. Forward,
  // in again at 8 and out of another support at 10 goes back to normal propagation, with the end
  // set at 8.
  if (firstIn != 0 && (iDir == kForward ? firstIn < firstOut : firstIn > firstOut)) {
    // Back in on the support before leaving another: normal propagation again.
    SetPropagationStatus(iDir, MakeStatus(ZIMTopRibPropagationStatus::kNormal, support, true));
    if (!CheckIfClosed(iMode, true, false)) SetEndOfRib(firstIn, iDir);
  } else {
    bool completed = false, tried = false;
    int completedSupport = 0;
    if (GetNewNupletsCompletion(iDir, iMode, &completed, &completedSupport, &tried, false) != 0)
      SetPropagationStatus(iDir, MakeStatus(ZIMTopRibPropagationStatus::kCompleted, completedSupport, false));
    else if (completedSupport != 0)
      SetPropagationStatus(iDir, MakeStatus(ZIMTopRibPropagationStatus::kNextIncluded, completedSupport, false));
    else
      SetPropagationStatus(iDir, MakeStatus(ZIMTopRibPropagationStatus::kStop, support, false));
  }
  // The sections gained by the propagation are reported even when the status has become kStop; the
  // stop takes effect at the next call.
  return result;
}

namespace {

/// Whether every contact of the section at its end iEnd that lies on a border links a cell on the border of its base
/// cell.
bool AreBorderContactsBound(ZIMTopRibNuplet& ioSection, int iEnd) {
  for (int support = 1; support <= ioSection.GetDimension(); ++support) {
    ZIMSupContact contact;
    ioSection.GetSupContact(iEnd, ZIMTopRibPropagation::kNormal, support, &contact);
    if (contact.GetContactType() != kContactOnBorder) continue;
    if (!(contact.GetLinkCell() && contact.GetBaseCell() &&
          TopologicalBasic::IsOnBorder(contact.GetLinkCell(), contact.GetBaseCell())))
      return false;
  }
  return true;
}

}  // namespace

// First tries to reuse the section already lying beyond the end, and asks the base class for new
// ones only when that fails. iSkipInside leaves out the reuse.
int ZIMBlendRib::GetNewNupletsPropag(int iDir, ZIMTopRibPropagation iMode, bool iSkipInside) {
  ZIMTopRibMacroTool* macroTool = Required(GetMacroTool());
  int end = GetEndNupletIndex(iDir);
  const bool isLong = macroTool->ShouldBeLongPropagated();
  // For a normal step under long propagation, GetNewNuplets has already made its own end test, so
  // this one is left out.
  if (!isLong || iMode != ZIMTopRibPropagation::kNormal) {
    if (CheckIfEnded(iDir, iMode, end, true, false)) return 0;
    // The end test can move the end, so the index is read again before the neighbour is worked
    // out.
    end = GetEndNupletIndex(iDir);
  }

  const int next = end + iDir;
  if (!iSkipInside && HasIndex(next) && HasIndex(end)) {
    // A section already computed beyond the end is taken in when it continues the ribbon.
    ZIMBlendNuplet* section = AsBlend(GetNuplet(next));
    ZIMTopRibNuplet* endSection = GetNuplet(end);
    if ((section->GetSolType() & kSolAny) || isLong) section->UpdateLocation();
    // A normal step under long propagation never counts as handled here and goes to the more
    // tolerant test below. If a section is handled but one of its border contacts is not bound,
    // neither branch takes it and the base class is asked.
    const bool handled = (!isLong || iMode == ZIMTopRibPropagation::kCoarse) && section->IsSolOk(*endSection);
    if (handled && AreBorderContactsBound(*section, -iDir)) {
      SetEndOfRib(next, iDir);
      if (HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR16SP1, GetSoftwareConfiguration(),
                   "ZIMBlendRib::GetNewNupletsPropag"))
        section->UpdateLocation();
      return next;
    }
    if (!handled && isLong) {
      // A section out on a support is taken in only when the end has nowhere else to go on that support: its
      // candidates must have been searched, or a support that rolls on over a smooth edge looks exhausted.
      GetSupportCandidates(iDir, iMode, endSection, false);
      bool useCandidates = false;
      if (section->IsSolOkWithLongPropag(*endSection, iDir, true, !HasNupletIn(), true, useCandidates)) {
        SetEndOfRib(next, iDir);
        // The section was accepted on the strength of the end's candidates, so the direction is
        // marked for long propagation from here on. The candidates are not unlocked.
        if (useCandidates) SetLongPropagation(iDir, false);
        return next;
      }
    }
  }

  // Taken before the base class runs: if the first try fails, it is the candidates of this section
  // that must be unlocked for the second.
  ZIMBlendNuplet* formerEnd = HasIndex(end) ? AsBlend(GetNuplet(end)) : nullptr;
  int result = ZIMTopRib::GetNewNuplets(iDir, iMode);
  // One retry only, and just when long propagation was not needed yet. If it already was, the same
  // search would give the same empty result.
  if (isLong && iMode == ZIMTopRibPropagation::kNormal && result == 0 && !NeedLongPropagation(iDir)) {
    SetLongPropagation(iDir, false);
    if (formerEnd) formerEnd->UnLockSuppCand(iDir, ZIMTopRibNuplet::kAllSupports);
    result = ZIMTopRib::GetNewNuplets(iDir, ZIMTopRibPropagation::kNormal);
  }
  return result;
}

// Completes the support reported by IsToBeCompleted and returns the new end, or 0 when the end did
// not move or the ribbon closed. The outputs tell these apart: oTried for an attempt, oCompleted
// for a section obtained, oSupport for the support treated.
int ZIMBlendRib::GetNewNupletsCompletion(int iDir, ZIMTopRibPropagation /*iMode*/, bool* oCompleted, int* oSupport,
                                         bool* oTried, bool iKeepEnd) {
  ZIM_RETURN_IF_NULL(iDir != 0, 0);
  if (oCompleted) *oCompleted = false;

  int result = 0;
  int support = 0;
  int index = IsToBeCompleted(iDir, support);
  const int end = GetEndNupletIndex(iDir);
  // Backward, beyond the end means a smaller index.
  if (index != 0 && (iDir == kForward ? index > end : index < end)) {
    // Beyond the end, only when the section before it has nothing left to try on that support.
    ZIMTopRibNuplet* before = HasIndex(index - iDir) ? GetNuplet(index - iDir) : nullptr;
    if (before) {
      GetSupportCandidates(iDir, ZIMTopRibPropagation::kNormal, before, false);
      ZIMTopRibSupCand* candidates = before->HasSupCand(iDir, support);
      // The section before can still roll onto another face on this support, so completing now
      // would be too early; zero cancels the completion.
      if (candidates && candidates->GetNbSupportCandidates() > 0) index = 0;
    }
  }

  if (index != 0) {
    ZIMEdgeRibbon* chain = GetSA();
    // The stopping faces of the chain are handed over as faces that the completion must not use;
    // without a chain there is no such limit.
    const ZIMListPtrZIMFace* forbidden = chain ? &chain->GetStoppingFaces() : nullptr;
    const int sizeBefore = GetSize();
    int newIndex = 0;
    int completedSupport = 0;
    CompleteRib(iDir, newIndex, forbidden, &completedSupport);
    if (oTried) *oTried = true;
    if (oSupport) *oSupport = completedSupport;
    if (newIndex != 0) {
      if (oCompleted) *oCompleted = true;
      // Where the completed section should now be. Forward, its index is unchanged. Backward, the
      // sections added move it up: index 3, with the list grown from 10 to 12, gives 12 + 3 - 10 =
      // 5. Any other place leaves the end where it was.
      const int expected = iDir == kForward ? index : GetSize() + index - sizeBefore;
      if (newIndex == expected && !iKeepEnd) {
        SetEndOfRib(newIndex, iDir);
        result = newIndex;
      }
    }
  }
  // Asked only when the caller passed oTried. It can turn oTried on without any completion above,
  // which makes StepTryComplete keep the end and try again.
  if (oTried && SetIsCompleted(iDir)) *oTried = true;
  // A closed ribbon has no end to advance, so 0 is returned even if the end was just moved.
  if (CheckIfClosed(ZIMTopRibPropagation::kNormal, true, false)) return 0;
  return result;
}

bool ZIMBlendRib::ShouldSwitchToInOutPropagation(int iDir, ZIMTopRibPropagation /*iMode*/, bool iCompleted,
                                                 int iSupport, bool& oSwitch) {
  ZIM_RETURN_IF_NULL(iDir != 0, false);
  // This return leaves oSwitch untouched, so the caller must have initialised it.
  if (iCompleted) return true;
  oSwitch = false;
  bool answer = false;
  // Looks at the sections beyond the end that are in or confused on the support. The first in
  // sigma configuration sets oSwitch and gives false; otherwise the answer is whether there was
  // such a section at all.
  for (int index = GetEndNupletIndex(iDir) + iDir; HasIndex(index); index += iDir) {
    ZIMTopRibNuplet* section = GetNuplet(index);
    if (iSupport < 1 || iSupport > section->GetDimension()) continue;
    if (!(section->GetSolTypeOnSupport(iSupport) & (kSolIn | kSolConfused))) continue;
    answer = true;
    if (IsSigmaConfigVsNuplet(iDir, section)) {
      oSwitch = true;
      return false;
    }
  }
  return answer;
}

// Needed when the end lies on a free or a sharp border, or when the direction was already marked.
// An empty list, a ribbon without an active range or a macro tool told to ignore it answers false
// before any border is tested.
bool ZIMBlendRib::NeedLongPropagation(int iDir) {
  if (GetSize() == 0 || _StartOfRib == 0) return false;
  ZIMBlendMacroTool* macroTool = ToBlendMacroTool(_MacroTool);
  if (macroTool && macroTool->IgnoreLongPropagation()) return false;
  return IsOnFreeBrdr(iDir) || IsOnSharpBrdr(iDir) || IsLongPropagationSet(iDir);
}

// Gives the answer of NeedLongPropagation while reusing the border tests already made on one
// support. A known support of 0 means that none was made, and the full question is asked.
bool ZIMBlendRib::NeedLongPropagationKnowing(int iDir, const EndBorderTests& iKnown) {
  if (iKnown.support == 0) return NeedLongPropagation(iDir);
  if (GetSize() == 0 || _StartOfRib == 0) return false;
  ZIMBlendMacroTool* blendMacroTool = ToBlendMacroTool(_MacroTool);
  if (blendMacroTool && blendMacroTool->IgnoreLongPropagation()) return false;
  // The tests of IsOnFreeBrdr and IsOnSharpBrdr, in their order, but those of the known support.
  ZIMTopRibMacroTool* macroTool = Required(GetMacroTool());
  const auto onBorder = [&](bool iFree) {
    for (int rank = 1; rank <= macroTool->GetNbRollingSupp(); ++rank) {
      const int support = macroTool->GetPosRolling(rank);
      // The known support takes its stored result and the others are tested now. The free borders
      // of all rolling supports come before the sharp ones, and the first hit ends the search.
      if (support == iKnown.support ? (iFree ? iKnown.free : iKnown.sharp)
                                    : (iFree ? IsOnFreeBrdr(iDir, support, false) : IsOnSharpBrdr(iDir, support)))
        return true;
    }
    return false;
  };
  return onBorder(true) || onBorder(false) || IsLongPropagationSet(iDir);
}

// The first test depends on the ribbon: with a section in, it ends when there is nothing left to
// propagate; without one, when the end lies on borders of all its rolling supports. If neither
// ends it, the general end test decides. The direction is unset in the last case only.
bool ZIMBlendRib::CheckIfLongPropagationEnded(int iDir) {
  // The border tests of the first rolling support, made just before the long-propagation need is asked.
  EndBorderTests first;
  if (HasNupletIn()) {
    if (!HasToPropagBlendTelling(iDir, ZIMTopRibPropagation::kNormal, first)) return true;
  } else {
    const std::optional<bool> onBorders = IsEndOnBordersOfAllRollingSupports(iDir, first);
    // No value means that the macro tool, the end or one of its supports was missing. Nothing can
    // then be concluded, so the propagation is not declared ended.
    if (!onBorders) return false;
    if (*onBorders) return true;
  }

  int end = GetEndNupletIndex(iDir);
  // Nothing moves between this question and the closure test's own asking of it, unless the end test moves it first.
  const bool needsLong = NeedLongPropagationKnowing(iDir, first);
  // Without the need, the plain end test is the whole answer and the direction is left as it is.
  // With it, the test runs with its last option on, and a positive answer also unsets the
  // direction.
  if (!needsLong) return CheckIfEndedWithLongNeed(iDir, ZIMTopRibPropagation::kNormal, end, true, false, needsLong);
  if (!CheckIfEndedWithLongNeed(iDir, ZIMTopRibPropagation::kNormal, end, true, true, needsLong)) return false;
  UnsetDirection(iDir);
  return true;
}

// True when the rolling supports are all on free borders, or all on sharp borders with no new
// candidates. One free and one sharp gives false. The tests of the first rolling support are
// returned in oFirst so that they need not be repeated.
std::optional<bool> ZIMBlendRib::IsEndOnBordersOfAllRollingSupports(int iDir, EndBorderTests& oFirst) {
  ZIMTopRibMacroTool* macroTool = GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, std::nullopt);
  ZIMTopRibNuplet* end = GetEndNuplet(iDir);
  ZIM_RETURN_IF_NULL(end, std::nullopt);
  const int nbSupports = macroTool->GetNbSupports();
  bool allOnFreeBorder = true, allOnSharpBorder = true;
  for (int support = 1; support <= nbSupports; ++support) {
    // The macro tool may count more supports than the end section has; the question is then left
    // without an answer.
    ZIM_RETURN_IF_NULL(support <= end->GetDimension(), std::nullopt);
    ZIMTopRibSupport* supp = end->GetSupp(support);
    if (!(supp->GetSupportType() & kSupportRolling)) continue;
    if (oFirst.support == 0) {
      // Both tests are made on the first rolling support.
      oFirst = {support, IsOnFreeBrdr(iDir, support, false), false};
      oFirst.sharp = IsOnSharpBrdr(iDir, support);
      allOnFreeBorder = oFirst.free;
      // A sharp border stops the ribbon only if the end has no new candidate on that support.
      // oFirst.sharp keeps the bare border test, because NeedLongPropagationKnowing does not look
      // at candidates.
      allOnSharpBorder = oFirst.sharp && !end->HasNewCandidates(iDir, support);
      continue;
    }
    allOnFreeBorder = allOnFreeBorder && IsOnFreeBrdr(iDir, support, false);
    // After the first support a test is skipped once its flag is false, since the result can no
    // longer change.
    allOnSharpBorder = allOnSharpBorder && IsOnSharpBrdr(iDir, support) && !end->HasNewCandidates(iDir, support);
  }
  // With no support at all, or none that rolls, nothing holds the ribbon back and the answer is
  // true.
  return nbSupports == 0 || allOnFreeBorder || allOnSharpBorder;
}
