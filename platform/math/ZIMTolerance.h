#pragma once

#include <algorithm>
#include <cmath>

#include "math/constants.h"

class ZIMGeoFactory;

/// The tolerances of a model, each named by its role. Lengths are millimetres, angles radians.
class ZIMTolerance {
 public:
  /// Two points nearer than this are one.
  constexpr double GetResolution() const { return 0.001; }
  /// Two directions nearer than this meet smoothly.
  constexpr double GetAngularResolution() const { return ZIMHalfDegree; }
  /// The widest gap that may be bridged.
  constexpr double GetMaxGap() const { return 0.1; }
  /// A length that counts as zero in a computation.
  constexpr double GetLengthEpsilon() const { return 1e-6; }
  constexpr double GetSquaredLengthEpsilon() const { return 1e-12; }
  /// Two parameters nearer than this are one.
  constexpr double GetParameterTolerance() const { return 1e-6; }
  /// An angle that counts as zero in a computation.
  constexpr double GetAngleEpsilon() const { return 1e-6; }
  /// Zero for a number without dimension, such as a product of unit vectors.
  constexpr double GetScalarEpsilon() const { return 1e-6; }
  /// The relative part of a comparison.
  constexpr double GetRelativeEpsilon() const { return 1e-9; }
  /// The least divisor or determinant.
  constexpr double GetNumericEpsilon() const { return 1e-12; }
  /// The scalar epsilon times the resolution.
  constexpr double GetProductEpsilon() const { return 1e-9; }
  constexpr double GetCurvatureTolerance() const { return 0.001; }
  /// The model's basic length; not small.
  constexpr double GetUnitLength() const { return 1.0; }
  constexpr double GetScale() const { return 1.0; }
  /// Every coordinate lies within plus or minus this.
  constexpr double GetModelSize() const { return 1e6; }
  /// The largest length; an infinite parameter limit is plus or minus this.
  constexpr double GetInfiniteLength() const { return ZIMMathInfinite; }

  /// 0 when the two are equal within the relative epsilon plus iAbsolute, else the sign of iX - iY.
  int Compare(double iX, double iY, double iAbsolute) const {
    if (std::abs(iX - iY) <= std::max(std::abs(iX), std::abs(iY)) * GetRelativeEpsilon() + iAbsolute) return 0;
    return iX > iY ? 1 : -1;
  }
  /// The same, with the length epsilon as the absolute part.
  int Compare(double iX, double iY) const { return Compare(iX, iY, GetLengthEpsilon()); }
};

/// The tolerances of healing and joining.
class ZIMQRXInternalTol {
 public:
  constexpr double GetSmoothAngle() const { return ZIMHalfDegree; }
  constexpr double GetJoinTolerance() const { return 0.1; }
};

inline constexpr ZIMTolerance kZIMDefaultTolerance;
inline constexpr ZIMQRXInternalTol kZIMDefaultInternalTol;

constexpr const ZIMTolerance& ZIMGetDefaultTolerance() { return kZIMDefaultTolerance; }

/// The tolerances of a factory, which may be null. All factories work at the same scale.
constexpr const ZIMTolerance& ZIMGetTolerance(const ZIMGeoFactory*) { return kZIMDefaultTolerance; }
constexpr const ZIMQRXInternalTol& ZIMGetQRXInternalTol(const ZIMGeoFactory*) { return kZIMDefaultInternalTol; }
