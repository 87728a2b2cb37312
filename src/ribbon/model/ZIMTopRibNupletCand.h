#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMPooledAllocator.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ribbon_types.h"

/// Enumerates the combinations of supports that the section after a given one may take.
///
/// A combination has one index per support: 0 keeps the section's own, k takes the k-th candidate. Those in which all
/// indices advance together come first, then the crossed ones; and both first without, then with the frozen supports.
class ZIMTopRibNupletCand : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMTopRibNupletCand);

  /// The section owns the enumeration.
  ZIMTopRibNupletCand(int iDirection, ZIMTopRibNuplet* iSection);
  ZIMTopRibNupletCand(const ZIMTopRibNupletCand&) = delete;
  ZIMTopRibNupletCand& operator=(const ZIMTopRibNupletCand&) = delete;
  ~ZIMTopRibNupletCand() override;

  // The candidates of each support

  /// iSlot counts from 0. Null, and a report, out of range.
  ZIMTopRibSupCand* ReadSupCandidate(int iSlot) const;
  int GetNbSupportCandidates(int iSupport) const;
  /// False out of range.
  bool GetSupportCandidate(int iIndex, int iSupport, ZIMTopRibSupport*& oSupport);
  void ClearSupCand(int iSupport);
  void Lock(ZIMTopRibPropagation iMode) { _Lock = iMode; }
  void UnLock() { _Lock = ZIMTopRibPropagation::kNone; }
  /// Whether those of every support are.
  bool IsUpToDate(ZIMTopRibPropagation iMode) const;

  // The combinations. The supports given out stay the enumeration's, and the next combination overwrites them.

  /// With iSave, ResetToPrevCandidate comes back to where the enumeration stood before the call.
  bool GetFirstCandidate(ZIMListPtrZIMTopRibSupport& oSupports, bool iSave);
  /// The first one at the first call; false, and no supports, when there is none left.
  virtual bool GetNextCandidate(ZIMListPtrZIMTopRibSupport& oSupports, bool iSave);
  /// The same walk for a reader that only looks at the supports: they are the listed ones themselves, not copies,
  /// and stay valid until the next step. Allowed while no combination is given out, and for this class's own walk
  /// only (CanReadInPlace); the enumeration then stands as GetFirstCandidate and GetNextCandidate would leave it, but
  /// gives out nothing.
  bool CanReadInPlace() const;
  bool ReadFirstCandidate(ZIMListPtrZIMTopRibSupport& oSupports);
  bool ReadNextCandidate(ZIMListPtrZIMTopRibSupport& oSupports);
  /// Whether there is a next one.
  bool HasCandidate();
  void SaveIndex();
  /// False when nothing is saved.
  bool ResetToPrevCandidate();
  /// Whether the present indices are worth trying.
  virtual bool IsNewIndexValid();

  void Show(ZIMQRXActivateDebug* iDebug, ZIMBody* iBody);

 protected:
  int _Direction;
  ZIMTopRibNuplet* _Nuplet;
  ZIMSoftwareConfiguration* _Config = nullptr;
  /// One per support, from 0, made together and never moved. They change under const reads, as they did when each
  /// was made apart.
  mutable std::vector<ZIMTopRibSupCand, ZIMPooledAllocator<ZIMTopRibSupCand>> _SupCands;
  /// The present combination, by support.
  ZIMRawCollint _Index;

 private:
  enum class Phase { kNotStarted = 0, kParallelUnfrozen = 1, kCrossingUnfrozen = 2, kParallel = 3, kCrossing = 4 };

  struct Position {
    bool hadSupports = false;
    Phase phase = Phase::kNotStarted;
    ZIMRawCollint index;
    ZIMRawCollint cursors;
  };

  int GetNbSupports() const { return static_cast<int>(_SupCands.size()); }
  ZIMTopRibSupCand& CandidatesOf(int iSupport) const;
  int CountSupportsWithCandidates(bool iWithFrozen) const;
  /// Frozen, in a phase that leaves the frozen supports alone.
  bool IsHeld(int iSupport) const;
  void ReadCombination(ZIMListPtrZIMTopRibSupport& oSupports);
  void ReadCombinationInPlace(ZIMListPtrZIMTopRibSupport& oSupports);
  /// What a copying walk would leave when a step throws after the first read began.
  void MarkAsGivenOut();

  bool FirstIndex(bool iSave);
  bool NextIndex(bool iSave);
  /// One step, into the next phase when this one is exhausted; false at the end of the last.
  bool Advance();
  bool AdvanceTogether();
  bool AdvanceCrossed();
  /// Whether the odometer shows a combination that is left to this phase.
  bool IsNewCrossing() const;
  void MarkAllAsTaken();
  /// Turns the odometer made of the slots from iSlot on; false when it carries over.
  bool NextCrossingIndex(int iSlot);

  /// The supports of the present combination, from 0; empty before the first.
  std::vector<std::unique_ptr<ZIMTopRibSupport>, ZIMPooledAllocator<std::unique_ptr<ZIMTopRibSupport>>> _Supports;
  Phase _Phase = Phase::kNotStarted;
  std::optional<Position> _Saved;
  ZIMTopRibPropagation _Lock = ZIMTopRibPropagation::kNone;
};
