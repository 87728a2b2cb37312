// The run of a relimitation: from the initial sections of its ribbons to closed loops, and the trimming of the skin.

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "relimitation/loop/ZIMBlendRlm.h"
#include "relimitation/loop/ZIMTopReorderedRibMgr.h"
#include "relimitation/loop/relimitation_ends.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/intersection/ZIMSelfIntersect.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/utilities/debug_display.h"
#include "topology/ZIMFace.h"

namespace {

/// The debug channels of the loop.
constexpr int kPropagationChannel = 12;
constexpr int kRibbonEndsChannel = 18;

/// Passes of the ordered re-propagation allowed for each end of its first order.
constexpr int kMaxPassesPerScheduledEnd = 50;
/// Completion steps in a row that may leave the last section of the list as it was.
constexpr int kMaxStalledCompletionSteps = 16;

/// A direction given as a direction, or as the index 0 (for -1) or 1 (for +1).
constexpr int AsDirection(int iDirection) { return iDirection > 0 ? kForward : kBackward; }

/// The verdicts after which the end is joined and no longer free.
constexpr bool IsJoined(int iVerdict) {
  return iVerdict == ZIMBlendRlm::kEndConnected || iVerdict == ZIMBlendRlm::kEndClosed;
}

/// Puts the macro tool's default solution type back, however the short run ends.
class DefaultTypeSolRestorer {
 public:
  explicit DefaultTypeSolRestorer(ZIMTopRibMacroTool& ioMacroTool)
      : _MacroTool(ioMacroTool), _Saved(ioMacroTool.GetDefaultTypeSol()) {}
  DefaultTypeSolRestorer(const DefaultTypeSolRestorer&) = delete;
  DefaultTypeSolRestorer& operator=(const DefaultTypeSolRestorer&) = delete;
  ~DefaultTypeSolRestorer() { _MacroTool.SetDefaultTypeSol(_Saved); }

 private:
  ZIMTopRibMacroTool& _MacroTool;
  int _Saved;
};

/// Marks the candidates of the end sections of the ribbon as not computed, on both supports.
void UnlockEndCandidates(ZIMRlmRib& ioRib) {
  for (const int end : kBothEnds) {
    ZIMRlmNuplet* section = RibbonEndNuplet(&ioRib, end);
    if (!section) continue;
    for (int support = 1; support <= section->GetDimension(); ++support)
      if (ZIMTopRibSupCand* candidates = section->HasSupCand(end, support)) candidates->UnLock();
  }
}

/// The relimitation shows itself on channel 12 after a propagation step.
void ShowPropagation(const ZIMBlendRlm& iRelimitation) {
  if (!ZIMMathDebug::IsActive()) [[likely]]
    return;
  if (ZIMQRXActivateDebug* debug = GetTopRibDebug(kPropagationChannel)) {
    iRelimitation.Show(debug);
    debug->CheckPoint("Propagation");
  }
}

/// Under the debug facility, each ribbon shows the geometry of its ends on channel 18.
void ShowRibbonEnds(const ZIMListPtrZIMTopRib& iRibs) {
  if (!ZIMMathDebug::IsActive()) [[likely]]
    return;
  if (ZIMQRXActivateDebug* debug = GetTopRibDebug(kRibbonEndsChannel))
    for (ZIMTopRib* ribbon : iRibs)
      for (const int end : kBothEnds) ShowRibbonEndGeometry(end, ribbon, debug);
}

}  // namespace

// ---- The run --------------------------------------------------------------------------------------------------------

