/*
 * Walks through the ways of replacing a section's supports by candidates; the place in the walk is
 * one index per support plus a phase. GetFirstCandidate and GetNextCandidate move the indices
 * through FirstIndex and NextIndex, and ReadCombination then copies the chosen candidates into
 * _Supports. That vector being non-empty is what marks the walk as begun. NextIndex repeats
 * Advance until IsNewIndexValid accepts the result, and Advance goes from one phase to the next as
 * each runs out. The ReadFirstCandidate and ReadNextCandidate pair makes the same walk without
 * filling _Supports. SaveIndex keeps one position, which ResetToPrevCandidate restores once.
 */
#include "ribbon/model/ZIMTopRibNupletCand.h"

#include <algorithm>
#include <string>
#include <typeinfo>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMCell.h"

namespace {

/// How many refused combinations one advance puts up with.
constexpr int kMaxNbTries = 100;

}  // namespace

// The initializers run before the null check in the body, so the dimension needs its own test. A
// null section leaves no supports, and every walk over them then ends at once.
ZIMTopRibNupletCand::ZIMTopRibNupletCand(int iDirection, ZIMTopRibNuplet* iSection)
    : _Direction(iDirection), _Nuplet(iSection), _SupCands(iSection ? iSection->GetDimension() : 0) {
  ZIM_RETURN_IF_NULL(iSection);
  _Config = iSection->GetSoftwareConfiguration();
  _Index.Resize(iSection->GetDimension(), 1);
}

ZIMTopRibNupletCand::~ZIMTopRibNupletCand() = default;

// Supports count from 1 here and in _Index, but the storage counts from 0: support 1 is
// _SupCands[0].
ZIMTopRibSupCand& ZIMTopRibNupletCand::CandidatesOf(int iSupport) const {
  ZIM_ASSERT(iSupport > 0 && iSupport <= GetNbSupports());
  return _SupCands[iSupport - 1];
}

ZIMTopRibSupCand* ZIMTopRibNupletCand::ReadSupCandidate(int iSlot) const {
  ZIM_RETURN_IF_NULL(iSlot >= 0 && iSlot < GetNbSupports(), nullptr);
  return &_SupCands[iSlot];
}

int ZIMTopRibNupletCand::GetNbSupportCandidates(int iSupport) const {
  return CandidatesOf(iSupport).GetNbSupportCandidates();
}

bool ZIMTopRibNupletCand::GetSupportCandidate(int iIndex, int iSupport, ZIMTopRibSupport*& oSupport) {
  oSupport = nullptr;
  if (iSupport < 1 || iSupport > GetNbSupports() || iIndex > GetNbSupportCandidates(iSupport)) return false;
  oSupport = CandidatesOf(iSupport).GetSupportCandidateOnly(iIndex, iSupport, _Nuplet, _Direction);
  return true;
}

// The copy made for this support is destroyed, so a pointer to it from an earlier combination must
// no longer be used. Index 0 puts the support back on the section's own.
void ZIMTopRibNupletCand::ClearSupCand(int iSupport) {
  CandidatesOf(iSupport).Clear();
  if (!_Supports.empty()) _Supports[iSupport - 1].reset();
  _Index[iSupport] = 0;
}

bool ZIMTopRibNupletCand::IsUpToDate(ZIMTopRibPropagation iMode) const {
  return std::ranges::all_of(_SupCands,
                             [&](const ZIMTopRibSupCand& iCandidates) { return iCandidates.IsUpToDate(iMode); });
}

bool ZIMTopRibNupletCand::GetFirstCandidate(ZIMListPtrZIMTopRibSupport& oSupports, bool iSave) {
  oSupports.RemoveAll();
  if (CountSupportsWithCandidates(true) == 0 || !FirstIndex(iSave)) return false;
  ReadCombination(oSupports);
  return true;
}

bool ZIMTopRibNupletCand::GetNextCandidate(ZIMListPtrZIMTopRibSupport& oSupports, bool iSave) {
  // If the first combination cannot be found, _Supports stays empty and the next call starts from
  // the beginning again.
  if (_Supports.empty()) return GetFirstCandidate(oSupports, iSave);
  oSupports.RemoveAll();
  if (!NextIndex(iSave)) return false;
  ReadCombination(oSupports);
  return true;
}

