#pragma once

#include "math/ZIMMathAlignedBox.h"
#include "math/ZIMMathInterval.h"
#include "math/ZIMMathPoint.h"

class ZIMMathPlane;

/// A box of space aligned with the axes; `ZIMMathAlignedBox` says what it answers.
class ZIMMathBox : public ZIMMathAlignedBox<ZIMMathPoint, ZIMMathVector, 3> {
 public:
  using ZIMMathAlignedBox::ZIMMathAlignedBox;

  using ZIMMathAlignedBox::IsIntersecting;
  /// False when all corners are on one side of the plane, farther than the resolution.
  bool IsIntersecting(const ZIMMathPlane& iPlane) const;
};

/// The least and the greatest value of P . iDirection over the box; [0, 0] for an empty box.
ZIMMathInterval ComputeBoxExtension(const ZIMMathVector& iDirection, const ZIMMathBox& iBox);

/// Clips every coordinate to plus or minus iLimit.
void ComputeBoxWithinMaxLimits(ZIMMathBox& ioBox, double iLimit);
