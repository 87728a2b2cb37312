// The state of a fillet ribbon between its runs: family, marks, smart ends, the parts exported and to check, the step
// statuses and long propagation, a few section queries, and the edits of the list that keep that state in step.

#include <utility>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/blend/blend_section.h"
#include "fillet/ends/ZIMSmartRibEnd.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/untwist/ZIMTopRibUnTwist.h"
#include "frame/ZIMRibInit.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/utilities/nuplet_supports.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topops/ZIMTopPropagationEdge.h"

namespace {

/// The end under which a per-end state of direction iDir is kept: -1 for -1, +1 for anything else.
int EndOf(int iDir) { return iDir == kBackward ? kAtStart : kAtEnd; }

}  // namespace

// Family

ZIMBlendMacroTool* ZIMBlendRib::GetBlendMacroTool() const {
  auto* macroTool = ToBlendMacroTool(_MacroTool);
  ZIM_RETURN_IF_NULL(macroTool, nullptr);
  return macroTool;
}

// The index is ignored, so a caller gets the same edge chain for any section. The result is null
// when the ribbon has no blend macro tool, and callers such as GetNonExtrapolableVertices test for
// that.
ZIMEdgeRibbon* ZIMBlendRib::GetSA(int /*iIndex*/) const {
  ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  return macroTool ? macroTool->GetSA() : nullptr;
}

// The init is mandatory here: it goes through Required and there is no fallback answer, unlike
// GetSkinOptions, which hands null back to its caller.
bool ZIMBlendRib::GetSkinMode() const {
  ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  return Required(macroTool ? macroTool->GetBlendInit() : nullptr)->GetSkinMode();
}

// iQuiet changes only whether the missing init is reported through ZIMQRXnull; null is returned in
// both cases, so a quiet caller still has to test the result.
ZIMBlendParams* ZIMBlendRib::GetSkinOptions(bool iQuiet) const {
  ZIMBlendMacroTool* macroTool = ToBlendMacroTool(_MacroTool);
  ZIMRibInit* init = macroTool ? macroTool->GetBlendInit() : nullptr;
  if (!init) {
    if (!iQuiet) ZIMQRXnull();
    return nullptr;
  }
  return init->GetSkinOptions();
}

// The mode counts only once its initialisation is done: with the mode on and the initialisation
// pending, the answer is still false.
bool ZIMBlendRib::ImplicitKeepEdgesMode() const {
  ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  ZIMRibInit* init = Required(macroTool ? macroTool->GetBlendInit() : nullptr);
  return init->ImplicitKeepEdgesMode() && init->IsImplicitKeepInitialisationDone();
}

// Marks

void ZIMBlendRib::SetExtrapolBlendRibbonInProgress(bool iInProgress) {
  _ExtrapolInProgress = iInProgress;
  // The macro tool's flag is only ever raised here.
  if (_MacroTool) _MacroTool->SetExtrapolRibbonInProgress(true);
}

// The directions are bits of one mask, 2 for forward and 1 for anything else. They are added and
// not removed here, so setting both directions gives 3 and HasStoppingFace then answers true for
// each.
void ZIMBlendRib::SetStoppingFaceDirection(int iDir) { _StoppingFaceDirections |= iDir == kForward ? 2u : 1u; }

bool ZIMBlendRib::HasStoppingFace(int iDir) const {
  return (_StoppingFaceDirections & (iDir == kForward ? 2u : 1u)) != 0;
}

// The flag is kept on the ribbon even when it has no active range yet; otherwise it is also passed
// to the sections from _StartOfRib to _EndOfRib. Sections computed beyond the ends are not
// touched.
void ZIMBlendRib::SetAdjacentModeOfInit() {
  _AdjacentModeOfInit = true;
  if (_StartOfRib < 1) return;
  for (int index = _StartOfRib; index <= _EndOfRib; ++index) AsBlend(GetNuplet(index))->SetAdjacentModeOfInit();
}

// Smart ribbon ends

ZIMSmartRibEnd* ZIMBlendRib::GetSmartRibEnd(int iDir) const {
  // The per-end arrays are indexed by the direction itself, so a value that is not a direction
  // must be turned away before the access. The setter instead files such a value under the forward
  // end.
  return IsADirection(iDir) ? _SmartRibEnd[iDir].get() : nullptr;
}

void ZIMBlendRib::SetSmartRibEnd(int iDir, std::unique_ptr<ZIMSmartRibEnd> iEnd) {
  std::unique_ptr<ZIMSmartRibEnd>& slot = _SmartRibEnd[EndOf(iDir)];
  // The end already held is kept, not deleted under its new owner.
  if (iEnd && slot.get() == iEnd.get()) {
    (void)iEnd.release();
    return;
  }
  // The slot owns its end: the one held before is destroyed here, and a null iEnd simply empties
  // the slot.
  slot = std::move(iEnd);
}

