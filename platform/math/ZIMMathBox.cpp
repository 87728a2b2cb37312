/*
 * Measures how far a box reaches along a direction, uses that to test it against a plane, and
 * clips a box to a limit.
 */
#include "math/ZIMMathBox.h"

#include "math/ZIMMathPlane.h"
#include "math/ZIMTolerance.h"

bool ZIMMathBox::IsIntersecting(const ZIMMathPlane& iPlane) const {
  // Every point P of the plane has this same P . normal, so the plane meets the box when the value
  // lies in the box's extension.
  const double level = Dot(iPlane.GetOrigin().AsVector(), iPlane.GetNormal());
  return !IsEmpty() &&
         ComputeBoxExtension(iPlane.GetNormal(), *this).Contains(level, ZIMGetDefaultTolerance().GetResolution());
}

ZIMMathInterval ComputeBoxExtension(const ZIMMathVector& iDirection, const ZIMMathBox& iBox) {
  ZIMMathInterval extension;
  if (iBox.IsEmpty()) return extension;
  for (int axis = 0; axis < 3; ++axis) {
    // The sign of the component decides which side gives the least value. Direction (1, -1, 0)
    // over the box from (0, 0, 0) to (2, 3, 1) gives [-3, 2].
    const double atLow = iDirection[axis] * iBox.GetLow()[axis];
    const double atHigh = iDirection[axis] * iBox.GetHigh()[axis];
    extension.low += std::min(atLow, atHigh);
    extension.high += std::max(atLow, atHigh);
  }
  return extension;
}

void ComputeBoxWithinMaxLimits(ZIMMathBox& ioBox, double iLimit) {
  // With a limit of 0, both corners of an empty box would clip to the origin and make a point,
  // which is not empty.
  if (ioBox.IsEmpty()) return;
  const auto clip = [limit = std::abs(iLimit)](ZIMMathPoint iPoint) {
    for (int axis = 0; axis < 3; ++axis) iPoint[axis] = std::clamp(iPoint[axis], -limit, limit);
    return iPoint;
  };
  // A box wholly beyond the limit becomes flat rather than empty: 5 to 8 clipped to 3 gives 3 to
  // 3.
  ioBox = ZIMMathBox(clip(ioBox.GetLow()), clip(ioBox.GetHigh()));
}
