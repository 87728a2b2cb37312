#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "math/ZIMMathInterval.h"
#include "math/ZIMMathPoint.h"
#include "math/constants.h"

class ZIMMathPlane;

/// A closed box aligned with the axes. The default box is empty; a flat box or a single point is not.
/// An empty box meets and contains nothing, and stays empty when scaled or inflated.
class ZIMMathBox {
 public:
  static constexpr int kDimension = 3;

  ZIMMathBox() = default;
  /// Empty when iLow exceeds iHigh along some axis.
  ZIMMathBox(const ZIMMathPoint& iLow, const ZIMMathPoint& iHigh) {
    for (int axis = 0; axis < kDimension; ++axis) {
      if (!(iLow[axis] <= iHigh[axis])) return;
    }
    _Low = iLow;
    _High = iHigh;
  }

  bool IsEmpty() const { return _Low[0] > _High[0]; }
  const ZIMMathPoint& GetLow() const { return _Low; }
  const ZIMMathPoint& GetHigh() const { return _High; }
  ZIMMathPoint GetCenter() const { return Middle(_Low, _High); }
  /// The sizes along the axes; zero for an empty box.
  ZIMMathVector GetExtents() const { return IsEmpty() ? ZIMMathVector() : _High - _Low; }
  double GetDiagonal() const { return GetExtents().Norm(); }
  /// Bit k of a corner's index says whether it is high along axis k.
  std::array<ZIMMathPoint, 1 << kDimension> GetCorners() const {
    std::array<ZIMMathPoint, 1 << kDimension> corners;
    for (int corner = 0; corner < 1 << kDimension; ++corner) {
      for (int axis = 0; axis < kDimension; ++axis) corners[corner][axis] = (corner >> axis & 1 ? _High : _Low)[axis];
    }
    return corners;
  }

  void AddInside(const ZIMMathPoint& iPoint) { Grow(iPoint, iPoint); }
  void AddInside(const ZIMMathBox& iBox) { Grow(iBox._Low, iBox._High); }
  /// May give the empty box.
  void SetToIntersection(const ZIMMathBox& iA, const ZIMMathBox& iB) {
    ZIMMathPoint low, high;
    for (int axis = 0; axis < kDimension; ++axis) {
      low[axis] = std::max(iA._Low[axis], iB._Low[axis]);
      high[axis] = std::min(iA._High[axis], iB._High[axis]);
    }
    *this = ZIMMathBox(low, high);
  }
  /// Moves every side outwards.
  void Inflate(double iLength) {
    const ZIMMathVector margin(iLength, iLength, iLength);
    if (!IsEmpty()) *this = ZIMMathBox(_Low - margin, _High + margin);
  }
  /// Scales the box about its centre; a flat box stays flat.
  void LocalScale(double iRatio) {
    const ZIMMathVector half = GetExtents() * (std::abs(iRatio) / 2);
    if (!IsEmpty()) *this = ZIMMathBox(GetCenter() - half, GetCenter() + half);
  }

  /// The border counts.
  bool IsContaining(const ZIMMathPoint& iPoint, double iTolerance = 0) const {
    return Meets(iPoint, iPoint, iTolerance);
  }
  bool IsContaining(const ZIMMathBox& iBox) const {
    return !iBox.IsEmpty() && IsContaining(iBox._Low) && IsContaining(iBox._High);
  }
  /// Touching counts.
  bool IsIntersecting(const ZIMMathBox& iBox, double iGap = 0) const { return Meets(iBox._Low, iBox._High, iGap); }
  /// False when all corners are on one side of the plane, farther than the resolution.
  bool IsIntersecting(const ZIMMathPlane& iPlane) const;

  /// 0 when they meet; the largest double when either is empty.
  double SquareDistanceTo(const ZIMMathBox& iBox) const {
    if (IsEmpty() || iBox.IsEmpty()) return ZIMdoubleMax;
    double sum = 0;
    for (int axis = 0; axis < kDimension; ++axis) {
      const double gap = std::max({0.0, _Low[axis] - iBox._High[axis], iBox._Low[axis] - _High[axis]});
      sum += gap * gap;
    }
    return sum;
  }
  /// 0 inside.
  double DistanceTo(const ZIMMathPoint& iPoint) const {
    return std::sqrt(SquareDistanceTo(ZIMMathBox(iPoint, iPoint)));
  }

  bool operator==(const ZIMMathBox&) const = default;

 private:
  void Grow(const ZIMMathPoint& iLow, const ZIMMathPoint& iHigh) {
    for (int axis = 0; axis < kDimension; ++axis) {
      _Low[axis] = std::min(_Low[axis], iLow[axis]);
      _High[axis] = std::max(_High[axis], iHigh[axis]);
    }
  }
  bool Meets(const ZIMMathPoint& iLow, const ZIMMathPoint& iHigh, double iGap) const {
    for (int axis = 0; axis < kDimension; ++axis) {
      if (!(iLow[axis] <= _High[axis] + iGap && iHigh[axis] >= _Low[axis] - iGap)) return false;
    }
    return true;
  }

  ZIMMathPoint _Low{ZIMdoubleMax, ZIMdoubleMax, ZIMdoubleMax};
  ZIMMathPoint _High{-ZIMdoubleMax, -ZIMdoubleMax, -ZIMdoubleMax};
};

/// The least and the greatest value of P . iDirection over the box; [0, 0] for an empty box.
ZIMMathInterval ComputeBoxExtension(const ZIMMathVector& iDirection, const ZIMMathBox& iBox);

/// Clips every coordinate to plus or minus iLimit.
void ComputeBoxWithinMaxLimits(ZIMMathBox& ioBox, double iLimit);
