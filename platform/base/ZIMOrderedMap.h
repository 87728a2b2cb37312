#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/ZIMPositionIndex.h"

/// A hash map that iterates, over pairs of key and value, in order of insertion: no result then depends on addresses.
/// A value stays where it is until its key is removed, and inserting during an iteration is allowed.
template <class K, class V, class Hash = std::hash<K>>
class ZIMOrderedMap {
  using Entries = std::list<std::pair<const K, V>>;

 public:
  ZIMOrderedMap() = default;
  ZIMOrderedMap(const ZIMOrderedMap& iOther) {
    for (const auto& [key, value] : iOther) Insert(key, value);
  }
  ZIMOrderedMap(ZIMOrderedMap&&) noexcept = default;
  ZIMOrderedMap& operator=(ZIMOrderedMap iOther) noexcept {
    _Entries.swap(iOther._Entries);
    _Index.swap(iOther._Index);
    return *this;
  }

  /// Answers true when the key is new. A key already there keeps its value: assign through operator[] to replace it.
  bool Insert(const K& iKey, V iValue) {
    if (Contains(iKey)) return false;
    _Index.emplace(iKey, _Entries.emplace(_Entries.end(), iKey, std::move(iValue)));
    return true;
  }

  /// The key's value, which starts as V() when the key is new.
  V& operator[](const K& iKey) {
    if (V* value = Find(iKey)) return *value;
    Insert(iKey, V());
    return _Entries.back().second;
  }

  /// Null when the key is absent.
  V* Find(const K& iKey) { return const_cast<V*>(std::as_const(*this).Find(iKey)); }
  const V* Find(const K& iKey) const {
    const auto found = _Index.find(iKey);
    return found == _Index.end() ? nullptr : &found->second->second;
  }
  bool Contains(const K& iKey) const { return _Index.contains(iKey); }

  /// Answers true when the key was there.
  bool Remove(const K& iKey) {
    const auto found = _Index.find(iKey);
    if (found == _Index.end()) return false;
    _Entries.erase(found->second);
    _Index.erase(found);
    return true;
  }
  void RemoveAll() {
    _Index.clear();
    _Entries.clear();
  }

  int Size() const { return static_cast<int>(_Entries.size()); }
  bool IsEmpty() const { return _Entries.empty(); }

  auto begin() { return _Entries.begin(); }
  auto end() { return _Entries.end(); }
  auto begin() const { return _Entries.begin(); }
  auto end() const { return _Entries.end(); }

 private:
  Entries _Entries;
  std::unordered_map<K, typename Entries::iterator, Hash> _Index;
};

/// A hash set that iterates in order of insertion. Inserting during an iteration is allowed, and so is removing: an
/// iteration then also meets the items inserted, and skips those removed, before it gets there. A removed item keeps
/// its room until RemoveAll, so a set that is filled and emptied over and over is better made anew.
template <class T, class Hash = std::hash<T>>
class ZIMOrderedSet {
  struct Entry {
    T item;
    bool isRemoved;
  };

 public:
  using value_type = T;

  /// Goes by position, so that the set may grow under it.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;
    reference operator*() const { return _Set->_Entries[_Position].item; }
    pointer operator->() const { return &**this; }
    const_iterator& operator++() {
      _Position = _Set->SkipRemoved(_Position + 1);
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& iOther) const { return Place() == iOther.Place(); }

   private:
    friend class ZIMOrderedSet;
    const_iterator(const ZIMOrderedSet* iSet, std::size_t iPosition) : _Set(iSet), _Position(iPosition) {}
    /// Every position past the last item is the end.
    std::size_t Place() const {
      return _Set && _Position < _Set->_Entries.size() ? _Position : ZIMPositionIndex::kAbsent;
    }

    const ZIMOrderedSet* _Set = nullptr;
    std::size_t _Position = 0;
  };
  using iterator = const_iterator;

  ZIMOrderedSet() = default;
  ZIMOrderedSet(std::initializer_list<T> iItems) { InsertAll(iItems); }
  ZIMOrderedSet(const ZIMOrderedSet& iOther) { InsertAll(iOther); }
  ZIMOrderedSet(ZIMOrderedSet&&) noexcept = default;
  ZIMOrderedSet& operator=(ZIMOrderedSet iOther) noexcept {
    _Entries.swap(iOther._Entries);
    std::swap(_NbRemoved, iOther._NbRemoved);
    std::swap(_Index, iOther._Index);
    return *this;
  }

  /// Answers true when the item is new.
  bool Insert(const T& iItem) {
    const std::size_t hash = Hash{}(iItem);
    if (Find(iItem, hash) != ZIMPositionIndex::kAbsent) return false;
    _Entries.push_back({iItem, false});
    _Index.Enter(hash, _Entries.size() - 1, [this](std::size_t iPosition) { return Hash{}(_Entries[iPosition].item); });
    return true;
  }
  template <class Range>
  void InsertAll(const Range& iItems) {
    for (const auto& item : iItems) Insert(item);
  }

  /// Membership, under two names.
  bool Contains(const T& iItem) const { return Find(iItem, Hash{}(iItem)) != ZIMPositionIndex::kAbsent; }
  bool Locate(const T& iItem) const { return Contains(iItem); }

  /// Answers true when the item was there.
  bool Remove(const T& iItem) {
    const std::size_t hash = Hash{}(iItem);
    const std::size_t position = Find(iItem, hash);
    if (position == ZIMPositionIndex::kAbsent) return false;
    _Index.Withdraw(hash, position);
    _Entries[position].isRemoved = true;
    ++_NbRemoved;
    return true;
  }
  void RemoveAll() {
    _Entries.clear();
    _NbRemoved = 0;
    _Index.Clear();
  }

  int Size() const { return static_cast<int>(_Entries.size() - _NbRemoved); }
  bool IsEmpty() const { return Size() == 0; }

  const_iterator begin() const { return {this, SkipRemoved(0)}; }
  const_iterator end() const { return {this, ZIMPositionIndex::kAbsent}; }

 private:
  std::size_t Find(const T& iItem, std::size_t iHash) const {
    return _Index.Find(iHash, [&](std::size_t iPosition) { return _Entries[iPosition].item == iItem; });
  }
  std::size_t SkipRemoved(std::size_t iPosition) const {
    while (iPosition < _Entries.size() && _Entries[iPosition].isRemoved) ++iPosition;
    return iPosition;
  }

  std::vector<Entry> _Entries;
  std::size_t _NbRemoved = 0;
  ZIMPositionIndex _Index;
};

/// Which cells a body holds (topology/ZIMBody.h).
class ZIMCellHashTable;