bool ZIMBlendRlm::Run(ZIMQRXJournalList* iJournal, bool iClosureRequired, bool iNoCuttingReport, bool iUpdateTouch) {
  SplitRibbonsAtRelimBorders();
  if (_SelfIntersectMode & kRemoveSelfIntersections) RemoveSelfIntersecting(ZIMSelfIntersect::kLastExportedParts);
  bool allShortRunsDone = true;
  if (!RunShortPropagations(allShortRunsDone)) return false;

  // Propagates, then closes, as long as the closing changes something for the propagation to take up.
  bool result = false;
  for (bool isFirstPass = true;; isFirstPass = false) {
    if ((!isFirstPass || !allShortRunsDone) && !PropagateEveryEnd()) return false;
    int progress = kNothingChanged;
    const bool isClosed = CheckIfClosed(progress);
    if (progress != kNothingChanged) continue;
    if (!isClosed) {
      // Open ends that nothing can settle.
      if (iClosureRequired) ThrowInternalError(kCodeBadDirection);
      _RelimitSkin = false;
    }
    result = isClosed;
    break;
  }

  if (!result) result = RemoveNonCompulsoryPropags();
  if (_SelfIntersect && result) _SelfIntersect->RemoveUnusedRibbons();
  if (GetNumberOfRibs() > 0) {
    ZIMRlmRib* first = GetRlmRib(1);
    if (!first) return false;
    if (iUpdateTouch &&
        HasLevel(ZIMQRXVersionLevel_DestroyEdge_UpdateTouch, first->GetSoftwareConfiguration(), "ZIMBlendRlm::Run"))
      UpdateTouchFlagsOnShells();
  }
  if (result && !iNoCuttingReport) {
    if (_RelimitSkin)
      RelimitSkin(iJournal, nullptr, false);
    else
      UpdateCuttingsAndMerge();
  }
  ShowRibbonEnds(_Ribs);
  RemovePureRelimExportedPartInfos();

  if (GetNumberOfRibs() == 0) return result;
  if (!result) return false;
  ZIMRlmRib* first = GetRlmRib(1);
  if (!first) return false;
  if (HasLevel(ZIMQRXVersionLevel_Fillet_PropagateActivationInRlm, first->GetSoftwareConfiguration(),
               "Fillet_PropagateActivationInRlm"))
    RemoveOpenLoops();
  return true;
}

bool ZIMBlendRlm::RunShortPropagations(bool& oAllDone) {
  // A first, short propagation of every ribbon, whatever the earlier ones gave.
  oAllDone = true;
  for (int index = 1; index <= GetNumberOfRibs(); ++index) oAllDone = ShortRun(index) && oAllDone;
  if (GetNumberOfRibs() == 0 || !oAllDone) return true;

  ZIMRlmRib* first = GetRlmRib(1);
  if (!first) return false;
  if (HasLevel(ZIMQRXVersionLevel_Fillet_CorrectActivationOfRlmRibs, first->GetSoftwareConfiguration(),
               "ZIMBlendRlm::Run ")) {
    for (ZIMTopRib* ribbon : _Ribs) {
      ZIM_RETURN_IF_NULL(ribbon, false);
      if (ribbon->HasToPropag(kBackward) || ribbon->HasToPropag(kForward)) oAllDone = false;
    }
  }
  return true;
}

bool ZIMBlendRlm::PropagateEveryEnd() {
  // The hook of a derived relimitation may put ends off, into the manager's next order, as they run.
  if (!_ReorderedRibMgr) _ReorderedRibMgr = std::make_unique<ZIMTopReorderedRibMgr>(this);
  for (int index = 1; index <= GetNumberOfRibs(); ++index) {
    ZIMRlmRib* ribbon = GetRlmRib(index);
    if (!ribbon) return false;
    const int best = ribbon->GetBestDirection() == kForward ? kForward : kBackward;
    RunAway(best, index);
    RunAway(-best, index);
  }
  _ReorderedRibMgr->SwitchToNextOrder();
  if (!_FirstPropagation) return true;

  // The ends that the hook put off run again in the order it gave, as long as it puts some off.
  const int bound = kMaxPassesPerScheduledEnd * _ReorderedRibMgr->GetNbCurRibs();
  for (int pass = 1; _ReorderedRibMgr->GetNbCurRibs() > 0; ++pass) {
    if (pass > bound) throw ZIMTopOpInError("TopOpInRibbon_InternalErrorForInfiniteLoop_ERR_6135");
    for (int k = 1, count = _ReorderedRibMgr->GetNbCurRibs(); k <= count; ++k) {
      const int position = Locate(_ReorderedRibMgr->GetRib(k));
      ZIM_RETURN_IF_NULL(position != 0, false);
      RunAway(_ReorderedRibMgr->GetDirection(k), position);
    }
    _ReorderedRibMgr->SwitchToNextOrder();
  }
  _FirstPropagation = false;
  return true;
}

bool ZIMBlendRlm::RunAway(int iDirection, int iRibIndex) {
  ZIMRlmRib* ribbon = GetRlmRib(iRibIndex);
  if (!ribbon) return false;
  const int direction = AsDirection(iDirection);
  if (!ribbon->HasToPropag(direction) || !ribbon->HasValidEnd(direction, 0)) return true;

  SetExit(ribbon, direction);
  bool isConnected = false;
  bool hasGrown = false;
  ZIMTopRib::LoopPattern pattern;
  while (true) {
    // The ribbon's own sections stop it too, when it comes round to them.
    ribbon->ZIMTopRib::SetExit(direction, nullptr, iRibIndex);
    if (CheckIfAnotherRibIsToActivate(iRibIndex, direction)) break;
    ribbon = GetRlmRib(iRibIndex);
    if (!ribbon) break;
    if (ribbon->GetNewNuplets(direction, ZIMTopRibPropagation::kNormal) == 0) break;

    hasGrown = true;
    ribbon->SetTouched();
    const int verdict = CheckIfEnded(iRibIndex, direction, true, false);
    if (IsJoined(verdict)) {
      ribbon->UnsetFreeDir(direction);
      isConnected = true;
    }
    ShowPropagation(*this);
    if (verdict != kEndGoesOn) break;
    ribbon->CheckInfiniteLoop(direction, pattern);
  }
  if (hasGrown) SetSplitSkinToRlm();
  return isConnected;
}

