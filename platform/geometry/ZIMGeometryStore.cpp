/*
 * Keeps the objects of a factory in one list sorted by tag, and destroys them and frees their
 * blocks. Removal and destruction are separate steps: a removed object stays stored and can still
 * be found until a collection finds it out of reach. The store's own life is counted in holders,
 * so a pin may keep it, and its objects, after the factory has let go.
 */
#include "geometry/ZIMGeometryStore.h"

#include <algorithm>
#include <utility>

#include "geometry/ZIMPin.h"

ZIMGeometryStore::~ZIMGeometryStore() {
  for (ZIMGeometry* object : _Objects) Destroy(object);
}

void ZIMGeometryStore::Destroy(ZIMGeometry* iObject) noexcept {
  // The start of the block and its size are read while the object still exists; after the
  // destructor call neither the cast nor the member may be used.
  void* block = dynamic_cast<void*>(iObject);
  const std::size_t bytes = iObject->_BlockBytes;
  iObject->~ZIMGeometry();
  _Blocks.Free(block, bytes);
}

std::span<ZIMGeometry* const> ZIMGeometryStore::GetObjectsAfter(int iTag) const {
  // The tag itself is left out: with tags 2, 5 and 9 stored, 5 gives only 9, and 4 gives 5 and 9.
  return {std::ranges::upper_bound(_Objects, iTag, {}, &ZIMGeometry::GetTag), _Objects.end()};
}

ZIMGeometry* ZIMGeometryStore::Find(int iTag) const {
  const auto found = std::ranges::lower_bound(_Objects, iTag, {}, &ZIMGeometry::GetTag);
  return found != _Objects.end() && (*found)->GetTag() == iTag ? *found : nullptr;
}

void ZIMGeometryStore::Adopt(ZIMGeometry* iObject, int iKindIndex, ZIMKindSet iKinds, bool iUsesAny) {
  iObject->_KindIndex = static_cast<std::uint8_t>(iKindIndex);
  iObject->_Kinds = iKinds;

  // What its constructor made is stored already, with higher tags.
  auto place = _Objects.end();
  while (place != _Objects.begin() && place[-1]->GetTag() > iObject->GetTag()) --place;
  _Objects.insert(place, iObject);
  iObject->BecomeLive(iUsesAny);
}

void ZIMGeometryStore::Identify(ZIMGeometry* ioBlank, ZIMGeometricType iType, int iTag) {
  ioBlank->_KindIndex = static_cast<std::uint8_t>(ZIMKindIndex(iType));
  ioBlank->_Kinds = ZIMKindAndBases(iType);
  ioBlank->_Tag = iTag;
}

void ZIMGeometryStore::AdoptAll(std::span<ZIMGeometry* const> iObjects) {
  const auto added = _Objects.insert(_Objects.end(), iObjects.begin(), iObjects.end());
  std::sort(added, _Objects.end(), ZIMTagLess());
  // The merge needs both halves sorted by tag, and the binary searches of Find and GetObjectsAfter
  // rely on the result.
  std::inplace_merge(_Objects.begin(), added, _Objects.end(), ZIMTagLess());

  // All are live before any link is counted, or a cycle would pass for a revival.
  for (ZIMGeometry* object : iObjects) object->_IsRemoved = false;
  _NbLive += static_cast<int>(iObjects.size());
  for (ZIMGeometry* object : iObjects) object->VisitUsed([](ZIMGeometry* iUsed) { iUsed->AddUse(); });

  // Links upwards come in the order in which they were first made.
  std::vector<ZIMGeometry*> byTag(iObjects.begin(), iObjects.end());
  std::ranges::sort(byTag, ZIMTagLess());
  for (ZIMGeometry* object : byTag) object->OnRevived();
}

void ZIMGeometryStore::Collect() {
  // A removal may drop pins and carry out waiting requests, which leaves more out of reach.
  do {
    FlagUnreachable();
  } while (RemoveFlagged());

  // A stable partition keeps the remaining objects in order of tags.
  const auto freed = std::ranges::stable_partition(_Objects, [](auto* iObject) { return !iObject->_IsBeingCollected; });
  if (freed.empty()) return;
  // The kept objects are called while the freed ones still exist; destruction starts only
  // afterwards.
  std::for_each(_Objects.begin(), freed.begin(), [](ZIMGeometry* iKept) { iKept->OnCollect(); });
  for (ZIMGeometry* object : freed) Destroy(object);
  _Objects.erase(freed.begin(), freed.end());
}

void ZIMGeometryStore::FlagUnreachable() {
  std::vector<ZIMGeometry*> pending;
  for (ZIMGeometry* object : _Objects) {
    const bool isHandedOut = object->_Mode == ZIMObjectMode::kExplicit || object->IsATypeOf(kBodyType);
    // A pin makes even a removed object a root, whereas an explicit object or a body counts only
    // until it is removed.
    const bool isRoot = object->_Pins > 0 || (isHandedOut && !object->_IsRemoved);
    object->_IsBeingCollected = !isRoot;
    if (isRoot) pending.push_back(object);
  }
  while (!pending.empty()) {
    const ZIMGeometry* reached = pending.back();
    pending.pop_back();
    reached->VisitUsed([&](ZIMGeometry* iUsed) {
      // The flag is cleared on the first visit, so an object is queued at most once and cycles of
      // links come to an end.
      if (std::exchange(iUsed->_IsBeingCollected, false)) pending.push_back(iUsed);
    });
  }
}

bool ZIMGeometryStore::RemoveFlagged() {
  const int nbLiveBefore = _NbLive;
  for (std::size_t i = _Objects.size(); i-- > 0;) {
    ZIMGeometry* object = _Objects[i];
    // Whether it is removed is tested at its turn, since an earlier removal in this loop may have
    // changed it.
    if (object->_IsBeingCollected && !object->_IsRemoved) object->RemoveNow(ZIMRemoveMode::kAlone);
  }
  return _NbLive != nbLiveBefore;
}

void ZIMGeometryStore::RemoveAll() {
  for (std::size_t i = _Objects.size(); i-- > 0;) {
    if (!_Objects[i]->_IsRemoved) _Objects[i]->RemoveNow(ZIMRemoveMode::kAlone);
  }
  // A pin held by an attribute would keep the store for ever.
  for (ZIMGeometry* object : _Objects) object->DropAttributes();
}

void ZIMGeometryStore::Detach() {
  _Factory = nullptr;
  ReleaseHolder();
}

void ZIMGeometryStore::ReleaseHolder() {
  // With two pins left the count is 3: Detach makes it 2, and the second Unpin deletes the store.
  // No member may be touched after this call.
  if (--_NbHolders == 0) delete this;
}

void ZIMPinBase::Pin(const ZIMGeometry* iObject) {
  if (!iObject) return;
  ++iObject->_Pins;
  ++iObject->_Store->_NbHolders;
}

void ZIMPinBase::Unpin(const ZIMGeometry* iObject) noexcept {
  if (!iObject) return;
  // The object's count goes first, because releasing the last holder destroys the object along
  // with the store.
  --iObject->_Pins;
  iObject->_Store->ReleaseHolder();
}
