#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "base/ZIMList.h"
#include "base/ZIMOrderedMap.h"
#include "geometry/ZIMQRXJournalItem.h"

class ZIMQRXJournalIndex;
class ZIMQRXOutput;
class ZIMSoftwareConfiguration;

/// What a query follows besides replacements.
enum class ZIMQRXJournalRequest {
  kReplacements = 0,  ///< Nothing else.
  kCreations = 1,     ///< Creations too; going forwards, their sources stay in the answer.
  kImages = 5         ///< Going backwards, also the creations from one source of the same dimension.
};

/// The record of what operators did to objects: an ordered tree of items. An object that no item names is its own
/// first and last image. A query costs in proportion to the items that it follows, not to the journal.
class ZIMQRXJournalList final : public ZIMQRXJournalEntry {
 public:
  using Info = std::optional<ZIMQRXJournalInfo>;

  explicit ZIMQRXJournalList(const ZIMSoftwareConfiguration* iConfig = nullptr);
  ~ZIMQRXJournalList() override;

  ZIMQRXJournal::Type GetType() const override { return ZIMQRXJournal::kList; }
  ZIMQRXJournalList* CastToReportList() override { return this; }
  const ZIMSoftwareConfiguration* GetSoftwareConfiguration() const { return _Config; }

  // Writing

  /// Nulls and repeats are dropped; objects may be removed ones. A deletion or a creation of nothing writes nothing.
  void Report(ZIMQRXJournal::Type iType, const ZIMListPtrZIMGeometry& iSources, const ZIMListPtrZIMGeometry& iResults,
              Info iInfo = {});
  void ReportCreation(const ZIMListPtrZIMGeometry& iSources, ZIMGeometry* iObject, Info iInfo = {});
  void ReportDeletion(ZIMGeometry* iObject);
  void ReportDeletion(const ZIMListPtrZIMGeometry& iObjects);
  void ReportCopy(ZIMGeometry* iInput, ZIMGeometry* iResult);

  /// Nests a journal at the end; it can still be read and written. Null, or one nested here already, does nothing.
  void InsertJournal(std::shared_ptr<ZIMQRXJournalList> iJournal);

  /// Appends copies of all items to the target, flat. A null target takes nothing. An empty target that nothing nests
  /// and that has no index shares the items of a flat journal instead, until an item is edited or handed out by either
  /// journal: each then answers as with copies of its own.
  void Duplicate(ZIMQRXJournalList* ioTarget) const;
  /// The same, but a flat journal that no other nests moves its items to the target instead, and is left empty; the
  /// items that it shares the target then shares, but for a target that another journal nests, which takes copies, and
  /// an item that the target owns, of which it takes a copy.
  void HandOver(ZIMQRXJournalList* ioTarget);
  /// An independent, flat copy.
  std::shared_ptr<ZIMQRXJournalList> Duplicate() const;

  /// How many direct entries it holds, items and nested journals: the mark from which DropEntriesFrom withdraws.
  std::size_t GetNbEntries() const { return _Entries.size(); }
  /// Withdraws the direct entries past the first iNbEntries, as an operator that failed withdraws what it reported:
  /// their items leave every answer, and the journals nested among them are let go unchanged. A journal that shares
  /// one of these items keeps a copy of its own.
  void DropEntriesFrom(std::size_t iNbEntries);

  /// Takes the objects out of all items, at any depth (see ZIMQRXJournalItem::ForgetObjects).
  void ForgetObjects(const ZIMListPtrZIMGeometry& iObjects);

  /// Compacts the journal into one flat list that leads from first objects to last, without the results that are dead
  /// at the end. An object both created from nothing and deleted leaves no trace. Order is kept, nested journals are
  /// let go unchanged, and a second call changes nothing. Pointers to this journal's own items become invalid, but
  /// for a flat journal that is compact already, which keeps its items.
  void Tass();

  // Reading. The searches append to their list.

