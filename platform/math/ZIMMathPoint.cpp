/*
 * Averages and prints points, and sizes the end tangents of a cubic that imitates an arc.
 */
#include "math/ZIMMathPoint.h"

#include <cmath>

ZIMMathPoint Centroid(std::span<const ZIMMathPoint> iPoints) {
  if (iPoints.empty()) return {};
  ZIMMathVector sum;
  for (const ZIMMathPoint& point : iPoints) sum += point - iPoints.front();
  return iPoints.front() + sum / static_cast<double>(iPoints.size());
}

double CalculNormTg(const ZIMMathPoint& iA, const ZIMMathPoint& iNearA, const ZIMMathPoint& iNearB,
                    const ZIMMathPoint& iB) {
  // The angle is the turn between the end tangents; a turn of 90 degrees over a chord of 1 gives
  // about 1.17.
  const double cosine = std::cos((iNearA - iA).GetAngleTo(iB - iNearB) / 4);
  return iA.DistanceTo(iB) / (cosine * cosine);
}

std::ostream& operator<<(std::ostream& ioStream, const ZIMMathPoint& iPoint) { return ioStream << iPoint.AsVector(); }
