#include "topology/ZIMShell.h"
#include "base/hash_spread.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/ZIMPositionIndex.h"
#include "geometry/ZIMQRXStream.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVolume.h"

ZIM_STREAMABLE(ZIMShell);

namespace {

/// How many times each cell is used, by open addressing: the cells and their counts lie side by side in one table,
/// which a count of thousands of edges reads without following a node for each.
class CellCounts {
 public:
  /// Adds the step to the count of the cell, which starts at 0; a count that comes to 0 is let go. The counts before
  /// and after.
  std::pair<int, int> Add(const ZIMCell* iCell, int iStep) {
    if (2 * (_NbCells + 1) > _Slots.size()) Grow();
    const std::size_t mask = _Slots.size() - 1;
    std::size_t slot = HashOf(iCell) & mask;
    while (_Slots[slot].cell && _Slots[slot].cell != iCell) slot = (slot + 1) & mask;
    Slot& found = _Slots[slot];
    if (!found.cell) {
      found = {iCell, 0};
      ++_NbCells;
    }
    const int before = found.count;
    found.count += iStep;
    const int after = found.count;
    if (after == 0) Erase(slot);
    return {before, after};
  }

 private:
  struct Slot {
    const ZIMCell* cell = nullptr;
    int count = 0;
  };

  static std::size_t HashOf(const ZIMCell* iCell) {
    return static_cast<std::size_t>((std::bit_cast<std::uintptr_t>(iCell) >> 4) * kGoldenSpread >> 16);
  }

  /// The entries after the slot move back into it as far as their probes allow, so that no search stops short.
  void Erase(std::size_t iSlot) {
    const std::size_t mask = _Slots.size() - 1;
    std::size_t hole = iSlot;
    for (std::size_t next = (hole + 1) & mask; _Slots[next].cell; next = (next + 1) & mask) {
      const std::size_t home = HashOf(_Slots[next].cell) & mask;
      // An entry may fill the hole when the hole lies on its way from its home slot.
      if (((next - home) & mask) >= ((next - hole) & mask)) {
        _Slots[hole] = _Slots[next];
        hole = next;
      }
    }
    _Slots[hole] = Slot();
    --_NbCells;
  }

  void Grow() {
    // Room for this many cells at first, as a shell of the size that keeps a count has some hundreds of edges.
    constexpr std::size_t kFirstSize = 1024;
    std::vector<Slot> former = std::move(_Slots);
    _Slots.assign(former.empty() ? kFirstSize : 2 * former.size(), Slot());
    const std::size_t mask = _Slots.size() - 1;
    for (const Slot& entry : former) {
      if (!entry.cell) continue;
      std::size_t slot = HashOf(entry.cell) & mask;
      while (_Slots[slot].cell) slot = (slot + 1) & mask;
      _Slots[slot] = entry;
    }
  }

  std::vector<Slot> _Slots;
  std::size_t _NbCells = 0;
};

}  // namespace

ZIMFace* ZIMShell::GetFace(int iPosition, short* oSide) const {
  return static_cast<ZIMFace*>(GetCell(iPosition, oSide));
}

ZIMVolume* ZIMShell::GetVolume(const ZIMBody* iBody) const {
  const bool isFree = IsFreeIn(iBody);
  for (ZIMCell* volume : GetBoundedCells()) {
    if (isFree ? volume->IsFreeIn(iBody) : volume->IsInBody(iBody)) return static_cast<ZIMVolume*>(volume);
  }
  return nullptr;
}

/// What the shell's cells use, kept part by part under what tells when a part changes: the uses of one domain under
/// its stamp, the ends of an edge not at all. A face rebuilt with the hundreds of loops of the one it replaces takes
/// their counts over, and only a new loop's uses are counted.
class ZIMShell::UseCount {
 public:
  /// Whether some cell is used exactly once by the cells of the shell, counted again where they changed. After the
  /// first count, the shell's note of edits tells which cells may have: the others are not read.
  bool HasBorderCells(const ZIMShell& iShell) {
    if (++_Pass == 0) {
      // The passes have come round: no record may seem met in this one.
      for (Record& record : _Records) record.pass = 0;
      _Pass = 1;
    }
    const EditNote* note = iShell.GetEditNote();
    if (_IsCounted && note && !note->isWhole) {
      RecountNoted(iShell, note->cells);
    } else {
      RecountAll(iShell);
    }
    iShell.StartEditNote();
    _IsCounted = true;
    return _NbUsedOnce > 0;
  }

