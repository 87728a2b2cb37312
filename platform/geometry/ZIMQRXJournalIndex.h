#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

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

  explicit ZIMQRXJournalIndex(const ZIMQRXJournalList& iJournal);

  /// Inactive items are included.
  std::span<const Mention> MentionsOf(const ZIMGeometry* iObject) const;

  /// Tells the indexes of the journal, and of all that nest it, about its entry at iPosition.
  static void Announce(Change iChange, const ZIMQRXJournalList& iJournal, ZIMQRXJournalEntry& iEntry, int iPosition);

  /// Counts the changes, in any journal, that a query could see: a remembered answer holds while the count stays.
  static void CountChange();
  static std::uint64_t GetChangeCount();

 private:
  static void AnnounceAt(Change iChange, const ZIMQRXJournalList& iJournal, ZIMQRXJournalEntry& iEntry,
                         const Path& iPath);
  void Apply(Change iChange, ZIMQRXJournalEntry& iEntry, const Path& iPath);
  void ApplyToEntries(Change iChange, const ZIMQRXJournalList& iJournal, const Path& iPath);
  Mention& Enter(const ZIMGeometry* iObject, ZIMQRXJournalItem* iItem, const Path& iPath);
  void Withdraw(const ZIMGeometry* iObject, const Path& iPath);

  std::unordered_map<const ZIMGeometry*, std::vector<Mention>> _Mentions;
};
