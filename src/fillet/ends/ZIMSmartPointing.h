#pragma once

#include "fillet/ends/ZIMSmartRibEnd.h"

/// The ribbon-end strategy of pointing: the fillet ends in a point where its two supports meet tangentially at the end.
/// Only its place in the choice of a strategy is declared so far.
class ZIMSmartPointing : public ZIMSmartRibEnd {
 public:
  ZIM_POOLED_ALLOCATION(ZIMSmartPointing);

  ZIMSmartPointing(ZIMBlendRib* iRib, int iDirection);
  ~ZIMSmartPointing() override;

  int GetType() const override;
  int ComputeTargetDef() override;
};
