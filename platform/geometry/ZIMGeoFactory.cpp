/*
 * Implements the lifetime and lookup side of the factory, mostly by forwarding to a
 * ZIMGeometryStore that pins may share. Removing an object only marks it; it stays in the store
 * until Collect, so the lookups here filter out removed objects. Upper layers keep their states in
 * slots whose numbers are shared by all factories.
 */
#include "geometry/ZIMGeoFactory.h"

#include <atomic>
#include <span>
#include <vector>

#include "geometry/ZIMGeometryStore.h"
#include "geometry/ZIMPoint.h"
#include "geometry/ZIMQRXJournalList.h"
#include "math/ZIMTolerance.h"

ZIMGeoFactory::ZIMGeoFactory() : _Store(new ZIMGeometryStore(this)) {}

ZIMGeoFactory::~ZIMGeoFactory() {
  // The states go before Detach, because their containers may hold items in the store's memory.
  _Store->RemoveAll();
  while (!_States.empty()) _States.pop_back();
  _Store->Detach();
}

double ZIMGeoFactory::GetResolution(ZIMResolutionKind iKind) const {
  const ZIMTolerance& tolerance = ZIMGetTolerance(this);
  return iKind == ZIMResolutionKind::kAngle ? tolerance.GetAngularResolution() : tolerance.GetResolution();
}

void ZIMGeoFactory::Adopt(ZIMGeometry* iObject, int iKindIndex, ZIMKindSet iKinds, bool iUsesAny) {
  _Store->Adopt(iObject, iKindIndex, iKinds, iUsesAny);
}

void* ZIMGeoFactory::AllocateBlock(std::size_t iBytes) { return _Store->AllocateBlock(iBytes); }

void ZIMGeoFactory::FreeBlock(void* iBlock, std::size_t iBytes) noexcept { _Store->FreeBlock(iBlock, iBytes); }

void ZIMGeoFactory::NoteBlock(ZIMGeometry* ioObject, std::size_t iBytes) noexcept {
  ZIMGeometryStore::NoteBlock(ioObject, iBytes);
}

void ZIMGeoFactory::Remove(ZIMGeometry* iObject, ZIMQRXJournalList* ioJournal) {
  // Reported first, while the object has not yet been removed.
  if (iObject && ioJournal) ioJournal->ReportDeletion(iObject);
  Remove(iObject);
}

void ZIMGeoFactory::Collect() {
  _Store->Collect();
  // Runs after the store has collected, so that FindByTag already gives the states the final
  // answer.
  for (const std::unique_ptr<ZIMFactoryState>& state : _States) {
    // A slot is empty when its state was requested in another factory but not in this one.
    if (state) state->OnCollect(*this);
  }
}

ZIMGeometry* ZIMGeoFactory::FindByTag(int iTag) const {
  ZIMGeometry* object = _Store->Find(iTag);
  return object && !object->IsRemoved() ? object : nullptr;
}

int ZIMGeoFactory::GetLastTag() const { return _Store->GetLastTag(); }

std::vector<ZIMGeometry*> ZIMGeoFactory::GetObjectsSince(int iTag) const {
  const std::span<ZIMGeometry* const> after = _Store->GetObjectsAfter(iTag);
  // Most of them are alive: room for all at once, rather than growing by doubling.
  std::vector<ZIMGeometry*> live;
  live.reserve(after.size());
  for (ZIMGeometry* object : after) {
    if (!object->IsRemoved()) live.push_back(object);
  }
  return live;
}

void ZIMGeoFactory::VisitObjectsSince(int iTag, ZIMFunctionRef<void(ZIMGeometry*)> iVisit) const {
  // New objects go at the end of the store, so the positions of those already there hold through the walk.
  const std::size_t end = _Store->GetObjects().size();
  // With 10 stored objects, 4 of them after the tag, the walk covers positions 6 to 9.
  for (std::size_t position = end - _Store->GetObjectsAfter(iTag).size(); position < end; ++position) {
    // The list is fetched again at each step, since iVisit may create objects and make it grow.
    ZIMGeometry* object = _Store->GetObjects()[position];
    if (!object->IsRemoved()) iVisit(object);
  }
}

int ZIMGeoFactory::GetNbObjects() const { return _Store->GetNbLive(); }

int ZIMGeoFactory::GetNbStoredObjects() const { return static_cast<int>(_Store->GetObjects().size()); }

std::size_t ZIMGeoFactory::GetNbStoredBytes() const { return _Store->GetNbBytes(); }

ZIMStorageAllocator<char> ZIMGeoFactory::GetStorageAllocator() const { return _Store->GetStorageAllocator(); }

namespace {

// Atomic because factories on different threads may request new kinds of state at once.
std::atomic<std::size_t> gNbStateSlots = 0;

}  // namespace

std::size_t ZIMGeoFactory::NewStateSlot() { return gNbStateSlots++; }

// Relaxed order is enough: the count only sizes the list, and MakeState makes room for its own
// slot regardless.
std::size_t ZIMGeoFactory::CountStateSlots() { return gNbStateSlots.load(std::memory_order_relaxed); }
