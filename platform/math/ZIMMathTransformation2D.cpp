/*
 * Inverts affine maps of the plane and compares them with the identity.
 */
#include "math/ZIMMathTransformation2D.h"

#include "base/ZIMError.h"
#include "math/ZIMTolerance.h"

ZIMMathTransformation2D ZIMMathTransformation2D::Inverse() const {
  const auto& [a, b] = _Matrix;
  const double determinant = _Matrix.Determinant();
  // Scaling by the column lengths compares the sine of the angle between the columns, so a uniform
  // scale of 1e-9 still has an inverse. A zero column or a NaN fails the comparison and throws.
  if (!(std::abs(determinant) > ZIMGetDefaultTolerance().GetNumericEpsilon() * a.Norm() * b.Norm())) {
    throw ZIMQRXInputError("A singular transformation has no inverse.");
  }
  const ZIMMath2x2Matrix inverse{ZIMMathVector2D(b[1], -a[1]) / determinant,
                                 ZIMMathVector2D(-b[0], a[0]) / determinant};
  return {inverse, -(inverse * _Translation)};
}

bool ZIMMathTransformation2D::IsIdentity() const {
  const double tolerance = ZIMGetDefaultTolerance().GetParameterTolerance();
  const ZIMMath2x2Matrix identity;
  return (_Matrix.column0 - identity.column0).Norm() <= tolerance &&
         (_Matrix.column1 - identity.column1).Norm() <= tolerance && _Translation.Norm() <= tolerance;
}
