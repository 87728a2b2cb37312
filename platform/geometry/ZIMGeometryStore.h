#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "base/ZIMBlockPool.h"
#include "geometry/ZIMGeometry.h"

/// The storage behind a factory, shared with the pins so that it may outlive it. Private to the geometry layer.
class ZIMGeometryStore {
 public:
  explicit ZIMGeometryStore(ZIMGeoFactory* iFactory) : _Factory(iFactory) {}
  ZIMGeometryStore(const ZIMGeometryStore&) = delete;
  ZIMGeometryStore& operator=(const ZIMGeometryStore&) = delete;

  ZIMGeoFactory* GetFactory() const { return _Factory; }
  int GetLastTag() const { return _LastTag; }
  void SetLastTag(int iTag) { _LastTag = iTag; }
  int GetNbLive() const { return _NbLive; }
  /// Of the objects and the lists that they keep in the blocks.
  std::size_t GetNbBytes() const { return _Blocks.GetBytesInUse(); }
  /// Live and removed, in order of tags.
  std::span<ZIMGeometry* const> GetObjects() const { return _Objects; }
  std::span<ZIMGeometry* const> GetObjectsAfter(int iTag) const;
  /// Live or removed; null when there is none.
  ZIMGeometry* Find(int iTag) const;

  /// Stores a new object and makes it live; iUsesAny false when it is linked to no other object.
  void Adopt(ZIMGeometry* iObject, int iKindIndex, ZIMKindSet iKinds, bool iUsesAny = true);
  static void Remove(ZIMGeometry* iObject, ZIMRemoveMode iMode) { iObject->RequestRemoval(iMode); }
  void Collect();

  // Objects being read: blanks are given their identity, filled, and then all adopted or all discarded.

  static void Identify(ZIMGeometry* ioBlank, ZIMGeometricType iType, int iTag);
  void AdoptAll(std::span<ZIMGeometry* const> iObjects);
  static void Discard(ZIMGeometry* iBlank) { iBlank->_Store->Destroy(iBlank); }

  // The blocks in which objects lie, made before the objects are built in them

  void* AllocateBlock(std::size_t iBytes) { return _Blocks.Allocate(iBytes); }
  void FreeBlock(void* iBlock, std::size_t iBytes) noexcept { _Blocks.Free(iBlock, iBytes); }
  ZIMStorageAllocator<char> GetStorageAllocator() { return ZIMStorageAllocator<char>(&_Blocks); }
  /// The object has been built at the start of a block of that size.
  static void NoteBlock(ZIMGeometry* ioObject, std::size_t iBytes) noexcept {
    ioObject->_BlockBytes = static_cast<std::uint16_t>(iBytes);
  }

  // The end of the factory

  void RemoveAll();
  /// Lets go of the factory. The store deletes itself, now or with the last pin.
  void Detach();

 private:
  friend class ZIMGeometry;
  friend class ZIMPinBase;

  ~ZIMGeometryStore();
  void ReleaseHolder();
  /// Destroys the object and gives its block back.
  void Destroy(ZIMGeometry* iObject) noexcept;
  void FlagUnreachable();
  bool RemoveFlagged();

  ZIMGeoFactory* _Factory;
  ZIMBlockPool _Blocks;  // of the objects, which the destructor destroys first
  std::vector<ZIMGeometry*> _Objects;
  int _LastTag = 0;
  int _NbLive = 0;
  std::size_t _NbHolders = 1;  // the factory and the pins
};

inline ZIMGeoFactory* ZIMGeometry::GetFactory() const { return _Store->GetFactory(); }
