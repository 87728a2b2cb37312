#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <functional>
#include <memory_resource>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/hash_spread.h"
#include "geometry/ZIMGeometry.h"
#include "geometry/ZIMQRXJournalList.h"

namespace {

using enum ZIMQRXJournal::Type;
using Info = ZIMQRXJournalList::Info;

constexpr int kNever = -1;

/// The tables of one pass live no longer than it: they take their room from one buffer, on the stack for the journals
/// of a packet, so that a pass asks the heap for none of them.
using Memory = std::pmr::memory_resource*;
template <class T>
using Table = std::pmr::vector<T>;
constexpr std::size_t kStackRoom = 32 * 1024;

/// An item, as a plain value.
struct Event {
  ZIMQRXJournal::Type type;
  ZIMListPtrZIMGeometry sources;
  ZIMListPtrZIMGeometry results;
  Info info;

  bool IsCreation() const { return ZIMQRXJournal::IsCreation(type); }
  bool IsReplacement() const { return ZIMQRXJournal::IsReplacement(type); }
};
using Events = Table<Event>;

/// An item of the journal being compacted, read where it lies.
struct Written {
  explicit Written(const ZIMQRXJournalItem& iItem)
      : type(iItem.GetType()),
        sources(iItem.GetFirstObjs()),
        results(iItem.GetLastObjs()),
        info(iItem.GetAssociatedInfo()) {}

  ZIMQRXJournal::Type type;
  const ZIMListPtrZIMGeometry& sources;
  const ZIMListPtrZIMGeometry& results;
  Info info;

  bool IsCreation() const { return ZIMQRXJournal::IsCreation(type); }
  bool IsReplacement() const { return ZIMQRXJournal::IsReplacement(type); }
};

/// The type that the compaction gives a replacement of these objects.
ZIMQRXJournal::Type ReplacementType(ZIMQRXJournal::Type iType, const ZIMListPtrZIMGeometry& iSources,
                                    const ZIMListPtrZIMGeometry& iResults) {
  if (iResults.IsEmpty()) return kDeletion;
  if (iSources.Size() == 1 && iResults.Size() > 1 && !iResults.Contains(iSources.First())) return kSubdivision;
  return iType == kMerge && iSources.Size() > 1 && iResults.Size() == 1 ? kMerge : kModification;
}

/// A list of one object or none holds no repeat.
void DropRepeats(ZIMListPtrZIMGeometry& ioObjects) {
  if (ioObjects.Size() > 1) ioObjects.RemoveDuplicates();
}

/// Room for every object that the items name, counted once for each time named.
std::size_t RoomFor(const ZIMListPtrZIMQRXJournalItem& iItems) {
  std::size_t room = 0;
  for (const ZIMQRXJournalItem* item : iItems)
    room +=
        static_cast<std::size_t>(item->GetFirstObjs().Size()) + static_cast<std::size_t>(item->GetLastObjs().Size());
  return room;
}

/// The slots of an open-addressed table of objects: at most half of them are taken.
std::size_t SlotsFor(std::size_t iRoom) { return std::bit_ceil(2 * iRoom + 2); }
/// The high bits of the tag's product are mixed into its low ones.
std::size_t Spread(const ZIMGeometry* iObject) { return ZIMSpreadHash(ZIMTagHash{}(iObject)); }

/// What a pass keeps about each object that the items name. The objects lie in the slots of an open-addressed table
/// beside the places of their values, so that a look-up compares objects without reading the values; the values are
/// made at once, for as many objects as there is room for, and stay where they are.
template <class Value>
class ObjectTable {
 public:
  ObjectTable(std::size_t iRoom, Memory iMemory)
      : _Slots(SlotsFor(iRoom), Slot{}, iMemory), _Values(iRoom, Value{}, iMemory) {}

