#pragma once

#include <functional>
#include <initializer_list>
#include <list>
#include <unordered_map>
#include <utility>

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

/// A hash set that iterates in order of insertion. Inserting during an iteration is allowed.
template <class T, class Hash = std::hash<T>>
class ZIMOrderedSet {
 public:
  using value_type = T;

  ZIMOrderedSet() = default;
  ZIMOrderedSet(std::initializer_list<T> iItems) { InsertAll(iItems); }
  ZIMOrderedSet(const ZIMOrderedSet& iOther) { InsertAll(iOther); }
  ZIMOrderedSet(ZIMOrderedSet&&) noexcept = default;
  ZIMOrderedSet& operator=(ZIMOrderedSet iOther) noexcept {
    _Items.swap(iOther._Items);
    _Index.swap(iOther._Index);
    return *this;
  }

  /// Answers true when the item is new.
  bool Insert(const T& iItem) {
    if (Contains(iItem)) return false;
    _Index.emplace(iItem, _Items.insert(_Items.end(), iItem));
    return true;
  }
  template <class Range>
  void InsertAll(const Range& iItems) {
    for (const auto& item : iItems) Insert(item);
  }

  /// Membership, under two names.
  bool Contains(const T& iItem) const { return _Index.contains(iItem); }
  bool Locate(const T& iItem) const { return Contains(iItem); }

  /// Answers true when the item was there.
  bool Remove(const T& iItem) {
    const auto found = _Index.find(iItem);
    if (found == _Index.end()) return false;
    _Items.erase(found->second);
    _Index.erase(found);
    return true;
  }
  void RemoveAll() {
    _Index.clear();
    _Items.clear();
  }

  int Size() const { return static_cast<int>(_Items.size()); }
  bool IsEmpty() const { return _Items.empty(); }

  auto begin() const { return _Items.begin(); }
  auto end() const { return _Items.end(); }

 private:
  std::list<T> _Items;
  std::unordered_map<T, typename std::list<T>::iterator, Hash> _Index;
};

class ZIMCell;
using ZIMCellHashTable = ZIMOrderedSet<ZIMCell*>;
