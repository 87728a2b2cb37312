#include "geometry/ZIMQRXJournalList.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "base/ZIMQRXOutput.h"
#include "base/sanitizer.h"
#include "geometry/ZIMGeometry.h"
#include "geometry/ZIMQRXJournalIndex.h"

namespace {

using enum ZIMQRXJournal::Type;

/// The blocks of freed items, kept by each thread for its next items: journals make and drop their items by the dozen,
/// and the global allocator would be asked for each. A block may go back to another thread than the one that gave it,
/// since each block is one of the global allocator's. Under the address sanitizer every block is the global allocator's
/// again, so that it sees each one.
class ItemShelf {
 public:
  ItemShelf() = default;
  ItemShelf(const ItemShelf&) = delete;
  ItemShelf& operator=(const ItemShelf&) = delete;

  template <std::size_t Bytes>
  static void* Take() {
    if constexpr (!kIsAddressSanitized) {
      ItemShelf& shelf = Of<Bytes>();
      if (FreeBlock* block = shelf._First) {
        shelf._First = block->next;
        --shelf._NbBlocks;
        return block;
      }
    }
    return ::operator new(Bytes);
  }
  template <std::size_t Bytes>
  static void Put(void* iBlock) noexcept {
    if constexpr (!kIsAddressSanitized) {
      ItemShelf& shelf = Of<Bytes>();
      if (shelf._NbBlocks < kMostBlocks) {
        if (!shelf._HasReaper) [[unlikely]]
          MakeReaper<Bytes>();
        shelf._First = ::new (iBlock) FreeBlock{shelf._First};
        ++shelf._NbBlocks;
        return;
      }
    }
    ::operator delete(iBlock);
  }

 private:
  /// Enough for the largest journal that a run keeps; beyond that, blocks go back as they come.
  static constexpr std::size_t kMostBlocks = 4096;

  struct FreeBlock {
    FreeBlock* next;
  };

  /// Gives the blocks back to the global allocator as the thread ends; an item freed later, as the thread's other
  /// storage ends, goes back at once.
  template <std::size_t Bytes>
  struct Reaper {
    Reaper() = default;
    Reaper(const Reaper&) = delete;
    Reaper& operator=(const Reaper&) = delete;
    ~Reaper() {
      ItemShelf& shelf = Of<Bytes>();
      while (shelf._First) ::operator delete(std::exchange(shelf._First, shelf._First->next));
      shelf._NbBlocks = kMostBlocks;
    }
  };
  template <std::size_t Bytes>
  [[gnu::noinline]] static void MakeReaper() {
    thread_local Reaper<Bytes> reaper;
    Of<Bytes>()._HasReaper = true;
  }

  template <std::size_t Bytes>
  static ItemShelf& Of() {
    static_assert(Bytes >= sizeof(FreeBlock));
    // Plain data in the thread's static storage, reached by a plain load, without a guard, rather than by a call to
    // find the library's thread storage at every item made or freed.
    [[gnu::tls_model("initial-exec")]] constinit thread_local ItemShelf shelf;
    return shelf;
  }

  FreeBlock* _First = nullptr;
  std::size_t _NbBlocks = 0;
  /// Whether the thread has made the reaper of these blocks, at its first block kept.
  bool _HasReaper = false;
};

/// Gives an item, with its count of owners, a block from the shelf.
template <class T>
struct ItemAllocator {
  using value_type = T;

  ItemAllocator() = default;
  template <class U>
  ItemAllocator(const ItemAllocator<U>&) noexcept {}

  T* allocate(std::size_t iCount) {
    if (iCount != 1) return static_cast<T*>(::operator new(iCount * sizeof(T)));
    return static_cast<T*>(ItemShelf::Take<sizeof(T)>());
  }
  void deallocate(T* iBlock, std::size_t iCount) noexcept {
    if (iCount != 1) return ::operator delete(iBlock);
    ItemShelf::Put<sizeof(T)>(iBlock);
  }

