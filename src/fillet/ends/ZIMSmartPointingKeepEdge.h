#pragma once

#include "fillet/ends/ZIMSmartRibEnd.h"

/// The ribbon-end strategy of pointing on a keep edge: the fillet ends in a point on a keep edge that stops it. Only
/// its place in the choice of a strategy is declared so far.
class ZIMSmartPointingKeepEdge : public ZIMSmartRibEnd {
 public:
  ZIM_POOLED_ALLOCATION(ZIMSmartPointingKeepEdge);

  ZIMSmartPointingKeepEdge(ZIMBlendRib* iRib, int iDirection);
  ~ZIMSmartPointingKeepEdge() override;

  int GetType() const override;
  int ComputeTargetDef() override;
};