  /// The object is not null.
  Value& operator[](const ZIMGeometry* iObject) {
    const std::size_t mask = _Slots.size() - 1;
    for (std::size_t place = Spread(iObject) & mask;; place = (place + 1) & mask) {
      Slot& slot = _Slots[place];
      if (slot.object == iObject) return _Values[slot.value];
      if (!slot.object) return Enter(slot, iObject);
    }
  }

 private:
  struct Slot {
    const ZIMGeometry* object = nullptr;
    std::size_t value = 0;
  };

  Value& Enter(Slot& ioSlot, const ZIMGeometry* iObject) {
    ZIM_ASSERT(_NbEntered < _Values.size());
    ioSlot = {iObject, _NbEntered++};
    return _Values[ioSlot.value];
  }

  Table<Slot> _Slots;
  Table<Value> _Values;
  std::size_t _NbEntered = 0;
};

/// The last events that name an object as a source, name it as a result, create it, and replace it alone, in the
/// compacted journal.
struct Places {
  int asSource = kNever, asResult = kNever, creation = kNever, replacement = kNever;
};

/// What becomes of an object in the journal being compacted.
struct Fate {
  int firstMade = kNever, lastMade = kNever, lastReplaced = kNever;
  bool isDeleted = false;
  bool isMadeFromNothing = false;

  /// For a dead object: the place in the compaction's ancestries of what it stands for, at the event being traced.
  /// Kept apart, so that the fates of the objects that stand for nothing stay small.
  int ancestry = kNever;
  /// The last event that replaces it or an intermediate that stands for it.
  int lastEnded = kNever;
  bool hasHeir = false;
  bool isDeletedOutright = false;
  /// Whether an event has absorbed it as standing for itself, with no ancestry kept for it.
  bool standsForItself = false;

  /// Callers hide a temporary object by reporting it both created from nothing and deleted, in either order.
  bool IsHidden() const { return isDeleted && isMadeFromNothing; }
  bool IsDead() const { return lastReplaced > lastMade || IsHidden(); }
};

/// An object's fate in the journal read and its places in the one written: the pass and its output share one table.
struct ObjectState {
  Fate fate;
  Places places;
};
using Objects = ObjectTable<ObjectState>;

/// The objects, none of them an intermediate, that something comes from in one way, and the nearest info on that way.
struct Ancestors {
  /// Also true for a creation from nothing.
  bool exist = false;
  ZIMListPtrZIMGeometry objects;
  Info info;

  /// May leave repeats.
  void Absorb(const Ancestors& iOther) {
    exist = exist || iOther.exist;
    objects.Append(iOther.objects);
    if (!info) info = iOther.info;
  }
};

struct Ancestry {
  Ancestors replaced;  ///< Through replacements alone.
  Ancestors created;   ///< Through at least one creation.

  void Absorb(const Ancestry& iOther) {
    replaced.Absorb(iOther.replaced);
    created.Absorb(iOther.created);
  }
  void RemoveRepeats() {
    DropRepeats(replaced.objects);
    DropRepeats(created.objects);
  }
};

/// Collects the compacted events. An event joins an earlier one about the same object when no query can tell.
class Output {
 public:
  Output(std::size_t iNbEvents, Objects& ioObjects, Memory iMemory) : _Events(iMemory), _Objects(ioObjects) {
    _Events.reserve(iNbEvents);
  }

  void Add(Event iEvent) {
    _Events.push_back(std::move(iEvent));
    const Event& added = _Events.back();
    NotePlaces(Size() - 1, added.sources, added.results);
  }

  void AddCreation(const Ancestors& iFrom, ZIMGeometry* iResult) {
    const ZIMListPtrZIMGeometry results{iResult};
    int& last = PlacesOf(iResult).creation;
    if (last != kNever && AgreeOnInfo(_Events[last].info, iFrom.info) && CanMoveUp(iFrom.objects, results, last))
      return Join(last, iFrom.objects, results, iFrom.info);
    last = Size();
    Add({kCreation, iFrom.objects, results, iFrom.info});
  }