  /// The direct entry after iEntry, the first for null; null at the end. Appending during a walk is allowed.
  ZIMQRXJournalEntry* Next(const ZIMQRXJournalEntry* iEntry) const;
  /// All items, at any depth, in order.
  ZIMListPtrZIMQRXJournalItem GetItems() const;
  /// Calls the visit with each of those items, in the same order, without building their list. The visit must not
  /// write to the journal.
  template <class Visit>
  void ForEachItem(Visit&& iVisit) const {
    OwnItems();
    VisitFrom(0, iVisit);
  }
  /// Where a visit of the items ended.
  struct VisitMark {
    const ZIMQRXJournalList* journal = nullptr;
    std::uint64_t stamp = 0;
    std::size_t nbEntries = 0;
  };
  /// Visits as ForEachItem the items appended since the mark, when the journal had nothing but appends in between, and
  /// all of them otherwise; then marks the end.
  template <class Visit>
  void ForEachItemSince(VisitMark& ioMark, Visit&& iVisit) const;
  /// The items, at any depth, that have the object as source or result, in order.
  void SearchReportsAbout(const ZIMGeometry* iObject, ZIMListPtrZIMQRXJournalItem& oItems) const;

  /// The last images, once each and in the order reached: an untouched object gives itself, a deleted one nothing, a
  /// split one its pieces. They may be of any dimension. The answers for the last few objects asked are remembered
  /// until a journal changes.
  void FindLasts(ZIMGeometry* iObject, ZIMListPtrZIMGeometry& oImages,
                 ZIMQRXJournalRequest iRequest = ZIMQRXJournalRequest::kReplacements) const;
  void FindLasts(const ZIMListPtrZIMGeometry& iObjects, ZIMListPtrZIMGeometry& oImages,
                 ZIMQRXJournalRequest iRequest = ZIMQRXJournalRequest::kReplacements) const;
  /// FindLasts of each object apart, by one pass over the items for all of them: appends to oImages one list for each
  /// object, in order, empty for a null. For many questions about a short journal.
  void FindLastsOfEach(std::span<ZIMGeometry* const> iObjects, std::vector<ZIMListPtrZIMGeometry>& oImages,
                       ZIMQRXJournalRequest iRequest = ZIMQRXJournalRequest::kReplacements) const;
  /// For a caller about to ask FindLasts, of replacements, about a few objects in turn: a journal that has no index
  /// and was not asked before finds all their answers by one pass over its items, and remembers each as FindLasts does.
  /// Nothing is done for a single object, whose first question is answered by a pass anyway, nor for more objects than
  /// the journal remembers answers.
  void FindLastsAhead(std::span<ZIMGeometry* const> iObjects) const;
  /// Whether the object is among its own last images (FindLasts, of replacements): no item replaces it after the last
  /// that makes it.
  bool IsLastImage(const ZIMGeometry* iObject) const;
  /// The mirror of FindLasts: the objects that this one comes from, and that come from no other.
  void FindFirsts(ZIMGeometry* iObject, ZIMListPtrZIMGeometry& oOrigins,
                  ZIMQRXJournalRequest iRequest = ZIMQRXJournalRequest::kCreations) const;

  /// The last info met on the replacements of the object and of its images.
  Info TrackObjectInfo(ZIMGeometry* iObject) const;
  /// True when an object of its dimension was created from it or from an image of it.
  bool TrackObjectCreation(ZIMGeometry* iObject) const;

  void Dump(ZIMQRXOutput& ioOut) const;

 private:
  friend class ZIMQRXJournalIndex;
  friend class ZIMQRXJournalItem;
  friend class ZIMQRXJournalLasts;

  /// A journal that nests this one, and where.
  struct Nesting {
    ZIMQRXJournalList* parent;
    int position;
  };

