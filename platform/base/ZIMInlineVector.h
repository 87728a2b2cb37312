#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "base/ZIMQRXVirtual.h"

/// A vector of trivially copyable items whose first N lie inside it, so that a short one costs no allocation: for the
/// lists that a query builds, walks and drops. The items keep the order they were put in. Growing past its room moves
/// every item, so a pointer or iterator into it stays valid only while it does not grow; a move leaves the source
/// empty.
template <class T, std::size_t N>
class ZIMInlineVector {
  static_assert(std::is_trivially_copyable_v<T>, "the items are moved by copying their bytes");
  static_assert(N > 0);
  static_assert(alignof(T) <= alignof(std::max_align_t), "the shelves align their blocks as the global allocator does");

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;
  using reference = T&;
  using const_reference = const T&;

  // Provided, so that a const one may be made with no initialiser although its room is not.
  ZIMInlineVector() noexcept {}
  ZIMInlineVector(std::initializer_list<T> iItems) : ZIMInlineVector(iItems.begin(), iItems.end()) {}
  /// The items of a range, converted.
  template <std::input_iterator Iterator>
  ZIMInlineVector(Iterator iFirst, Iterator iLast) {
    if constexpr (std::random_access_iterator<Iterator>) reserve(static_cast<std::size_t>(iLast - iFirst));
    for (; iFirst != iLast; ++iFirst) push_back(static_cast<T>(*iFirst));
  }
  ZIMInlineVector(const ZIMInlineVector& iOther) { Append(iOther); }
  ZIMInlineVector(ZIMInlineVector&& ioOther) noexcept { Take(ioOther); }
  ZIMInlineVector& operator=(const ZIMInlineVector& iOther) {
    if (this != &iOther) {
      _Size = 0;
      Append(iOther);
    }
    return *this;
  }
  ZIMInlineVector& operator=(ZIMInlineVector&& ioOther) noexcept {
    if (this != &ioOther) {
      _Heap.reset();
      _Data = _Inline.items.data();
      _Capacity = N;
      Take(ioOther);
    }
    return *this;
  }

  std::size_t size() const { return _Size; }
  bool empty() const { return _Size == 0; }
  std::size_t capacity() const { return _Capacity; }
  /// True while the items lie inside the vector.
  bool IsInline() const { return !_Heap; }

  T* data() { return _Data; }
  const T* data() const { return _Data; }
  T& operator[](std::size_t iIndex) { return data()[iIndex]; }
  const T& operator[](std::size_t iIndex) const { return data()[iIndex]; }
  /// As a std::vector's: an index past the end throws std::out_of_range.
  T& at(std::size_t iIndex) { return data()[CheckedIndex(iIndex)]; }
  const T& at(std::size_t iIndex) const { return data()[CheckedIndex(iIndex)]; }
  T& front() { return data()[0]; }
  const T& front() const { return data()[0]; }
  T& back() { return data()[_Size - 1]; }
  const T& back() const { return data()[_Size - 1]; }

