#pragma once

#include "ribbon/intersection/ZIMSelfIntersect.h"

class ZIMBlendTopOp;

/// The crossings of the support ribbons of a fillet relimitation with one another. The fillet relimitation runs it on
/// a temporary relimitation that holds its support ribbons, and keeps those that come out of it. Everything but Run
/// is the base's.
class ZIMSelfIntersectOfSupportRibs : public ZIMSelfIntersect {
 public:
  ZIMSelfIntersectOfSupportRibs(ZIMBlendRlm* iRelimitation, ZIMBlendTopOp* iBlendTopOp);
  ~ZIMSelfIntersectOfSupportRibs() override;

  /// Finds the crossings of the ribbons of its relimitation and cuts and duplicates the ribbons there (an error empties
  /// the working lists and is thrown on); then clears its debug geometry and shows its ribbons. 1 when crossings were
  /// found, else 0.
  int Run(int iMode) override;
};
