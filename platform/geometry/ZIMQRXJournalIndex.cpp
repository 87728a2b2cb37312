#include "geometry/ZIMQRXJournalIndex.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

#include "geometry/ZIMGeometry.h"
#include "geometry/ZIMQRXJournalList.h"

namespace {

// Most objects are named twice, as the result of one item and the source of the next, and many a third time by a later
// item; a list that grows copies its mentions into new room, and the room it leaves is not taken again.
constexpr std::size_t kUsualMentions = 3;

}  // namespace

ZIMQRXJournalIndex::ZIMQRXJournalIndex(const ZIMQRXJournalList& iJournal)
    : ZIMQRXJournalIndex(iJournal, [&] {
        Counts counts;
        CountEntries(iJournal, counts);
        return counts;
      }()) {}

ZIMQRXJournalIndex::ZIMQRXJournalIndex(const ZIMQRXJournalList& iJournal, const Counts& iCounts)
    : _MentionStore(std::max<std::size_t>(iCounts.nbMentions, kUsualMentions) * sizeof(Mention)) {
  // Room at once for every item and for every object named, as if each were named once; and for the mentions, as if
  // each object were named twice.
  _Named.reserve(iCounts.nbMentions);
  _NamedIndex.Prepare(iCounts.nbMentions);
  _Appended.reserve(iCounts.nbItems);
  ApplyToEntries(Change::kEnter, iJournal, {});
}

ZIMQRXJournalIndex::~ZIMQRXJournalIndex() {
  if (_HasDeepMentions)
    for (Named& named : _Named) named.mentions.Destroy();
}

void ZIMQRXJournalIndex::CountEntries(const ZIMQRXJournalList& iJournal, Counts& ioCounts) {
  const auto count = [&](const ZIMQRXJournalItem& iItem) {
    ++ioCounts.nbItems;
    ioCounts.nbMentions += static_cast<std::size_t>(iItem.GetFirstObjs().Size() + iItem.GetLastObjs().Size());
  };
  // A journal that nests none holds items alone.
  if (iJournal._NbNested == 0) {
    for (const auto& entry : iJournal._Entries) count(static_cast<const ZIMQRXJournalItem&>(*entry));
    return;
  }
  for (const auto& entry : iJournal._Entries) {
    if (const ZIMQRXJournalItem* item = entry->CastToReportItem())
      count(*item);
    else
      CountEntries(*entry->CastToReportList(), ioCounts);
  }
}

// Inline, as each look-up and entry of a mention asks it.
[[gnu::always_inline]] inline std::size_t ZIMQRXJournalIndex::FindNamed(const ZIMGeometry* iObject,
                                                                        std::size_t iHash) const {
  return _NamedIndex.Find(
      iHash, [&](std::size_t iPlace) { return _Named[iPlace].object == iObject && _Named[iPlace].hash == iHash; });
}

std::span<const ZIMQRXJournalIndex::Mention> ZIMQRXJournalIndex::MentionsOf(const ZIMGeometry* iObject) const {
  const std::size_t place = FindNamed(iObject, HashOf(iObject));
  if (place == ZIMPositionIndex::kAbsent) return {};
  return _Named[place].mentions.View();
}

void ZIMQRXJournalIndex::MentionStore::NewBlock(std::size_t iAtLeast) {
  const std::size_t bytes = std::max(_NextBytes, iAtLeast);
  _Blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(bytes));
  _Block = _Blocks.back().get();
  _Used = 0;
  _Size = bytes;
  _NextBytes = 2 * bytes;
}

void ZIMQRXJournalIndex::Mentions::Grow(MentionStore& ioStore) {
  auto* data = static_cast<Mention*>(ioStore.Take(2 * _Room * sizeof(Mention), alignof(Mention)));
  std::uninitialized_move_n(_Data, _Size, data);
  std::destroy_n(_Data, _Size);
  _Data = data;
  _Room *= 2;
}

ZIMQRXJournalIndex::Mention& ZIMQRXJournalIndex::Mentions::Insert(MentionStore& ioStore, Mention* iPlace,
                                                                  const Path& iPath, ZIMQRXJournalItem* iItem) {
  const std::ptrdiff_t place = iPlace - _Data;
  if (iPlace == end()) return Append(ioStore, iPath, iItem);
  if (_Size == _Room) Grow(ioStore);
  new (_Data + _Size) Mention(std::move(_Data[_Size - 1]));
  std::move_backward(_Data + place, _Data + _Size - 1, _Data + _Size);
  ++_Size;
  return _Data[place] = Mention{iPath, iItem};
}

