#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "math/constants.h"

/// A closed box aligned with the axes of the space or of the plane whose points and vectors it is given:
/// `ZIMMathBox` and `ZIMMathBox2D` are its two forms. The default box is empty; a flat box or a single point is not.
/// An empty box meets and contains nothing, and stays empty when scaled or inflated.
template <class Point, class Vector, int Dimension>
class ZIMMathAlignedBox {
 public:
  static constexpr int kDimension = Dimension;

  ZIMMathAlignedBox() = default;
  /// Empty when iLow exceeds iHigh along some axis.
  ZIMMathAlignedBox(const Point& iLow, const Point& iHigh) {
    for (int axis = 0; axis < kDimension; ++axis) {
      if (!(iLow[axis] <= iHigh[axis])) return;
    }
    _Low = iLow;
    _High = iHigh;
  }

  bool IsEmpty() const { return _Low[0] > _High[0]; }
  const Point& GetLow() const { return _Low; }
  const Point& GetHigh() const { return _High; }
  Point GetCenter() const { return Middle(_Low, _High); }
  /// The sizes along the axes; zero for an empty box.
  Vector GetExtents() const { return IsEmpty() ? Vector() : _High - _Low; }
  double GetDiagonal() const { return GetExtents().Norm(); }
  /// Bit k of a corner's index says whether it is high along axis k.
  std::array<Point, 1 << kDimension> GetCorners() const {
    std::array<Point, 1 << kDimension> corners;
    for (int corner = 0; corner < 1 << kDimension; ++corner) {
      for (int axis = 0; axis < kDimension; ++axis) corners[corner][axis] = (corner >> axis & 1 ? _High : _Low)[axis];
    }
    return corners;
  }

  void AddInside(const Point& iPoint) { Grow(iPoint, iPoint); }
  void AddInside(const ZIMMathAlignedBox& iBox) { Grow(iBox._Low, iBox._High); }
  /// May give the empty box.
  void SetToIntersection(const ZIMMathAlignedBox& iA, const ZIMMathAlignedBox& iB) {
    Point low, high;
    for (int axis = 0; axis < kDimension; ++axis) {
      low[axis] = std::max(iA._Low[axis], iB._Low[axis]);
      high[axis] = std::min(iA._High[axis], iB._High[axis]);
    }
    *this = ZIMMathAlignedBox(low, high);
  }
  /// Moves every side outwards.
  void Inflate(double iLength) {
    Vector margin;
    for (int axis = 0; axis < kDimension; ++axis) margin[axis] = iLength;
    if (!IsEmpty()) *this = ZIMMathAlignedBox(_Low - margin, _High + margin);
  }
  /// Scales the box about its centre; a flat box stays flat.
  void LocalScale(double iRatio) {
    const Vector half = GetExtents() * (std::abs(iRatio) / 2);
    if (!IsEmpty()) *this = ZIMMathAlignedBox(GetCenter() - half, GetCenter() + half);
  }

  /// The border counts.
  bool IsContaining(const Point& iPoint, double iTolerance = 0) const { return Meets(iPoint, iPoint, iTolerance); }
  bool IsContaining(const ZIMMathAlignedBox& iBox) const {
    return !iBox.IsEmpty() && IsContaining(iBox._Low) && IsContaining(iBox._High);
  }
  /// Touching counts.
  bool IsIntersecting(const ZIMMathAlignedBox& iBox, double iGap = 0) const {
    return Meets(iBox._Low, iBox._High, iGap);
  }

  /// 0 when they meet; the largest double when either is empty.
  double SquareDistanceTo(const ZIMMathAlignedBox& iBox) const {
    if (IsEmpty() || iBox.IsEmpty()) return ZIMdoubleMax;
    double sum = 0;
    for (int axis = 0; axis < kDimension; ++axis) {
      const double gap = std::max({0.0, _Low[axis] - iBox._High[axis], iBox._Low[axis] - _High[axis]});
      sum += gap * gap;
    }
    return sum;
  }
  /// 0 inside.
  double DistanceTo(const Point& iPoint) const {
    return std::sqrt(SquareDistanceTo(ZIMMathAlignedBox(iPoint, iPoint)));
  }

  bool operator==(const ZIMMathAlignedBox&) const = default;

 private:
  static constexpr Point Filled(double iValue) {
    Point point;
    for (int axis = 0; axis < kDimension; ++axis) point[axis] = iValue;
    return point;
  }
  void Grow(const Point& iLow, const Point& iHigh) {
    for (int axis = 0; axis < kDimension; ++axis) {
      _Low[axis] = std::min(_Low[axis], iLow[axis]);
      _High[axis] = std::max(_High[axis], iHigh[axis]);
    }
  }
  bool Meets(const Point& iLow, const Point& iHigh, double iGap) const {
    for (int axis = 0; axis < kDimension; ++axis) {
      if (!(iLow[axis] <= _High[axis] + iGap && iHigh[axis] >= _Low[axis] - iGap)) return false;
    }
    return true;
  }

  Point _Low = Filled(ZIMdoubleMax);
  Point _High = Filled(-ZIMdoubleMax);
};
