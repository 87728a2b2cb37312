/*
 * Averages points as offsets from the first one, which keeps the sums small for a cluster far from
 * the origin.
 */
#include "math/ZIMMathPoint2D.h"

ZIMMathPoint2D Centroid(std::span<const ZIMMathPoint2D> iPoints) {
  if (iPoints.empty()) return {};
  ZIMMathVector2D sum;
  for (const ZIMMathPoint2D& point : iPoints) sum += point - iPoints.front();
  return iPoints.front() + sum / static_cast<double>(iPoints.size());
}

std::ostream& operator<<(std::ostream& ioStream, const ZIMMathPoint2D& iPoint) { return ioStream << iPoint.AsVector(); }