void ZIMTopRibNupletCand::ReadCombination(ZIMListPtrZIMTopRibSupport& oSupports) {
  _Supports.resize(_SupCands.size());
  for (int support = 1; support <= GetNbSupports(); ++support) {
    const ZIMTopRibSupport* candidate =
        CandidatesOf(support).GetSupportCandidate(_Index[support], support, _Nuplet, _Direction);
    // An existing copy is assigned to rather than replaced, so its address stays the same from one
    // combination to the next. A support without a candidate still gets a null entry, which keeps
    // the list aligned with the support numbers.
    std::unique_ptr<ZIMTopRibSupport>& entry = _Supports[support - 1];
    if (!candidate)
      entry.reset();
    else if (entry)
      *entry = *candidate;
    else
      entry = std::make_unique<ZIMTopRibSupport>(*candidate);
    oSupports.Append(entry.get());
  }
}

// The exact type is compared because a derived class may override GetNextCandidate or
// IsNewIndexValid, and the in-place walk would not go through its GetNextCandidate.
bool ZIMTopRibNupletCand::CanReadInPlace() const {
  return _Supports.empty() && typeid(*this) == typeid(ZIMTopRibNupletCand);
}

bool ZIMTopRibNupletCand::ReadFirstCandidate(ZIMListPtrZIMTopRibSupport& oSupports) {
  oSupports.RemoveAll();
  if (CountSupportsWithCandidates(true) == 0 || !FirstIndex(false)) return false;
  ReadCombinationInPlace(oSupports);
  return true;
}

bool ZIMTopRibNupletCand::ReadNextCandidate(ZIMListPtrZIMTopRibSupport& oSupports) {
  oSupports.RemoveAll();
  try {
    if (!NextIndex(false)) return false;
  } catch (...) {
    // Without this _Supports would still be empty, and the next GetNextCandidate would start the
    // walk again instead of going on.
    MarkAsGivenOut();
    throw;
  }
  ReadCombinationInPlace(oSupports);
  return true;
}

void ZIMTopRibNupletCand::ReadCombinationInPlace(ZIMListPtrZIMTopRibSupport& oSupports) {
  // Each support's candidates are asked in turn as for a copy: asking may move a candidate onto a loop extension.
  try {
    for (int support = 1; support <= GetNbSupports(); ++support)
      oSupports.Append(CandidatesOf(support).GetSupportCandidate(_Index[support], support, _Nuplet, _Direction));
  } catch (...) {
    MarkAsGivenOut();
    throw;
  }
}

void ZIMTopRibNupletCand::MarkAsGivenOut() {
  // A walk left halfway stands as a copying one would: the next call goes on from it. The slots hold nothing that
  // anyone has been given, so they may stay empty until a combination is read into them.
  _Supports.resize(_SupCands.size());
}

// Before the walk begins, one support with candidates is enough. Afterwards a real step is tried,
// and phase and indices are put back. That step saves the present position, which replaces one
// saved earlier.
bool ZIMTopRibNupletCand::HasCandidate() {
  if (_Supports.empty()) return CountSupportsWithCandidates(true) > 0;
  if (_Phase == Phase::kNotStarted) return false;
  const Phase phase = _Phase;
  const ZIMRawCollint index = _Index;
  const bool hasNext = NextIndex(true);
  _Phase = phase;
  _Index = index;
  return hasNext;
}

void ZIMTopRibNupletCand::SaveIndex() {
  _Saved = Position{!_Supports.empty(), _Phase, _Index, {}};
  // Appended in support order, so that cursors[1] belongs to support 1 when they are read back.
  for (const ZIMTopRibSupCand& candidates : _SupCands) _Saved->cursors.Append(candidates.GetCurrentSupportPosition());
}

bool ZIMTopRibNupletCand::ResetToPrevCandidate() {
  if (!_Saved) return false;
  // Emptying _Supports makes the next GetNextCandidate begin with the first combination again, as
  // it would have before the save.
  if (!_Saved->hadSupports) _Supports.clear();
  _Index = _Saved->index;
  _Phase = _Saved->phase;
  for (int support = 1; support <= GetNbSupports(); ++support)
    CandidatesOf(support).SetCurrentSupportPosition(_Saved->cursors[support]);
  _Saved.reset();
  return true;
}

