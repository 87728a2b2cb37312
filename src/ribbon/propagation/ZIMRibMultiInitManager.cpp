/*
 * Stores the alternative initial solutions of a ribbon, weeds out those that lie on ribbons
 * already propagated, and hands out the others. CheckAndCleanInits copies the solutions not in use
 * into a temporary array of candidates, compares these with each ribbon not yet examined, and can
 * delete the redundant ones. Solutions count from 0 and lie at list position index + 1, while
 * candidates are numbered without the solution in use; SolutionOfCandidate converts between the
 * two.
 */
#include "ribbon/propagation/ZIMRibMultiInitManager.h"

#include <algorithm>
#include <utility>

#include "base/faults.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/initial_solutions.h"

namespace {

bool HoldsClonedNuplet(const ZIMListPtrZIMTopRibNuplet& iList) {
  return std::ranges::any_of(iList, [](const ZIMTopRibNuplet* nuplet) { return nuplet->GetCloneNuplet() != nullptr; });
}

}  // namespace

ZIMRibMultiInitManager::ZIMRibMultiInitManager(ZIMTopRib* iRib, const ZIMListPtrZIMTopRib* iRibs, int iCurrent,
                                               ZIMRawCollint iStarts, ZIMRawCollint iEnds,
                                               ZIMArrayOfNupletsLists& ioSolutions)
    : _Rib(iRib), _FirstIndices(std::move(iStarts)), _SecondIndices(std::move(iEnds)), _CurrentSolution(iCurrent) {
  _Solutions.StealData(ioSolutions);
  // Stops before the last ribbon of the list, and skips iRib, which has its own flag. For the
  // ribbons A, B, C with iRib = A, only B is appended.
  for (int position = 1; iRibs && position < iRibs->Size(); ++position)
    if ((*iRibs)[position] != iRib) AppendNewRib((*iRibs)[position]);
}

ZIMRibMultiInitManager::~ZIMRibMultiInitManager() {
  if (!_DoNotClean) CleanUp();
}

void ZIMRibMultiInitManager::SetNupletsToCheck(int iCurrent, ZIMRawCollint iStarts, ZIMRawCollint iEnds,
                                               ZIMArrayOfNupletsLists& ioSolutions) {
  _CurrentSolution = iCurrent;
  _FirstIndices = std::move(iStarts);
  _SecondIndices = std::move(iEnds);
  _Solutions.Clean(false, ZIMArrayOfNupletsLists::kKeepNone);
  _Solutions.StealData(ioSolutions);
  // What was found so far concerned the former solutions, so every ribbon has to be examined
  // again.
  ResetCheckStatus(nullptr);
}

void ZIMRibMultiInitManager::CleanUp() {
  _Rib = nullptr;
  _RibAnalysed = false;
  _OtherRibs.RemoveAll();
  _OtherRibsAnalysed.RemoveAll();
  _FirstIndices.RemoveAll();
  _SecondIndices.RemoveAll();
  // Both calls get the position of the solution in use, whose sections belong to the ribbon.
  // _CurrentSolution may therefore be reset only after them.
  _Solutions.CleanNuplets(_CurrentSolution + 1, false);
  _Solutions.Clean(true, _CurrentSolution + 1);
  _CurrentSolution = -1;
}

// Checking

void ZIMRibMultiInitManager::AppendNewRib(ZIMTopRib* iRib) {
  _OtherRibs.Append(iRib);
  _OtherRibsAnalysed.Append(0);
}

void ZIMRibMultiInitManager::ResetCheckStatus(ZIMTopRib* iRib) {
  if (!iRib || iRib == _Rib) _RibAnalysed = false;
  // The main ribbon is not among the others, so its own flag was all there was to clear.
  if (iRib && iRib == _Rib) return;
  for (int position = 1; position <= _OtherRibs.Size(); ++position)
    if (!iRib || _OtherRibs[position] == iRib) _OtherRibsAnalysed[position] = 0;
}

bool ZIMRibMultiInitManager::CheckAndCleanInits(bool iCleanAnyway, bool iDestroyRedundant) {
  const int nbSolutions = _Solutions.GetNbLists();
  // With fewer ranges than solutions the check is given up: the answer is true, and nothing is
  // cleaned.
  ZIM_RETURN_IF_NULL(_FirstIndices.Size() >= nbSolutions && _SecondIndices.Size() >= nbSolutions, true);

  // The candidates are the solutions not in use. They share their sections with _Solutions.
  ZIMArrayOfNupletsLists candidates;
  ZIMRawCollint starts, ends;
  candidates.AppendSize(nbSolutions);
  for (int position = 1; position <= nbSolutions; ++position) {
    // Leaving one out closes the gap in the numbers: of four solutions with 0 in use, solutions 1,
    // 2 and 3 become candidates 0, 1 and 2.
    if (position == _CurrentSolution + 1) continue;
    candidates.AppendNupletsLists(_Solutions, position, 1, false);
    starts.Append(_FirstIndices[position]);
    ends.Append(_SecondIndices[position]);
  }

  const ZIMRawCollint redundant = FindRedundant(candidates, starts, ends);
  // Also true when there is no candidate at all, since 0 >= 0.
  const bool areAllRedundant = redundant.Size() >= candidates.GetNbLists();
  // This has to come before CleanUp, which resets _CurrentSolution and the ranges that it works
  // with. It also empties the lists whose sections it deletes, so that CleanUp does not meet them
  // again.
  if (iDestroyRedundant) DestroyRedundantInits(redundant, candidates);
  if ((areAllRedundant || iCleanAnyway) && !_DoNotClean) CleanUp();
  return areAllRedundant;
}