// Part exported and part to check

bool ZIMBlendRib::GetExportedPart(int iDir, int& oFirst, int& oLast) const {
  // Both bounds are written even when the part is empty, so the caller must use the returned value
  // to know whether they mean anything. Equal bounds are a part of one section.
  const IndexRange& part = _ExportedPart[EndOf(iDir)];
  oFirst = part.first;
  oLast = part.last;
  return oFirst <= oLast;
}

void ZIMBlendRib::ClearExportedPart(int iDir) { _ExportedPart[EndOf(iDir)] = IndexRange{}; }

void ZIMBlendRib::SetPartToCheck(int iDir, int iFrom, int iTo) {
  // Multiplying by iDir lets one comparison serve both directions. Backward, 5 to 2 gives -5 and
  // -2 and is accepted, while 2 to 5 gives -2 and -5 and is dropped as running the wrong way.
  if (iFrom == 0 || iTo == 0 || iFrom * iDir > iTo * iDir) return;
  // The part is held as sections, not as indices, so it follows them when the list is renumbered;
  // the indices are looked up again at each use.
  SectionRange& part = _PartToCheck[EndOf(iDir)];
  const int storedFirst = part.first ? GetNupletIndex(part.first) : 0;
  const int storedLast = part.last ? GetNupletIndex(part.last) : 0;
  // The recorded start stays while the recorded part still reaches the new one.
  const bool joins = storedFirst != 0 && storedLast != 0 && storedLast + iDir >= iFrom;
  // Forward, with 3 to 6 recorded, a new part from 7 joins (6 + 1 >= 7) and the start stays 3; a
  // new part from 8 does not, and the start becomes 8. A bound outside the list leaves the
  // recorded one as it was.
  if (!joins && HasIndex(iFrom)) part.first = GetNuplet(iFrom);
  if (HasIndex(iTo)) part.last = GetNuplet(iTo);
}

bool ZIMBlendRib::GetPartToCheck(int iDir, int& oFrom, int& oTo, bool iReset) {
  oFrom = 0;
  // The preset bounds form an empty part in either direction: 0 * iDir is 0 and -iDir * iDir is
  // -1, so "from" already lies past "to".
  oTo = -iDir;
  SectionRange& part = _PartToCheck[EndOf(iDir)];
  const int storedFirst = part.first ? GetNupletIndex(part.first) : 0;
  const int storedLast = part.last ? GetNupletIndex(part.last) : 0;
  if (_MacroTool && _MacroTool->ShouldBeLongPropagated()) {
    // Under long propagation the part runs from the last section in to the end.
    const int lastIn = GetLastIn(iDir);
    // Each bound falls back separately on the recorded section when the ribbon has no last section
    // in or no end in this direction.
    oFrom = lastIn != 0 ? lastIn : storedFirst;
    const int end = GetEndNupletIndex(iDir);
    oTo = end != 0 ? end : storedLast;
    // This return comes before the reset, so under long propagation a part with a missing bound
    // stays recorded even when iReset is set. The ordinary case below resets it whatever the
    // answer.
    if (oFrom == 0 || oTo == 0) return false;
    if (iReset) part = SectionRange{};
    return oFrom * iDir <= oTo * iDir;
  }
  if (storedFirst != 0) oFrom = storedFirst;
  if (storedLast != 0) oTo = storedLast;
  if (iReset) part = SectionRange{};
  return storedFirst != 0 && storedLast != 0 && oFrom * iDir <= oTo * iDir;
}

// Propagation state

const ZIMTopRibPropagationStatus& ZIMBlendRib::GetPropagationStatus(int iDir) const {
  // The result is a reference to the held status, so a later SetPropagationStatus shows through
  // it. A caller that must keep the former values has to copy them, as GetNewNuplets does.
  if (!IsADirection(iDir)) ThrowInternalError(kCodeBadArgument);
  return _PropagationStatus[iDir];
}

void ZIMBlendRib::SetPropagationStatus(int iDir, const ZIMTopRibPropagationStatus& iStatus) {
  if (!IsADirection(iDir)) ThrowInternalError(kCodeBadArgument);
  ZIMTopRibPropagationStatus& status = _PropagationStatus[iDir];
  status.SetStatus(iStatus.GetStatus());
  status.SetSupp(iStatus.GetSupp());
  status.SetNormalPropag(iStatus.GetNormalPropag());
}