// Refuses a combination only if exactly one support changes and its candidate says it is not to be
// taken alone. With indices (0, 2, 0) the second candidate of support 2 decides; with (1, 2, 0)
// two supports change and the combination passes.
bool ZIMTopRibNupletCand::IsNewIndexValid() {
  int nbNew = 0;
  const ZIMTopRibSupport* lastNew = nullptr;
  for (int support = 1; support <= GetNbSupports(); ++support) {
    if (_Index[support] < 1 || _Index[support] > GetNbSupportCandidates(support)) continue;
    ++nbNew;
    lastNew = CandidatesOf(support).ReadSupportCandidate(_Index[support]);
  }
  return !(nbNew == 1 && lastNew && lastNew->IsInvalidIfSingleNewCandidate());
}

int ZIMTopRibNupletCand::CountSupportsWithCandidates(bool iWithFrozen) const {
  return static_cast<int>(std::ranges::count_if(_SupCands, [&](const ZIMTopRibSupCand& iCandidates) {
    return iCandidates.GetNbSupportCandidates() > 0 && (iWithFrozen || !iCandidates.IsFrozen());
  }));
}

bool ZIMTopRibNupletCand::FirstIndex(bool iSave) {
  if (iSave) SaveIndex();
  int nbFrozen = 0;
  for (int support = 1; support <= GetNbSupports(); ++support) {
    const bool isFrozen = CandidatesOf(support).IsFrozen();
    nbFrozen += isFrozen;
    _Index[support] = !isFrozen && GetNbSupportCandidates(support) > 0 ? 1 : 0;
  }
  // The phases that hold frozen supports only make sense for a mixture. With all supports frozen,
  // or none, the walk starts directly in kParallel.
  _Phase = nbFrozen > 0 && nbFrozen < GetNbSupports() ? Phase::kParallelUnfrozen : Phase::kParallel;
  // The position was saved above, if asked for, so the further step must not save again: it would
  // keep the indices just set instead of the earlier ones.
  return IsNewIndexValid() || NextIndex(false);
}

// Gives up after kMaxNbTries refused combinations in a row, even if others remain.
bool ZIMTopRibNupletCand::NextIndex(bool iSave) {
  if (iSave) SaveIndex();
  for (int attempt = 0; attempt < kMaxNbTries; ++attempt) {
    if (!Advance()) {
      if (HasLevel(ZIMQRXVersionLevel_Fillet_LongPropagation_One, _Config)) MarkAllAsTaken();
      return false;
    }
    if (IsNewIndexValid()) return true;
  }
  return false;
}

// The phases are tested in order and fall through, so one call can leave an exhausted phase and
// take the first step of a later one. Each new phase starts from indices all at 0. In kNotStarted
// no test applies and the result is false.
bool ZIMTopRibNupletCand::Advance() {
  const auto enter = [this](Phase iPhase) {
    _Phase = iPhase;
    std::ranges::fill(_Index, 0);
  };
  if (_Phase == Phase::kParallelUnfrozen) {
    if (AdvanceTogether()) return true;
    // Crossing needs at least two supports that can differ, so with fewer free ones that phase is
    // skipped.
    enter(CountSupportsWithCandidates(false) >= 2 ? Phase::kCrossingUnfrozen : Phase::kParallel);
  }
  if (_Phase == Phase::kCrossingUnfrozen) {
    if (AdvanceCrossed()) return true;
    enter(Phase::kParallel);
  }
  if (_Phase == Phase::kParallel) {
    if (AdvanceTogether()) return true;
    if (CountSupportsWithCandidates(true) < 2) return false;
    enter(Phase::kCrossing);
  }
  if (_Phase == Phase::kCrossing) {
    const ZIMRawCollint before = _Index;
    if (AdvanceCrossed()) return true;
    // An exhausted odometer has turned back to 0. Putting the last indices back keeps a further
    // call from giving the crossed combinations again.
    _Index = before;
  }
  return false;
}

bool ZIMTopRibNupletCand::IsHeld(int iSupport) const {
  // Relies on the order of the Phase values: those below kParallel leave frozen supports where
  // they are.
  return _Phase < Phase::kParallel && CandidatesOf(iSupport).IsFrozen();
}