 private:
  /// What one bounding domain of a cell uses, or the ends of an edge (no domain).
  struct Part {
    const ZIMDomain* domain = nullptr;
    int tag = 0;
    std::uint64_t stamp = 0;
    std::vector<const ZIMCell*> used;
  };
  /// What tells whether a cell of the shell has changed since it was counted; a free record has no cell. A full count
  /// reads every record, so they are small and lie side by side, and what the cell uses lies apart in its parts.
  struct Record {
    const ZIMCell* cell = nullptr;
    std::uint64_t stamp = 0;
    int tag = 0;
    /// The record of the cell that followed it in the shell the last time.
    std::uint32_t follower = 0;
    std::uint32_t pass = 0;
    bool isEdge = false;
  };

  /// Every cell of the shell is read, and those that changed are counted again.
  void RecountAll(const ZIMShell& iShell) {
    std::vector<std::size_t> changed;
    // The shell mostly keeps the order of its cells: each is first looked for where the cell that followed the one
    // found last was found the time before.
    std::size_t next = _First;
    std::optional<std::size_t> previous;
    for (int position = 1; position <= iShell.GetNbCells(); ++position) {
      const ZIMCell* cell = iShell.GetUse(position).cell;
      if (!cell) continue;
      const std::size_t index = next < _Records.size() && _Records[next].cell == cell ? next : FindRecord(cell);
      if (previous) {
        _Records[*previous].follower = static_cast<std::uint32_t>(index);
      } else {
        _First = index;
      }
      previous = index;
      next = _Records[index].follower;
      Revisit(index, changed);
    }
    // The cells that have left the shell.
    for (std::size_t index = 0; index < _Records.size(); ++index) {
      const Record& record = _Records[index];
      if (record.cell && record.pass != _Pass) Free(index);
    }
    Settle(changed);
  }

  /// Only the cells that the shell's note lists are read: since the last count, no other cell has changed or left it,
  /// and none has come in.
  void RecountNoted(const ZIMShell& iShell, const std::vector<const ZIMCell*>& iNoted) {
    std::vector<std::size_t> changed;
    for (const ZIMCell* cell : iNoted) {
      if (iShell.FindUse(cell)) {
        Revisit(FindRecord(cell), changed);
        continue;
      }
      // It has left the shell, if it was in it.
      const std::size_t index =
          _CellIndex.Find(Hash(cell), [&](std::size_t iIndex) { return _Records[iIndex].cell == cell; });
      if (index != ZIMPositionIndex::kAbsent) Free(index);
    }
    Settle(changed);
  }

  /// The record of a cell that has left the shell is let go.
  void Free(std::size_t iIndex) {
    Record& record = _Records[iIndex];
    Release(iIndex);
    _CellIndex.Withdraw(Hash(record.cell), iIndex);
    record.cell = nullptr;
    _FreeRecords.push_back(iIndex);
  }

  /// A record met in this pass is read once (a cell that the shell holds twice is counted once); when its cell has
  /// changed, its parts are released and it is listed to be counted again.
  void Revisit(std::size_t iIndex, std::vector<std::size_t>& ioChanged) {
    Record& record = _Records[iIndex];
    if (record.pass == _Pass) return;
    record.pass = _Pass;
    if (IsUnchanged(record)) return;
    Release(iIndex);
    ioChanged.push_back(iIndex);
  }

  /// The changed cells are counted, and what no cell takes over is counted out.
  void Settle(const std::vector<std::size_t>& iChanged) {
    for (const std::size_t index : iChanged) Recount(index);
    // What no cell uses any more.
    for (const Part& part : _Released)
      if (part.domain) Count(part.used, -1);
    _Released.clear();
    _ReleasedIndex.Clear();
    _NextReleased = 0;
    _LatestTagBefore = _LatestTag;
  }

  static std::size_t Hash(const void* iObject) { return reinterpret_cast<std::uintptr_t>(iObject); }