// In-and-out propagation has no flag of its own: it is the normal flag of the status turned round,
// so it changes with each status that the propagation steps set.
bool ZIMBlendRib::GetInOutPropagation(int iDir) { return !GetPropagationStatus(iDir).GetNormalPropag(); }

bool ZIMBlendRib::TrackIsBeingOutPropagated(int iDir, int /*iIndex*/, int iSupport) {
  return GetInOutPropagation(iDir) && IsMultiFaceNotchActivated(GetSoftwareConfiguration()) &&
         GetPropagationStatus(iDir).GetSupp() == iSupport;
}

bool ZIMBlendRib::IsLongPropagationSet(int iDir) {
  ZIM_RETURN_IF_NULL(IsADirection(iDir), false);
  return _LongPropagation[iDir];
}

// The flag of a direction is only raised here, not lowered. The search need is forgotten and the
// ribbon marked for simplification even when iDir is not a direction.
void ZIMBlendRib::SetLongPropagation(int iDir, bool iUnlock) {
  if (IsADirection(iDir)) _LongPropagation[iDir] = true;
  ForgetSearchLongNeed();
  _ToBeSimplified = true;
  // Callers that pass false for iUnlock can release the candidates themselves: the propagation
  // steps do so on the end they had before the step, which need not be the present one.
  if (!iUnlock || !IsADirection(iDir)) return;
  ZIMTopRibNuplet* end = GetEndNuplet(iDir);
  if (!end) return;
  end->GetNupletCand(iDir);
  for (int support = 1; support <= end->GetDimension(); ++support)
    if (ZIMTopRibSupCand* candidates = end->HasSupCand(iDir, support)) candidates->UnLock();
}

void ZIMBlendRib::SetIgnoreLongPropagation() {
  // The choice is stored on the macro tool, not on the ribbon. Without a blend macro tool nothing
  // is recorded and IgnoreLongPropagation answers false.
  if (ZIMBlendMacroTool* macroTool = GetBlendMacroTool()) macroTool->SetIgnoreLongPropagation();
}

bool ZIMBlendRib::IgnoreLongPropagation() const {
  ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  return macroTool && macroTool->IgnoreLongPropagation();
}

bool ZIMBlendRib::IsAutomaticMinPropagDisabled(int /*iDir*/) const {
  return _MacroTool && _MacroTool->ShouldBeLongPropagated();
}

bool ZIMBlendRib::IsPropagLongWithExtrapol(int /*iDir*/) const {
  // From this level on the answer is true whatever the macro tool says; below it, the macro tool
  // must have long propagation set.
  if (HasLevel(ZIMQRXVersionLevel_Fillet_PropagationLongWithCoarse, GetSoftwareConfiguration(),
               "ZIMBlendRib::IsPropagLongWithExtrapol"))
    return true;
  ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  return macroTool && macroTool->IsLongPropagationSet();
}

// Section queries

bool ZIMBlendRib::HasNupletIn() {
  // The section found by an earlier call is reused while it is still in the list; its solution
  // type and its specification are not tested again. Once it has left the list, the search starts
  // afresh over the active range.
  if (_NupletIn && GetNupletIndex(_NupletIn) != 0) return true;
  _NupletIn = nullptr;
  if (_StartOfRib < 1) return false;
  for (int index = _StartOfRib; index <= _EndOfRib; ++index) {
    ZIMBlendNuplet* section = AsBlend(GetNuplet(index));
    if ((section->GetSolType() & kSolIn) && section->IsSpecMatching()) {
      _NupletIn = section;
      return true;
    }
  }
  return false;
}

// Zero means no preference: the closure is undecided, a last section in is missing, or both or
// neither of the two match their specification. A direction is returned only when just one side
// matches.
int ZIMBlendRib::GetBestDirection() {
  if (_Type == ZIMRibClosure::kUndecided) return 0;
  const int forward = GetLastIn(kForward);
  const int backward = GetLastIn(kBackward);
  if (!HasIndex(forward) || !HasIndex(backward)) return 0;
  const bool forwardMatches = AsBlend(GetNuplet(forward))->IsSpecMatching();
  const bool backwardMatches = AsBlend(GetNuplet(backward))->IsSpecMatching();
  if (forwardMatches && backwardMatches) return 0;
  if (forwardMatches) return kForward;
  if (backwardMatches) return kBackward;
  return 0;
}

