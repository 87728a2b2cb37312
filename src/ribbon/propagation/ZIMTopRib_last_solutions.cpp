// The branches that a step computed and did not insert, on which a later step may fall back.

#include <algorithm>

#include "base/debug.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/propagation/ZIMTopRib.h"

namespace {

/// Solutions for both directions are stored with those of the start.
int StorageEnd(int iDir) {
  if (!IsADirection(iDir) && iDir != kBothDirections) ThrowInternalError(kCodeBadArgument);
  return iDir == kForward ? kAtEnd : kAtStart;
}

void ShowSolutions(ZIMArrayOfNupletsLists* iSolutions) {
  if (!iSolutions || !GetTopRibDebug(kRemovedSectionsChannel)) return;
  for (int list = 1; list <= iSolutions->GetNbLists(); ++list)
    for (ZIMTopRibNuplet* nuplet : iSolutions->GetList(list))
      if (nuplet) nuplet->ShowTrack();
}

}  // namespace

// Unlike StorageEnd, this takes a single direction only. The direction doubles as the index of its
// end, unless both ways share the store at the start.
int ZIMTopRib::LastSolEnd(int iDir) const {
  CheckDirection(iDir);
  return _SharedLastSol ? kAtStart : iDir;
}

void ZIMTopRib::SetLastSolNuplet(int iDir, ZIMArrayOfNupletsLists& ioSolutions, bool iOwnsNuplets) {
  const int end = StorageEnd(iDir);
  if (&ioSolutions == _InitLastSol[end]) ThrowInternalError(kCodeBadArgument);
  // GetLastSolNuplet prefers this borrowed store whenever it is set, so left in place it would
  // hide the solutions stored below.
  _InitLastSol[end] = nullptr;
  _LastSol[end].StealData(ioSolutions);
  _LastSolState[end] = iOwnsNuplets ? LastSolState::kNupletsOwned : LastSolState::kListsOwned;
  // After a call for kBothDirections, LastSolEnd sends either way to the start; a later call for
  // one way alone ends the sharing.
  _SharedLastSol = iDir == kBothDirections;
  ShowSolutions(&_LastSol[end]);
}

// Keeps only the pointer, so the lists must live as long as it is set. Null makes GetLastSolNuplet
// fall back on _LastSol, which is left untouched here, as is its state.
void ZIMTopRib::SetInitLastSolNuplet(int iDir, ZIMArrayOfNupletsLists* iSolutions) {
  const int end = StorageEnd(iDir);
  if (iSolutions == &_LastSol[end]) ThrowInternalError(kCodeBadArgument);
  _InitLastSol[end] = iSolutions;
  _SharedLastSol = iDir == kBothDirections;
  ShowSolutions(iSolutions);
}

ZIMArrayOfNupletsLists& ZIMTopRib::GetLastSolNuplet(int iDir, bool& ioOwnsNuplets) {
  const int end = LastSolEnd(iDir);
  // With no state recorded the caller's flag stays as it came in, so it needs a value beforehand,
  // as in the counting methods below.
  if (_LastSolState[end] != LastSolState::kNone)
    ioOwnsNuplets = _LastSolState[end] == LastSolState::kNupletsOwned;
  else if (!_InitLastSol[end] && !_LastSol[end].IsEmpty())
    ThrowInternalError(kCodeBadArgument);
  return _InitLastSol[end] ? *_InitLastSol[end] : _LastSol[end];
}

int ZIMTopRib::GetNbLastSolNupletLists(int iDir) {
  bool ownsNuplets = false;
  return GetLastSolNuplet(iDir, ownsNuplets).GetNbLists();
}

int ZIMTopRib::GetNbLastSolNuplets(int iDir) {
  bool ownsNuplets = false;
  ZIMArrayOfNupletsLists& solutions = GetLastSolNuplet(iDir, ownsNuplets);
  int count = 0;
  for (int list = 1; list <= solutions.GetNbLists(); ++list) count += solutions.GetNbNupletsInList(list);
  return count;
}

bool ZIMTopRib::AreLastSolsIdentical() {
  ZIMArrayOfNupletsLists &atStart = _LastSol.start, &atEnd = _LastSol.end;
  if (atStart.IsFree() || atEnd.IsFree()) return false;

  bool holdNuplets = false;
  // Compares up to the end of the shorter store. With 2 lists against 3 and the first two equal,
  // the answer is false if both are empty, but an internal error if one holds sections.
  for (int list = 1; list <= std::min(atStart.GetNbLists(), atEnd.GetNbLists()); ++list) {
    if (atStart.GetList(list) != atEnd.GetList(list)) return false;
    if (!atStart.GetList(list).IsEmpty()) holdNuplets = true;
  }

  // Two stores that share sections must agree in everything, or one would delete what the other keeps.
  const bool sameCount = atStart.GetNbLists() == atEnd.GetNbLists();
  if (holdNuplets && (!sameCount || _LastSolState.start != _LastSolState.end)) ThrowInternalError(kCodeBadArgument);
  return sameCount;
}
