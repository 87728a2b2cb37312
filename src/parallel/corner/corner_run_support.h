#pragma once

// Small pieces that the runs of the shell corner and of the planar corner share.

#include <memory>
#include <utility>
#include <vector>

#include "frame/ZIMWireTopOp.h"
#include "math/ZIMMathBox.h"
#include "topops/corner/ZIMTopCornerParallelData.h"

class ZIMQRXJournalList;

/// What a corner's run answers for a missing input.
inline constexpr int kCornerRunNullInput = 99;

/// Detaches the operator's journal for the time of a scope, and puts it back: the parallels and crossings that a run
/// makes on the way are not what the corner reports.
class ZIMCornerJournalDetach {
 public:
  explicit ZIMCornerJournalDetach(ZIMQRXJournalList*& ioJournal)
      : _Journal(ioJournal), _Saved(std::exchange(ioJournal, nullptr)) {}
  ZIMCornerJournalDetach(const ZIMCornerJournalDetach&) = delete;
  ZIMCornerJournalDetach& operator=(const ZIMCornerJournalDetach&) = delete;
  ~ZIMCornerJournalDetach() { _Journal = _Saved; }

 private:
  ZIMQRXJournalList*& _Journal;
  ZIMQRXJournalList* _Saved;
};

/// The wire ribbon operators of the arrays, as the centre search reads them; the arrays keep owning them.
inline std::vector<ZIMWireTopOp*> WireOperatorsOf(const ZIMCornerParallelArrays& iArrays) {
  std::vector<ZIMWireTopOp*> operators;
  operators.reserve(iArrays.operators.size());
  for (const std::unique_ptr<ZIMQRXVirtual>& op : iArrays.operators)
    operators.push_back(static_cast<ZIMWireTopOp*>(op.get()));
  return operators;
}

/// A box that reaches iMargin farther.
inline ZIMMathBox Inflated(ZIMMathBox iBox, double iMargin) {
  iBox.Inflate(iMargin);
  return iBox;
}
