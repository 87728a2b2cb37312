/*
 * Stores points of one fixed dimension end to end in a flat array, so point i starts at i *
 * _Dimension. Methods that take a point or an index check it first and throw on a mismatch, before
 * anything is changed.
 */
#include "math/ZIMMathSetOfPointsND.h"

#include <algorithm>
#include <cmath>

#include "base/ZIMError.h"
#include "math/constants.h"

ZIMMathSetOfPointsND::ZIMMathSetOfPointsND(int iDimension) : _Dimension(iDimension) {
  if (iDimension < 1) throw ZIMQRXInputError("A set of points needs a dimension of at least 1.");
}

void ZIMMathSetOfPointsND::Add(std::span<const double> iPoint) {
  CheckDimension(iPoint);
  // The point may be one of this set's own, which growing would move.
  const std::vector<double> copy(iPoint.begin(), iPoint.end());
  _Coordinates.insert(_Coordinates.end(), copy.begin(), copy.end());
}

void ZIMMathSetOfPointsND::Set(int iIndex, std::span<const double> iPoint) {
  CheckIndex(iIndex);
  CheckDimension(iPoint);
  for (int axis = 0; axis < _Dimension; ++axis) _Coordinates[iIndex * _Dimension + axis] = iPoint[axis];
}

// The span views the set's own storage, so an Add that reallocates leaves it dangling.
std::span<const double> ZIMMathSetOfPointsND::operator[](int iIndex) const {
  CheckIndex(iIndex);
  return std::span(_Coordinates).subspan(iIndex * _Dimension, _Dimension);
}

double ZIMMathSetOfPointsND::DistanceTo(std::span<const double> iPoint) const {
  CheckDimension(iPoint);
  // Squares are compared and one root is taken at the end. An empty set returns the root of this
  // start value, not ZIMdoubleMax itself.
  double least = ZIMdoubleMax;
  for (int index = 0; index < Size(); ++index) {
    const std::span<const double> point = (*this)[index];
    double square = 0;
    for (int axis = 0; axis < _Dimension; ++axis) square += std::pow(point[axis] - iPoint[axis], 2);
    least = std::min(least, square);
  }
  return std::sqrt(least);
}

void ZIMMathSetOfPointsND::CheckIndex(int iIndex) const {
  if (iIndex < 0 || iIndex >= Size()) throw ZIMQRXInputError("The set has no point of that index.");
}

void ZIMMathSetOfPointsND::CheckDimension(std::span<const double> iPoint) const {
  // std::ssize is signed, which matches the int dimension in the comparison.
  if (std::ssize(iPoint) != _Dimension) throw ZIMQRXInputError("The point does not have the dimension of the set.");
}
