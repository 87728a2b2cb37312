#pragma once

#include "math/ZIMMathPoint2D.h"

/// A 2 x 2 matrix, by columns; the identity by default.
struct ZIMMath2x2Matrix {
  ZIMMathVector2D column0{1, 0};
  ZIMMathVector2D column1{0, 1};

  constexpr ZIMMathVector2D operator*(const ZIMMathVector2D& iVector) const {
    return column0 * iVector[0] + column1 * iVector[1];
  }
  constexpr double Determinant() const { return Cross(column0, column1); }
};

/// An affine map of the plane: the matrix, then the translation. The identity by default.
class ZIMMathTransformation2D {
 public:
  ZIMMathTransformation2D() = default;
  ZIMMathTransformation2D(const ZIMMath2x2Matrix& iMatrix, const ZIMMathVector2D& iTranslation)
      : _Matrix(iMatrix), _Translation(iTranslation) {}

  /// A vector is not translated.
  ZIMMathVector2D operator*(const ZIMMathVector2D& iVector) const { return _Matrix * iVector; }
  ZIMMathPoint2D operator*(const ZIMMathPoint2D& iPoint) const {
    return ZIMMathPoint2D() + (_Matrix * iPoint.AsVector() + _Translation);
  }
  /// iFirst is applied first.
  ZIMMathTransformation2D operator*(const ZIMMathTransformation2D& iFirst) const {
    return {{_Matrix * iFirst._Matrix.column0, _Matrix * iFirst._Matrix.column1},
            _Matrix * iFirst._Translation + _Translation};
  }

  /// Throws a ZIMError when the map is singular.
  ZIMMathTransformation2D Inverse() const;
  /// Within the parameter tolerance.
  bool IsIdentity() const;

 private:
  ZIMMath2x2Matrix _Matrix;
  ZIMMathVector2D _Translation;
};

inline bool IsIdentity2D(const ZIMMathTransformation2D& iTransformation) { return iTransformation.IsIdentity(); }