  void AddReplacement(Event iEvent) {
    if (iEvent.sources.Size() == 1) {
      int& last = PlacesOf(iEvent.sources.First()).replacement;
      if (last != kNever && _Events[last].info == iEvent.info && CanMoveUp(iEvent.sources, iEvent.results, last))
        return Join(last, iEvent.sources, iEvent.results, iEvent.info);
      last = Size();
    }
    Add(std::move(iEvent));
  }

  Events Finish() {
    for (Event& event : _Events) {
      DropRepeats(event.sources);
      DropRepeats(event.results);
      if (event.IsReplacement()) event.type = ReplacementType(event.type, event.sources, event.results);
    }
    return std::move(_Events);
  }

 private:
  Places& PlacesOf(const ZIMGeometry* iObject) { return _Objects[iObject].places; }

  static bool AgreeOnInfo(Info iFirst, Info iSecond) { return !iFirst || !iSecond || iFirst == iSecond; }

  int Size() const { return static_cast<int>(_Events.size()); }

  /// Whether an event of these objects may join the one at that place.
  bool CanMoveUp(const ZIMListPtrZIMGeometry& iSources, const ZIMListPtrZIMGeometry& iResults, int iPlace) {
    return std::ranges::all_of(iSources, [&](ZIMGeometry* source) { return PlacesOf(source).asResult < iPlace; }) &&
           std::ranges::all_of(iResults, [&](ZIMGeometry* result) { return PlacesOf(result).asSource < iPlace; });
  }

  void Join(int iPlace, const ZIMListPtrZIMGeometry& iSources, const ZIMListPtrZIMGeometry& iResults, Info iInfo) {
    Event& target = _Events[iPlace];
    target.sources.Append(iSources);
    target.results.Append(iResults);
    if (!target.info) target.info = iInfo;
    NotePlaces(iPlace, iSources, iResults);
  }

  /// The event at that place now names these objects.
  void NotePlaces(int iPlace, const ZIMListPtrZIMGeometry& iSources, const ZIMListPtrZIMGeometry& iResults) {
    for (ZIMGeometry* source : iSources) {
      int& asSource = PlacesOf(source).asSource;
      asSource = std::max(asSource, iPlace);
    }
    for (ZIMGeometry* result : iResults) {
      int& asResult = PlacesOf(result).asResult;
      asResult = std::max(asResult, iPlace);
    }
  }

  Events _Events;
  Objects& _Objects;
};

/// One pass of compaction: finds the intermediates, traces each event back over them, and writes what is left.
class Compaction {
 public:
  Compaction(const ZIMListPtrZIMQRXJournalItem& iItems, std::size_t iRoom, Memory iMemory)
      : _Items(iItems),
        _Memory(iMemory),
        _Objects(iRoom, iMemory),
        _NamedFates(iMemory),
        _FirstFates(iMemory),
        _Ancestries(iMemory),
        _Output(static_cast<std::size_t>(iItems.Size()), _Objects, iMemory) {
    _Ancestries.reserve(static_cast<std::size_t>(iItems.Size()));
    LookUpFates(iRoom);
  }

  Events Run() {
    const int count = _Items.Size();
    for (int index = 0; index < count; ++index) NoteFates(index);
    Table<Ancestry> ancestries(_Memory);
    ancestries.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) ancestries.push_back(TraceBack(index));
    for (int index = 0; index < count; ++index) Write(index, ancestries[index]);
    return _Output.Finish();
  }

 private:
  Fate& FateOf(const ZIMGeometry* iObject) { return _Objects[iObject].fate; }

