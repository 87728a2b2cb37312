#pragma once

#include <vector>

#include "base/ZIMQRXVirtual.h"

/// A table of numbers, whose rows and columns run from 1. A place outside it is reported, and reads as 0.
class ZIMMultiTabDouble final : public ZIMQRXVirtual {
 public:
  ZIM_POOLED_ALLOCATION(ZIMMultiTabDouble);

  ZIMMultiTabDouble(int iNbRows, int iNbColumns);

  void SetValue(int iRow, int iColumn, double iValue);
  double GetValue(int iRow, int iColumn) const;
  void Fill(double iValue);
  /// The first of the nearest elements, row after row; -1 and -1 with fewer than two elements.
  void FindNearest(double iValue, int& oRow, int& oColumn) const;

 private:
  bool Holds(int iRow, int iColumn) const;

  int _NbRows;
  int _NbColumns;
  std::vector<double> _Values;
};
