/*
 * Solves linear systems whose nonzero entries lie near the diagonal, by Gaussian elimination with
 * row exchanges. Entries are set through operator(); Solve then copies them, has Eliminate turn
 * the copy into an upper triangle while applying the same steps to the right-hand sides, and
 * substitutes backwards. The stored matrix stays as it was, so it can be solved again.
 */
#include "math/linear_solve.h"

#include "base/ZIMError.h"

ZIMBandMatrix::ZIMBandMatrix(int iSize, int iBelow, int iAbove) : _Size(iSize), _Below(iBelow), _Above(iAbove) {
  if (iSize < 0 || iBelow < 0 || iAbove < 0) throw ZIMQRXInputError("A matrix cannot have a negative size.");
  // This index is the first one past the last row, so it equals the number of places needed.
  _Entries.resize(IndexOf(iSize, iSize - iBelow));
}

// Exchanging rows widens the band above the diagonal by _Below, so each row has room for that.
std::size_t ZIMBandMatrix::IndexOf(int iRow, int iColumn) const {
  // With one diagonal on each side a row takes 4 places, so entry (2, 1) is at 2 * 4 + 0 = 8.
  return static_cast<std::size_t>(iRow) * (2 * _Below + _Above + 1) + (iColumn - iRow + _Below);
}

double& ZIMBandMatrix::operator()(int iRow, int iColumn) {
  if (std::min(iRow, iColumn) < 0 || std::max(iRow, iColumn) >= _Size || iRow - iColumn > _Below ||
      iColumn - iRow > _Above) {
    throw ZIMQRXInputError("The entry lies outside the band of the matrix.");
  }
  return _Entries[IndexOf(iRow, iColumn)];
}

bool ZIMBandMatrix::Eliminate(std::vector<double>& ioEntries, std::span<double> ioValues, int iCount) const {
  const auto at = [&](int iRow, int iColumn) -> double& { return ioEntries[IndexOf(iRow, iColumn)]; };
  std::vector<double> scale(_Size, 0.0);
  for (int row = 0; row < _Size; ++row) {
    // Near the corners this range leaves the matrix but not the storage of the row, and those
    // places hold zero.
    for (int column = row - _Below; column <= row + _Above; ++column) {
      scale[row] = std::max(scale[row], std::abs(at(row, column)));
    }
    if (scale[row] == 0) return false;
  }
  for (int k = 0; k < _Size; ++k) {
    const int lastRow = std::min(_Size - 1, k + _Below);
    const int lastColumn = std::min(_Size - 1, k + _Below + _Above);
    const auto weight = [&](int iRow) { return std::abs(at(iRow, k)) / scale[iRow]; };
    int pivot = k;
    for (int row = k + 1; row <= lastRow; ++row) {
      if (weight(row) > weight(pivot)) pivot = row;
    }
    // The negated test also stops on a weight that is not a number.
    if (!(weight(pivot) > kZIMLeastPivot)) return false;
    std::swap(scale[k], scale[pivot]);
    // Columns before k are left alone because nothing reads them again in these rows.
    for (int column = k; column <= lastColumn; ++column) std::swap(at(k, column), at(pivot, column));
    for (int side = 0; side < iCount; ++side) std::swap(ioValues[k * iCount + side], ioValues[pivot * iCount + side]);
    for (int row = k + 1; row <= lastRow; ++row) {
      const double factor = at(row, k) / at(k, k);
      if (factor == 0) continue;
      for (int column = k + 1; column <= lastColumn; ++column) at(row, column) -= factor * at(k, column);
      for (int side = 0; side < iCount; ++side) ioValues[row * iCount + side] -= factor * ioValues[k * iCount + side];
    }
  }
  return true;
}

bool ZIMBandMatrix::Solve(std::span<double> ioValues, int iCount) const {
  if (iCount < 1 || std::ssize(ioValues) != static_cast<std::ptrdiff_t>(_Size) * iCount) {
    throw ZIMQRXInputError("The right-hand sides do not have the size of the matrix.");
  }
  std::vector<double> entries = _Entries;
  if (!Eliminate(entries, ioValues, iCount)) return false;
  // The rows below are already solved when a row is reached, so their places in ioValues hold
  // solutions.
  for (int row = _Size - 1; row >= 0; --row) {
    const int lastColumn = std::min(_Size - 1, row + _Below + _Above);
    for (int side = 0; side < iCount; ++side) {
      double& value = ioValues[row * iCount + side];
      for (int column = row + 1; column <= lastColumn; ++column) {
        value -= entries[IndexOf(row, column)] * ioValues[column * iCount + side];
      }
      value /= entries[IndexOf(row, row)];
      if (!std::isfinite(value)) return false;
    }
  }
  return true;
}