bool ZIMBlendRlm::ShortRun(int iRibIndex) {
  ZIMRlmRib* ribbon = GetRlmRib(iRibIndex);
  if (!ribbon) return false;
  ZIMRlmMacroTool* macroTool = ribbon->GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  if (macroTool->GetDefaultTypeSol() == kSolAny) return false;

  bool result = true;
  {
    const DefaultTypeSolRestorer restorer(*macroTool);
    macroTool->SetDefaultTypeSol(kSolAny);
    const int best = ribbon->GetBestDirection() == kForward ? kForward : kBackward;
    result = RunAway(best, iRibIndex);
    result = RunAway(-best, iRibIndex) && result;
  }
  if ((ribbon = GetRlmRib(iRibIndex))) UnlockEndCandidates(*ribbon);
  return result;
}

bool ZIMBlendRlm::RunOneStep(int iRibIndex, int iDirection, ZIMTopRibPropagation iMode, bool& oConnected,
                             bool* ioAnyGrowth, bool* ioAnyGrowth2, bool* oStopped, bool iCheckEnd) {
  ZIMRlmRib* ribbon = GetRlmRib(iRibIndex);
  if (!ribbon) return false;
  const bool hasGrown = ribbon->GetNewNuplets(iDirection, iMode) != 0;
  if (ioAnyGrowth && hasGrown) *ioAnyGrowth = true;
  if (ioAnyGrowth2 && hasGrown) *ioAnyGrowth2 = true;
  if (!hasGrown) return false;

  ribbon->SetTouched();
  if (!iCheckEnd) {
    if (oStopped) *oStopped = false;
    return true;
  }
  const int verdict = CheckIfEnded(iRibIndex, iDirection, true, false);
  if (IsJoined(verdict)) {
    ribbon->UnsetFreeDir(iDirection);
    oConnected = true;
  }
  const bool goesOn = verdict == kEndGoesOn;
  ShowPropagation(*this);
  if (oStopped) *oStopped = !goesOn;
  return goesOn;
}

// ---- Completion of the initial sections -----------------------------------------------------------------------------

namespace {

/// Completes the end of the ribbon in iDirection step by step, while the ribbon says it has to be and each step grows
/// it and leaves the end going on. A ribbon marked to propagate before its completion is marked only for each step.
void CompleteEnd(ZIMBlendRlm& ioRelimitation, int iIndex, ZIMRlmRib& ioRibbon, ZIMRlmMacroTool& ioMacroTool,
                 int iRelimiting, int iDirection, bool iPropagatesBeforeCompletion) {
  const bool isMarked = iPropagatesBeforeCompletion && ioMacroTool.QueryPropagateBeforeCompletion(&ioRibbon);
  if (isMarked) ioMacroTool.UnsetPropagateBeforeCompletion(&ioRibbon);

  ZIMTopRibNuplet* lastBefore = nullptr;
  int nbStalledSteps = 0;
  bool isComplete = false;
  while (ioRibbon.HasToBeCompleted(iDirection, iRelimiting, isComplete)) {
    ioRibbon.ZIMTopRib::SetExit(iDirection, nullptr, iIndex);
    if (isMarked) ioMacroTool.SetPropagateBeforeCompletion(&ioRibbon);
    const bool hasGrown = ioRibbon.GetNewNuplets(iDirection, ZIMTopRibPropagation::kNormal) != 0;
    if (isMarked) ioMacroTool.UnsetPropagateBeforeCompletion(&ioRibbon);

    ZIMTopRibNuplet* last = ioRibbon.GetLastNupletInList(iDirection);
    nbStalledSteps = lastBefore && last == lastBefore ? nbStalledSteps + 1 : 0;
    if (nbStalledSteps > kMaxStalledCompletionSteps) ThrowInternalError(kCodeImpossibleState);
    lastBefore = last;

    if (!hasGrown) break;
    ioRibbon.SetTouched();
    const int verdict = ioRelimitation.CheckIfEnded(iIndex, iDirection, true, false);
    if (IsJoined(verdict)) ioRibbon.UnsetFreeDir(iDirection);
    ShowPropagation(ioRelimitation);
    if (verdict != ZIMBlendRlm::kEndGoesOn) break;
  }
  if (isMarked) ioMacroTool.SetPropagateBeforeCompletion(&ioRibbon);
}

/// Whether every section of the ribbon's effective part lies on one relimiting cell. A missing cell is reported, and
/// compared as null.
bool StaysOnOneRelimitingCell(ZIMRlmRib& iRibbon, int iRelimiting) {
  const auto relimitingCellOf = [&](int iIndex) {
    ZIMCell* cell = iRibbon.GetNuplet(iIndex)->GetSupp(iRelimiting)->GetSuppCell();
    if (!cell) ZIMQRXnull();
    return cell;
  };
  ZIMCell* cell = relimitingCellOf(iRibbon.GetStartOfRib());
  bool isOnOneCell = true;
  for (int k = iRibbon.GetStartOfRib() + 1; k <= iRibbon.GetEndOfRib() && isOnOneCell; ++k)
    isOnOneCell = relimitingCellOf(k) == cell;
  return isOnOneCell;
}

}  // namespace

