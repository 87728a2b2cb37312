#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

template <std::size_t N>
using ZIMSmallVector = std::array<double, N>;

/// A square matrix, by rows.
template <std::size_t N>
using ZIMSmallMatrix = std::array<std::array<double, N>, N>;

/// A pivot counts as zero below this fraction of the largest entry of its row.
inline constexpr double kZIMLeastPivot = 1e-13;

/// The factors of a small matrix, by elimination with scaled partial pivoting, for several right-hand sides.
template <std::size_t N>
class ZIMSmallLU {
 public:
  explicit ZIMSmallLU(const ZIMSmallMatrix<N>& iMatrix, double iLeastPivot = kZIMLeastPivot) : _Factors(iMatrix) {
    ZIMSmallVector<N> scale{};
    for (std::size_t row = 0; row < N; ++row) {
      _Rows[row] = row;
      for (double entry : iMatrix[row]) {
        if (!std::isfinite(entry)) return;
        scale[row] = std::max(scale[row], std::abs(entry));
      }
      if (scale[row] == 0) return;
    }
    for (std::size_t k = 0; k < N; ++k) {
      const auto weight = [&](std::size_t iRow) { return std::abs(_Factors[iRow][k]) / scale[_Rows[iRow]]; };
      std::size_t pivot = k;
      for (std::size_t row = k + 1; row < N; ++row) {
        if (weight(row) > weight(pivot)) pivot = row;
      }
      if (!(weight(pivot) > iLeastPivot)) return;
      std::swap(_Factors[k], _Factors[pivot]);
      std::swap(_Rows[k], _Rows[pivot]);
      for (std::size_t row = k + 1; row < N; ++row) {
        const double factor = _Factors[row][k] /= _Factors[k][k];
        for (std::size_t column = k + 1; column < N; ++column) _Factors[row][column] -= factor * _Factors[k][column];
      }
    }
    _IsSingular = false;
  }

  bool IsSingular() const { return _IsSingular; }

  /// The matrix must not be singular.
  ZIMSmallVector<N> Solve(const ZIMSmallVector<N>& iRight) const {
    ZIMSmallVector<N> x{};
    for (std::size_t row = 0; row < N; ++row) {
      x[row] = iRight[_Rows[row]];
      for (std::size_t column = 0; column < row; ++column) x[row] -= _Factors[row][column] * x[column];
    }
    for (std::size_t row = N; row-- > 0;) {
      for (std::size_t column = row + 1; column < N; ++column) x[row] -= _Factors[row][column] * x[column];
      x[row] /= _Factors[row][row];
    }
    return x;
  }

 private:
  ZIMSmallMatrix<N> _Factors;
  std::array<std::size_t, N> _Rows{};
  bool _IsSingular = true;
};

/// The x of iMatrix x = iRight; nothing when the matrix is singular.
template <std::size_t N>
std::optional<ZIMSmallVector<N>> SolveLinear(const ZIMSmallMatrix<N>& iMatrix, const ZIMSmallVector<N>& iRight,
                                             double iLeastPivot = kZIMLeastPivot) {
  const ZIMSmallLU<N> factors(iMatrix, iLeastPivot);
  if (factors.IsSingular()) return std::nullopt;
  return factors.Solve(iRight);
}

/// A square matrix, zero at first, whose entries lie at most iBelow under and iAbove over the diagonal.
/// With both at iSize - 1 it is a dense matrix.
class ZIMBandMatrix {
 public:
  ZIMBandMatrix(int iSize, int iBelow, int iAbove);

  /// Counted from 0. Throws a ZIMError outside the band.
  double& operator()(int iRow, int iColumn);

  /// Replaces the right-hand sides by the solutions; ioValues holds iCount numbers for each row, row after row.
  /// Pivots by rows. Returns false, leaving ioValues undefined, when the matrix is singular.
  [[nodiscard]] bool Solve(std::span<double> ioValues, int iCount = 1) const;

 private:
  std::size_t IndexOf(int iRow, int iColumn) const;
  bool Eliminate(std::vector<double>& ioEntries, std::span<double> ioValues, int iCount) const;

  int _Size;
  int _Below;
  int _Above;
  std::vector<double> _Entries;
};
