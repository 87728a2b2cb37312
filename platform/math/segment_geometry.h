#pragma once

#include <algorithm>

/// The ratio, from 0 at iStart to 1 at iEnd, of the point of a segment nearest to iPoint; in the plane or in space.
template <class Point>
double ProjectOnSegment(const Point& iPoint, const Point& iStart, const Point& iEnd) {
  const double square = iStart.SquareDistanceTo(iEnd);
  return square == 0 ? 0 : std::clamp(Dot(iPoint - iStart, iEnd - iStart) / square, 0.0, 1.0);
}

template <class Point>
double DistanceToSegment(const Point& iPoint, const Point& iStart, const Point& iEnd) {
  return ((iPoint - iStart) - ProjectOnSegment(iPoint, iStart, iEnd) * (iEnd - iStart)).Norm();
}