bool ZIMBlendRib::IsTestedForCycle(int iDir) const {
  const bool firstOnly =
      HasLevel(ZIMQRXVersionLevel_Fillet_NewNotches_Two, GetSoftwareConfiguration(), "ZIMBlendRib::IsTestedForCycle");
  const int last = iDir == kForward ? GetSize() : 1;
  // The search starts just beyond the end and runs to the limit of the list. With the forward end
  // at 5 of 8 sections it visits 6, 7 and 8, or 6 alone when firstOnly is set.
  for (int index = GetEndNupletIndex(iDir) + iDir; HasIndex(index) && index * iDir <= last * iDir; index += iDir) {
    if (AsBlend(GetNuplet(index))->IsTestedForCycle(iDir)) return true;
    if (firstOnly) return false;
  }
  return false;
}

void ZIMBlendRib::UpdateLocation() {
  for (int index = 1; index <= GetSize(); ++index) {
    ZIMBlendNuplet* section = AsBlend(GetNuplet(index));
    // Sections without any solution have no location to refresh and are passed over.
    if (section->GetSolType() & kSolAny) section->UpdateLocation();
  }
}

// What the core asks of a family

bool ZIMBlendRib::CanAcceptCandidate(ZIMEdge* iEdge) {
  ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  return macroTool && macroTool->HasKeepEdge(iEdge);
}

// The verdict is inverted, not set, so the result depends on what the caller put in, and a second
// call would undo the first.
void ZIMBlendRib::ConfusedCandidateIsValidAsNext(bool& ioAllowed) { ioAllowed = !ioAllowed; }

bool ZIMBlendRib::CheckReturnBack(ZIMTopRibNuplet* iEnd, int iDir, ZIMTopRibNuplet* iNew) {
  ZIMJointRecord record;
  // The two sections are compared on the sides that look along opposite directions, -iDir for the
  // end and iDir for the new one. The joint record is needed by the call but dropped: only the yes
  // or no is kept.
  return CheckContinuity(iEnd, -iDir, iNew, iDir, record, nullptr, false, nullptr);
}

int ZIMBlendRib::ComputeBumpers(int iSupport, ZIMCell* iCell, std::array<ZIMCell*, 2>& oBumpers,
                                std::array<int, 2>& oOrientations, std::array<int, 2>& oCovered) {
  const int nbBumpers = ZIMTopRib::ComputeBumpers(iSupport, iCell, oBumpers, oOrientations, oCovered);
  ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  ZIMRibInit* init = macroTool ? macroTool->GetBlendInit() : nullptr;
  // Without an init the covered flags stay as the base class left them; with one they are
  // overwritten below.
  if (!init) return nbBumpers;
  // The arrays hold two bumpers, so the loop stops at two whatever count the base class returns.
  for (int bumper = 0; bumper < nbBumpers && bumper < 2; ++bumper)
    oCovered[bumper] = init->IsCoveredBumper(iCell, oBumpers[bumper]) ? 1 : 0;
  return nbBumpers;
}

void ZIMBlendRib::GetNonExtrapolableVertices(ZIMListPtrZIMVertex& oVertices) {
  oVertices.RemoveAll();
  ZIMEdgeRibbon* chain = GetSA();
  ZIM_RETURN_IF_NULL(chain);
  ZIMTopPropagationEdge* propagation = chain->GetSA();
  ZIM_RETURN_IF_NULL(propagation);
  for (ZIMEdge* edge : propagation->GetEdges()) {
    // A null edge or vertex ends the collection at once, and the vertices gathered so far stay in
    // the list. Neighbouring edges share a vertex, hence the test before appending: edges A-B and
    // B-C give A, B, C.
    ZIM_RETURN_IF_NULL(edge);
    for (int side : {kSideStart, kSideEnd}) {
      ZIMVertex* vertex = edge->GetVertex(side);
      ZIM_RETURN_IF_NULL(vertex);
      if (!oVertices.Contains(vertex)) oVertices.Append(vertex);
    }
  }
}

void ZIMBlendRib::NupletsUsingCell(ZIMCell* iCell, ZIMRawCollint& ioIndices, ZIMRawCollint& ioSupports) {
  const int nbBefore = ioIndices.Size();
  ZIMTopRib::NupletsUsingCell(iCell, ioIndices, ioSupports);
  // The callers' lists may already hold entries, so the sizes are compared to see whether the base
  // class added any. The slower search for confused tracks runs only when it found nothing and the
  // cell is an edge.
  if (ioIndices.Size() != nbBefore || !ZIMCast<ZIMEdge>(iCell)) return;
  // An edge that no track holds may still be run along by a confused track.
  for (int index = 1; index <= GetSize(); ++index) {
    ZIMTopRibNuplet* section = GetNuplet(index);
    for (int support = 1; support <= section->GetDimension(); ++support) {
      ZIMCell* confusedWith = nullptr;
      if (section->IsConfused(support, &confusedWith) && confusedWith == iCell) {
        // Indices and supports are parallel lists: each pair must be appended together.
        ioIndices.Append(index);
        ioSupports.Append(support);
      }
    }
  }
}

