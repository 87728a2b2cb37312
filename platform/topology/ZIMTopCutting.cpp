#include "topology/ZIMTopCutting.h"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <ranges>

#include "base/ZIMInlineVector.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMPointOnSurface.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/topology_clock.h"

namespace {

using Records = ZIMCuttingRecords;
/// A copy of a cell's records, to walk while they change: a cell holds a few as a rule, which the copy holds inside it.
using RecordsCopy = ZIMInlineVector<ZIMCutting*, 8>;

/// The active records of a factory, by birth and serial number. Few are active at a time and a new one is mostly the
/// youngest: a sorted list, which keeps its room from one operator to the next, takes them without allocating. A new
/// factory's first operator makes its room at once for as many as an operator on one edge leaves active, rather than
/// growing it from one record by doubling.
struct ActiveCuttings : ZIMFactoryState {
  /// A record's birth and serial number, ordered as a pair of them. Its copy is trivial, as a pair's is not, so that
  /// the list moves the entries past an insertion or an erasure in one block.
  struct Key {
    std::uint64_t birth;
    std::uint64_t serial;

    auto operator<=>(const Key&) const = default;
  };
  struct Entry {
    Key key;
    ZIMCutting* record;
  };
  static constexpr std::size_t kFirstRoom = 32;

  ActiveCuttings() { records.reserve(kFirstRoom); }

  std::vector<Entry> records;
  std::uint64_t clock = 1;

  std::vector<Entry>::iterator Find(const Key& iKey) {
    if (records.empty() || records.back().key < iKey) return records.end();
    return std::ranges::lower_bound(records, iKey, {}, &Entry::key);
  }
  /// Nothing changes for a key that is there already.
  void Add(std::uint64_t iBirth, std::uint64_t iSerial, ZIMCutting* iRecord) {
    const Key key{iBirth, iSerial};
    const auto place = Find(key);
    if (place == records.end() || place->key != key) records.insert(place, {key, iRecord});
  }
  void Remove(std::uint64_t iBirth, std::uint64_t iSerial) {
    const Key key{iBirth, iSerial};
    const auto place = Find(key);
    if (place != records.end() && place->key == key) records.erase(place);
  }
};

ActiveCuttings& GetActive(const ZIMCell* iCell) { return iCell->GetFactory()->GetState<ActiveCuttings>(); }

ZIMFace* ResolveContext(const ZIMCell* iHost, const ZIMFace* iContext) {
  return const_cast<ZIMFace*>(iContext ? iContext : ZIMCast<ZIMFace>(iHost));
}

/// A side only tells apart the two uses of a seam.
short ResolveSide(const ZIMCell* iHost, const ZIMFace* iContext, short iSide) {
  if (iSide != kSideLeft && iSide != kSideRight) return kSideUnknown;
  short side = 0;
  const bool isSeam = iHost->IsATypeOf(kEdgeType) && iHost->IsOnBoundaryOf(iContext, &side) && side == kSideUnknown;
  return isSeam ? iSide : kSideUnknown;
}

bool CanBeRecorded(const ZIMCuttingData& iData) {
  if (!iData.guest || !iData.host || iData.guest == iData.host) return false;
  if (iData.guest->IsRemoved() || iData.host->IsRemoved() || (iData.context && iData.context->IsRemoved()))
    return false;
  return !(iData.host->IsATypeOf(kEdgeType) && iData.guest->IsOnBoundaryOf(iData.host));
}

/// The records that have the cell as their host or their context, each once.
RecordsCopy GetRecordsOn(const ZIMCell* iCell) {
  RecordsCopy records(iCell->GetHostedCuttings().begin(), iCell->GetHostedCuttings().end());
  if (const ZIMFace* face = ZIMCast<ZIMFace>(iCell)) {
    for (ZIMCutting* record : face->GetContextCuttings()) {
      if (record->GetHost() != face) records.push_back(record);
    }
  }
  return records;
}

ZIMCuttingData Substitute(ZIMCuttingData iData, const ZIMCell* iOld, ZIMCell* iNew, short iRelativeDirection) {
  if (iData.guest == iOld || iData.host == iOld) iData.direction *= iRelativeDirection;
  if (iData.host == iOld && iData.side != kSideUnknown) iData.side *= iRelativeDirection;
  if (iData.guest == iOld) iData.guest = iNew;
  if (iData.host == iOld) iData.host = iNew;
  if (iData.context == iOld) iData.context = ZIMCast<ZIMFace>(iNew);
  return iData;
}

/// Visits the records whose guest is one of the holder's cells, of any dimension.
template <class Holder, class Visit>
void VisitGuestRecords(const Holder* iHolder, const Visit& iVisit) {
  for (int dimension = kVertexDimension; iHolder && dimension <= kFaceDimension; ++dimension) {
    ZIMListPtrZIMCell cells;
    iHolder->GetAllCells(dimension, cells);
    for (const ZIMCell* cell : cells) std::ranges::for_each(cell->GetGuestCuttings(), iVisit);
  }
}

void MakeDormant(ZIMCutting* ioRecord) { ZIMTopCutting::SetActive(ioRecord, false); }

/// Takes the record out of one of its lists, where it is once. A record is mostly let go of soon after it was made, so
/// the search starts from the youngest; the others keep their order.
template <class List>
void EraseRecord(List& ioRecords, const ZIMCutting* iRecord) {
  const auto youngestFirst = std::views::reverse(ioRecords);
  const auto found = std::ranges::find(youngestFirst, iRecord);
  if (found != youngestFirst.end()) ioRecords.erase(std::next(found).base());
}

/// A cell that is given records mostly gets a few: room for them at the first spares the list its regrowths.
constexpr std::size_t kUsualRecordsOfCell = 4;

void AppendRecord(Records& ioRecords, ZIMCutting* iRecord) {
  if (ioRecords.capacity() == 0) ioRecords.reserve(kUsualRecordsOfCell);
  ioRecords.push_back(iRecord);
}

/// A guest's list holds its first record inside it, and takes room for a few past that on its own.
void AppendRecord(ZIMCompactVector<ZIMCutting*>& ioRecords, ZIMCutting* iRecord) { ioRecords.push_back(iRecord); }

/// A copy of a list, to walk while its records change.
RecordsCopy CopyOf(std::span<ZIMCutting* const> iRecords) { return {iRecords.begin(), iRecords.end()}; }

}  // namespace