void ZIMQRXJournalIndex::Mentions::Erase(Mention* iPlace) {
  std::move(iPlace + 1, end(), iPlace);
  std::destroy_at(_Data + --_Size);
}

std::size_t ZIMQRXJournalIndex::HashOf(const ZIMGeometry* iObject) { return ZIMTagHash{}(iObject); }

namespace {

// Shared by all journals, which may live in several threads; it only ever grows.
std::atomic<std::uint64_t> sChangeCount = 0;

}  // namespace

void ZIMQRXJournalIndex::CountChange() { sChangeCount.fetch_add(1, std::memory_order_relaxed); }

std::uint64_t ZIMQRXJournalIndex::GetChangeCount() { return sChangeCount.load(std::memory_order_relaxed); }

void ZIMQRXJournalIndex::Announce(Change iChange, const ZIMQRXJournalList& iJournal, ZIMQRXJournalEntry& iEntry,
                                  int iPosition) {
  CountChange();
  // Most journals are written long before anything asks them, and have no index to tell.
  if (!iJournal._Index && iJournal._Nestings.empty()) return;
  AnnounceAt(iChange, iJournal, iEntry, Path(static_cast<std::uint32_t>(iPosition)));
}

void ZIMQRXJournalIndex::AnnounceAt(Change iChange, const ZIMQRXJournalList& iJournal, ZIMQRXJournalEntry& iEntry,
                                    const Path& iPath) {
  if (iJournal._Index) iJournal._Index->Apply(iChange, iEntry, iPath);
  for (const auto& [parent, position] : iJournal._Nestings) {
    // An entry at the end of a journal is not at the end of those that nest it.
    parent->Restamp();
    AnnounceAt(iChange, *parent, iEntry, Path(static_cast<std::uint32_t>(position)).Then(iPath));
  }
}

void ZIMQRXJournalIndex::Expect(const ZIMQRXJournalList& iJournal,
                                std::span<const std::shared_ptr<ZIMQRXJournalEntry>> iItems) {
  // Most journals have no index to tell.
  if (!iJournal._Index && iJournal._Nestings.empty()) return;
  std::size_t nbMentions = 0;
  for (const auto& entry : iItems) {
    const auto& item = static_cast<const ZIMQRXJournalItem&>(*entry);
    nbMentions += static_cast<std::size_t>(item.GetFirstObjs().Size() + item.GetLastObjs().Size());
  }
  ExpectAt(iJournal, iItems.size(), nbMentions);
}

void ZIMQRXJournalIndex::ExpectAt(const ZIMQRXJournalList& iJournal, std::size_t iNbItems, std::size_t iNbMentions) {
  if (iJournal._Index) iJournal._Index->MakeRoom(iNbItems, iNbMentions);
  for (const auto& nesting : iJournal._Nestings) ExpectAt(*nesting.parent, iNbItems, iNbMentions);
}

void ZIMQRXJournalIndex::MakeRoom(std::size_t iNbItems, std::size_t iNbMentions) {
  // Each object named may be a new one. Room grows at least twofold, as by appends, for a journal expected often.
  const auto reserve = [](auto& ioVector, std::size_t iNbMore) {
    const std::size_t needed = ioVector.size() + iNbMore;
    if (needed > ioVector.capacity()) ioVector.reserve(std::max(needed, 2 * ioVector.capacity()));
  };
  reserve(_Appended, iNbItems);
  reserve(_Named, iNbMentions);
  _NamedIndex.Expect(iNbMentions, [&](std::size_t iPlace) { return _Named[iPlace].hash; });
}

void ZIMQRXJournalIndex::Disturb(const ZIMQRXJournalList& iJournal) {
  CountChange();
  iJournal.Restamp();
  if (iJournal._Index) iJournal._Index->NoteDisorder();
  for (const auto& nesting : iJournal._Nestings) Disturb(*nesting.parent);
}

void ZIMQRXJournalIndex::NoteDisorder() { _Memos.clear(); }

void ZIMQRXJournalIndex::ApplyToEntries(Change iChange, const ZIMQRXJournalList& iJournal, const Path& iPath) {
  std::uint32_t position = 0;
  // A journal that nests none holds items alone.
  if (iJournal._NbNested == 0) {
    for (const auto& entry : iJournal._Entries)
      ApplyToItem(iChange, static_cast<ZIMQRXJournalItem&>(*entry), iPath.Below(position++));
    return;
  }
  for (const auto& entry : iJournal._Entries) Apply(iChange, *entry, iPath.Below(position++));
}

