#pragma once

#include "fillet/ends/ZIMSmartTargetRibEnd.h"

/// The ribbon-end strategy of flat ending: the end of the fillet is closed by a flat cut across it. Only its place in
/// the choice of a strategy is declared so far.
class ZIMSmartFlatEnding : public ZIMSmartTargetRibEnd {
 public:
  ZIM_POOLED_ALLOCATION(ZIMSmartFlatEnding);

  ZIMSmartFlatEnding(ZIMBlendRib* iRib, int iDirection);
  ~ZIMSmartFlatEnding() override;

  int GetType() const override;
  int ComputeTargetDef() override;
};