ZIMPCurve* ZIMCutting::GetPCurve() const { return ZIMCast<ZIMPCurve>(_Data.position); }

ZIMPointOnEdgeCurve* ZIMCutting::GetPointOnEdgeCurve() const { return ZIMCast<ZIMPointOnEdgeCurve>(_Data.position); }

ZIMPointOnSurface* ZIMCutting::GetPointOnSurface() const { return ZIMCast<ZIMPointOnSurface>(_Data.position); }

// One record

ZIMCutting* ZIMTopCutting::Set(const ZIMCuttingData& iData) { return Record(iData, nullptr); }

ZIMCutting* ZIMTopCutting::Derive(const ZIMCutting* iSource, const ZIMCuttingData& iData) {
  return Record(iData, iSource);
}

ZIMCutting* ZIMTopCutting::Move(ZIMCutting* iRecord, const ZIMCuttingData& iData) {
  ZIMCutting* moved = Record(iData, iRecord);
  if (moved != iRecord) Unset(iRecord);
  return moved;
}

ZIMCutting* ZIMTopCutting::Record(ZIMCuttingData iData, const ZIMCutting* iSource) {
  if (!CanBeRecorded(iData)) return nullptr;
  iData.guest->NoteGuestRecordChange();
  iData.context = ResolveContext(iData.host, iData.context);
  iData.side = ResolveSide(iData.host, iData.context, iData.side);
  ActiveCuttings& active = GetActive(iData.guest);

  ZIMCompactVector<ZIMCutting*>& ofGuest = iData.guest->_GuestCuttings;
  const auto found = std::ranges::find_if(ofGuest, [&](const ZIMCutting* other) {
    return other->GetHost() == iData.host && other->GetContext() == iData.context && other->GetSide() == iData.side;
  });
  const bool isNew = found == ofGuest.end();
  ZIMCutting* record = isNew ? new ZIMCutting : *found;
  const bool wasActive = !isNew && record->IsActive();
  if (!iData.position) iData.position = record->GetPosition();
  iData.isActive |= wasActive;
  record->_Data = iData;

  if (isNew) {
    record->_Serial = active.clock++;
    AppendRecord(ofGuest, record);
    AppendRecord(iData.host->_HostedCuttings, record);
    if (iData.context) AppendRecord(iData.context->_ContextCuttings, record);
  }
  if (isNew || iData.isActive != wasActive) {
    const bool keepsAge = iSource && iSource != record && (iSource->IsActive() || !iData.isActive);
    record->_Birth = keepsAge ? iSource->_Birth : active.clock++;
    if (iData.isActive) active.Add(record->_Birth, record->_Serial, record);
  }
  // An edge without a p-curve of its own on a face takes that of its record there.
  if (ZIMCast<ZIMEdge>(iData.guest)) iData.guest->NoteRecordsOfGuestEdge(iData.context);
  return record;
}