// Editing the list

bool ZIMBlendRib::RemoveNuplet(int iIndex, bool iResetType) {
  if (!ZIMTopRib::RemoveNuplet(iIndex, iResetType)) return false;
  // The exported parts hold plain indices and must follow the removal. From 3 to 6, removing 2
  // gives 2 to 5 and removing 4 gives 3 to 5. A part of the single section 4 becomes 4 to 3, which
  // reads as empty.
  for (int end : kBothEnds) {
    IndexRange& part = _ExportedPart[end];
    if (part.first > iIndex) --part.first;
    if (part.last >= iIndex) --part.last;
  }
  return true;
}

void ZIMBlendRib::RemoveFrom(int& ioIndex, int iDir, bool iKeepAsExtra) {
  if (HasLevel(ZIMQRXVersionLevel_Fillet_R16SP2, GetSoftwareConfiguration(), "ZIMBlendRib::RemoveFrom")) {
    // The parts are cut before the base class runs, because they need the index in the numbering
    // before the removal, and ioIndex is passed on by reference.
    for (int end : kBothEnds) {
      IndexRange& part = _ExportedPart[end];
      if (part.IsEmpty()) continue;
      if (iDir == kForward)
        part.CutAfter(ioIndex);
      else
        part.CutBefore(ioIndex);
    }
  }
  ZIMTopRib::RemoveFrom(ioIndex, iDir, iKeepAsExtra);
}

// Keeps what lies up to iIndex, without renumbering: 3 to 7 cut at 5 gives 3 to 5, and cut at 2
// gives an empty part.
void ZIMBlendRib::IndexRange::CutAfter(int iIndex) {
  if (first > iIndex)
    *this = IndexRange{};
  else if (last > iIndex)
    last = iIndex;
}

// Drops what lies before iIndex and renumbers so that iIndex becomes 1. With 3 to 7 cut at 5, last
// is 7 + 1 - 5 = 3 and first would be -1, raised to 1, so the part is 1 to 3. Cut at 2, it is 2 to
// 6.
void ZIMBlendRib::IndexRange::CutBefore(int iIndex) {
  if (last < iIndex) {
    *this = IndexRange{};
  } else {
    last += 1 - iIndex;
    first = std::max(1, first + 1 - iIndex);
  }
}

ZIMVertex* ZIMBlendRib::ReplaceEdgeByVertex(int iDir, int iIndex, int iSupport, bool iOnlyThisNuplet) {
  ZIMBlendMacroTool* macroTool = ToBlendMacroTool(_MacroTool);
  ZIMEdge* track = HasIndex(iIndex) ? GetNuplet(iIndex)->GetTrackEdge(iSupport) : nullptr;
  // Only an edge that starts and ends at the same vertex is taken off the faces. Any other track
  // goes straight to the base class, which does the replacement in both cases; the track has to be
  // read before that call.
  if (macroTool && track && track->GetVertex(kSideStart) == track->GetVertex(kSideEnd)) {
    // The collapsed edge leaves the faces already made on it.
    ZIMBlendNuplet* section = AsBlend(GetNuplet(iIndex));
    for (int surface = 1; surface <= macroTool->GetNbSurface(); ++surface) {
      int left = 0, right = 0;
      macroTool->GetSurfBrdr(surface, left, right);
      // A surface concerns the track only if the support is one of its two borders.
      if (left != iSupport && right != iSupport) continue;
      ZIMFace* face = section->GetFace(left, right);
      if (face && face->GetEdges().Contains(track)) face->RemoveEdge(track);
    }
  }
  return ZIMTopRib::ReplaceEdgeByVertex(iDir, iIndex, iSupport, iOnlyThisNuplet);
}

bool ZIMBlendRib::RemoveSelfIntersecting(int iNbRanges, const int* iDirs, int* ioRanges, bool iCheckOutside) {
  return ZIMTopRib::RemoveSelfIntersecting(iNbRanges, iDirs, ioRanges, iCheckOutside);
}

void ZIMBlendRib::Isolate(bool iWiresOnly) {
  ZIMTopRib::Isolate(iWiresOnly);
  // The untwist object goes together with the ribbon's links, so it is not kept once the ribbon is
  // isolated.
  _UnTwist.reset();
}
