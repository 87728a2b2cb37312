#pragma once

#include <cstddef>
#include <vector>

/// The items put in last, up to a capacity: once it is full, each new item takes the place of the oldest. The room for
/// all of them is made at the first, and an item keeps its place until it is replaced, so that its place may index
/// lists kept beside it.
template <class T, std::size_t iCapacity>
class ZIMRecentList {
  static_assert(iCapacity > 0);

 public:
  /// The place of the next item, which the caller writes: a new one, made by default, while there is room, else that
  /// of the oldest item.
  std::size_t TakePlace() {
    const std::size_t place = _Next;
    if (_Items.size() < iCapacity) {
      if (_Items.empty()) _Items.reserve(iCapacity);
      _Items.emplace_back();
    }
    _Next = (_Next + 1) % iCapacity;
    return place;
  }

  std::size_t GetSize() const { return _Items.size(); }
  T& operator[](std::size_t iPlace) { return _Items[iPlace]; }
  const T& operator[](std::size_t iPlace) const { return _Items[iPlace]; }
  auto begin() const { return _Items.begin(); }
  auto end() const { return _Items.end(); }

  /// Empty, with its room let go.
  void Clear() {
    _Items = {};
    _Next = 0;
  }

 private:
  std::vector<T> _Items;
  std::size_t _Next = 0;
};
