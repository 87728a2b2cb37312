#pragma once

#include "math/ZIMMath3x3Matrix.h"
#include "math/ZIMMathPoint.h"

class ZIMMathAxis;
class ZIMMathLine;

/// An affine map of space: the matrix, then the translation. The identity by default.
class ZIMMathTransformation {
 public:
  ZIMMathTransformation() = default;
  ZIMMathTransformation(const ZIMMath3x3Matrix& iMatrix, const ZIMMathVector& iTranslation)
      : _Matrix(iMatrix), _Translation(iTranslation) {}

  static ZIMMathTransformation Translation(const ZIMMathVector& iShift) { return {ZIMMath3x3Matrix(), iShift}; }
  /// Counter-clockwise about the line's direction.
  static ZIMMathTransformation Rotation(const ZIMMathLine& iAxis, double iAngle);
  /// Takes the world's axis system to iAxis.
  static ZIMMathTransformation Placement(const ZIMMathAxis& iAxis);

  /// A vector is not translated.
  ZIMMathVector operator*(const ZIMMathVector& iVector) const { return _Matrix * iVector; }
  ZIMMathPoint operator*(const ZIMMathPoint& iPoint) const {
    return ZIMMathPoint() + (_Matrix * iPoint.AsVector() + _Translation);
  }
  /// iFirst is applied first.
  ZIMMathTransformation operator*(const ZIMMathTransformation& iFirst) const {
    return {_Matrix * iFirst._Matrix, _Matrix * iFirst._Translation + _Translation};
  }

  /// Throws a ZIMError when the map is singular.
  ZIMMathTransformation Inverse() const;
  /// Within the numeric epsilon.
  bool IsIdentity() const;
  /// True when the map keeps lengths and handedness.
  bool IsRigid() const;

 private:
  ZIMMath3x3Matrix _Matrix;
  ZIMMathVector _Translation;
};
