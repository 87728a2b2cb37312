#pragma once

#include <span>
#include <vector>

/// A sequence of points of one dimension, counted from 0. A bad index or dimension throws a ZIMError.
class ZIMMathSetOfPointsND {
 public:
  explicit ZIMMathSetOfPointsND(int iDimension);

  int GetDimension() const { return _Dimension; }
  int Size() const { return static_cast<int>(_Coordinates.size()) / _Dimension; }
  bool IsEmpty() const { return _Coordinates.empty(); }

  void Add(std::span<const double> iPoint);
  void Set(int iIndex, std::span<const double> iPoint);
  void RemoveAll() { _Coordinates.clear(); }

  /// Valid until the set grows.
  std::span<const double> operator[](int iIndex) const;
  std::span<const double> First() const { return (*this)[0]; }
  std::span<const double> Last() const { return (*this)[Size() - 1]; }

  /// The distance to the nearest point; huge for an empty set.
  double DistanceTo(std::span<const double> iPoint) const;

 private:
  void CheckIndex(int iIndex) const;
  void CheckDimension(std::span<const double> iPoint) const;

  int _Dimension;
  std::vector<double> _Coordinates;
};
