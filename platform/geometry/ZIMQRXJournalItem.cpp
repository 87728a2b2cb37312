#include "geometry/ZIMQRXJournalItem.h"

#include <utility>

#include "geometry/ZIMGeometry.h"
#include "geometry/ZIMQRXJournalIndex.h"
#include "geometry/ZIMQRXJournalList.h"

namespace {

/// What an item names is pinned once for each time it is named.
template <class Action>
void ForEachNamed(const ZIMListPtrZIMGeometry& iSources, const ZIMListPtrZIMGeometry& iResults, Action iAction) {
  for (const ZIMListPtrZIMGeometry* objects : {&iSources, &iResults})
    for (const ZIMGeometry* object : *objects) iAction(object);
}

void DropNullsAndRepeats(ZIMListPtrZIMGeometry& ioObjects) {
  ioObjects.RemoveNulls();
  if (ioObjects.Size() > 1) ioObjects.RemoveDuplicates();
}

}  // namespace

ZIMQRXJournalItem::ZIMQRXJournalItem(Key, ZIMQRXJournalList& iOwner, int iPosition, ZIMQRXJournal::Type iType,
                                     std::optional<ZIMQRXJournalInfo> iInfo)
    : _Owner(&iOwner), _Position(iPosition), _Info(iInfo) {
  // No index holds it yet. The change is counted as its objects are entered, before anything can ask the journal.
  ZIM_ASSERT(iType != ZIMQRXJournal::kList && iType != ZIMQRXJournal::kInputObject &&
             iType != ZIMQRXJournal::kInputBody);
  _Type = iType;
}

ZIMQRXJournalItem::~ZIMQRXJournalItem() { ForEachNamed(_Sources, _Results, Unpin); }

void ZIMQRXJournalItem::BeforeEdit() {
  if (_Sharer) _Sharer->OwnItems();
}

void ZIMQRXJournalItem::ChangeType(ZIMQRXJournal::Type iType) {
  using enum ZIMQRXJournal::Type;
  ZIM_ASSERT(iType != kList && iType != kInputObject && iType != kInputBody);
  BeforeEdit();
  ZIMQRXJournalIndex::Disturb(*_Owner);
  _Type = iType;
}

void ZIMQRXJournalItem::SetActiveMode(bool iActive) {
  BeforeEdit();
  ZIMQRXJournalIndex::Disturb(*_Owner);
  _IsActive = iActive;
}

void ZIMQRXJournalItem::SetAssociatedInfo(std::optional<ZIMQRXJournalInfo> iInfo) {
  BeforeEdit();
  _Info = iInfo;
  _Owner->Restamp();
}

void ZIMQRXJournalItem::SetFirstObjs(const ZIMListPtrZIMGeometry& iSources) { SetObjects(iSources, _Results); }

void ZIMQRXJournalItem::SetLastObjs(const ZIMListPtrZIMGeometry& iResults) { SetObjects(_Sources, iResults); }

void ZIMQRXJournalItem::ForgetObjects(const ZIMListPtrZIMGeometry& iObjects) {
  ZIMListPtrZIMGeometry sources = _Sources, results = _Results;
  if (sources.Remove(iObjects) + results.Remove(iObjects) == 0) return;
  SetObjects(sources, results);
  if (_Type == ZIMQRXJournal::kDeletion ? _Sources.IsEmpty() : _Results.IsEmpty()) SetActiveMode(false);
}

void ZIMQRXJournalItem::SetObjects(const ZIMListPtrZIMGeometry& iSources, const ZIMListPtrZIMGeometry& iResults) {
  BeforeEdit();
  if (_Sources.IsEmpty() && _Results.IsEmpty()) return SetObjectsOfNewItem(iSources, iResults, Lists::kMayRepeat);
  // Either list may be one of the item's own.
  ZIMListPtrZIMGeometry sources = iSources, results = iResults;
  DropNullsAndRepeats(sources);
  DropNullsAndRepeats(results);
  // The new objects are pinned before the former ones, which may be among them, are let go.
  ForEachNamed(sources, results, Pin);
  _Owner->Restamp();
  ZIMQRXJournalIndex::Announce(ZIMQRXJournalIndex::Change::kWithdraw, *_Owner, *this, _Position);
  std::swap(_Sources, sources);
  std::swap(_Results, results);
  ZIMQRXJournalIndex::Announce(ZIMQRXJournalIndex::Change::kEnter, *_Owner, *this, _Position);
  ForEachNamed(sources, results, Unpin);
}

void ZIMQRXJournalItem::SetObjectsOfNewItem(const ZIMListPtrZIMGeometry& iSources,
                                            const ZIMListPtrZIMGeometry& iResults, Lists iLists) {
  // A new item names nothing yet: it takes the objects in place, no index has anything of it to withdraw, and nothing
  // is to be let go.
  _Sources = iSources;
  _Results = iResults;
  if (iLists == Lists::kMayRepeat) {
    DropNullsAndRepeats(_Sources);
    DropNullsAndRepeats(_Results);
  }
  ForEachNamed(_Sources, _Results, Pin);
  ZIMQRXJournalIndex::Announce(ZIMQRXJournalIndex::Change::kEnter, *_Owner, *this, _Position);
}