  /// Every pass reads the fates of the objects that the items name: each is looked up once, and kept where it lies in
  /// the table, which never moves its values.
  void LookUpFates(std::size_t iRoom) {
    const int count = _Items.Size();
    _NamedFates.reserve(iRoom);
    _FirstFates.reserve(static_cast<std::size_t>(count) + 1);
    for (int index = 0; index < count; ++index) {
      _FirstFates.push_back(_NamedFates.size());
      const Written event = At(index);
      for (const ZIMListPtrZIMGeometry* objects : {&event.sources, &event.results})
        for (const ZIMGeometry* object : *objects) _NamedFates.push_back(&FateOf(object));
    }
    _FirstFates.push_back(_NamedFates.size());
  }
  /// The fates of the item's sources, in their order.
  std::span<Fate* const> SourceFates(int iIndex) const {
    const std::size_t first = _FirstFates[static_cast<std::size_t>(iIndex)];
    return {_NamedFates.data() + first, static_cast<std::size_t>(_Items[iIndex + 1]->GetFirstObjs().Size())};
  }
  /// The fates of the item's results, in their order.
  std::span<Fate* const> ResultFates(int iIndex) const {
    const std::size_t end = _FirstFates[static_cast<std::size_t>(iIndex) + 1];
    const std::size_t nbResults = static_cast<std::size_t>(_Items[iIndex + 1]->GetLastObjs().Size());
    return {_NamedFates.data() + end - nbResults, nbResults};
  }

  void NoteFates(int iIndex) {
    const Written event = At(iIndex);
    if (event.type == kCopy) return;
    for (Fate* fate : SourceFates(iIndex)) {
      if (event.IsReplacement()) fate->lastReplaced = iIndex;
      fate->isDeleted = fate->isDeleted || event.type == kDeletion;
    }
    for (Fate* fate : ResultFates(iIndex)) {
      if (fate->firstMade == kNever) fate->firstMade = iIndex;
      fate->isMadeFromNothing =
          event.IsCreation() && event.sources.IsEmpty() && (fate->firstMade == iIndex || fate->isMadeFromNothing);
      fate->lastMade = iIndex;
    }
  }

  /// The objects, of one list of an item, that are not dead, with their fates in the same order.
  static ZIMListPtrZIMGeometry Survivors(const ZIMListPtrZIMGeometry& iObjects, std::span<Fate* const> iFates) {
    ZIMListPtrZIMGeometry survivors;
    for (std::size_t place = 0; place < iFates.size(); ++place)
      if (!iFates[place]->IsDead()) survivors.Append(iObjects[static_cast<int>(place) + 1]);
    return survivors;
  }

  void AbsorbSource(ZIMGeometry* iSource, Fate& ioFate, Ancestry& ioAncestry) {
    if (ioFate.IsHidden()) {
      ioAncestry.created.exist = true;
      if (ioFate.ancestry != kNever) ioAncestry.Absorb(_Ancestries[static_cast<std::size_t>(ioFate.ancestry)]);
      return;
    }
    // An object that nothing has made yet stands for itself, and goes on doing so if something makes it later; its
    // ancestry is kept only then.
    if (ioFate.ancestry == kNever) {
      ioFate.standsForItself = true;
      ioAncestry.replaced.exist = true;
      ioAncestry.replaced.objects.Append(iSource);
      return;
    }
    ioAncestry.Absorb(_Ancestries[static_cast<std::size_t>(ioFate.ancestry)]);
  }

  /// What the event's results come from. Its dead results stand for that from now on.
  Ancestry TraceBack(int iIndex) {
    const Written event = At(iIndex);
    Ancestry ancestry;
    if (!event.IsCreation() && !event.IsReplacement()) return ancestry;
    GatherAncestry(iIndex, event, ancestry);
    const bool hasSurvivor = HandDownToDead(iIndex, event, ancestry);
    NoteEnds(iIndex, ancestry.replaced.objects, hasSurvivor);
    return ancestry;
  }

  /// Gathers into oAncestry, empty, what the results of the event, a creation or a replacement, come from through its
  /// sources.
  void GatherAncestry(int iIndex, const Written& iEvent, Ancestry& oAncestry) {
    const std::span<Fate* const> sourceFates = SourceFates(iIndex);
    for (std::size_t place = 0; place < sourceFates.size(); ++place)
      AbsorbSource(iEvent.sources[static_cast<int>(place) + 1], *sourceFates[place], oAncestry);
    if (iEvent.IsCreation() || iEvent.sources.IsEmpty()) {
      oAncestry.replaced.Absorb(oAncestry.created);
      oAncestry.created = std::exchange(oAncestry.replaced, {});
      oAncestry.created.exist = true;
    }
    oAncestry.RemoveRepeats();
    for (Ancestors* part : {&oAncestry.replaced, &oAncestry.created})
      if (iEvent.info && part->exist) part->info = iEvent.info;
  }