ZIMCutting* ZIMTopCutting::Find(const ZIMCell* iGuest, const ZIMCell* iHost, const ZIMFace* iContext, short iSide) {
  if (!iGuest || !iHost) return nullptr;
  const ZIMFace* context = ResolveContext(iHost, iContext);
  const short side = ResolveSide(iHost, context, iSide);
  for (ZIMCutting* record : iGuest->GetGuestCuttings()) {
    const bool fitsSide = side == kSideUnknown || record->GetSide() == side;
    if (record->GetHost() == iHost && record->GetContext() == context && fitsSide) return record;
  }
  return nullptr;
}

void ZIMTopCutting::Unset(ZIMCutting* iRecord) { Drop(iRecord, nullptr); }

void ZIMTopCutting::Drop(ZIMCutting* iRecord, const ZIMCell* iLettingGo) {
  if (!iRecord) return;
  iRecord->GetGuest()->NoteGuestRecordChange();
  SetActive(iRecord, false);
  EraseRecord(iRecord->GetGuest()->_GuestCuttings, iRecord);
  if (iRecord->GetHost() != iLettingGo) EraseRecord(iRecord->GetHost()->_HostedCuttings, iRecord);
  ZIMFace* context = iRecord->GetContext();
  if (context && context != iLettingGo) EraseRecord(context->_ContextCuttings, iRecord);
  if (ZIMCast<ZIMEdge>(iRecord->GetGuest())) iRecord->GetGuest()->NoteRecordsOfGuestEdge(context);
  delete iRecord;
}

void ZIMTopCutting::SetActive(ZIMCutting* ioRecord, bool iIsActive) {
  if (!ioRecord || ioRecord->IsActive() == iIsActive) return;
  ioRecord->GetGuest()->NoteGuestRecordChange();
  ioRecord->_Data.isActive = iIsActive;
  if (!ioRecord->GetGuest()->GetFactory()) return;  // The factory is being destroyed, and its list with it.
  ActiveCuttings& active = GetActive(ioRecord->GetGuest());
  if (iIsActive) {
    ioRecord->_Birth = active.clock++;
    active.Add(ioRecord->_Birth, ioRecord->_Serial, ioRecord);
  } else {
    active.Remove(ioRecord->_Birth, ioRecord->_Serial);
  }
}

// The records of a cell

void ZIMTopCutting::UnsetAsGuest(const ZIMCell* iCell) {
  while (iCell && !iCell->_GuestCuttings.empty()) Unset(iCell->_GuestCuttings.back());
}

void ZIMTopCutting::UnsetAll(const ZIMCell* iCell) {
  if (!iCell) return;
  UnsetAsGuest(iCell);
  // The cell lets go of all its records at once; each leaves the lists of its other cells one by one, in the order in
  // which the cell lists them. A face's own records are in both its lists, and leave with those it hosts.
  ZIMFace* face = ZIMCast<ZIMFace>(const_cast<ZIMCell*>(iCell));
  if (face) std::erase_if(face->_ContextCuttings, [&](const ZIMCutting* record) { return record->GetHost() == face; });
  Records& hosted = const_cast<ZIMCell*>(iCell)->_HostedCuttings;
  for (ZIMCutting* record : hosted) Drop(record, iCell);
  hosted.clear();
  if (!face) return;
  for (ZIMCutting* record : face->_ContextCuttings) Drop(record, face);
  face->_ContextCuttings.clear();
}

void ZIMTopCutting::InheritAsGuest(const ZIMCell* iOriginal, ZIMCell* iHeir) {
  if (!iOriginal || !iHeir || iOriginal == iHeir) return;
  for (const ZIMCutting* record : iOriginal->GetGuestCuttings()) {
    Derive(record, Substitute(record->GetData(), iOriginal, iHeir, 1));
  }
}