  iterator begin() { return data(); }
  iterator end() { return data() + _Size; }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + _Size; }

  void reserve(std::size_t iRoom) {
    if (iRoom <= _Capacity) return;
    // As new[] does, a room whose count of bytes would wrap is refused.
    if (iRoom > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    Heap room(static_cast<T*>(zimqrxnew(iRoom * sizeof(T))));
    std::copy(begin(), end(), room.get());
    _Heap = std::move(room);
    _Data = _Heap.get();
    _Capacity = iRoom;
  }
  void push_back(const T& iItem) {
    if (_Size == _Capacity) {
      const T copy = iItem;  // the item may lie in this vector
      reserve(2 * _Capacity);
      data()[_Size++] = copy;
      return;
    }
    data()[_Size++] = iItem;
  }
  /// Appends the item that iMake() returns, made where it lies rather than copied there, as a large item would be.
  /// iMake does not read the items, which growing may move first.
  template <class Make>
  T& AppendMade(const Make& iMake) {
    if (_Size == _Capacity) reserve(2 * _Capacity);
    T* item = ::new (static_cast<void*>(data() + _Size)) T(iMake());
    ++_Size;
    return *item;
  }
  void pop_back() { --_Size; }
  /// Keeps the room.
  void clear() { _Size = 0; }

  /// New items are value-initialised, or take iFill.
  void resize(std::size_t iSize) { resize(iSize, T{}); }
  void resize(std::size_t iSize, const T& iFill) {
    if (iSize > _Size) {
      const T fill = iFill;  // the item may lie in this vector
      if (iSize > _Capacity) reserve(std::max(iSize, 2 * _Capacity));
      std::fill(data() + _Size, data() + iSize, fill);
    }
    _Size = iSize;
  }

  iterator insert(const_iterator iWhere, const T& iItem) { return insert(iWhere, &iItem, &iItem + 1); }
  /// The range may lie in this vector.
  template <std::random_access_iterator Iterator>
  iterator insert(const_iterator iWhere, Iterator iFirst, Iterator iLast) {
    const std::size_t at = static_cast<std::size_t>(iWhere - begin());
    const std::size_t count = static_cast<std::size_t>(iLast - iFirst);
    if (count == 0) return begin() + at;
    const ZIMInlineVector inserted(iFirst, iLast);
    if (_Size + count > _Capacity) reserve(std::max(_Size + count, 2 * _Capacity));
    T* items = data();
    std::copy_backward(items + at, items + _Size, items + _Size + count);
    std::copy(inserted.begin(), inserted.end(), items + at);
    _Size += count;
    return items + at;
  }

  iterator erase(const_iterator iWhere) { return erase(iWhere, iWhere + 1); }
  iterator erase(const_iterator iFirst, const_iterator iLast) {
    T* first = begin() + (iFirst - begin());
    std::copy(iLast, const_iterator(end()), first);
    _Size -= static_cast<std::size_t>(iLast - iFirst);
    return first;
  }

  void swap(ZIMInlineVector& ioOther) noexcept {
    ZIMInlineVector held = std::move(ioOther);
    ioOther = std::move(*this);
    *this = std::move(held);
  }

  friend bool operator==(const ZIMInlineVector& iFirst, const ZIMInlineVector& iSecond) {
    return std::equal(iFirst.begin(), iFirst.end(), iSecond.begin(), iSecond.end());
  }

  /// Removes, in order, the items that iTest answers true for, keeping the order of the others; answers how many.
  template <class Test>
  friend std::size_t erase_if(ZIMInlineVector& ioVector, Test iTest) {
    const T* kept = std::remove_if(ioVector.begin(), ioVector.end(), iTest);
    const std::size_t removed = static_cast<std::size_t>(ioVector.end() - kept);
    ioVector._Size -= removed;
    return removed;
  }

 private:
  std::size_t CheckedIndex(std::size_t iIndex) const {
    if (iIndex >= _Size) throw std::out_of_range("ZIMInlineVector::at");
    return iIndex;
  }
  void Append(const ZIMInlineVector& iOther) {
    reserve(iOther._Size);
    std::copy(iOther.begin(), iOther.end(), data());
    _Size = iOther._Size;
  }
  /// Called on an empty vector with inline room.
  void Take(ZIMInlineVector& ioOther) {
    if (ioOther._Heap) {
      _Heap = std::move(ioOther._Heap);
      _Data = _Heap.get();
      _Capacity = ioOther._Capacity;
    } else {
      std::copy(ioOther.begin(), ioOther.end(), _Inline.items.data());
    }
    _Size = ioOther._Size;
    ioOther._Data = ioOther._Inline.items.data();
    ioOther._Size = 0;
    ioOther._Capacity = N;
  }

  /// Room for N items, none of which is made until one is put in, as only those put in are ever read: the items'
  /// own initialisers (a box's empty bounds, a point's zeros) would write the whole room of a list that holds one.
  union Room {
    Room() noexcept {}
    std::array<T, N> items;
  };
  Room _Inline;
  /// Room on the heap, in which, as inline, no item is made until one is put in. It is a block of the thread's shelves
  /// (see `zimqrxnew`): a list that outgrows its room mostly goes soon, and the shelves take its block back and give it
  /// out again in a few instructions, where the global allocator takes about a hundred.
  struct FreeRoom {
    void operator()(T* iRoom) const { zimqrxdel(iRoom); }
  };
  using Heap = std::unique_ptr<T[], FreeRoom>;
  Heap _Heap;
  /// The first item: in _Inline, or in _Heap once it grew.
  T* _Data = _Inline.items.data();
  std::size_t _Size = 0;
  std::size_t _Capacity = N;
};