  /// Each dead result of the event stands from now on for iAncestry, joined to what it stood for before; whether a
  /// result is not dead.
  bool HandDownToDead(int iIndex, const Written& iEvent, const Ancestry& iAncestry) {
    bool hasSurvivor = false;
    const std::span<Fate* const> resultFates = ResultFates(iIndex);
    for (std::size_t place = 0; place < resultFates.size(); ++place) {
      Fate& fate = *resultFates[place];
      if (!fate.IsDead()) {
        hasSurvivor = true;
        continue;
      }
      if (fate.ancestry == kNever && fate.standsForItself)
        fate.ancestry = Keep(Ancestry{{true, {iEvent.results[static_cast<int>(place) + 1]}, {}}, {}});
      if (fate.ancestry == kNever) {
        fate.ancestry = Keep(iAncestry);
        continue;
      }
      Ancestry& kept = _Ancestries[static_cast<std::size_t>(fate.ancestry)];
      const Ancestry earlier = std::exchange(kept, iAncestry);
      kept.Absorb(earlier);
      kept.RemoveRepeats();
    }
    return hasSurvivor;
  }

  void NoteEnds(int iIndex, const ZIMListPtrZIMGeometry& iReplaced, bool iHasSurvivor) {
    for (ZIMGeometry* object : iReplaced) {
      Fate& fate = FateOf(object);
      fate.lastEnded = iIndex;
      fate.hasHeir = fate.hasHeir || iHasSurvivor;
    }
    const Written event = At(iIndex);
    if (event.type != kDeletion) return;
    for (Fate* fate : SourceFates(iIndex))
      if (fate->firstMade == kNever) fate->isDeletedOutright = true;
  }

  void Write(int iIndex, const Ancestry& iAncestry) {
    const Written event = At(iIndex);
    if (!event.IsCreation() && !event.IsReplacement()) return WriteRemark(iIndex);

    const ZIMListPtrZIMGeometry results = Survivors(event.results, ResultFates(iIndex));
    const Ancestors& replaced = iAncestry.replaced;
    if (replaced.exist && !results.IsEmpty()) {
      _Output.AddReplacement({event.type, replaced.objects, results, replaced.info});
      KeepAlive(iIndex, replaced.objects);
    }
    if (iAncestry.created.exist && !(replaced.exist && iAncestry.created.objects.IsEmpty()))
      for (ZIMGeometry* result : results) _Output.AddCreation(iAncestry.created, result);

    // Most events delete none of what they replace: the list is made only for those that they do.
    ZIMListPtrZIMGeometry deleted;
    for (ZIMGeometry* object : replaced.objects)
      if (const Fate& fate = FateOf(object);
          fate.IsDead() && fate.lastEnded == iIndex && (!fate.hasHeir || fate.isDeletedOutright))
        deleted.Append(object);
    if (!deleted.IsEmpty()) _Output.Add({kDeletion, std::move(deleted), {}, replaced.info});
  }

  /// A living object that has just been written as replaced, in an intermediate's stead, must not die of it.
  void KeepAlive(int iIndex, const ZIMListPtrZIMGeometry& iReplaced) {
    for (ZIMGeometry* object : iReplaced)
      if (const Fate& fate = FateOf(object); !fate.IsDead() && fate.lastMade < iIndex)
        _Output.Add({kModification, {object}, {object}, {}});
  }

