#pragma once

#include "fillet/ends/ZIMSmartRibEnd.h"

class ZIMBlendRib;

/// The end of a fillet ribbon at a smart cross-parting element: where both rolling supports meet the parting, the end
/// is brought back to the nearer of the two last sections inside. As a ribbon-end strategy, only its place in the
/// choice of a strategy is declared so far.
class ZIMSmartCrossParting : public ZIMSmartRibEnd {
 public:
  ZIM_POOLED_ALLOCATION(ZIMSmartCrossParting);

  ZIMSmartCrossParting(ZIMBlendRib* iRib, int iDirection);
  ~ZIMSmartCrossParting() override;

  int GetType() const override;
  int ComputeTargetDef() override;

  /// With a smart cross-parting element, updates the parting types of the sections for both rolling supports and may
  /// move ioEnd, the index of the end section at iDir. The answer tells whether the end moved; callers read ioEnd.
  static bool CheckIfEnded(ZIMBlendRib* iRib, int iDir, int& ioEnd);
};