  template <class U>
  bool operator==(const ItemAllocator<U>&) const noexcept {
    return true;
  }
};

/// Whether the lists of an item, of a compaction or of a copy hold nulls: those hold none, and name an object unless
/// they are empty.
enum class Nulls { kNone, kMaybe };

bool HasObject(const ZIMListPtrZIMGeometry& iObjects, Nulls iNulls) {
  if (iNulls == Nulls::kNone) return !iObjects.IsEmpty();
  return std::ranges::any_of(iObjects, [](const ZIMGeometry* object) { return object != nullptr; });
}

/// A deletion or a creation of nothing is no item.
bool IsWritten(ZIMQRXJournal::Type iType, const ZIMListPtrZIMGeometry& iSources, const ZIMListPtrZIMGeometry& iResults,
               Nulls iNulls = Nulls::kNone) {
  return HasObject(iResults, iNulls) || (!ZIMQRXJournal::IsCreation(iType) && HasObject(iSources, iNulls));
}

/// Whether a copy of the journal keeps the item: it is active, and written as a new one would be.
bool IsCopied(const ZIMQRXJournalItem& iItem) {
  return iItem.IsActive() && IsWritten(iItem.GetType(), iItem.GetFirstObjs(), iItem.GetLastObjs());
}

/// The room that a journal takes with its first item: most take a few dozen, and growing by doubling from one would
/// ask for room five times.
constexpr std::size_t kFirstRoom = 32;

/// Room at once, yet growing as by appends, for a journal that takes many items.
void MakeRoom(std::vector<std::shared_ptr<ZIMQRXJournalEntry>>& ioEntries, std::size_t iCount) {
  const std::size_t needed = ioEntries.size() + iCount;
  if (needed > ioEntries.capacity()) ioEntries.reserve(std::max(needed, 2 * ioEntries.capacity()));
}

const char* NameOf(ZIMQRXJournal::Type iType) {
  switch (iType) {
    case kCreation:
    case kMultipleCreation: return "Creation";
    case kModification: return "Modification";
    case kSubdivision: return "Subdivision";
    case kMerge: return "Merge";
    case kDeletion: return "Deletion";
    case kKeep: return "Keep";
    case kCopy: return "Copy";
    default: return "Entry";
  }
}

void DumpObjects(ZIMQRXOutput& ioOut, const ZIMListPtrZIMGeometry& iObjects) {
  for (const ZIMGeometry* object : iObjects) ioOut << ' ' << object->GetClassName() << '#' << object->GetTag();
}

// Shared by all journals, which may live in several threads; it only ever grows.
std::atomic<std::uint64_t> sLastStamp = 0;

std::uint64_t NewStamp() { return sLastStamp.fetch_add(1, std::memory_order_relaxed) + 1; }

}  // namespace

ZIMQRXJournalList::ZIMQRXJournalList(const ZIMSoftwareConfiguration* iConfig) : _Config(iConfig), _Stamp(NewStamp()) {}

ZIMQRXJournalList::~ZIMQRXJournalList() {
  StopSharing();
  DetachNested();
}

// Writing

void ZIMQRXJournalList::Report(ZIMQRXJournal::Type iType, const ZIMListPtrZIMGeometry& iSources,
                               const ZIMListPtrZIMGeometry& iResults, Info iInfo) {
  // The item is new: nothing shares it and it names nothing yet.
  if (IsWritten(iType, iSources, iResults, Nulls::kMaybe))
    AppendItem(iType, iInfo).SetObjectsOfNewItem(iSources, iResults, ZIMQRXJournalItem::Lists::kMayRepeat);
}

void ZIMQRXJournalList::ReportClean(ZIMQRXJournal::Type iType, const ZIMListPtrZIMGeometry& iSources,
                                    const ZIMListPtrZIMGeometry& iResults, Info iInfo) {
  if (IsWritten(iType, iSources, iResults))
    AppendItem(iType, iInfo).SetObjectsOfNewItem(iSources, iResults, ZIMQRXJournalItem::Lists::kClean);
}

std::shared_ptr<ZIMQRXJournalItem> ZIMQRXJournalList::MakeItem(ZIMQRXJournal::Type iType, Info iInfo, int iPosition) {
  return std::allocate_shared<ZIMQRXJournalItem>(ItemAllocator<ZIMQRXJournalItem>(), ZIMQRXJournalItem::Key(), *this,
                                                 iPosition, iType, iInfo);
}

ZIMQRXJournalItem& ZIMQRXJournalList::AppendItem(ZIMQRXJournal::Type iType, Info iInfo) {
  if (_Entries.capacity() == 0) _Entries.reserve(kFirstRoom);
  auto owned = MakeItem(iType, iInfo, static_cast<int>(_Entries.size()));
  ZIMQRXJournalItem& item = *owned;
  _Entries.push_back(std::move(owned));
  return item;
}

void ZIMQRXJournalList::ReportCreation(const ZIMListPtrZIMGeometry& iSources, ZIMGeometry* iObject, Info iInfo) {
  Report(kCreation, iSources, {iObject}, iInfo);
}

