#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "base/ZIMPositionIndex.h"
#include "base/faults.h"

/// A forward iterator over the positions of an ordered container, skipping the removed ones. It goes by position, so
/// that the container may grow under it. The owner gives ItemAt(position), SkipRemoved(position) and NbPositions();
/// every position past the last is the end.
template <class Owner, class Item>
class ZIMSkippingIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = std::remove_const_t<Item>;
  using difference_type = std::ptrdiff_t;
  using pointer = Item*;
  using reference = Item&;

  ZIMSkippingIterator() = default;
  ZIMSkippingIterator(Owner* iOwner, std::size_t iPosition) : _Owner(iOwner), _Position(iPosition) {}
  reference operator*() const { return _Owner->ItemAt(_Position); }
  pointer operator->() const { return &**this; }
  ZIMSkippingIterator& operator++() {
    _Position = _Owner->SkipRemoved(_Position + 1);
    return *this;
  }
  ZIMSkippingIterator operator++(int) {
    ZIMSkippingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const ZIMSkippingIterator& iOther) const { return Place() == iOther.Place(); }

 private:
  std::size_t Place() const {
    return _Owner && _Position < _Owner->NbPositions() ? _Position : ZIMPositionIndex::kAbsent;
  }

  Owner* _Owner = nullptr;
  std::size_t _Position = 0;
};

/// A hash map that iterates, over pairs of key and value, in order of insertion: no result then depends on addresses.
/// A value stays where it is until its key is removed, even when the map grows or is moved. Inserting during an
/// iteration is allowed, and so is removing: an iteration then also meets the pairs inserted, and skips those removed,
/// before it gets there. A removed pair keeps its room until RemoveAll.
template <class K, class V, class Hash = std::hash<K>>
class ZIMOrderedMap {
  using Pair = std::pair<const K, V>;
  using Slot = std::optional<Pair>;  // empty once its key is removed

 public:
  using iterator = ZIMSkippingIterator<ZIMOrderedMap, Pair>;
  using const_iterator = ZIMSkippingIterator<const ZIMOrderedMap, const Pair>;

  ZIMOrderedMap() = default;
  ZIMOrderedMap(const ZIMOrderedMap& iOther) {
    for (const auto& [key, value] : iOther) Insert(key, value);
  }
  ZIMOrderedMap(ZIMOrderedMap&& ioOther) noexcept { Swap(ioOther); }
  ZIMOrderedMap& operator=(ZIMOrderedMap iOther) noexcept {
    Swap(iOther);
    return *this;
  }
  ~ZIMOrderedMap() {
    for (std::size_t chunk = 0; chunk < _NbChunks; ++chunk) delete[] _Chunks[chunk];
  }

  /// Answers true when the key is new. A key already there keeps its value: assign through operator[] to replace it.
  bool Insert(const K& iKey, V iValue) {
    const std::size_t hash = Hash{}(iKey);
    if (Locate(iKey, hash) != ZIMPositionIndex::kAbsent) return false;
    const std::size_t position = _NbSlots;
    Slot& slot = SlotAt(position, true);
    slot.emplace(iKey, std::move(iValue));
    ++_NbSlots;
    try {
      if (_NbSlots == kFirstChunk + 1) {
        // From here on, a search goes through the index, which makes its room for those there at once.
        _Index.Prepare(Size());
        for (std::size_t filled = 0; filled < _NbSlots; ++filled) {
          if (const Slot& held = SlotAt(filled)) _Index.Enter(Hash{}(held->first), filled, HashAt());
        }
      } else if (_NbSlots > kFirstChunk) {
        _Index.Enter(hash, position, HashAt());
      }
    } catch (...) {
      // The index could not make its room: the key goes again, and below the index's threshold the slots are read
      // without it.
      slot.reset();
      --_NbSlots;
      throw;
    }
    return true;
  }

  /// The key's value, which starts as V() when the key is new.
  V& operator[](const K& iKey) {
    if (V* value = Find(iKey)) return *value;
    Insert(iKey, V());
    return SlotAt(_NbSlots - 1)->second;
  }

  /// Null when the key is absent.
  V* Find(const K& iKey) { return const_cast<V*>(std::as_const(*this).Find(iKey)); }
  const V* Find(const K& iKey) const {
    const std::size_t position = Locate(iKey, Hash{}(iKey));
    return position == ZIMPositionIndex::kAbsent ? nullptr : &SlotAt(position)->second;
  }
  bool Contains(const K& iKey) const { return Locate(iKey, Hash{}(iKey)) != ZIMPositionIndex::kAbsent; }