void ZIMTopCutting::PassToCopy(const ZIMCell* iOriginal, ZIMCell* iCopy, bool iOriginalLivesOn) {
  if (!iOriginal || !iCopy || iOriginal == iCopy) return;
  InheritAsGuest(iOriginal, iCopy);
  for (ZIMCutting* record : GetRecordsOn(iOriginal)) {
    if (record->IsActive() || !iOriginalLivesOn) Move(record, Substitute(record->GetData(), iOriginal, iCopy, 1));
  }
}

void ZIMTopCutting::PassToMerged(const ZIMCell* iRemoved, ZIMCell* iKept, short iRelativeDirection) {
  if (!iRemoved || !iKept || iRemoved == iKept) return;
  const auto pass = [&](ZIMCutting* record) {
    Move(record, Substitute(record->GetData(), iRemoved, iKept, iRelativeDirection));
  };
  std::ranges::for_each(CopyOf(iRemoved->GetGuestCuttings()), pass);
  std::ranges::for_each(GetRecordsOn(iRemoved), pass);

  // The kept vertex may now bound an edge on which it was recorded.
  for (ZIMCutting* record : CopyOf(iKept->GetGuestCuttings())) {
    if (!CanBeRecorded(record->GetData())) Unset(record);
  }
}

bool ZIMTopCutting::HostsActiveCutting(const ZIMCell* iCell) {
  return iCell && std::ranges::any_of(iCell->GetHostedCuttings(), &ZIMCutting::IsActive);
}

void ZIMTopCutting::DesactivateCutting(const ZIMCell* iCell) { VisitGuestRecords(iCell, MakeDormant); }

void ZIMTopCutting::DesactivateCutting(const ZIMDomain* iDomain) { VisitGuestRecords(iDomain, MakeDormant); }

void ZIMTopCutting::DesactivateCutting(const ZIMBody* iBody) {
  if (!iBody) return;
  // Going through the active records costs nothing that grows with the body.
  for (ZIMCutting* record : GetActiveCuttings(iBody->GetFactory())) {
    if (record->GetGuest()->IsInBody(iBody)) MakeDormant(record);
  }
}

void ZIMTopCutting::ActivateCutting(const ZIMCell* iCell, const ZIMBody* iBody) {
  VisitGuestRecords(iCell, [&](ZIMCutting* record) {
    if (record->GetHost()->IsInBody(iBody)) SetActive(record, true);
  });
}

void ZIMTopCutting::GetCuttingOrLyingOn(const ZIMCell* iCell, ZIMListPtrZIMCell& oHosts) {
  if (!iCell) return;
  for (const ZIMCutting* record : iCell->GetGuestCuttings()) oHosts.AppendIfAbsent(record->GetHost());
}

bool ZIMTopCutting::IsCuttingOrLyingOn(const ZIMCell* iCell, const ZIMCell* iHost) {
  return iCell && std::ranges::any_of(iCell->GetGuestCuttings(),
                                      [&](const ZIMCutting* record) { return record->GetHost() == iHost; });
}

void ZIMTopCutting::ForgetCollectedPositions(const ZIMCell* iGuest) {
  for (ZIMCutting* record : iGuest->GetGuestCuttings()) {
    if (!record->GetPosition() || !record->GetPosition()->IsBeingCollected()) continue;
    record->_Data.position = nullptr;
    record->GetGuest()->NoteGuestRecordChange();
    if (ZIMCast<ZIMEdge>(record->GetGuest())) record->GetGuest()->NoteRecordsOfGuestEdge(record->GetContext());
  }
}

// The active records of a factory

int ZIMTopCutting::GetNbActiveCuttings(ZIMGeoFactory* iFactory) {
  return iFactory ? static_cast<int>(iFactory->GetState<ActiveCuttings>().records.size()) : 0;
}

std::vector<ZIMCutting*> ZIMTopCutting::GetActiveCuttings(ZIMGeoFactory* iFactory, std::uint64_t iSince) {
  if (!iFactory) return {};
  ActiveCuttings& active = iFactory->GetState<ActiveCuttings>();
  const auto first = active.Find({iSince, 0});
  std::vector<ZIMCutting*> records;
  records.reserve(static_cast<std::size_t>(active.records.end() - first));
  for (auto entry = first; entry != active.records.end(); ++entry) records.push_back(entry->record);
  return records;
}

std::uint64_t ZIMTopCutting::GetNextBirth(ZIMGeoFactory* iFactory) {
  return iFactory ? iFactory->GetState<ActiveCuttings>().clock : 0;
}