void ZIMQRXJournalList::ReportDeletion(ZIMGeometry* iObject) { Report(kDeletion, {iObject}, {}); }

void ZIMQRXJournalList::ReportDeletion(const ZIMListPtrZIMGeometry& iObjects) { Report(kDeletion, iObjects, {}); }

void ZIMQRXJournalList::ReportCopy(ZIMGeometry* iInput, ZIMGeometry* iResult) { Report(kCopy, {iInput}, {iResult}); }

void ZIMQRXJournalList::Duplicate(ZIMQRXJournalList* ioTarget) const {
  if (!ioTarget) return;
  if (CanShareWith(*ioTarget)) return ShareWith(*ioTarget);
  const ZIMListPtrZIMQRXJournalItem items = ListItems();
  MakeRoom(ioTarget->_Entries, static_cast<std::size_t>(items.Size()));
  for (const ZIMQRXJournalItem* item : items)
    ioTarget->ReportClean(item->GetType(), item->GetFirstObjs(), item->GetLastObjs(), item->GetAssociatedInfo());
}

bool ZIMQRXJournalList::CanShareWith(const ZIMQRXJournalList& iTarget) const {
  if (&iTarget == this || _Entries.empty() || !iTarget._Entries.empty() || !iTarget._Nestings.empty() || iTarget._Index)
    return false;
  return std::ranges::all_of(_Entries, [](const std::shared_ptr<ZIMQRXJournalEntry>& iEntry) {
    const ZIMQRXJournalItem* item = iEntry->CastToReportItem();
    return item && !item->_Sharer && IsCopied(*item);
  });
}

void ZIMQRXJournalList::ShareWith(ZIMQRXJournalList& ioTarget) const {
  ioTarget._Entries = _Entries;
  for (const auto& entry : _Entries) static_cast<ZIMQRXJournalItem&>(*entry)._Sharer = &ioTarget;
  ioTarget._SharesItems = true;
  // As for the items appended one by one: the target has no index to tell.
  ZIMQRXJournalIndex::CountChange();
}

void ZIMQRXJournalList::OwnItems() const {
  if (!_SharesItems) return;
  _SharesItems = false;
  // The index names the shared items.
  _Index.reset();
  // The journal holds the same items afterwards, as copies of its own.
  auto& self = const_cast<ZIMQRXJournalList&>(*this);
  for (std::size_t position = 0; position < _Entries.size(); ++position) {
    ZIMQRXJournalItem* shared = _Entries[position]->CastToReportItem();
    if (shared && shared->_Sharer == this)
      self._Entries[position] = self.CopyShared(*shared, static_cast<int>(position));
  }
}

std::shared_ptr<ZIMQRXJournalItem> ZIMQRXJournalList::CopyShared(ZIMQRXJournalItem& ioShared, int iPosition) {
  ioShared._Sharer = nullptr;
  auto own = MakeItem(ioShared.GetType(), ioShared.GetAssociatedInfo(), iPosition);
  own->SetObjectsOfNewItem(ioShared.GetFirstObjs(), ioShared.GetLastObjs(), ZIMQRXJournalItem::Lists::kClean);
  return own;
}

void ZIMQRXJournalList::StopSharing() {
  if (!std::exchange(_SharesItems, false)) return;
  for (const auto& entry : _Entries)
    if (ZIMQRXJournalItem* item = entry->CastToReportItem(); item && item->_Sharer == this) item->_Sharer = nullptr;
}

std::shared_ptr<ZIMQRXJournalList> ZIMQRXJournalList::Duplicate() const {
  auto copy = std::make_shared<ZIMQRXJournalList>(_Config);
  Duplicate(copy.get());
  return copy;
}

void ZIMQRXJournalList::DropEntriesFrom(std::size_t iNbEntries) {
  if (iNbEntries >= _Entries.size()) return;
  for (std::size_t position = iNbEntries; position < _Entries.size(); ++position) {
    ZIMQRXJournalEntry& entry = *_Entries[position];
    if (ZIMQRXJournalList* nested = entry.CastToReportList()) {
      std::erase_if(nested->_Nestings, [&](const Nesting& iNesting) {
        return iNesting.parent == this && iNesting.position == static_cast<int>(position);
      });
      --_NbNested;
      continue;
    }
    // An item shared from its owner stays the owner's; one of this journal's that another shares, the other copies.
    auto& item = static_cast<ZIMQRXJournalItem&>(entry);
    if (item._Sharer == this) {
      item._Sharer = nullptr;
    } else if (item._Sharer && item._Owner == this) {
      item._Sharer->OwnItems();
    }
  }
  _Entries.erase(_Entries.begin() + static_cast<std::ptrdiff_t>(iNbEntries), _Entries.end());
  DropIndexes();
}

