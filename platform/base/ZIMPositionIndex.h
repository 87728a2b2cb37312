#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/hash_spread.h"

/// A hash index of positions in a sequence that its owner keeps: it stores no item, only positions (from 0), and asks
/// the owner whether the item at a position is the one sought. Open addressing in one array, so that building an index
/// of n items costs a few allocations rather than n. Lookups depend on hashes, never the order of anything.
class ZIMPositionIndex {
 public:
  static constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);

  ZIMPositionIndex() = default;
  ZIMPositionIndex(const ZIMPositionIndex&) = default;
  ZIMPositionIndex& operator=(const ZIMPositionIndex&) = default;
  /// Leaves the source empty, with no room: its counts go with its slots.
  ZIMPositionIndex(ZIMPositionIndex&& ioOther) noexcept
      : _Slots(std::exchange(ioOther._Slots, {})),
        _NbEntries(std::exchange(ioOther._NbEntries, 0)),
        _NbUsed(std::exchange(ioOther._NbUsed, 0)) {}
  ZIMPositionIndex& operator=(ZIMPositionIndex&& ioOther) noexcept {
    if (this != &ioOther) {
      _Slots = std::exchange(ioOther._Slots, {});
      _NbEntries = std::exchange(ioOther._NbEntries, 0);
      _NbUsed = std::exchange(ioOther._NbUsed, 0);
    }
    return *this;
  }

  bool IsEmpty() const { return _NbEntries == 0; }

  /// Forgets every position; the room is kept.
  void Clear() {
    std::fill(_Slots.begin(), _Slots.end(), kFree);
    _NbEntries = _NbUsed = 0;
  }

  /// Room for that many positions without growing, and no more than twice the room needed.
  void Prepare(std::size_t iNbPositions) {
    const std::size_t wanted = RoomFor(iNbPositions);
    if (_Slots.size() < wanted || _Slots.size() > 4 * wanted) {
      _Slots.assign(wanted, kFree);
    } else {
      std::fill(_Slots.begin(), _Slots.end(), kFree);
    }
    _NbEntries = _NbUsed = 0;
  }

  /// The position whose item iIsAt(position) recognises, or kAbsent.
  template <class IsAt>
  std::size_t Find(std::size_t iHash, IsAt iIsAt) const {
    if (_Slots.empty()) return kAbsent;
    const std::size_t mask = _Slots.size() - 1;
    for (std::size_t slot = Spread(iHash) & mask;; slot = (slot + 1) & mask) {
      const std::uint32_t entry = _Slots[slot];
      if (entry == kFree) return kAbsent;
      if (entry != kGone && iIsAt(entry - kFirstPosition)) return entry - kFirstPosition;
    }
  }

  /// Enters a position whose item is not in the index. iHashAt(position) gives the hash of any position entered, for
  /// when the index grows.
  template <class HashAt>
  void Enter(std::size_t iHash, std::size_t iPosition, HashAt iHashAt) {
    if (2 * (_NbUsed + 1) > _Slots.size()) Grow(_NbEntries + 1, iHashAt);
    Place(iHash, iPosition);
  }

  /// The position whose item iIsAt(position) recognises; when there is none, enters iPosition, as Enter would, and
  /// answers kAbsent. One probe serves the search and the entry.
  template <class IsAt, class HashAt>
  std::size_t FindOrEnter(std::size_t iHash, std::size_t iPosition, IsAt iIsAt, HashAt iHashAt) {
    if (!_Slots.empty()) {
      const std::size_t mask = _Slots.size() - 1;
      for (std::size_t slot = Spread(iHash) & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t entry = _Slots[slot];
        if (entry == kFree) {
          if (2 * (_NbUsed + 1) > _Slots.size()) break;
          PlaceAt(slot, iPosition);
          return kAbsent;
        }
        if (entry != kGone && iIsAt(entry - kFirstPosition)) return entry - kFirstPosition;
      }
    }
    Grow(_NbEntries + 1, iHashAt);
    Place(iHash, iPosition);
    return kAbsent;
  }

  /// Room for that many more positions without growing; the positions entered stay. iHashAt as for Enter.
  template <class HashAt>
  void Expect(std::size_t iNbMore, HashAt iHashAt) {
    if (2 * (_NbUsed + iNbMore) > _Slots.size()) Grow(_NbEntries + iNbMore, iHashAt);
  }

  /// Withdraws the position, which must be entered.
  void Withdraw(std::size_t iHash, std::size_t iPosition) {
    const std::size_t mask = _Slots.size() - 1;
    for (std::size_t slot = Spread(iHash) & mask;; slot = (slot + 1) & mask) {
      if (_Slots[slot] == iPosition + kFirstPosition) {
        _Slots[slot] = kGone;
        --_NbEntries;
        return;
      }
    }
  }

 private:
  static constexpr std::uint32_t kFree = 0;
  static constexpr std::uint32_t kGone = 1;
  static constexpr std::uint32_t kFirstPosition = 2;
  static constexpr std::size_t kSmallestRoom = 16;

  /// Pointers and small integers hash to themselves: their high bits are mixed into the low ones.
  static std::size_t Spread(std::size_t iHash) { return ZIMSpreadHash(iHash); }
  static std::size_t RoomFor(std::size_t iNbPositions) {
    return std::max(kSmallestRoom, std::bit_ceil(2 * iNbPositions + 1));
  }

  void Place(std::size_t iHash, std::size_t iPosition) {
    const std::size_t mask = _Slots.size() - 1;
    std::size_t slot = Spread(iHash) & mask;
    while (_Slots[slot] != kFree) slot = (slot + 1) & mask;
    PlaceAt(slot, iPosition);
  }
  void PlaceAt(std::size_t iSlot, std::size_t iPosition) {
    _Slots[iSlot] = static_cast<std::uint32_t>(iPosition + kFirstPosition);
    ++_NbEntries;
    ++_NbUsed;
  }

  /// Room for that many positions, with those entered placed again.
  template <class HashAt>
  void Grow(std::size_t iNbPositions, HashAt iHashAt) {
    std::vector<std::uint32_t> former(RoomFor(iNbPositions), kFree);
    former.swap(_Slots);
    _NbEntries = _NbUsed = 0;
    for (const std::uint32_t entry : former) {
      if (entry >= kFirstPosition) Place(iHashAt(entry - kFirstPosition), entry - kFirstPosition);
    }
  }

  std::vector<std::uint32_t> _Slots;
  std::size_t _NbEntries = 0;  // positions entered
  std::size_t _NbUsed = 0;     // slots not free: the entries and the withdrawn
};
