/*
 * Holds a matrix as three columns and computes through them: a vector's components weigh the
 * columns, and a matrix product sends each column of the right-hand matrix through the left-hand
 * one.
 */
#pragma once

#include <optional>

#include "math/ZIMMathVector.h"

/// A 3 x 3 matrix; the identity by default.
class ZIMMath3x3Matrix {
 public:
  constexpr ZIMMath3x3Matrix() = default;
  // Takes columns: values written out row by row would give the transpose.
  constexpr ZIMMath3x3Matrix(const ZIMMathVector& iColumn0, const ZIMMathVector& iColumn1,
                             const ZIMMathVector& iColumn2)
      : _Columns{iColumn0, iColumn1, iColumn2} {}

  constexpr const ZIMMathVector& GetColumn(int iColumn) const { return _Columns[iColumn]; }
  // The row comes first here but the column first in storage, so (0, 2) reads _Columns[2][0].
  constexpr double operator()(int iRow, int iColumn) const { return _Columns[iColumn][iRow]; }

  constexpr ZIMMathVector operator*(const ZIMMathVector& iVector) const {
    return _Columns[0] * iVector[0] + _Columns[1] * iVector[1] + _Columns[2] * iVector[2];
  }
  // In A * B applied to a vector, B acts first.
  constexpr ZIMMath3x3Matrix operator*(const ZIMMath3x3Matrix& iOther) const {
    return {*this * iOther._Columns[0], *this * iOther._Columns[1], *this * iOther._Columns[2]};
  }
  bool operator==(const ZIMMath3x3Matrix&) const = default;

  // Positive when the columns are right-handed; exchanging two of them changes the sign.
  constexpr double Determinant() const { return Dot(_Columns[0], Cross(_Columns[1], _Columns[2])); }
  ZIMMath3x3Matrix Transposed() const;
  /// Nothing when the columns are dependent, whatever their lengths.
  std::optional<ZIMMath3x3Matrix> Inverse() const;

 private:
  ZIMMathVector _Columns[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};
