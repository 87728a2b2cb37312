/*
 * Transposes and inverts a matrix held as columns. The cross products of its columns, over the
 * determinant, are the rows of the inverse, so they are assembled as columns and then transposed.
 */
#include "math/ZIMMath3x3Matrix.h"

#include "math/ZIMTolerance.h"

ZIMMath3x3Matrix ZIMMath3x3Matrix::Transposed() const {
  const auto& [a, b, c] = _Columns;
  return {{a[0], b[0], c[0]}, {a[1], b[1], c[1]}, {a[2], b[2], c[2]}};
}

std::optional<ZIMMath3x3Matrix> ZIMMath3x3Matrix::Inverse() const {
  const auto& [a, b, c] = _Columns;
  const double determinant = Determinant();
  // The product of the lengths is the most the determinant can reach, which makes the test
  // independent of scale. The negated comparison also turns away a NaN.
  const double least = ZIMGetDefaultTolerance().GetNumericEpsilon() * a.Norm() * b.Norm() * c.Norm();
  if (!(std::abs(determinant) > least)) return std::nullopt;
  return ZIMMath3x3Matrix(Cross(b, c) / determinant, Cross(c, a) / determinant, Cross(a, b) / determinant).Transposed();
}