void ZIMQRXJournalList::ForgetObjects(const ZIMListPtrZIMGeometry& iObjects) {
  OwnItems();
  ZIMOrderedMap<ZIMQRXJournalItem*, ZIMListPtrZIMGeometry> toForget;
  for (ZIMGeometry* object : iObjects)
    for (const auto& mention : GetIndex().MentionsOf(object)) toForget[mention.item].Append(object);
  for (const auto& [item, objects] : toForget) item->ForgetObjects(objects);
}

// Defined before the hand-overs, which pass on every item, so that they take it inline.
inline void ZIMQRXJournalList::PassOn(ZIMQRXJournalItem& ioItem, ZIMQRXJournalList& ioTarget, int iPosition) {
  if (ioItem._Owner == this) {
    ioItem._Owner = &ioTarget;
    ioItem._Position = iPosition;
  }
  // The place of a shared item is its owner's.
  if (_SharesItems && ioItem._Sharer == this) {
    ioItem._Sharer = &ioTarget;
    ioTarget._SharesItems = true;
  }
}

void ZIMQRXJournalList::HandOver(ZIMQRXJournalList* ioTarget) {
  if (!ioTarget || ioTarget == this) return;
  // The indexes of the journals that nest the target would name the shared items past their copy.
  if (!ioTarget->_Nestings.empty()) OwnItems();
  if (!IsFlat()) return Duplicate(ioTarget);
  if (CanHandOverWhole(*ioTarget)) return HandOverWhole(*ioTarget);
  HandOverItems(*ioTarget);
}

bool ZIMQRXJournalList::IsFlat() const { return _Nestings.empty() && _NbNested == 0; }

void ZIMQRXJournalList::HandOverItems(ZIMQRXJournalList& ioTarget) {
  DropIndexes();
  // What a copy would leave out goes with this journal's former entries; the items passed on are moved out of them.
  auto entries = std::exchange(_Entries, {});
  MakeRoom(ioTarget._Entries, entries.size());
  ZIMQRXJournalIndex::Expect(ioTarget, entries);
  // A target that no other journal nests tells its own index alone, and counts one change for all the items: nothing
  // can ask it in between.
  ZIMQRXJournalIndex* const ownIndex = ioTarget._Nestings.empty() ? ioTarget._Index.get() : nullptr;
  for (auto& entry : entries) {
    ZIMQRXJournalItem& item = static_cast<ZIMQRXJournalItem&>(*entry);
    if (!IsCopied(item)) continue;
    const int position = static_cast<int>(ioTarget._Entries.size());
    if (item._Sharer == this && item._Owner == &ioTarget) {
      // The target holds the item already, as its owner: it takes a copy of its own here.
      ioTarget._Entries.push_back(ioTarget.CopyShared(item, position));
      continue;
    }
    PassOn(item, ioTarget, position);
    ioTarget._Entries.push_back(std::move(entry));
    if (ownIndex)
      ownIndex->EnterAppended(item, static_cast<std::uint32_t>(position));
    else if (!ioTarget._Nestings.empty())
      ZIMQRXJournalIndex::Announce(ZIMQRXJournalIndex::Change::kEnter, ioTarget, item, position);
  }
  ZIMQRXJournalIndex::CountChange();
  _SharesItems = false;
}

bool ZIMQRXJournalList::CanHandOverWhole(const ZIMQRXJournalList& iTarget) const {
  if (!iTarget._Entries.empty() || !iTarget._Nestings.empty() || (iTarget._Index && !_Index)) return false;
  return std::ranges::all_of(_Entries, [](const std::shared_ptr<ZIMQRXJournalEntry>& iEntry) {
    return IsCopied(static_cast<const ZIMQRXJournalItem&>(*iEntry));
  });
}

void ZIMQRXJournalList::HandOverWhole(ZIMQRXJournalList& ioTarget) {
  // Each item keeps its place, so that the index, which names items by place, holds for the target as it is.
  ioTarget._Entries = std::exchange(_Entries, {});
  for (const auto& entry : ioTarget._Entries) {
    auto& item = static_cast<ZIMQRXJournalItem&>(*entry);
    // A journal that shares none owns all its items.
    if (_SharesItems)
      PassOn(item, ioTarget, item._Position);
    else
      item._Owner = &ioTarget;
  }
  _SharesItems = false;
  if (_Index && (ioTarget._Index || ioTarget._IsAsked)) ioTarget._Index = std::move(_Index);
  ZIMQRXJournalIndex::CountChange();
  DropIndexes();
}

