#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "base/ZIMPooledAllocator.h"

/// A vector of pointers, or of other trivially copyable items no larger than one, in the room of a `std::vector`: its
/// first item lies inside it, so that a list that mostly holds a single item costs no allocation. Past one item its
/// items lie on the heap, in room for kFirstRoom at first, doubled as it grows, a block of the thread's shelves (see
/// `zimqrxnew`); the room is kept when items are erased.
/// Growing or erasing moves items, so a pointer or iterator into it stays valid only while it does neither; a move
/// leaves the source empty. It takes three words where `ZIMInlineVector<T, 1>` takes five, for a list that every object
/// of a kind holds, as each cell holds the records of which it is the guest.
template <class T>
class ZIMCompactVector {
  static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(T*), "one item lies in the room of a pointer");

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  static constexpr std::uint32_t kFirstRoom = 4;

  ZIMCompactVector() noexcept {}
  ZIMCompactVector(const ZIMCompactVector& iOther) { Append(iOther.begin(), iOther.end()); }
  ZIMCompactVector(ZIMCompactVector&& ioOther) noexcept { Take(ioOther); }
  ZIMCompactVector& operator=(const ZIMCompactVector& iOther) {
    if (this != &iOther) {
      clear();
      Append(iOther.begin(), iOther.end());
    }
    return *this;
  }
  ZIMCompactVector& operator=(ZIMCompactVector&& ioOther) noexcept {
    if (this != &ioOther) {
      Release();
      Take(ioOther);
    }
    return *this;
  }
  ~ZIMCompactVector() { Release(); }

  std::size_t size() const { return _Size; }
  bool empty() const { return _Size == 0; }
  std::size_t capacity() const { return _Capacity; }

  iterator begin() { return _Data; }
  iterator end() { return _Data + _Size; }
  const_iterator begin() const { return _Data; }
  const_iterator end() const { return _Data + _Size; }
  const T& operator[](std::size_t iIndex) const { return _Data[iIndex]; }
  const T& back() const { return _Data[_Size - 1]; }

  void push_back(T iItem) {
    if (_Size == _Capacity) Grow(_Capacity == 1 ? kFirstRoom : 2 * _Capacity);
    _Data[_Size++] = iItem;
  }
  /// The items after it move up; returns the place of the item that followed it.
  iterator erase(const_iterator iWhere) { return erase(iWhere, iWhere + 1); }
  iterator erase(const_iterator iFirst, const_iterator iLast) {
    T* first = begin() + (iFirst - begin());
    T* last = begin() + (iLast - begin());
    std::copy(last, end(), first);
    _Size -= static_cast<std::uint32_t>(last - first);
    return first;
  }
  /// Keeps the room.
  void clear() { _Size = 0; }

 private:
  bool IsInline() const { return _Capacity == 1; }

  void Grow(std::uint32_t iRoom) {
    T* room = ZIMPooledAllocator<T>().allocate(iRoom);
    std::copy(begin(), end(), room);
    Release();
    _Data = room;
    _Capacity = iRoom;
  }
  template <class Iterator>
  void Append(Iterator iFirst, Iterator iLast) {
    const auto count = static_cast<std::uint32_t>(iLast - iFirst);
    if (_Size + count > _Capacity) Grow(std::max(_Size + count, kFirstRoom));
    std::copy(iFirst, iLast, end());
    _Size += count;
  }
  void Release() {
    if (!IsInline()) ZIMPooledAllocator<T>().deallocate(_Data, _Capacity);
    _Data = &_One;
    _Capacity = 1;
  }
  void Take(ZIMCompactVector& ioOther) {
    _One = ioOther._One;
    _Data = ioOther.IsInline() ? &_One : ioOther._Data;
    ioOther._Data = &ioOther._One;
    _Size = std::exchange(ioOther._Size, 0);
    _Capacity = std::exchange(ioOther._Capacity, 1);
  }

  /// The room of the items: _One while there is room for one only, else on the heap.
  T* _Data = &_One;
  std::uint32_t _Size = 0;
  std::uint32_t _Capacity = 1;
  T _One{};
};