  /// A live face keeps its loops, and they their uses, while its stamp stays: each edit of them gives it a new one. The
  /// ends of an edge, and the domains of a removed cell, which edits no longer reach, are read again. A new record
  /// has no tag.
  static bool IsUnchanged(const Record& iRecord) {
    return iRecord.tag == iRecord.cell->GetTag() && iRecord.stamp == iRecord.cell->GetShapeStamp() &&
           !iRecord.cell->IsRemoved() && !iRecord.isEdge;
  }
  static bool IsUnchanged(const Part& iPart, const ZIMDomain* iDomain) {
    return iPart.tag == iDomain->GetTag() && iPart.stamp == iDomain->GetShapeStamp() && !iDomain->IsRemoved();
  }

  /// The record of the cell, made when it has none.
  std::size_t FindRecord(const ZIMCell* iCell) {
    const std::size_t found =
        _CellIndex.Find(Hash(iCell), [&](std::size_t iIndex) { return _Records[iIndex].cell == iCell; });
    if (found != ZIMPositionIndex::kAbsent) return found;
    std::size_t index = _Records.size();
    if (_FreeRecords.empty()) {
      _Records.emplace_back();
      _Parts.emplace_back();
    } else {
      index = _FreeRecords.back();
      _FreeRecords.pop_back();
    }
    _Records[index] = Record();
    _Records[index].cell = iCell;
    _Parts[index].clear();
    _CellIndex.Enter(Hash(iCell), index, [&](std::size_t iIndex) { return Hash(_Records[iIndex].cell); });
    return index;
  }

  /// The parts of the cell wait for a cell that holds their domains now; the ends of an edge are counted out.
  void Release(std::size_t iRecord) {
    std::vector<Part>& parts = _Parts[iRecord];
    for (Part& part : parts) {
      if (part.domain) {
        _Released.push_back(std::move(part));
      } else {
        Count(part.used, -1);
      }
    }
    parts.clear();
  }

  /// The released part of that domain, taken out of those waiting; null when none is left. A face rebuilt from another
  /// takes its loops in their order, so the part is first looked for after the one taken last.
  Part* TakeReleased(const ZIMDomain* iDomain) {
    // The parts released were all counted before this pass: a domain later than every one counted then has none.
    if (iDomain->GetTag() > _LatestTagBefore) return nullptr;
    std::size_t index = _NextReleased;
    if (index >= _Released.size() || _Released[index].domain != iDomain) {
      if (_ReleasedIndex.IsEmpty()) {
        _ReleasedIndex.Prepare(_Released.size());
        for (std::size_t position = 0; position < _Released.size(); ++position)
          _ReleasedIndex.Enter(Hash(_Released[position].domain), position,
                               [&](std::size_t iPosition) { return Hash(_Released[iPosition].domain); });
      }
      // A part taken has no domain left, so a second part of one domain is found after the first is taken.
      index = _ReleasedIndex.Find(Hash(iDomain),
                                  [&](std::size_t iPosition) { return _Released[iPosition].domain == iDomain; });
      if (index == ZIMPositionIndex::kAbsent) return nullptr;
    }
    _NextReleased = index + 1;
    return &_Released[index];
  }

  /// The uses as ZIMBody::CountBorderCells counts them: the ends of an edge, the uses of the domains of any other cell.
  void Recount(std::size_t iRecord) {
    Record& ioRecord = _Records[iRecord];
    std::vector<Part>& parts = _Parts[iRecord];
    const ZIMCell* cell = ioRecord.cell;
    ioRecord.tag = cell->GetTag();
    ioRecord.stamp = cell->GetShapeStamp();
    if (const ZIMEdge* edge = ZIMCast<ZIMEdge>(cell)) {
      ioRecord.isEdge = true;
      Part& ends = parts.emplace_back();
      for (const short side : {kSideStart, kSideEnd}) {
        if (ZIMVertex* vertex = edge->GetVertex(side)) ends.used.push_back(vertex);
      }
      Count(ends.used, +1);
      return;
    }
    ioRecord.isEdge = false;
    parts.reserve(cell->GetBoundingDomains().size());
    for (const ZIMDomain* domain : cell->GetBoundingDomains()) {
      // A domain edited since its part was counted is counted again.
      Part* released = TakeReleased(domain);
      const bool isKept = released && IsUnchanged(*released, domain);
      if (isKept) parts.push_back(std::move(*released));
      if (released) released->domain = nullptr;
      if (isKept) continue;
      Part& part = parts.emplace_back();
      part.domain = domain;
      part.tag = domain->GetTag();
      _LatestTag = std::max(_LatestTag, part.tag);
      part.stamp = domain->GetShapeStamp();
      part.used.reserve(static_cast<std::size_t>(domain->GetNbCells()));
      for (int position = 1; position <= domain->GetNbCells(); ++position)
        part.used.push_back(domain->GetUse(position).cell);
      if (released) {
        CountChange(released->used, part.used);
      } else {
        Count(part.used, +1);
      }
    }
  }

