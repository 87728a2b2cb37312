#pragma once

#include "math/ZIMMathAlignedBox.h"
#include "math/ZIMMathPoint2D.h"

/// A box of the plane aligned with the axes; `ZIMMathAlignedBox` says what it answers.
class ZIMMathBox2D : public ZIMMathAlignedBox<ZIMMathPoint2D, ZIMMathVector2D, 2> {
 public:
  using ZIMMathAlignedBox::ZIMMathAlignedBox;
};