  /// Report, of lists that hold no null and nothing twice, as an item's own: they are taken as they are.
  void ReportClean(ZIMQRXJournal::Type iType, const ZIMListPtrZIMGeometry& iSources,
                   const ZIMListPtrZIMGeometry& iResults, Info iInfo);
  /// Whether HandOver may give the target this journal's entries as they stand: the target is empty and nested in no
  /// other, it has no index unless this journal has one, and none of the entries would be left out.
  bool CanHandOverWhole(const ZIMQRXJournalList& iTarget) const;
  /// Whether Duplicate may share this journal's items with the target: the target is empty, nested in no other and has
  /// no index, and each entry is an active, written item that no other journal shares.
  bool CanShareWith(const ZIMQRXJournalList& iTarget) const;
  /// Duplicate when CanShareWith: the target holds the same items, in the same places.
  void ShareWith(ZIMQRXJournalList& ioTarget) const;
  /// Replaces each item that this journal shares by a copy of its own, in its place, before the items are edited or
  /// handed out: what the journal holds stays the same.
  void OwnItems() const;
  /// Before this journal lets go of its entries: the items that it shares are their owners' alone again.
  void StopSharing();
  /// A copy of a shared item, of its own, for that place, from 0; the item is its owner's alone again.
  std::shared_ptr<ZIMQRXJournalItem> CopyShared(ZIMQRXJournalItem& ioShared, int iPosition);
  /// The item that the journal gives that place, from 0, with no objects yet.
  std::shared_ptr<ZIMQRXJournalItem> MakeItem(ZIMQRXJournal::Type iType, Info iInfo, int iPosition);
  /// All items, at any depth, in order, as they stand, shared or not.
  ZIMListPtrZIMQRXJournalItem ListItems() const;
  /// Gives the target, at that place, an item of this journal's entries: the target owns it if this journal did, and
  /// shares it with its owner if this journal did.
  void PassOn(ZIMQRXJournalItem& ioItem, ZIMQRXJournalList& ioTarget, int iPosition);
  /// Whether the journal holds items alone and no other nests it: HandOver may give its items away.
  bool IsFlat() const;
  /// HandOver when CanHandOverWhole. The index goes along to a target that would ask one at its next question, in place
  /// of the target's own, of nothing; a target that would answer it by one pass, with no index, keeps doing so.
  void HandOverWhole(ZIMQRXJournalList& ioTarget);
  /// HandOver of a flat journal otherwise: its active, written items are appended to the target's entries and entered
  /// in the indexes that hold the target, and the journal is left empty.
  void HandOverItems(ZIMQRXJournalList& ioTarget);
  /// A new item at the end, naming nothing yet.
  ZIMQRXJournalItem& AppendItem(ZIMQRXJournal::Type iType, Info iInfo);
  const ZIMQRXJournalIndex& GetIndex() const;
  void DropIndexes();
  /// After a change that is not an entry appended at the end: of this journal, and of all that nest it.
  void Restamp() const;
  /// ForEachItem from the entry at that position, from 0, on.
  template <class Visit>
  void VisitFrom(std::size_t iPosition, Visit& iVisit) const;
  void DetachNested();
  bool IsWithin(const ZIMQRXJournalList& iJournal) const;
  int PositionOf(const ZIMQRXJournalEntry& iEntry) const;

  const ZIMSoftwareConfiguration* _Config;
  std::vector<std::shared_ptr<ZIMQRXJournalEntry>> _Entries;
  /// How many of the entries are nested journals: with none, each entry is an item, and the walks need not ask.
  std::size_t _NbNested = 0;
  std::vector<Nesting> _Nestings;
  /// Built by the first query, and kept up to date from then on.
  mutable std::unique_ptr<ZIMQRXJournalIndex> _Index;
  /// An answer of FindLasts for one object that the journal names, and so pins, at that count of changes.
  struct RememberedImages {
    const ZIMGeometry* object;
    ZIMQRXJournalRequest request;
    std::uint64_t changeCount;
    ZIMListPtrZIMGeometry images;
  };
  /// The last answers, each in the place of the oldest: callers ask about a few objects in turn, each several times.
  static constexpr std::size_t kNbRemembered = 4;
  /// Keeps the images from that position, from 1, on as the answer about the object at that count of changes.
  void Remember(const ZIMGeometry* iObject, ZIMQRXJournalRequest iRequest, std::uint64_t iChangeCount,
                const ZIMListPtrZIMGeometry& iImages, int iFirst = 1) const;
  mutable std::array<std::optional<RememberedImages>, kNbRemembered> _LastImages;
  mutable std::size_t _NextRemembered = 0;
  /// Whether FindLasts was asked before. The first question of a journal that has no index is answered by one pass over
  /// its items: many journals are asked once, and an index costs several passes.
  mutable bool _IsAsked = false;
  /// Whether some of the items are shared with the journal that owns them.
  mutable bool _SharesItems = false;
  /// Changes with any change but an entry appended at the end, and is never that of another journal.
  mutable std::uint64_t _Stamp;
};