  /// Answers true when the key was there.
  bool Remove(const K& iKey) {
    const std::size_t hash = Hash{}(iKey);
    const std::size_t position = Locate(iKey, hash);
    if (position == ZIMPositionIndex::kAbsent) return false;
    if (_NbSlots > kFirstChunk) _Index.Withdraw(hash, position);
    SlotAt(position).reset();
    ++_NbRemoved;
    return true;
  }
  /// Keeps the room of the pairs and of the index, for a map that is filled again.
  void RemoveAll() {
    for (std::size_t position = 0; position < _NbSlots; ++position) SlotAt(position).reset();
    _NbSlots = _NbRemoved = 0;
    _Index.Clear();
  }

  int Size() const { return static_cast<int>(_NbSlots - _NbRemoved); }
  bool IsEmpty() const { return Size() == 0; }

  iterator begin() { return {this, SkipRemoved(0)}; }
  iterator end() { return {this, ZIMPositionIndex::kAbsent}; }
  const_iterator begin() const { return {this, SkipRemoved(0)}; }
  const_iterator end() const { return {this, ZIMPositionIndex::kAbsent}; }

 private:
  /// The pairs lie in chunks that never move, each twice as long as the one before; a search through a map that has
  /// never held more than the first chunk compares keys, past it goes through an index of positions.
  static constexpr std::size_t kFirstChunk = 8;
  static constexpr std::size_t kNbChunks = 29;  // as many positions as the index can hold

  /// Only the chunks made are read: those past them hold nothing.
  void Swap(ZIMOrderedMap& ioOther) noexcept {
    const std::size_t common = std::min(_NbChunks, ioOther._NbChunks);
    for (std::size_t chunk = 0; chunk < common; ++chunk) std::swap(_Chunks[chunk], ioOther._Chunks[chunk]);
    for (std::size_t chunk = common; chunk < _NbChunks; ++chunk) ioOther._Chunks[chunk] = _Chunks[chunk];
    for (std::size_t chunk = common; chunk < ioOther._NbChunks; ++chunk) _Chunks[chunk] = ioOther._Chunks[chunk];
    std::swap(_NbChunks, ioOther._NbChunks);
    std::swap(_NbSlots, ioOther._NbSlots);
    std::swap(_NbRemoved, ioOther._NbRemoved);
    std::swap(_Index, ioOther._Index);
  }

  /// Chunk c holds the positions from kFirstChunk * (2^c - 1) on.
  Slot& SlotAt(std::size_t iPosition, bool iMakeRoom = false) {
    const std::size_t chunk = static_cast<std::size_t>(std::bit_width(iPosition / kFirstChunk + 1)) - 1;
    const std::size_t start = kFirstChunk * ((std::size_t{1} << chunk) - 1);
    ZIM_ASSERT(chunk < kNbChunks);
    if (iMakeRoom && chunk == _NbChunks) {
      // Positions are handed out in turn, so the chunk made is always the next one.
      _Chunks[chunk] = new Slot[kFirstChunk << chunk]();
      ++_NbChunks;
    }
    return _Chunks[chunk][iPosition - start];
  }
  const Slot& SlotAt(std::size_t iPosition) const { return const_cast<ZIMOrderedMap&>(*this).SlotAt(iPosition); }

  auto HashAt() const {
    return [this](std::size_t iPosition) { return Hash{}(SlotAt(iPosition)->first); };
  }
  std::size_t Locate(const K& iKey, std::size_t iHash) const {
    if (_NbSlots > kFirstChunk)
      return _Index.Find(iHash, [&](std::size_t iPosition) { return SlotAt(iPosition)->first == iKey; });
    for (std::size_t position = 0; position < _NbSlots; ++position) {
      const Slot& slot = SlotAt(position);
      if (slot && slot->first == iKey) return position;
    }
    return ZIMPositionIndex::kAbsent;
  }
  std::size_t SkipRemoved(std::size_t iPosition) const {
    while (iPosition < _NbSlots && !SlotAt(iPosition)) ++iPosition;
    return iPosition;
  }
  Pair& ItemAt(std::size_t iPosition) { return *SlotAt(iPosition); }
  const Pair& ItemAt(std::size_t iPosition) const { return *SlotAt(iPosition); }
  std::size_t NbPositions() const { return _NbSlots; }
  template <class, class>
  friend class ZIMSkippingIterator;

