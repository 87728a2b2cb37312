/*
 * A plain pair of bounds that nothing keeps in order: with low above high the length is negative
 * and Contains, without tolerance, is false.
 */
#pragma once

/// A closed interval of numbers.
struct ZIMMathInterval {
  double low = 0;
  double high = 0;

  constexpr double GetLength() const { return high - low; }
  constexpr double GetMiddle() const { return (low + high) / 2; }
  constexpr bool Contains(double iValue, double iTolerance = 0) const {
    return iValue >= low - iTolerance && iValue <= high + iTolerance;
  }
  constexpr bool operator==(const ZIMMathInterval&) const = default;
};
