#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/ZIMPositionIndex.h"

class ZIMGeometry;
class ZIMQRXJournalEntry;
class ZIMQRXJournalItem;
class ZIMQRXJournalList;

/// Private to the journal: for each object, the items that name it, at any depth and in order.
class ZIMQRXJournalIndex {
 public:
  /// The positions that lead from the indexed journal down to an entry. Paths compare as their items are ordered, and
  /// appending to a journal changes none. (A string, because short ones need no allocation.)
  using Path = std::u32string;

  struct Mention {
    Path path;
    ZIMQRXJournalItem* item;
    bool isSource = false;
    bool isResult = false;
  };

  enum class Change { kEnter, kWithdraw };

  /// An item entered after every item that the index held.
  struct Appended {
    Path path;
    ZIMQRXJournalItem* item;
  };

  /// What a query keeps between calls. It may rely on the items held: any change but an append lets go of it.
  class Memo {
   public:
    virtual ~Memo() = default;
  };

  explicit ZIMQRXJournalIndex(const ZIMQRXJournalList& iJournal);
  // The mentions live in the index's own storage.
  ZIMQRXJournalIndex(const ZIMQRXJournalIndex&) = delete;
  ZIMQRXJournalIndex& operator=(const ZIMQRXJournalIndex&) = delete;

  /// Inactive items are included.
  std::span<const Mention> MentionsOf(const ZIMGeometry* iObject) const;

  /// Tells the indexes of the journal, and of all that nest it, about its entry at iPosition.
  static void Announce(Change iChange, const ZIMQRXJournalList& iJournal, ZIMQRXJournalEntry& iEntry, int iPosition);

  /// The items entered after all others, in the order entered.
  std::span<const Appended> GetAppended() const { return _Appended; }
  /// The memo of one query about one object, or null. The object is one that an item names.
  Memo* FindMemo(const ZIMGeometry* iObject, int iQuery) const {
    const auto found = _Memos.find({iObject, iQuery});
    return found == _Memos.end() ? nullptr : found->second.get();
  }
  void KeepMemo(const ZIMGeometry* iObject, int iQuery, std::unique_ptr<Memo> iMemo) const {
    _Memos[{iObject, iQuery}] = std::move(iMemo);
  }
  /// Tells the indexes of the journal, and of all that nest it, that one of its items changed in place.
  static void Disturb(const ZIMQRXJournalList& iJournal);

  /// Counts the changes, in any journal, that a query could see: a remembered answer holds while the count stays.
  static void CountChange();
  static std::uint64_t GetChangeCount();

 private:
  struct Counts {
    std::size_t nbItems = 0;
    std::size_t nbMentions = 0;
  };
  ZIMQRXJournalIndex(const ZIMQRXJournalList& iJournal, const Counts& iCounts);
  /// The items of the journal, at any depth, and the objects that they name, counted once for each time named.
  static void CountEntries(const ZIMQRXJournalList& iJournal, Counts& ioCounts);
  static void AnnounceAt(Change iChange, const ZIMQRXJournalList& iJournal, ZIMQRXJournalEntry& iEntry,
                         const Path& iPath);
  void Apply(Change iChange, ZIMQRXJournalEntry& iEntry, const Path& iPath);
  void ApplyToEntries(Change iChange, const ZIMQRXJournalList& iJournal, const Path& iPath);
  Mention& Enter(const ZIMGeometry* iObject, ZIMQRXJournalItem* iItem, const Path& iPath);
  void Withdraw(const ZIMGeometry* iObject, const Path& iPath);
  void NoteEntry(ZIMQRXJournalItem* iItem, const Path& iPath);
  void NoteDisorder();

  /// The mentions of one object, in order of path; an object keeps its place once named.
  struct Named {
    const ZIMGeometry* object;
    std::pmr::vector<Mention> mentions;
  };
  static std::size_t HashOf(const ZIMGeometry* iObject);
  /// Its place in _Named, or ZIMPositionIndex::kAbsent.
  std::size_t FindNamed(const ZIMGeometry* iObject, std::size_t iHash) const;

  /// Where the lists of mentions are kept: most objects are named once or twice, and a list of its own for each would
  /// cost an allocation. What a list leaves behind as it grows is given back with the index.
  std::pmr::monotonic_buffer_resource _MentionStore;
  std::vector<Named> _Named;
  ZIMPositionIndex _NamedIndex;  // of _Named, by object
  std::vector<Appended> _Appended;
  mutable std::map<std::pair<const ZIMGeometry*, int>, std::unique_ptr<Memo>> _Memos;
};