  /// The first _NbChunks are made and owned; the others are left unset, so that an empty map costs nothing to make or
  /// to destroy.
  std::array<Slot*, kNbChunks> _Chunks;
  std::size_t _NbChunks = 0;
  std::size_t _NbSlots = 0;  // positions handed out, the removed included
  std::size_t _NbRemoved = 0;
  ZIMPositionIndex _Index;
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
  /// Pointers and numbers keep their first few entries inside the set, so that a short one costs no allocation.
  static constexpr std::size_t kInlineEntries = 4;
  using Entries =
      std::conditional_t<std::is_trivially_copyable_v<T>, ZIMInlineVector<Entry, kInlineEntries>, std::vector<Entry>>;

 public:
  using value_type = T;

  using const_iterator = ZIMSkippingIterator<const ZIMOrderedSet, const T>;
  using iterator = const_iterator;

  ZIMOrderedSet() = default;
  ZIMOrderedSet(std::initializer_list<T> iItems) { InsertAll(iItems); }
  ZIMOrderedSet(const ZIMOrderedSet& iOther) { InsertAll(iOther); }
  /// Leaves the source empty.
  ZIMOrderedSet(ZIMOrderedSet&& ioOther) noexcept { Swap(ioOther); }
  ZIMOrderedSet& operator=(ZIMOrderedSet iOther) noexcept {
    Swap(iOther);
    return *this;
  }

  /// Answers true when the item is new.
  bool Insert(const T& iItem) {
    const std::size_t hash = Hash{}(iItem);
    if (_Entries.size() > kFirstRoom) {
      // One probe of the index looks for the item and enters it.
      const std::size_t position = _Entries.size();
      if (_Index.FindOrEnter(hash, position, IsAt(iItem), HashAt()) != ZIMPositionIndex::kAbsent) return false;
      try {
        _Entries.push_back({iItem, false});
      } catch (...) {
        _Index.Withdraw(hash, position);  // an item that could not be copied in is not named by the index either
        throw;
      }
      return true;
    }
    if (Find(iItem, hash) != ZIMPositionIndex::kAbsent) return false;
    if (_Entries.capacity() == 0) _Entries.reserve(kFirstRoom);  // an inline room grows to kFirstRoom by itself
    _Entries.push_back({iItem, false});
    if (_Entries.size() <= kFirstRoom) return true;
    // From here on, a search goes through the index, which makes its room for those there at once.
    try {
      _Index.Prepare(Size());
      for (std::size_t filled = 0; filled < _Entries.size(); ++filled) {
        if (!_Entries[filled].isRemoved) _Index.Enter(Hash{}(_Entries[filled].item), filled, HashAt());
      }
    } catch (...) {
      // The index could not make its room: the item goes again, and below the index's threshold the entries are read
      // without it.
      _Entries.pop_back();
      throw;
    }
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
    if (_Entries.size() > kFirstRoom) _Index.Withdraw(hash, position);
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
  void Swap(ZIMOrderedSet& ioOther) noexcept {
    _Entries.swap(ioOther._Entries);
    std::swap(_NbRemoved, ioOther._NbRemoved);
    std::swap(_Index, ioOther._Index);
  }

  /// A set holds a few items as a rule: room for them at the first spares its list the regrowths, and a search through
  /// a set that has never held more compares items, past it goes through an index of positions.
  static constexpr std::size_t kFirstRoom = 8;
  static_assert(2 * kInlineEntries == kFirstRoom);

  auto HashAt() const {
    return [this](std::size_t iPosition) { return Hash{}(_Entries[iPosition].item); };
  }
  auto IsAt(const T& iItem) const {
    return [this, &iItem](std::size_t iPosition) { return _Entries[iPosition].item == iItem; };
  }
  std::size_t Find(const T& iItem, std::size_t iHash) const {
    if (_Entries.size() > kFirstRoom) return _Index.Find(iHash, IsAt(iItem));
    for (std::size_t position = 0; position < _Entries.size(); ++position) {
      if (!_Entries[position].isRemoved && _Entries[position].item == iItem) return position;
    }
    return ZIMPositionIndex::kAbsent;
  }
  std::size_t SkipRemoved(std::size_t iPosition) const {
    while (iPosition < _Entries.size() && _Entries[iPosition].isRemoved) ++iPosition;
    return iPosition;
  }
  const T& ItemAt(std::size_t iPosition) const { return _Entries[iPosition].item; }
  std::size_t NbPositions() const { return _Entries.size(); }
  template <class, class>
  friend class ZIMSkippingIterator;

  Entries _Entries;
  std::size_t _NbRemoved = 0;
  ZIMPositionIndex _Index;
};

/// Which cells a body holds (topology/ZIMBody.h).
class ZIMCellHashTable;