void ZIMBlendRlm::CompleteInitialNuplets(bool iMarkRelimOnly) {
  for (int index = 1; index <= GetNumberOfRibs(); ++index) {
    ZIMRlmRib* ribbon = GetRlmRib(index);
    if (!ribbon) return;
    if (!ribbon->QueryAnyNupletsToComplete()) continue;
    ZIMRlmMacroTool* macroTool = ribbon->GetRlmMacroTool();
    ZIM_RETURN_IF_NULL(macroTool);
    const ZIMSoftwareConfiguration* config = macroTool->GetSoftwareConfiguration();
    const int relimiting = macroTool->GetRelimitingSupport();

    const bool searchesVertexOnRCF =
        HasLevel(ZIMQRXVersionLevel_Rib_Relim_SearchExtrapolVertexOnRCF, config, "ZIMBlendRlm::CompleteInitialNuplets");
    const bool propagatesBeforeCompletion =
        HasLevel(ZIMQRXVersionLevel_Relim_FreeInit_PropagBeforeComplete, config, "ZIMBlendRlm::CompleteInitialNuplets");
    if (searchesVertexOnRCF) macroTool->SetSearchExtrapolationVertexOnRCF(true);
    for (const int direction : kBothEnds)
      if (ribbon->HasToPropag(direction))
        CompleteEnd(*this, index, *ribbon, *macroTool, relimiting, direction, propagatesBeforeCompletion);
    if (searchesVertexOnRCF) macroTool->SetSearchExtrapolationVertexOnRCF(false);
    ribbon->ToggleNupletsToCompleteFlag();

    // A ribbon that never leaves one relimiting cell is exported for the relimitation alone.
    if (iMarkRelimOnly && ribbon->GetStartOfRib() >= 1 && StaysOnOneRelimitingCell(*ribbon, relimiting)) {
      for (const int direction : kBothEnds)
        ribbon->UpdateExportedPart(direction, ribbon->GetStartOfRib(), ribbon->GetEndOfRib(), false);
      ribbon->SetExportedPartInfosAreForRelimOnly(true);
    }
  }
}

// ---- Exits, splitting and self-intersection -------------------------------------------------------------------------

void ZIMBlendRlm::SetExit(ZIMRlmRib* iRib, int iDirection) {
  ZIM_RETURN_IF_NULL(iRib);
  ZIMRlmMacroTool* macroTool = iRib->GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  macroTool->ClearExitNuplet();
  for (int index = 1; index <= GetNumberOfRibs(); ++index) {
    auto* other = static_cast<ZIMRlmRib*>(_Ribs[index]);
    if (other == iRib || !HasCompatibleNumScar(other, iRib)) continue;
    ZIM_RETURN_IF_NULL(other);
    other->SetExit(iDirection, macroTool, index);
  }
}

