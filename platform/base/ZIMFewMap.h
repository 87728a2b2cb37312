#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "base/ZIMPositionIndex.h"

/// A map that keeps its pairs in one vector, in the order of insertion, and looks for a key in place while the pairs
/// are few and through an index of their places beyond: for the few cells that one disconnection or one sewing names. A
/// value stays where it is until the next insertion.
template <class K, class V, class Hash = std::hash<K>>
class ZIMFewMap {
 public:
  using Pair = std::pair<K, V>;

  V* Find(const K& iKey) {
    const std::size_t place = Locate(iKey);
    return place == ZIMPositionIndex::kAbsent ? nullptr : &_Pairs[place].second;
  }
  const V* Find(const K& iKey) const { return const_cast<ZIMFewMap&>(*this).Find(iKey); }
  bool Contains(const K& iKey) const { return Locate(iKey) != ZIMPositionIndex::kAbsent; }

  /// Answers true when the key is new. A key already there keeps its value: assign through operator[] to replace it.
  bool Insert(const K& iKey, V iValue) {
    if (Contains(iKey)) return false;
    Append(iKey, std::move(iValue));
    return true;
  }
  /// The key's value, and true when the key is new and has taken ioValue; a key already there keeps its value, and
  /// ioValue stays as it was. The key is looked for once.
  std::pair<V*, bool> TryInsert(const K& iKey, V&& ioValue) {
    if (V* value = Find(iKey)) return {value, false};
    return {&Append(iKey, std::move(ioValue)), true};
  }
  /// The key's value, which starts as V() when the key is new.
  V& operator[](const K& iKey) {
    if (V* value = Find(iKey)) return *value;
    return Append(iKey, V());
  }

  int Size() const { return static_cast<int>(_Pairs.size()); }
  /// Makes room at once for as many pairs as that, which then go in without the room growing.
  void Reserve(std::size_t iCount) { _Pairs.reserve(iCount < kFew ? kFew : iCount); }
  auto begin() { return _Pairs.begin(); }
  auto end() { return _Pairs.end(); }
  auto begin() const { return _Pairs.begin(); }
  auto end() const { return _Pairs.end(); }

 private:
  static constexpr std::size_t kFew = 8;

  V& Append(const K& iKey, V&& ioValue) {
    if (_Pairs.empty()) _Pairs.reserve(kFew);
    _Pairs.emplace_back(iKey, std::move(ioValue));
    const auto hashAt = [this](std::size_t iPlace) { return Hash{}(_Pairs[iPlace].first); };
    if (_Pairs.size() == kFew + 1) {
      for (std::size_t place = 0; place < _Pairs.size(); ++place) _Index.Enter(hashAt(place), place, hashAt);
    } else if (_Pairs.size() > kFew) {
      _Index.Enter(Hash{}(iKey), _Pairs.size() - 1, hashAt);
    }
    return _Pairs.back().second;
  }

  std::size_t Locate(const K& iKey) const {
    if (_Pairs.size() > kFew)
      return _Index.Find(Hash{}(iKey), [&](std::size_t iPlace) { return _Pairs[iPlace].first == iKey; });
    for (std::size_t place = 0; place < _Pairs.size(); ++place) {
      if (_Pairs[place].first == iKey) return place;
    }
    return ZIMPositionIndex::kAbsent;
  }

  std::vector<Pair> _Pairs;
  ZIMPositionIndex _Index;
};