void UpdateOfficialJournalWithPrivate(ZIMQRXJournalList* ioOfficial, ZIMQRXJournalList* ioPrivate, bool iCompact) {
  if (!ioPrivate) return;
  if (iCompact) ioPrivate->Tass();
  ioPrivate->HandOver(ioOfficial);
}

// Nesting

void ZIMQRXJournalList::InsertJournal(std::shared_ptr<ZIMQRXJournalList> iJournal) {
  if (!iJournal || std::ranges::count(iJournal->_Nestings, this, &Nesting::parent) != 0) return;
  // The journals that nest it hand its items out.
  iJournal->OwnItems();
  ZIM_ASSERT(!IsWithin(*iJournal));
  const int position = static_cast<int>(_Entries.size());
  _Entries.push_back(iJournal);
  ++_NbNested;
  iJournal->_Nestings.push_back({this, position});
  ZIMQRXJournalIndex::Announce(ZIMQRXJournalIndex::Change::kEnter, *this, *iJournal, position);
}

bool ZIMQRXJournalList::IsWithin(const ZIMQRXJournalList& iJournal) const {
  return this == &iJournal ||
         std::ranges::any_of(_Nestings, [&](const Nesting& nesting) { return nesting.parent->IsWithin(iJournal); });
}

void ZIMQRXJournalList::DetachNested() {
  if (_NbNested == 0) return;
  for (const auto& entry : _Entries)
    if (ZIMQRXJournalList* nested = entry->CastToReportList())
      std::erase_if(nested->_Nestings, [&](const Nesting& nesting) { return nesting.parent == this; });
}

const ZIMQRXJournalIndex& ZIMQRXJournalList::GetIndex() const {
  if (!_Index) _Index = std::make_unique<ZIMQRXJournalIndex>(*this);
  return *_Index;
}

void ZIMQRXJournalList::DropIndexes() {
  ZIMQRXJournalIndex::CountChange();
  _Index.reset();
  _Stamp = NewStamp();
  for (const Nesting& nesting : _Nestings) nesting.parent->DropIndexes();
}

void ZIMQRXJournalList::Restamp() const {
  _Stamp = NewStamp();
  for (const Nesting& nesting : _Nestings) nesting.parent->Restamp();
}

// Walking

int ZIMQRXJournalList::PositionOf(const ZIMQRXJournalEntry& iEntry) const {
  if (iEntry.GetType() != kList) {
    const auto& item = static_cast<const ZIMQRXJournalItem&>(iEntry);
    ZIM_ASSERT(item._Owner == this);
    return item._Position;
  }
  const std::vector<Nesting>& nestings = static_cast<const ZIMQRXJournalList&>(iEntry)._Nestings;
  const auto nesting = std::ranges::find(nestings, this, &Nesting::parent);
  ZIM_ASSERT(nesting != nestings.end());
  return nesting->position;
}

ZIMQRXJournalEntry* ZIMQRXJournalList::Next(const ZIMQRXJournalEntry* iEntry) const {
  OwnItems();
  for (std::size_t position = iEntry ? PositionOf(*iEntry) + 1 : 0; position < _Entries.size(); ++position) {
    const ZIMQRXJournalItem* item = _Entries[position]->CastToReportItem();
    if (!item || item->IsActive()) return _Entries[position].get();
  }
  return nullptr;
}

ZIMListPtrZIMQRXJournalItem ZIMQRXJournalList::GetItems() const {
  OwnItems();
  return ListItems();
}

ZIMListPtrZIMQRXJournalItem ZIMQRXJournalList::ListItems() const {
  ZIMListPtrZIMQRXJournalItem items;
  // Most entries are items of this journal.
  items.Reserve(static_cast<int>(_Entries.size()));
  const auto append = [&](ZIMQRXJournalItem* iItem) { items.Append(iItem); };
  VisitFrom(0, append);
  return items;
}

void ZIMQRXJournalList::Dump(ZIMQRXOutput& ioOut) const {
  if (!ioOut.IsActive()) return;
  const auto dump = [&](const ZIMQRXJournalItem* item) {
    ioOut << NameOf(item->GetType());
    DumpObjects(ioOut, item->GetFirstObjs());
    ioOut << " ->";
    DumpObjects(ioOut, item->GetLastObjs());
    if (const Info info = item->GetAssociatedInfo()) ioOut << " info " << info->GetNumber();
    ioOut << std::endl;
  };
  VisitFrom(0, dump);
}