bool ZIMBlendRlm::SplitRibbonAtRelimBorders(int iRibIndex, int* oNbPieces) {
  if (oNbPieces) *oNbPieces = 1;
  ZIMRlmRib* ribbon = GetRlmRib(iRibIndex);
  if (!ribbon) return false;
  const int relimiting = RelimitingIndexOf(ribbon);
  if (relimiting == 0) return false;

  // A pair of sections where the track leaves the relimiting cell through its border, or turns at a vertex of it.
  const auto isSplitPoint = [&](int iIndex) {
    ZIMRlmNuplet* section = ribbon->GetRlmNuplet(iIndex);
    ZIMRlmNuplet* next = ribbon->GetRlmNuplet(iIndex + 1);
    ZIMTopRibSupport* support = section->GetSupp(relimiting);
    ZIMTopRibSupport* nextSupport = next->GetSupp(relimiting);
    const auto cellOf = [](ZIMTopRibSupport* iSupport) -> ZIMCell* {
      if (iSupport->HasLoopExtension()) return iSupport->GetOldSuppCell();
      return iSupport->GetSuppCell();
    };
    ZIMCell* cell = cellOf(support);
    ZIMCell* nextCell = cellOf(nextSupport);
    ZIM_RETURN_IF_NULL(cell && nextCell, false);
    if ((support->GetSolType() & kSolConfused) && (nextSupport->GetSolType() & kSolConfused)) return false;
    if (cell != section->GetInitialSuppCellForRlm() || nextCell != next->GetInitialSuppCellForRlm()) return false;
    ZIMCell* link = section->GetSupContact(kAtEnd, relimiting).GetLinkCell();
    if (!link || !link->LiesOn(cell)) return false;
    if (section->AreAllTracksVertices() || next->AreAllTracksVertices()) return false;
    return cell == nextCell || link->GetDimension() == kVertexDimension;
  };

  ZIMRawCollint splitIndices;
  const int last = ribbon->LastExported(kForward);
  for (int index = ribbon->LastExported(kBackward); index >= 1 && index < last; ++index) {
    if (!isSplitPoint(index)) continue;
    splitIndices.Append(index);
    splitIndices.Append(index + 1);
  }

  std::vector<std::unique_ptr<ZIMRlmRib>> pieces;
  if (!splitIndices.IsEmpty()) ribbon->MultiSplitRibbonAtIndex(splitIndices, pieces);
  const int nbPieces = 1 + static_cast<int>(pieces.size());
  if (nbPieces > 1) {
    // What left the ribbon's end now leaves the last piece; the pieces follow the ribbon in the list, in order.
    for (int index = 1; index <= GetNbConnexion(); ++index)
      if (_FirstMembers[index] == ribbon) SwapConnexion(index, pieces.back().get(), _SecondMembers[index]);
    for (int k = nbPieces - 1; k >= 1; --k) {
      ZIMRlmRib* piece = pieces[k - 1].release();
      Insert(piece, iRibIndex + 1);
      SetConnexion(k == 1 ? ribbon : pieces[k - 2].get(), piece);
    }
  }
  if (oNbPieces) *oNbPieces = nbPieces;
  return nbPieces > 1;
}

void ZIMBlendRlm::SplitRibbonsAtRelimBorders() {
  for (int index = 1; index <= GetNumberOfRibs();) {
    int nbPieces = 1;
    index += SplitRibbonAtRelimBorders(index, &nbPieces) ? nbPieces : 1;
  }
}

void ZIMBlendRlm::RemoveSelfIntersecting(int iMode) {
  _SelfIntersect.reset();
  _SelfIntersect = CreateSelfIntersect();
  if (!_SelfIntersect) ThrowInternalError(kCodeImpossibleState);

  std::optional<ZIMError> heldBack;
  bool hasSucceeded = false;
  try {
    hasSucceeded = _SelfIntersect->Run(iMode) != 0;
  } catch (const ZIMError& error) {
    heldBack = error;
  }
  // Only a self-intersection that found something is kept, for the later questions.
  if (!hasSucceeded || heldBack) _SelfIntersect.reset();
  if (heldBack) heldBack->Raise();
}

bool ZIMBlendRlm::RemoveNonCompulsoryPropags() {
  bool isDone = true;
  for (ZIMTopRib* ribbon : _Ribs) {
    if (!ribbon) continue;
    for (const int direction : kBothEnds) {
      bool isCompulsory = false;
      if (!ribbon->HasToPropag(direction, &isCompulsory)) continue;
      if (isCompulsory)
        isDone = false;
      else
        ribbon->UnsetDirection(direction);
    }
  }
  return isDone;
}

void ZIMBlendRlm::GetTangentDesignNuplets(ZIMListPtrZIMTopRibNuplet& ioNuplets, ZIMRawCollint& ioSides) {
  for (ZIMTopRib* ribbon : _Ribs)
    if (ribbon) static_cast<ZIMRlmRib*>(ribbon)->GetTangentDesignNuplets(ioNuplets, ioSides);
}

void ZIMBlendRlm::RemovePureRelimExportedPartInfos() {
  for (ZIMTopRib* ribbon : _Ribs)
    if (ribbon && static_cast<ZIMRlmRib*>(ribbon)->ExportedPartInfosAreForRelimOnly()) ribbon->RazExportedPart();
}