bool ZIMTopRibNupletCand::AdvanceTogether() {
  bool hasMoved = false;
  for (int support = 1; support <= GetNbSupports(); ++support) {
    if (IsHeld(support)) continue;
    const int last = GetNbSupportCandidates(support);
    // A support with fewer candidates stays on its last one while the others go on. With 3 and 1
    // candidates the indices go (1, 1), (2, 1), (3, 1), and the next call moves nothing and
    // returns false.
    hasMoved |= _Index[support] < last;
    _Index[support] = std::min(_Index[support] + 1, last);
  }
  return hasMoved;
}

bool ZIMTopRibNupletCand::AdvanceCrossed() {
  while (NextCrossingIndex(0))
    if (IsNewCrossing()) return true;
  return false;
}

// The last support turns fastest. With two candidates on each of two supports, (0, 0) is followed
// by (0, 1), (0, 2), (1, 0) and so on up to (2, 2), after which the indices are back at 0 and the
// result is false.
bool ZIMTopRibNupletCand::NextCrossingIndex(int iSlot) {
  for (int support = GetNbSupports(); support > iSlot; --support) {
    if (IsHeld(support)) continue;
    const int last = GetNbSupportCandidates(support);
    if (_Index[support] < last) {
      ++_Index[support];
      return true;
    }
    if (last != 0) _Index[support] = 0;
  }
  return false;
}

// Supports that are held or have no candidate are passed over, so their 0 does not count as a
// difference. Of the others, at least two neighbours must differ: (1, 1) is refused and (1, 2) is
// crossed.
bool ZIMTopRibNupletCand::IsNewCrossing() const {
  bool isCrossed = false, areAllLast = true, hasFrozen = false, movesFrozen = false;
  int previous = 0;
  for (int support = 1; support <= GetNbSupports(); ++support) {
    const int last = GetNbSupportCandidates(support);
    if (last == 0 || IsHeld(support)) continue;
    isCrossed |= previous != 0 && _Index[previous] != _Index[support];
    previous = support;
    areAllLast &= _Index[support] == last;
    if (CandidatesOf(support).IsFrozen()) {
      hasFrozen = true;
      movesFrozen |= _Index[support] != 0;
    }
  }
  if (_Phase == Phase::kCrossingUnfrozen) return isCrossed && GetNbSupportCandidates(GetNbSupports()) > 0;
  // All supports on their last candidate is where the parallel walk ended, such as (3, 1) for 3
  // and 1 candidates, so it is not given here. If some supports are frozen, one of them must have
  // left 0.
  return isCrossed && !areAllLast && (!hasFrozen || movesFrozen);
}

void ZIMTopRibNupletCand::MarkAllAsTaken() {
  for (int support = 1; support <= GetNbSupports(); ++support) {
    _Index[support] = GetNbSupportCandidates(support);
    CandidatesOf(support).SetCurrentSupportPosition(_Index[support]);
  }
}

void ZIMTopRibNupletCand::Show(ZIMQRXActivateDebug* iDebug, ZIMBody* iBody) {
  if (!iDebug || !_Nuplet) return;
  try {
    _Nuplet->ShowTrack(iBody ? iBody->GetFactory() : nullptr, iDebug);
  } catch (const ZIMError&) {
    // The candidates are worth seeing without the section.
  }
  for (int support = 1; support <= GetNbSupports(); ++support) {
    if (GetNbSupportCandidates(support) == 0) Trace("Support ", support, " : Aucun Candidat Dir ", _Direction);
    for (const ZIMTopRibSupport* candidate : CandidatesOf(support).GetSupportCandidatesList()) {
      const ZIMCell* cell = candidate ? candidate->GetSuppCell() : nullptr;
      if (!cell) continue;
      Trace("Support ", support, " : Candidat ", cell->GetTag(), " (dim ", cell->GetDimension(), ")", " Direction ",
            _Direction);
      iDebug->Show(cell);
    }
  }
  std::string label = CountSupportsWithCandidates(true) > 0 ? "Visu Cand Dir " : "Aucun Cand Dir ";
  iDebug->CheckPoint(label.append(std::to_string(_Direction)));
  _Nuplet->CleanDebug();
}