void ZIMQRXJournalIndex::Apply(Change iChange, ZIMQRXJournalEntry& iEntry, const Path& iPath) {
  if (ZIMQRXJournalItem* item = iEntry.CastToReportItem())
    ApplyToItem(iChange, *item, iPath);
  else
    ApplyToEntries(iChange, *iEntry.CastToReportList(), iPath);
}

void ZIMQRXJournalIndex::ApplyToItem(Change iChange, ZIMQRXJournalItem& ioItem, const Path& iPath) {
  if (iChange == Change::kEnter) return EnterItem(&ioItem, iPath);
  if (!ioItem.GetFirstObjs().IsEmpty() || !ioItem.GetLastObjs().IsEmpty()) NoteDisorder();
  for (const ZIMGeometry* source : ioItem.GetFirstObjs()) Withdraw(source, iPath);
  for (const ZIMGeometry* result : ioItem.GetLastObjs()) Withdraw(result, iPath);
}

// Inline, as each item entered asks it.
[[gnu::always_inline]] inline void ZIMQRXJournalIndex::NoteEntry(ZIMQRXJournalItem* iItem, const Path& iPath) {
  if (_Appended.empty() || iPath > _Appended.back().path) {
    _Appended.emplace_back(iPath, iItem);
  } else if (iPath != _Appended.back().path || iItem != _Appended.back().item) {
    NoteDisorder();
  }
}

// Inline, as each item entered asks it once for every object that it names.
[[gnu::always_inline]] inline ZIMQRXJournalIndex::Mention& ZIMQRXJournalIndex::Enter(const ZIMGeometry* iObject,
                                                                                     ZIMQRXJournalItem* iItem,
                                                                                     const Path& iPath) {
  const std::size_t hash = HashOf(iObject);
  // One probe finds the object or, where it is new, enters the place that it takes next.
  const std::size_t next = _Named.size();
  std::size_t named = _NamedIndex.FindOrEnter(
      hash, next, [&](std::size_t iPlace) { return _Named[iPlace].object == iObject && _Named[iPlace].hash == hash; },
      [&](std::size_t iPlace) { return _Named[iPlace].hash; });
  if (named == ZIMPositionIndex::kAbsent) return AddNamed(iObject, hash).Append(_MentionStore, iPath, iItem);
  Mentions& mentions = _Named[named].mentions;
  // Items are mostly entered in order, so that the new mention goes at the end.
  if (mentions.empty() || mentions.back().path < iPath) return mentions.Append(_MentionStore, iPath, iItem);
  return EnterAmong(mentions, iItem, iPath);
}

void ZIMQRXJournalIndex::EnterItem(ZIMQRXJournalItem* iItem, const Path& iPath) {
  _HasDeepMentions = _HasDeepMentions || iPath.IsDeep();
  NoteEntry(iItem, iPath);
  for (const ZIMGeometry* source : iItem->GetFirstObjs()) Enter(source, iItem, iPath).isSource = true;
  for (const ZIMGeometry* result : iItem->GetLastObjs()) Enter(result, iItem, iPath).isResult = true;
}

ZIMQRXJournalIndex::Mentions& ZIMQRXJournalIndex::AddNamed(const ZIMGeometry* iObject, std::size_t iHash) {
  return _Named.emplace_back(iObject, iHash, Mentions(_MentionStore, kUsualMentions)).mentions;
}

ZIMQRXJournalIndex::Mention& ZIMQRXJournalIndex::EnterAmong(Mentions& ioMentions, ZIMQRXJournalItem* iItem,
                                                            const Path& iPath) {
  const auto place = std::ranges::lower_bound(ioMentions, iPath, {}, &Mention::path);
  if (place != ioMentions.end() && place->path == iPath) return *place;
  return ioMentions.Insert(_MentionStore, place, iPath, iItem);
}

void ZIMQRXJournalIndex::Withdraw(const ZIMGeometry* iObject, const Path& iPath) {
  const std::size_t named = FindNamed(iObject, HashOf(iObject));
  if (named == ZIMPositionIndex::kAbsent) return;
  auto& mentions = _Named[named].mentions;
  const auto place = std::ranges::lower_bound(mentions, iPath, {}, &Mention::path);
  if (place != mentions.end() && place->path == iPath) mentions.Erase(place);
}
