#pragma once

#include <optional>
#include <vector>

#include "base/ZIMList.h"
#include "geometry/ZIMPin.h"

class ZIMQRXJournalItem;
class ZIMQRXJournalList;

class ZIMQRXJournal {
 public:
  /// A creation leaves its sources alive. A replacement (modification, subdivision, merge, deletion) ends them.
  enum class Type {
    kList = 10,              ///< A nested journal.
    kCreation = 21,          ///< One result, made from any number of sources, or none.
    kMultipleCreation = 22,  ///< The same with several results.
    kModification = 23,      ///< The results replace the sources. Several items may share a source.
    kSubdivision = 24,       ///< One source, replaced by its pieces; it is never one of them.
    kMerge = 25,             ///< Several sources, replaced by one result.
    kDeletion = 26,          ///< No result.
    kKeep = 27,              ///< The object is unchanged.
    kInputObject = 32,       ///< The role of an operator's input; never an item.
    kInputBody = 33,         ///< Likewise.
    kCopy = 41               ///< From an input body to the result body; queries pass over it.
  };
  using enum Type;

  static constexpr bool IsCreation(Type iType) { return iType == kCreation || iType == kMultipleCreation; }
  static constexpr bool IsReplacement(Type iType) { return iType >= kModification && iType <= kDeletion; }
};

/// A number attached to an item. What it means is up to whoever writes it.
class ZIMQRXJournalInfo {
 public:
  explicit constexpr ZIMQRXJournalInfo(int iNumber) : _Number(iNumber) {}

  constexpr int GetNumber() const { return _Number; }
  bool operator==(const ZIMQRXJournalInfo&) const = default;

 private:
  int _Number;
};

/// What a journal holds: an item or a nested journal.
class ZIMQRXJournalEntry {
 public:
  ZIMQRXJournalEntry(const ZIMQRXJournalEntry&) = delete;
  ZIMQRXJournalEntry& operator=(const ZIMQRXJournalEntry&) = delete;
  virtual ~ZIMQRXJournalEntry() = default;

  virtual ZIMQRXJournal::Type GetType() const = 0;
  /// A cast to the other kind gives null.
  virtual ZIMQRXJournalItem* CastToReportItem() { return nullptr; }
  virtual ZIMQRXJournalList* CastToReportList() { return nullptr; }

 protected:
  ZIMQRXJournalEntry() = default;
};

/// One event, "sources -> results", editable in place. It pins what it names, and names no null and nothing twice.
class ZIMQRXJournalItem final : public ZIMQRXJournalEntry, private ZIMPinBase {
 public:
  /// Only a journal makes its items; the key lets it make one in a single block with its count of owners.
  class Key {
    friend class ZIMQRXJournalList;
    Key() = default;
  };
  ZIMQRXJournalItem(Key, ZIMQRXJournalList& iOwner, int iPosition, ZIMQRXJournal::Type iType,
                    std::optional<ZIMQRXJournalInfo> iInfo);
  ~ZIMQRXJournalItem() override;

  ZIMQRXJournal::Type GetType() const override { return _Type; }
  void ChangeType(ZIMQRXJournal::Type iType);
  ZIMQRXJournalItem* CastToReportItem() override { return this; }

  /// The sources, or construction objects.
  const ZIMListPtrZIMGeometry& GetFirstObjs() const { return _Sources; }
  void SetFirstObjs(const ZIMListPtrZIMGeometry& iSources);
  /// The results, or new objects.
  const ZIMListPtrZIMGeometry& GetLastObjs() const { return _Results; }
  void SetLastObjs(const ZIMListPtrZIMGeometry& iResults);
  /// The first result, or null.
  ZIMGeometry* GetConstructedObject() const { return _Results.IsEmpty() ? nullptr : _Results.First(); }

  std::optional<ZIMQRXJournalInfo> GetAssociatedInfo() const { return _Info; }
  void SetAssociatedInfo(std::optional<ZIMQRXJournalInfo> iInfo);

  /// Takes the objects out of both lists. An item so left with no result, or a deletion with no source, goes inactive.
  void ForgetObjects(const ZIMListPtrZIMGeometry& iObjects);

  /// No walk, query or copy sees an inactive item.
  void SetActiveMode(bool iActive);
  bool IsActive() const { return _IsActive; }

 private:
  friend class ZIMQRXJournalList;

  void SetObjects(const ZIMListPtrZIMGeometry& iSources, const ZIMListPtrZIMGeometry& iResults);
  /// Whether lists given may hold nulls or repeats; those of an item, or of a compaction, hold neither.
  enum class Lists { kMayRepeat, kClean };
  /// Before an edit: a journal that shares the item takes a copy of its own first.
  void BeforeEdit();
  /// The objects of an item that names none yet, given to each new item before anything can ask its journal: this
  /// counts the change that the new item makes.
  void SetObjectsOfNewItem(const ZIMListPtrZIMGeometry& iSources, const ZIMListPtrZIMGeometry& iResults, Lists iLists);

  /// The journal that holds it, and where; a merge may hand it over to another.
  ZIMQRXJournalList* _Owner;
  /// A journal that holds the item too, as a copy not yet made (see ZIMQRXJournalList::Duplicate), or null.
  ZIMQRXJournalList* _Sharer = nullptr;
  int _Position;
  ZIMQRXJournal::Type _Type;
  bool _IsActive = true;
  std::optional<ZIMQRXJournalInfo> _Info;
  ZIMListPtrZIMGeometry _Sources;
  ZIMListPtrZIMGeometry _Results;
};

ZIM_DECLARE_LIST(ZIMQRXJournalItem);