/// The candidates that lie on a ribbon not yet examined.
ZIMRawCollint ZIMRibMultiInitManager::FindRedundant(ZIMArrayOfNupletsLists& iCandidates, ZIMRawCollint& iStarts,
                                                    ZIMRawCollint& iEnds) {
  ZIMRawCollint redundant;
  const auto someAreLeft = [&] { return redundant.Size() < iCandidates.GetNbLists(); };
  const auto analyse = [&](ZIMTopRib* iRib) {
    InitialSolutionAnalysis(iRib, iCandidates, &iStarts, &iEnds, redundant, nullptr, _CheckOnlyUsefulRibbonPart);
    // The count of redundant candidates is compared with the number of lists. One that lies on two
    // ribbons and counted twice would end the search early and make all seem redundant.
    redundant.RemoveDuplicates();
  };

  if (someAreLeft() && !_RibAnalysed) {
    analyse(_Rib);
    _RibAnalysed = true;
  }
  // A ribbon that is not reached, because no candidate is left, keeps its flag at 0 and is
  // examined at a later check.
  for (int position = 1; position <= _OtherRibs.Size() && someAreLeft(); ++position) {
    if (_OtherRibsAnalysed[position]) continue;
    analyse(_OtherRibs[position]);
    _OtherRibsAnalysed[position] = 1;
  }
  return redundant;
}

int ZIMRibMultiInitManager::SolutionOfCandidate(int iCandidate) {
  const bool isOneInUse = _CurrentSolution >= 0 && _CurrentSolution < _Solutions.GetNbLists();
  // Candidates from the left-out solution on are shifted by one: with solution 1 in use,
  // candidates 0, 1 and 2 are solutions 0, 2 and 3. With none in use the numbers agree.
  return isOneInUse && iCandidate >= _CurrentSolution ? iCandidate + 1 : iCandidate;
}

void ZIMRibMultiInitManager::DestroyRedundantInits(const ZIMRawCollint& iRedundant,
                                                   ZIMArrayOfNupletsLists& ioCandidates) {
  for (const int candidate : iRedundant) {
    if (candidate < 0 || candidate >= ioCandidates.GetNbLists()) continue;
    ZIMListPtrZIMTopRibNuplet& nuplets = ioCandidates.GetList(candidate + 1);
    if (nuplets.IsEmpty()) continue;
    ZIM_RETURN_IF_NULL(!nuplets.Contains(nullptr));

    if (HoldsClonedNuplet(nuplets)) {
      ZIMRawCollint emptied;
      RemoveCloneInits(ioCandidates, candidate, true, &emptied);
      // The candidates share their sections with _Solutions, so each list emptied along with the
      // clones must be emptied there too.
      for (const int clone : emptied) _Solutions.GetList(SolutionOfCandidate(clone) + 1).RemoveAll();
    }
    for (ZIMTopRibNuplet* nuplet : nuplets) delete nuplet;
    nuplets.RemoveAll();

    const int position = SolutionOfCandidate(candidate) + 1;
    // This list holds the same pointers as the one just deleted. It is emptied but not removed,
    // which keeps the numbers of the later solutions valid.
    _Solutions.GetList(position).RemoveAll();
    _FirstIndices[position] = _SecondIndices[position] = 0;
  }
}

// Handing out

int ZIMRibMultiInitManager::GetNextNonRedundantSolution() {
  // An empty list stands for a solution that was destroyed or already handed out.
  for (int index = 0; index < _Solutions.GetNbLists(); ++index)
    if (index != _CurrentSolution && _Solutions.GetNbNupletsInList(index + 1) > 0) return index;
  return 0;
}

ZIMListPtrZIMTopRibNuplet* ZIMRibMultiInitManager::GetListOfInits(int iIndex, int* oStart, int* oEnd) {
  if (iIndex == 0 || iIndex > _Solutions.GetNbLists()) return nullptr;
  ZIMListPtrZIMTopRibNuplet& nuplets = _Solutions.GetList(iIndex + 1);
  // Without a stored range for this solution the outputs stay as the caller set them.
  if (oStart && iIndex < _FirstIndices.Size()) *oStart = _FirstIndices[iIndex + 1];
  if (oEnd && iIndex < _SecondIndices.Size()) *oEnd = _SecondIndices[iIndex + 1];
  return &nuplets;
}

void ZIMRibMultiInitManager::EmptyInitialList(int iIndex) {
  ZIMListPtrZIMTopRibNuplet& nuplets = _Solutions.GetList(iIndex + 1);
  ZIM_RETURN_IF_NULL(!nuplets.Contains(nullptr));
  if (HoldsClonedNuplet(nuplets)) RemoveCloneInits(_Solutions, iIndex, true, nullptr);
  // Only the pointers are dropped, as the sections live on in their ribbon. The clones are dealt
  // with first, while the list still tells which they are.
  nuplets.RemoveAll();
}

void ZIMRibMultiInitManager::SetLastSolNupletOnRibbon(ZIMTopRib* ioRib, int iIndex) {
  ZIM_RETURN_IF_NULL(ioRib && iIndex >= 0 && iIndex < _Solutions.GetNbLists());
  // Emptied before the loan, so that the ribbon does not find its own sections among its
  // alternatives. The ribbon borrows _Solutions itself, which must stay alive as long as it is
  // used there.
  _Solutions.GetList(iIndex + 1).RemoveAll();
  ioRib->SetInitLastSolNuplet(kBothDirections, &_Solutions);
}
