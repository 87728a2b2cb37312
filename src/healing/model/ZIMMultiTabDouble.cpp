/*
 * Stores the table as one flat vector, row after row, and converts between places counted from 1
 * and indices counted from 0. Reads and writes pass the same bounds check first.
 */
#include "healing/model/ZIMMultiTabDouble.h"

#include <algorithm>
#include <cmath>

#include "base/faults.h"

ZIMMultiTabDouble::ZIMMultiTabDouble(int iNbRows, int iNbColumns) : _NbRows(iNbRows), _NbColumns(iNbColumns) {
  ZIM_RETURN_IF_NULL(iNbRows > 0 && iNbColumns > 0);
  // The cast comes before the product, so that a large table is not sized by an overflowing int.
  _Values.resize(static_cast<std::size_t>(iNbRows) * iNbColumns);
}

bool ZIMMultiTabDouble::Holds(int iRow, int iColumn) const {
  return iRow >= 1 && iRow <= _NbRows && iColumn >= 1 && iColumn <= _NbColumns;
}

void ZIMMultiTabDouble::SetValue(int iRow, int iColumn, double iValue) {
  ZIM_RETURN_IF_NULL(Holds(iRow, iColumn));
  // With 3 columns, row 2 and column 1 give (2 - 1) * 3 + 1 - 1 = 3, the fourth element.
  _Values[(iRow - 1) * _NbColumns + iColumn - 1] = iValue;
}

double ZIMMultiTabDouble::GetValue(int iRow, int iColumn) const {
  ZIM_RETURN_IF_NULL(Holds(iRow, iColumn), 0);
  return _Values[(iRow - 1) * _NbColumns + iColumn - 1];
}

void ZIMMultiTabDouble::Fill(double iValue) {
  ZIM_RETURN_IF_NULL(!_Values.empty());
  std::ranges::fill(_Values, iValue);
}

void ZIMMultiTabDouble::FindNearest(double iValue, int& oRow, int& oColumn) const {
  oRow = oColumn = -1;
  ZIM_RETURN_IF_NULL(_Values.size() >= 2);
  const auto nearest = std::ranges::min_element(_Values, {}, [&](double value) { return std::abs(value - iValue); });
  const int index = static_cast<int>(nearest - _Values.begin());
  // The way back: with 3 columns, index 5 gives row 5 / 3 + 1 = 2 and column 5 % 3 + 1 = 3.
  oRow = index / _NbColumns + 1;
  oColumn = index % _NbColumns + 1;
}
