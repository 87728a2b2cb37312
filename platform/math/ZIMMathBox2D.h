#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "math/ZIMMathPoint2D.h"
#include "math/constants.h"

/// A closed box aligned with the axes. The default box is empty; a flat box or a single point is not.
/// An empty box meets and contains nothing, and stays empty when scaled or inflated.
class ZIMMathBox2D {
 public:
  static constexpr int kDimension = 2;

  ZIMMathBox2D() = default;
  /// Empty when iLow exceeds iHigh along some axis.
  ZIMMathBox2D(const ZIMMathPoint2D& iLow, const ZIMMathPoint2D& iHigh) {
    for (int axis = 0; axis < kDimension; ++axis) {
      if (!(iLow[axis] <= iHigh[axis])) return;
    }
    _Low = iLow;
    _High = iHigh;
  }

  bool IsEmpty() const { return _Low[0] > _High[0]; }
  const ZIMMathPoint2D& GetLow() const { return _Low; }
  const ZIMMathPoint2D& GetHigh() const { return _High; }
  ZIMMathPoint2D GetCenter() const { return Middle(_Low, _High); }
  /// The sizes along the axes; zero for an empty box.
  ZIMMathVector2D GetExtents() const { return IsEmpty() ? ZIMMathVector2D() : _High - _Low; }
  double GetDiagonal() const { return GetExtents().Norm(); }
  /// Bit k of a corner's index says whether it is high along axis k.
  std::array<ZIMMathPoint2D, 1 << kDimension> GetCorners() const {
    std::array<ZIMMathPoint2D, 1 << kDimension> corners;
    for (int corner = 0; corner < 1 << kDimension; ++corner) {
      for (int axis = 0; axis < kDimension; ++axis) corners[corner][axis] = (corner >> axis & 1 ? _High : _Low)[axis];
    }
    return corners;
  }

  void AddInside(const ZIMMathPoint2D& iPoint) { Grow(iPoint, iPoint); }
  void AddInside(const ZIMMathBox2D& iBox) { Grow(iBox._Low, iBox._High); }
  /// May give the empty box.
  void SetToIntersection(const ZIMMathBox2D& iA, const ZIMMathBox2D& iB) {
    ZIMMathPoint2D low, high;
    for (int axis = 0; axis < kDimension; ++axis) {
      low[axis] = std::max(iA._Low[axis], iB._Low[axis]);
      high[axis] = std::min(iA._High[axis], iB._High[axis]);
    }
    *this = ZIMMathBox2D(low, high);
  }
  /// Moves every side outwards.
  void Inflate(double iLength) {
    const ZIMMathVector2D margin(iLength, iLength);
    if (!IsEmpty()) *this = ZIMMathBox2D(_Low - margin, _High + margin);
  }
  /// Scales the box about its centre; a flat box stays flat.
  void LocalScale(double iRatio) {
    const ZIMMathVector2D half = GetExtents() * (std::abs(iRatio) / 2);
    if (!IsEmpty()) *this = ZIMMathBox2D(GetCenter() - half, GetCenter() + half);
  }

  /// The border counts.
  bool IsContaining(const ZIMMathPoint2D& iPoint, double iTolerance = 0) const {
    return Meets(iPoint, iPoint, iTolerance);
  }
  bool IsContaining(const ZIMMathBox2D& iBox) const {
    return !iBox.IsEmpty() && IsContaining(iBox._Low) && IsContaining(iBox._High);
  }
  /// Touching counts.
  bool IsIntersecting(const ZIMMathBox2D& iBox, double iGap = 0) const { return Meets(iBox._Low, iBox._High, iGap); }

  /// 0 when they meet; the largest double when either is empty.
  double SquareDistanceTo(const ZIMMathBox2D& iBox) const {
    if (IsEmpty() || iBox.IsEmpty()) return ZIMdoubleMax;
    double sum = 0;
    for (int axis = 0; axis < kDimension; ++axis) {
      const double gap = std::max({0.0, _Low[axis] - iBox._High[axis], iBox._Low[axis] - _High[axis]});
      sum += gap * gap;
    }
    return sum;
  }
  /// 0 inside.
  double DistanceTo(const ZIMMathPoint2D& iPoint) const {
    return std::sqrt(SquareDistanceTo(ZIMMathBox2D(iPoint, iPoint)));
  }

  bool operator==(const ZIMMathBox2D&) const = default;

 private:
  void Grow(const ZIMMathPoint2D& iLow, const ZIMMathPoint2D& iHigh) {
    for (int axis = 0; axis < kDimension; ++axis) {
      _Low[axis] = std::min(_Low[axis], iLow[axis]);
      _High[axis] = std::max(_High[axis], iHigh[axis]);
    }
  }
  bool Meets(const ZIMMathPoint2D& iLow, const ZIMMathPoint2D& iHigh, double iGap) const {
    for (int axis = 0; axis < kDimension; ++axis) {
      if (!(iLow[axis] <= _High[axis] + iGap && iHigh[axis] >= _Low[axis] - iGap)) return false;
    }
    return true;
  }

  ZIMMathPoint2D _Low{ZIMdoubleMax, ZIMdoubleMax};
  ZIMMathPoint2D _High{-ZIMdoubleMax, -ZIMdoubleMax};
};
