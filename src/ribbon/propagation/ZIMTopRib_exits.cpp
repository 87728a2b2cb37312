// The completion of a ribbon end where exactly one rolling support has run out, and the record of a ribbon's sections
// as exits of its macro tool.

#include <memory>

#include "base/faults.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/propagation/ZIMTopRibCompletionPropagator.h"

// Completion

bool ZIMTopRib::IsNupletToBeCompleted(int iIndex, int& oSupport) const {
  ZIM_RETURN_IF_NULL(_MacroTool, false);
  oSupport = 0;
  const int nbRolling = _MacroTool->GetNbRollingSupp();
  if (nbRolling == 0) return false;

  const ZIMTopRibNuplet* nuplet = GetNuplet(iIndex);
  int nbIn = 0;
  bool hasLost = false;
  for (int rank = 1; rank <= nbRolling; ++rank) {
    const int support = _MacroTool->GetPosRolling(rank);
    if (nuplet->GetSolTypeOnSupport(support) & (kSolIn | kSolConfused)) {
      ++nbIn;
    } else if (!hasLost) {
      hasLost = true;
      oSupport = support;
    } else {
      // Two supports lost: nothing to prolong the ribbon on.
      oSupport = 0;
      return false;
    }
  }
  return hasLost && nbIn > 0 && !nuplet->HasAlreadyBeenCompleted();
}

int ZIMTopRib::IsToBeCompleted(int iDir, int& oSupport) const {
  const int end = GetEndNupletIndex(iDir);
  if (!HasIndex(end)) return 0;
  if (IsNupletToBeCompleted(end, oSupport)) return end;

  // The section just beyond the end, which the ribbon holds as an extra one.
  const int next = end + iDir;
  oSupport = 0;
  return HasIndex(next) && IsNupletToBeCompleted(next, oSupport) ? next : 0;
}

void ZIMTopRib::CompleteRib(int iDir, int& oCompletedIndex, const ZIMListPtrZIMFace* iForbiddenFaces, int* oSupport) {
  auto propagator = std::make_unique<ZIMTopRibCompletionPropagator>(this, iDir, GetSoftwareConfiguration());
  propagator->SetForbiddenFacesForExtrRib(iForbiddenFaces);
  propagator->Run();
  oCompletedIndex = propagator->GetCompletedNuplet();
  if (oSupport) *oSupport = propagator->GetCompletedSupport();
}

bool ZIMTopRib::SetIsCompleted(int iDir) {
  ZIM_RETURN_IF_NULL(iDir != 0, false);
  bool hasMarked = false;
  const int end = GetEndNupletIndex(iDir);
  for (int index = end; end != 0 && HasIndex(index); index += iDir) {
    ZIMTopRibNuplet* nuplet = GetNuplet(index);
    if (nuplet->HasAlreadyBeenCompleted()) continue;
    nuplet->SetAlreadyCompleted(true);
    hasMarked = true;
  }
  return hasMarked;
}

void ZIMTopRib::CleanCompletionRibs() {
  for (int index = 1; index <= GetSize(); ++index)
    for (const int end : kBothEnds) GetNuplet(index)->DeleteCompletionRibbon(end);
}

void ZIMTopRib::GetNonExtrapolableVertices(ZIMListPtrZIMVertex& oVertices) { oVertices.RemoveAll(); }

// Exits

void ZIMTopRib::SetExit(int iDir, ZIMTopRibMacroTool* iMacroTool, int iRibNumber) {
  if (!IsADirection(iDir)) ThrowInternalError(kCodeBadArgument);
  if ((iMacroTool && iMacroTool != _MacroTool) || !_MacroTool) return;
  _MacroTool->ClearExitNupletsFromRibbon(iRibNumber);
  if (_StartOfRib == 0) return;

  const auto record = [&](int iFrom, int iTo) {
    for (int index = iFrom; index <= iTo; ++index) _MacroTool->SetExitNuplet(GetNuplet(index), iRibNumber, this);
  };
  const int firstExported = LastExported(kBackward), lastExported = LastExported(kForward);
  if (!_MacroTool->ShouldConsiderInternalExits() && IsInEffectivePart(firstExported) &&
      IsInEffectivePart(lastExported)) {
    // Of the exported part, one boundary section only is an exit: its first for direction +1, its last for -1.
    record(_StartOfRib, firstExported - 1);
    const int boundary = iDir == kForward ? firstExported : lastExported;
    record(boundary, boundary);
    record(lastExported + 1, _EndOfRib);
    return;
  }
  record(_StartOfRib, _EndOfRib);
}
