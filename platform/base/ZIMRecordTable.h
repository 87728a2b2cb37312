#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "base/hash_spread.h"

/// Records found by their keys, for what a factory's state keeps of the objects it has met. A record stays in place
/// until the table is emptied or compacted, so that a reference to one holds across the adds and erasures between.
///
/// The records lie side by side in blocks, in the order in which they were added, and are found through a table of
/// slots, each of which holds a part of a key's hash beside the place of its record. A key that has no record costs a
/// slot or two, and one that has a record the slots and the record itself, where the nodes of a hashed map cost a cache
/// miss for each one that a search passes. An erased record keeps its place, which its key takes again when it is
/// added anew, and counts in the size until the table is emptied or compacted.
///
/// Hash gives a std::size_t of every bit of the key; the table spreads it over all the bits itself.
template <class Key, class Value, class Hash>
class ZIMRecordTable {
  struct Entry;

 public:
  /// Where a key lies in the table, found once for the reading, erasing and adding of its record that follow. It holds
  /// until a record is added or the table is emptied or compacted.
  class Place {
    friend class ZIMRecordTable;
    Entry* _Entry;
    std::uint64_t _Hash;
    Place(Entry* iEntry, std::uint64_t iHash) : _Entry(iEntry), _Hash(iHash) {}
  };

  /// The records in place, erased or not.
  std::size_t GetSize() const { return _Size; }

  Place Locate(const Key& iKey) {
    const std::uint64_t hash = Spread(iKey);
    return {FindEntry(iKey, hash), hash};
  }

  /// The record of that key, or null.
  Value* Find(const Key& iKey) { return Find(Locate(iKey)); }
  Value* Find(const Place& iPlace) {
    return iPlace._Entry && !iPlace._Entry->isErased ? &iPlace._Entry->value : nullptr;
  }

  /// The key has no record until one is added.
  void Erase(const Key& iKey) { Erase(Locate(iKey)); }
  void Erase(const Place& iPlace) {
    if (iPlace._Entry) iPlace._Entry->isErased = true;
  }

  /// The key has no record: this one becomes it.
  Value& Add(const Key& iKey, Value iValue) {
    const std::uint64_t hash = Spread(iKey);
    if (Entry* erased = FindEntry(iKey, hash)) {
      erased->value = std::move(iValue);
      erased->isErased = false;
      return erased->value;
    }
    if (2 * (_Size + 1) > _Slots.size()) Reindex(std::max(kLeastSlots, 2 * _Slots.size()));
    if (_Size == _Blocks.size() * kBlockSize) _Blocks.push_back(std::make_unique_for_overwrite<Entry[]>(kBlockSize));
    Entry& entry = At(_Size);
    entry.key = iKey;
    entry.value = std::move(iValue);
    entry.isErased = false;
    Insert(hash, ++_Size);
    return entry.value;
  }

  /// The key has no record: the one that iMake() returns becomes it, made where it lies rather than copied there, as a
  /// large record would be. iMake neither reads nor changes the table. When it throws, the key still has no record.
  template <class Make>
  Value& AddMade(const Key& iKey, const Make& iMake) {
    return AddMade(iKey, Locate(iKey), iMake);
  }
  /// The same, at the key's place.
  template <class Make>
  Value& AddMade(const Key& iKey, const Place& iPlace, const Make& iMake) {
    const std::uint64_t hash = iPlace._Hash;
    if (Entry* erased = iPlace._Entry) {
      erased->value = iMake();
      erased->isErased = false;
      return erased->value;
    }
    if (2 * (_Size + 1) > _Slots.size()) Reindex(std::max(kLeastSlots, 2 * _Slots.size()));
    if (_Size == _Blocks.size() * kBlockSize) _Blocks.push_back(std::make_unique_for_overwrite<Entry[]>(kBlockSize));
    Entry& entry = At(_Size);
    if constexpr (std::is_trivially_destructible_v<Value>) {
      // Placement new, unlike std::construct_at, makes the returned record in place.
      ::new (static_cast<void*>(&entry.value)) Value(iMake());
    } else {
      entry.value = iMake();
    }
    entry.key = iKey;
    entry.isErased = false;
    Insert(hash, ++_Size);
    return entry.value;
  }

  /// Drops every record, and keeps the room they took.
  void Clear() {
    Release(0);
    _Size = 0;
    std::ranges::fill(_Slots, Slot{});
  }

  /// Drops the erased records and those for which iIsGone(key, value) is true; the others move up, in their order.
  template <class IsGone>
  void EraseIf(const IsGone& iIsGone) {
    std::size_t kept = 0;
    for (std::size_t index = 0; index < _Size; ++index) {
      Entry& entry = At(index);
      if (entry.isErased || iIsGone(entry.key, entry.value)) continue;
      if (kept != index) At(kept) = std::move(entry);
      ++kept;
    }
    Release(kept);
    _Size = kept;
    Reindex(_Slots.size());
  }

 private:
  /// Made without a value where the types allow it: an entry is read only once it is written.
  struct Entry {
    Key key;
    Value value;
    bool isErased;
  };
  /// A place of 0 is an empty slot; the others are a record's index plus one.
  struct Slot {
    std::uint32_t check = 0;
    std::uint32_t place = 0;
  };
  static constexpr std::size_t kBlockSize = 16;
  static constexpr std::size_t kLeastSlots = 64;

  /// The slot is read from the high bits of the spread hash, the check from the low ones.
  static std::uint64_t Spread(const Key& iKey) { return static_cast<std::uint64_t>(Hash()(iKey)) * kGoldenSpread; }
  std::size_t FirstSlot(std::uint64_t iHash) const {
    return static_cast<std::size_t>(iHash >> (64 - std::countr_zero(_Slots.size())));
  }
  Entry& At(std::size_t iIndex) { return _Blocks[iIndex / kBlockSize][iIndex % kBlockSize]; }

  Entry* FindEntry(const Key& iKey, std::uint64_t iHash) {
    if (_Slots.empty()) return nullptr;
    const auto check = static_cast<std::uint32_t>(iHash);
    const std::size_t mask = _Slots.size() - 1;
    for (std::size_t slot = FirstSlot(iHash); _Slots[slot].place != 0; slot = (slot + 1) & mask) {
      if (_Slots[slot].check != check) continue;
      Entry& entry = At(_Slots[slot].place - 1);
      if (entry.key == iKey) return &entry;
    }
    return nullptr;
  }
  void Insert(std::uint64_t iHash, std::size_t iPlace) {
    const std::size_t mask = _Slots.size() - 1;
    std::size_t slot = FirstSlot(iHash);
    while (_Slots[slot].place != 0) slot = (slot + 1) & mask;
    _Slots[slot] = {static_cast<std::uint32_t>(iHash), static_cast<std::uint32_t>(iPlace)};
  }
  void Reindex(std::size_t iNbSlots) {
    _Slots.assign(iNbSlots, Slot{});
    for (std::size_t index = 0; index < _Size; ++index) Insert(Spread(At(index).key), index + 1);
  }
  /// Lets go of what the records from iFrom on hold, where they hold anything.
  void Release(std::size_t iFrom) {
    if constexpr (!std::is_trivially_destructible_v<Value>) {
      for (std::size_t index = iFrom; index < _Size; ++index) At(index).value = Value{};
    }
  }

  std::vector<std::unique_ptr<Entry[]>> _Blocks;
  std::size_t _Size = 0;
  std::vector<Slot> _Slots;
};