  /// A copy or a keep, which no query follows, stays as far as its results do.
  void WriteRemark(int iIndex) {
    const Written event = At(iIndex);
    if (!event.results.IsEmpty()) {
      ZIMListPtrZIMGeometry results = Survivors(event.results, ResultFates(iIndex));
      if (!results.IsEmpty()) _Output.Add({event.type, event.sources, std::move(results), event.info});
      return;
    }
    ZIMListPtrZIMGeometry sources = Survivors(event.sources, SourceFates(iIndex));
    if (!sources.IsEmpty()) _Output.Add({event.type, std::move(sources), {}, event.info});
  }

  /// The items in order, from 0.
  Written At(int iIndex) const { return Written(*_Items[iIndex + 1]); }

  /// Its place in _Ancestries.
  int Keep(Ancestry iAncestry) {
    _Ancestries.push_back(std::move(iAncestry));
    return static_cast<int>(_Ancestries.size()) - 1;
  }

  const ZIMListPtrZIMQRXJournalItem& _Items;
  Memory _Memory;
  Objects _Objects;  // Before the output, which reads it.
  /// The fates of the objects that each item names, its sources' then its results': those of item i from
  /// _FirstFates[i] on.
  Table<Fate*> _NamedFates;
  Table<std::size_t> _FirstFates;
  Table<Ancestry> _Ancestries;  // What the dead objects stand for.
  Output _Output;
};

/// Whether a compaction would give the items back as they stand: each is a creation of one object or a replacement of
/// the type that the pass gives it, no object is made by two items or replaced by two, and none that an item replaces
/// is made by any. Then no event joins another and none is traced back over an intermediate. The first item that tells
/// otherwise ends the look.
bool IsCompact(const ZIMListPtrZIMQRXJournalItem& iItems, std::size_t iRoom, Memory iMemory) {
  // Each object that an item makes or replaces, once it is met, in an open-addressed table of them alone.
  Table<const ZIMGeometry*> met(SlotsFor(iRoom), nullptr, iMemory);
  const std::size_t mask = met.size() - 1;
  const auto isMetAgain = [&](const ZIMGeometry* iObject) {
    for (std::size_t place = Spread(iObject) & mask;; place = (place + 1) & mask) {
      if (met[place] == iObject) return true;
      if (!met[place]) {
        met[place] = iObject;
        return false;
      }
    }
  };
  for (const ZIMQRXJournalItem* item : iItems) {
    const Written event(*item);
    if (event.IsCreation() ? event.type != kCreation || event.results.Size() != 1
                           : !event.IsReplacement() || event.sources.IsEmpty() ||
                                 event.type != ReplacementType(event.type, event.sources, event.results))
      return false;
    if (event.IsReplacement() && std::ranges::any_of(event.sources, isMetAgain)) return false;
    if (std::ranges::any_of(event.results, isMetAgain)) return false;
  }
  return true;
}

}  // namespace

void ZIMQRXJournalList::Tass() {
  // A compaction reads the items and writes new ones: it may read shared ones.
  const ZIMListPtrZIMQRXJournalItem items = ListItems();
  // One pass leaves nothing to shorten: no intermediate survives it, and each event has joined the earliest one that it
  // could, at the places where the events before it were written.
  std::array<std::byte, kStackRoom> room;
  std::pmr::monotonic_buffer_resource memory(room.data(), room.size());
  const std::size_t nbNamed = RoomFor(items);
  // Most journals of a run are written compact: their items stay, as a second call leaves them. The items listed are
  // the entries themselves when none of these is a nested journal and none was left out as inactive.
  const bool isFlat = _NbNested == 0 && static_cast<std::size_t>(items.Size()) == _Entries.size();
  if (isFlat && IsCompact(items, nbNamed, &memory)) return DropIndexes();
  const Events compacted = Compaction(items, nbNamed, &memory).Run();

  DropIndexes();
  DetachNested();
  StopSharing();
  // The former items pin the objects until the new ones do.
  const auto formerEntries = std::exchange(_Entries, {});
  _NbNested = 0;
  // The compaction's lists hold no null and nothing twice.
  for (const Event& event : compacted) ReportClean(event.type, event.sources, event.results, event.info);
}
