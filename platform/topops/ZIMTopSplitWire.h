#pragma once

#include <memory>

#include "topology/ZIMTopOperator.h"

/// Which part of a wire a split keeps.
enum class ZIMHybSelectionMode : int {
  kAfter = 1,
  kBefore = 2,
  kAfterToo = 3,
  kBeforeToo = 4,
};

/// Cuts a wire at a point and keeps the part after it (modes 1 and 3) or before it (modes 2 and 4), in the wire's
/// direction; a closed wire is opened at the point. The point need not lie on the wire already, but within the
/// resolution of it. The result is a new body of one wire sharing the cells it keeps; there is none when nothing is
/// kept, or when the point is off the wire. The split is reported as a disconnection is, and the cells left out as
/// deleted.
class ZIMTopSplitWire : public ZIMTopOperator {
 public:
  ZIMTopSplitWire(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iWire, ZIMBody* iPoint,
                  ZIMHybSelectionMode iMode);

  /// Throws a ZIMTopObjInputError when the wire body has no wire first.
  int RunOperator() override;

 private:
  ZIMBody* _Wire;
  ZIMBody* _Point;
  ZIMHybSelectionMode _Mode;
};

std::unique_ptr<ZIMTopSplitWire> ZIMCreateTopSplitWire(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iWire,
                                                       ZIMBody* iPoint, ZIMHybSelectionMode iMode);
