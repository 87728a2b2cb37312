#pragma once

#include "relimitation/ribbons/ZIMRlmNuplet.h"

/// A relimitation section on a face of the relimiting shell. It is never completed itself: the ribbon completes an
/// in-section at its end through an out-section on the next support.
class ZIMRlmInNuplet : public ZIMRlmNuplet {
 public:
  ZIM_POOLED_ALLOCATION(ZIMRlmInNuplet);

  ZIMRlmInNuplet() = default;
  ~ZIMRlmInNuplet() override;

  int GetRlmType() const override { return kRlmIn; }
  ZIMRlmInNuplet* GetAsRlmInNuplet() override { return this; }
  /// Throws kCodeImpossibleState.
  void Complete(int iSide, int iSupport, bool iMakeRibbon, ZIMRlmRib*& oRib, int& oRibEnd, short& oKind,
                bool& oOnOtherEnd) override;

  /// The section of the ribbon to relimit that this one was made from; not owned.
  virtual void SetInitialNuplet(ZIMTopRibNuplet* iSection) { _InitialNuplet = iSection; }
  ZIMTopRibNuplet* GetInitialNuplet() const { return _InitialNuplet; }

 private:
  ZIMTopRibNuplet* _InitialNuplet = nullptr;
};
