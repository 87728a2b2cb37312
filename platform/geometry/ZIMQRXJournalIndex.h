#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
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
  /// The positions that lead from the indexed journal down to an entry, outermost first. Paths compare as their items
  /// are ordered, and appending to a journal changes none. Most entries lie one or two levels down: such a path keeps
  /// its positions in itself, and a copy is a few stores.
  class Path {
   public:
    Path() = default;
    explicit Path(std::uint32_t iPosition) : _Size(1), _Inline{iPosition} {}
    Path(const Path& iOther) : _Size(iOther._Size), _Inline(iOther._Inline) {
      if (_Size > kInline) CopyDeep(iOther);
    }
    Path(Path&& ioOther) noexcept
        : _Size(std::exchange(ioOther._Size, 0)), _Inline(ioOther._Inline), _Deep(std::move(ioOther._Deep)) {}
    Path& operator=(const Path& iOther) {
      if (this != &iOther) *this = Path(iOther);
      return *this;
    }
    Path& operator=(Path&& ioOther) noexcept {
      _Size = std::exchange(ioOther._Size, 0);
      _Inline = ioOther._Inline;
      _Deep = std::move(ioOther._Deep);
      return *this;
    }

    /// The path of the entry at that position in the journal that this path leads to.
    Path Below(std::uint32_t iPosition) const {
      Path path;
      path.Resize(_Size + 1);
      std::ranges::copy(Levels(), path.Data());
      path.Data()[_Size] = iPosition;
      return path;
    }
    /// This path, then the other from where this one leads.
    Path Then(const Path& iOther) const {
      Path path;
      path.Resize(_Size + iOther._Size);
      std::ranges::copy(iOther.Levels(), std::ranges::copy(Levels(), path.Data()).out);
      return path;
    }

    /// Whether it keeps its positions apart from itself, and so has something to free.
    bool IsDeep() const { return _Size > kInline; }

    friend bool operator==(const Path& iFirst, const Path& iSecond) {
      return std::ranges::equal(iFirst.Levels(), iSecond.Levels());
    }
    friend std::strong_ordering operator<=>(const Path& iFirst, const Path& iSecond) {
      // Most entries lie in the indexed journal itself.
      if (iFirst._Size == 1 && iSecond._Size == 1) return iFirst._Inline[0] <=> iSecond._Inline[0];
      const std::span<const std::uint32_t> first = iFirst.Levels(), second = iSecond.Levels();
      return std::lexicographical_compare_three_way(first.begin(), first.end(), second.begin(), second.end());
    }

   private:
    static constexpr std::uint32_t kInline = 3;

    std::span<const std::uint32_t> Levels() const { return {_Size > kInline ? _Deep.get() : _Inline.data(), _Size}; }
    std::uint32_t* Data() { return _Size > kInline ? _Deep.get() : _Inline.data(); }
    /// Of an empty path.
    void Resize(std::uint32_t iSize) {
      _Size = iSize;
      if (_Size > kInline) _Deep = std::make_unique<std::uint32_t[]>(_Size);
    }
    void CopyDeep(const Path& iOther) {
      _Deep = std::make_unique<std::uint32_t[]>(_Size);
      std::ranges::copy(iOther.Levels(), _Deep.get());
    }

    std::uint32_t _Size = 0;
    std::array<std::uint32_t, kInline> _Inline{};
    /// The positions of a deeper path.
    std::unique_ptr<std::uint32_t[]> _Deep;
  };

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
  ~ZIMQRXJournalIndex();
  // The mentions live in the index's own storage.
  ZIMQRXJournalIndex(const ZIMQRXJournalIndex&) = delete;
  ZIMQRXJournalIndex& operator=(const ZIMQRXJournalIndex&) = delete;

  /// Inactive items are included.
  std::span<const Mention> MentionsOf(const ZIMGeometry* iObject) const;

  /// Tells the indexes of the journal, and of all that nest it, about its entry at iPosition.
  static void Announce(Change iChange, const ZIMQRXJournalList& iJournal, ZIMQRXJournalEntry& iEntry, int iPosition);

  /// Enters an item appended at that position, from 0, to the indexed journal, which no other nests, as Announce would
  /// but for the count of changes: a caller that enters several in a row counts one change for all of them.
  void EnterAppended(ZIMQRXJournalItem& ioItem, std::uint32_t iPosition) { EnterItem(&ioItem, Path(iPosition)); }

  /// Makes room, in the indexes of the journal and of all that nest it, for the entries, all of them items, about to be
  /// appended to it, so that they are entered without the indexes growing step by step.
  static void Expect(const ZIMQRXJournalList& iJournal, std::span<const std::shared_ptr<ZIMQRXJournalEntry>> iItems);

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
  void ApplyToItem(Change iChange, ZIMQRXJournalItem& ioItem, const Path& iPath);
  /// The item's entry and its mentions.
  void EnterItem(ZIMQRXJournalItem* iItem, const Path& iPath);
  Mention& Enter(const ZIMGeometry* iObject, ZIMQRXJournalItem* iItem, const Path& iPath);
  void Withdraw(const ZIMGeometry* iObject, const Path& iPath);
  void NoteEntry(ZIMQRXJournalItem* iItem, const Path& iPath);
  static void ExpectAt(const ZIMQRXJournalList& iJournal, std::size_t iNbItems, std::size_t iNbMentions);
  void MakeRoom(std::size_t iNbItems, std::size_t iNbMentions);
  void NoteDisorder();

  /// Where the lists of mentions are kept: most objects are named once or twice, and a list of its own for each would
  /// cost an allocation. Room is taken in turn from blocks that double in size; what a list leaves behind as it grows
  /// is given back with the index.
  class MentionStore {
   public:
    explicit MentionStore(std::size_t iFirstBytes) : _NextBytes(std::max<std::size_t>(iFirstBytes, kLeastBytes)) {}
    void* Take(std::size_t iBytes, std::size_t iAlignment) {
      std::size_t start = (_Used + iAlignment - 1) & ~(iAlignment - 1);
      if (start + iBytes > _Size) {
        NewBlock(iBytes + iAlignment);
        start = (_Used + iAlignment - 1) & ~(iAlignment - 1);
      }
      _Used = start + iBytes;
      return _Block + start;
    }

   private:
    static constexpr std::size_t kLeastBytes = 256;
    void NewBlock(std::size_t iAtLeast);

    std::vector<std::unique_ptr<std::byte[]>> _Blocks;
    std::byte* _Block = nullptr;
    std::size_t _Used = 0;
    std::size_t _Size = 0;
    std::size_t _NextBytes;
  };
  /// The mentions of one object, in order of path, in room from the store: a list that grows takes room twice as large
  /// and leaves the former behind. It is plain data, so that the index moves its named objects by copying them as it
  /// grows, and the index ends the lives of the mentions.
  class Mentions {
   public:
    Mentions(MentionStore& ioStore, std::uint32_t iRoom)
        : _Data(static_cast<Mention*>(ioStore.Take(iRoom * sizeof(Mention), alignof(Mention)))), _Room(iRoom) {}

    bool empty() const { return _Size == 0; }
    Mention* begin() const { return _Data; }
    Mention* end() const { return _Data + _Size; }
    Mention& back() const { return _Data[_Size - 1]; }
    std::span<const Mention> View() const { return {_Data, _Size}; }

    Mention& Append(MentionStore& ioStore, const Path& iPath, ZIMQRXJournalItem* iItem) {
      if (_Size == _Room) Grow(ioStore);
      return *new (_Data + _Size++) Mention{iPath, iItem};
    }
    /// Before the mention at that place, which may be the end.
    Mention& Insert(MentionStore& ioStore, Mention* iPlace, const Path& iPath, ZIMQRXJournalItem* iItem);
    void Erase(Mention* iPlace);
    /// Ends the mentions' lives; the list is not used again.
    void Destroy() { std::destroy_n(_Data, _Size); }

   private:
    void Grow(MentionStore& ioStore);

    Mention* _Data;
    std::uint32_t _Size = 0;
    std::uint32_t _Room;
  };
  /// An object keeps its place once named.
  struct Named {
    /// It stays named once no item names it, and a collection may then free it and give its room to a new object: the
    /// hash of its tag, kept here, tells the two apart, and is all that the index reads of it as it grows.
    const ZIMGeometry* object;
    std::size_t hash;
    Mentions mentions;
  };
  /// Names a new object, with room for its usual mentions, at the place in _Named that the index of them holds already;
  /// its list of mentions.
  Mentions& AddNamed(const ZIMGeometry* iObject, std::size_t iHash);
  /// Enter for a path that is not after all the object's mentions.
  Mention& EnterAmong(Mentions& ioMentions, ZIMQRXJournalItem* iItem, const Path& iPath);
  static std::size_t HashOf(const ZIMGeometry* iObject);
  /// Its place in _Named, or ZIMPositionIndex::kAbsent.
  std::size_t FindNamed(const ZIMGeometry* iObject, std::size_t iHash) const;

  MentionStore _MentionStore;
  std::vector<Named> _Named;
  ZIMPositionIndex _NamedIndex;  // of _Named, by object
  std::vector<Appended> _Appended;
  /// Whether a mention entered had a deep path: the others leave nothing to free as the index goes.
  bool _HasDeepMentions = false;
  mutable std::map<std::pair<const ZIMGeometry*, int>, std::unique_ptr<Memo>> _Memos;
};
