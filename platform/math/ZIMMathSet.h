/*
 * A thin wrapper over a vector that gives sizes and positions as int, so that callers need no
 * unsigned arithmetic.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "math/ZIMMathVector.h"

/// A sequence of values that keeps order and duplicates. Unlike the lists, it counts from 0.
template <class T>
class ZIMMathSet {
 public:
  ZIMMathSet() = default;
  ZIMMathSet(std::initializer_list<T> iValues) : _Values(iValues) {}

  void Add(const T& iValue) { _Values.push_back(iValue); }
  void RemoveAll() { _Values.clear(); }
  int Size() const { return static_cast<int>(_Values.size()); }
  bool IsEmpty() const { return _Values.empty(); }
  // The index is not checked; it must be from 0 to Size() - 1.
  const T& operator[](int iIndex) const { return _Values[iIndex]; }
  T& operator[](int iIndex) { return _Values[iIndex]; }

  /// The index of the first occurrence.
  std::optional<int> Find(const T& iValue) const {
    // Compares with the == of T from the front, in linear time.
    const auto found = std::find(begin(), end(), iValue);
    return found == end() ? std::nullopt : std::optional(static_cast<int>(found - begin()));
  }

  // Iteration is read-only, since both ends are const; elements are changed through the index
  // operator.
  auto begin() const { return _Values.begin(); }
  auto end() const { return _Values.end(); }

 private:
  std::vector<T> _Values;
};

using ZIMMathSetOfLongs = ZIMMathSet<std::int32_t>;
using ZIMMathSetOfVectors = ZIMMathSet<ZIMMathVector>;