  /// The counts go from what one part used to what it uses now. A long loop edited in place keeps most of its uses at
  /// its two ends, which would be counted out and in again: those that the two lists share there are left as they are.
  void CountChange(std::span<const ZIMCell* const> iBefore, std::span<const ZIMCell* const> iNow) {
    std::size_t nbFirst = 0;
    while (nbFirst < iBefore.size() && nbFirst < iNow.size() && iBefore[nbFirst] == iNow[nbFirst]) ++nbFirst;
    std::size_t nbLast = 0;
    while (nbFirst + nbLast < iBefore.size() && nbFirst + nbLast < iNow.size() &&
           iBefore[iBefore.size() - 1 - nbLast] == iNow[iNow.size() - 1 - nbLast])
      ++nbLast;
    Count(iBefore.subspan(nbFirst, iBefore.size() - nbFirst - nbLast), -1);
    Count(iNow.subspan(nbFirst, iNow.size() - nbFirst - nbLast), +1);
  }

  void Count(std::span<const ZIMCell* const> iUsed, int iStep) {
    for (const ZIMCell* used : iUsed) {
      const auto [before, after] = _Counts.Add(used, iStep);
      _NbUsedOnce += static_cast<int>(after == 1) - static_cast<int>(before == 1);
    }
  }

  std::vector<Record> _Records;
  /// What each record's cell uses, at the record's index.
  std::vector<std::vector<Part>> _Parts;
  /// The record of the shell's first cell the last time.
  std::size_t _First = 0;
  ZIMPositionIndex _CellIndex;
  std::vector<std::size_t> _FreeRecords;
  /// The parts of the cells that changed or left, until a cell takes them; a taken one has no domain left.
  std::vector<Part> _Released;
  std::size_t _NextReleased = 0;
  /// Made when a part is not where it was looked for first.
  ZIMPositionIndex _ReleasedIndex;
  /// The latest tag of a domain that a part has been counted for, and the same when this pass began.
  int _LatestTag = 0;
  int _LatestTagBefore = 0;
  CellCounts _Counts;
  int _NbUsedOnce = 0;
  std::uint32_t _Pass = 0;
  /// Every cell has been counted once, and the shell notes its edits since.
  bool _IsCounted = false;
};

void ZIMShell::UseCountDeleter::operator()(UseCount* iCount) const noexcept { delete iCount; }

void ZIMShell::OnCollect() {
  // The count and the note name cells that the collection may free.
  _UseCount.reset();
  StopEditNote();
  ZIMDomain::OnCollect();
}

void ZIMShell::OnFrozen() {
  _UseCount.reset();
  StopEditNote();
  ZIMDomain::OnFrozen();
}

bool ZIMShell::IsClosed() const {
  // Below this many faces, counting them all is cheaper than keeping what each one counted.
  constexpr int kFewFaces = 32;
  if (_FrozenIsClosed) return *_FrozenIsClosed;
  if (_KeptIsClosed && _KeptIsClosed->first == GetShapeStamp() && !IsRemoved()) return _KeptIsClosed->second;
  const bool isCounted = IsModifiable() && !IsRemoved() && GetNbCells() >= kFewFaces;
  if (isCounted && !_UseCount) _UseCount.reset(new UseCount());
  if (!isCounted) {
    _UseCount.reset();
    StopEditNote();
  }
  const bool isClosed = isCounted ? !_UseCount->HasBorderCells(*this) : !ZIMBody::HasBorderCells(this);
  if (!IsModifiable()) {
    _FrozenIsClosed = isClosed;
  } else if (!IsRemoved()) {
    _KeptIsClosed = std::pair(GetShapeStamp(), isClosed);
  }
  return isClosed;
}