template <class Visit>
void ZIMQRXJournalList::VisitFrom(std::size_t iPosition, Visit& iVisit) const {
  const auto end = _Entries.end();
  if (_NbNested == 0) {
    for (auto next = _Entries.begin() + static_cast<std::ptrdiff_t>(iPosition); next != end; ++next)
      if (auto* item = static_cast<ZIMQRXJournalItem*>(next->get()); item->IsActive()) iVisit(item);
    return;
  }
  for (auto next = _Entries.begin() + static_cast<std::ptrdiff_t>(iPosition); next != end; ++next) {
    const std::shared_ptr<ZIMQRXJournalEntry>& entry = *next;
    if (ZIMQRXJournalItem* item = entry->CastToReportItem()) {
      if (item->IsActive()) iVisit(item);
    } else {
      entry->CastToReportList()->VisitFrom(0, iVisit);
    }
  }
}

template <class Visit>
void ZIMQRXJournalList::ForEachItemSince(VisitMark& ioMark, Visit&& iVisit) const {
  OwnItems();
  const bool onlyAppended = ioMark.journal == this && ioMark.stamp == _Stamp && ioMark.nbEntries <= _Entries.size();
  VisitFrom(onlyAppended ? ioMark.nbEntries : 0, iVisit);
  ioMark = {this, _Stamp, _Entries.size()};
}

/// The last images (ZIMQRXJournalList::FindLasts, of replacements) of several objects of one journal, found for all of
/// them by one pass over its items, for a caller that then asks about each in turn: a journal asked about many objects
/// once each builds its index for them and walks it for each. A journal that has its index already answers each itself,
/// by a walk that costs less than the pass. The answers are the journal's own while no journal changes; an object that
/// was not given, or any object once a journal has changed, is asked of the journal.
class ZIMQRXJournalLasts {
 public:
  /// Knows no object yet. The journal must outlive this.
  explicit ZIMQRXJournalLasts(const ZIMQRXJournalList& iJournal) : _Journal(iJournal) {}

  /// Whether Find would do anything: false for a journal that has its index.
  bool WantsObjects() const;
  /// Finds the last images of the objects, by one pass over the items, in place of those of the objects given before.
  /// Nulls and repeats among them are passed by.
  void Find(std::vector<ZIMGeometry*> iObjects);

  /// Appends the object's last images, as the journal's FindLasts does.
  void FindLasts(ZIMGeometry* iObject, ZIMListPtrZIMGeometry& oImages) const;

 private:
  const ZIMQRXJournalList& _Journal;
  std::vector<ZIMGeometry*> _Objects;
  /// Of each object, in the same order.
  std::vector<ZIMListPtrZIMGeometry> _Images;
  /// The count of changes of all journals when the images were found.
  std::uint64_t _ChangeCount = 0;
};

/// The last images (ZIMQRXJournalList::FindLasts, of one request) of the objects that a caller asks of one journal, for
/// a caller that asks about the same objects several times over: each is asked of the journal once, where the journal
/// itself remembers only its last few answers. The answers are the journal's own while no journal changes: once one
/// has, every object is asked of the journal again.
class ZIMQRXJournalAskedLasts {
 public:
  /// Knows no answer yet. The journal must outlive this.
  ZIMQRXJournalAskedLasts(const ZIMQRXJournalList& iJournal, ZIMQRXJournalRequest iRequest)
      : _Journal(iJournal), _Request(iRequest) {}

  /// Appends the object's last images, as the journal's FindLasts does.
  void FindLasts(ZIMGeometry* iObject, ZIMListPtrZIMGeometry& oImages);

 private:
  /// An object asked about, and where its images lie among _Images.
  struct Answer {
    const ZIMGeometry* object;
    std::uint32_t first;
    std::uint32_t count;
  };
  // A caller asks about a few dozen objects at most, with an image or two each.
  static constexpr std::size_t kInlineAnswers = 16;

  const ZIMQRXJournalList& _Journal;
  ZIMQRXJournalRequest _Request;
  ZIMInlineVector<Answer, kInlineAnswers> _Answers;
  ZIMInlineVector<ZIMGeometry*, kInlineAnswers> _Images;
  /// The count of changes of all journals when the answers were found.
  std::uint64_t _ChangeCount = 0;
};

/// Appends the private journal to the official one, after compacting it if asked, by handing its items over (see
/// ZIMQRXJournalList::HandOver): what the private journal keeps afterwards is no longer to be read. Either may be null.
void UpdateOfficialJournalWithPrivate(ZIMQRXJournalList* ioOfficial, ZIMQRXJournalList* ioPrivate, bool iCompact);

/// A set of objects in order of insertion. It holds nothing.
using ZIMQRXJournalFilter = ZIMOrderedSet<ZIMGeometry*>;
