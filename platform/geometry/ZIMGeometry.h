#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/ZIMBlockPool.h"
#include "base/ZIMList.h"
#include "geometry/ZIMGeometricType.h"

class ZIMGeoFactory;
class ZIMGeometry;
class ZIMGeometryStore;
class ZIMImages;
class ZIMQRXAttribute;
class ZIMQRXAttrId;
class ZIMQRXStream;
ZIM_DECLARE_LIST(ZIMGeometry);

/// An explicit object is one handed to the application: no cascade removes it, and Collect keeps it.
enum class ZIMObjectMode : std::uint8_t { kImplicit = 7, kExplicit = 8 };

/// Whether a removal also takes what the object used, when that is left with no user, reference or explicit mode.
enum class ZIMRemoveMode : std::uint8_t { kAlone = 0, kWithDependencies = 1 };

/// The value of a mark. It owns nothing.
using ZIMAttributeValue = std::variant<int, void*>;

/// Borrows a callable that takes a ZIMGeometry*, for the time of a call. Null objects are skipped.
class ZIMGeometryVisitor {
 public:
  template <class F>
  requires std::is_invocable_v<const F&, ZIMGeometry*> ZIMGeometryVisitor(const F& iFunction)
      : _Function(&iFunction),
        _Call([](const void* iErased, ZIMGeometry* iObject) { (*static_cast<const F*>(iErased))(iObject); }) {}

  void operator()(ZIMGeometry* iObject) const {
    if (iObject) _Call(_Function, iObject);
  }

 private:
  const void* _Function;
  void (*_Call)(const void*, ZIMGeometry*);
};

/// Puts the items of a container in the blocks of a factory's storage, beside the object that owns the container (see
/// ZIMGeometry::GetStorageAllocator); a default one uses the global allocator. Containers that are moved or swapped
/// take their allocator along.
template <class T>
class ZIMStorageAllocator {
 public:
  using value_type = T;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  using is_always_equal = std::false_type;

  ZIMStorageAllocator() = default;
  explicit ZIMStorageAllocator(ZIMBlockPool* iPool) : _Pool(iPool) {}
  template <class U>
  ZIMStorageAllocator(const ZIMStorageAllocator<U>& iOther) : _Pool(iOther.GetPool()) {}

  T* allocate(std::size_t iCount) {
    static_assert(alignof(T) <= alignof(std::max_align_t));
    if (iCount > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
    const std::size_t bytes = iCount * sizeof(T);
    return static_cast<T*>(_Pool ? _Pool->Allocate(bytes) : ::operator new(bytes));
  }
  void deallocate(T* iItems, std::size_t iCount) noexcept {
    if (_Pool) return _Pool->Free(iItems, iCount * sizeof(T));
    ::operator delete(iItems);
  }
  ZIMBlockPool* GetPool() const { return _Pool; }

  template <class U>
  bool operator==(const ZIMStorageAllocator<U>& iOther) const {
    return _Pool == iOther.GetPool();
  }

 private:
  ZIMBlockPool* _Pool = nullptr;
};

/// The items of an object's own lists lie in its factory's storage.
template <class T>
using ZIMStoredVector = std::vector<T, ZIMStorageAllocator<T>>;

/// Base of everything that lives in a factory, which owns its storage.
///
/// Removal is a state, not a delete: a removed object keeps its tag, its data and its links downwards and answers every
/// query, but no longer counts as a user of what it links to. A live user that takes it again revives it, for as long
/// as it has a user. Storage goes only in ZIMGeoFactory::Collect and with the factory.
///
/// A derived class
/// - declares `static constexpr ZIMGeometricType kType`;
/// - has public constructors whose first argument is the factory, and is made by ZIMGeoFactory::Make. A constructor
///   only stores its links: Make counts them through VisitUsed and then calls OnRevived;
/// - calls Use and Unuse, or Relink, whenever a link changes afterwards;
/// - to be streamed, has a constructor from the factory alone, Write and Read, and ZIM_STREAMABLE in its source file;
/// - never touches another object in its destructor.
class ZIMGeometry {
 public:
  static constexpr ZIMGeometricType kType = kGeometryType;

  ZIMGeometry(const ZIMGeometry&) = delete;
  ZIMGeometry& operator=(const ZIMGeometry&) = delete;
  /// Objects lie in their factory's storage, which alone makes and frees them.
  static void* operator new(std::size_t) = delete;
  static void* operator new[](std::size_t) = delete;

  // Identity

  /// The factory, whether or not the object is removed; null for a pinned object that outlives it.
  ZIMGeoFactory* GetFactory() const;
  /// The factory, or null once the object is removed.
  ZIMGeoFactory* GetContainer() const { return IsRemoved() ? nullptr : GetFactory(); }
  /// From 1, increasing with creation, never reused in a factory. Sort and hash by it, so that runs repeat.
  int GetTag() const { return _Tag; }
  ZIMGeometricType GetGeometricType() const { return ZIMGeometricKinds[_KindIndex].type; }
  const char* GetClassName() const { return ZIMGeometricKinds[_KindIndex].className; }
  /// True for the object's own kind and those that it derives from. Not available in a constructor.
  bool IsATypeOf(ZIMGeometricType iType) const { return IsOfAnyKind(ZIMKindBit(iType)); }
  bool IsOfAnyKind(ZIMKindSet iKinds) const { return (_Kinds & iKinds) != 0; }
  /// 0 for a point, 1 for a curve, 2 for a surface; a cell or a domain has its own.
  virtual int GetDimension() const = 0;

  // Lifetime

  /// Also true while the object is being constructed or read.
  bool IsRemoved() const { return _IsRemoved; }
  /// A reference spares the object from cascades. It neither delays its own removal nor keeps it through Collect.
  void AddRef() const { ++_References; }
  void Release() const { _References -= _References > 0; }
  bool IsReferenced() const { return _References > 0; }
  /// The links from live objects, plus the uses taken by AddUse.
  int GetUseCount() const { return _Uses; }
  bool IsUsed() const { return _Uses > 0; }
  /// Takes a use, reviving the object if it was removed. Inline: every link made counts one.
  void AddUse() {
    ++_Uses;
    if (_IsRemoved) [[unlikely]]
      ReviveForUse();
  }
  /// Gives a use back. With the last one, a removal that was waiting is carried out.
  void ReleaseUse() { LoseUse(ZIMRemoveMode::kAlone); }
  void SetMode(ZIMObjectMode iMode) { _Mode = iMode; }
  ZIMObjectMode GetMode() const { return _Mode; }

  bool IsModifiable() const { return !_IsFrozen; }
  /// Freezes the object and all that it reaches, for good. Stops at what is frozen already.
  void Freeze();

  // Attributes. They work on frozen objects, and are neither copied nor streamed.

  /// Sets a mark, replacing an earlier value. Keys come from ZIMGiveUniqueAttributeKey.
  void PutAttribute(int iKey, ZIMAttributeValue iValue);
  /// Null when absent. The pointer holds until the object's marks change.
  const ZIMAttributeValue* GetAttribute(int iKey) const;
  void RemoveAttribute(int iKey);

  void PutAttribute(std::unique_ptr<ZIMQRXAttribute> iAttribute);
  /// The first attribute of that class or of one derived from it, or null.
  ZIMQRXAttribute* GetAttribute(const ZIMQRXAttrId& iId) const;
  std::vector<ZIMQRXAttribute*> GetAttributes(const ZIMQRXAttrId& iId) const;
  /// Deletes the attribute, if this object owns it.
  void RemoveAttribute(ZIMQRXAttribute* iAttribute);
  /// Hands the attribute objects over, after the target's own. Marks stay.
  void MoveAttributesTo(ZIMGeometry* ioTarget);

  // The structure over which removal, revival, freezing, collection, cloning and streaming are written

  /// Lists the links downwards, each as often as it is counted.
  virtual void VisitUsed(const ZIMGeometryVisitor&) const {}
  /// Lists the links without which the object cannot be evaluated or read. They never form a cycle. The others, such as
  /// the supports of a derived surface, are read with ZIMQRXStream::ReadLooseLink.
  virtual void VisitEssential(const ZIMGeometryVisitor& iVisit) const { VisitUsed(iVisit); }
  /// A new modifiable object of the same factory with the same data, each link L replaced by iImages(L).
  virtual ZIMGeometry* Duplicate(const ZIMImages& iImages) const = 0;
  /// Writes the object's own data and links.
  virtual void Write(ZIMQRXStream& ioStream) const = 0;
  /// Fills a blank object, as a constructor would: it changes no other object, and refuses bad data by throwing any
  /// ZIMError.
  virtual void Read(ZIMQRXStream& ioStream) = 0;

  /// For OnCollect: the object is about to be freed.
  bool IsBeingCollected() const { return _IsBeingCollected; }

 protected:
  /// The tag and the factory are available from here on.
  explicit ZIMGeometry(ZIMGeoFactory* iFactory);
  virtual ~ZIMGeometry();

  /// Count a link gained or lost. They do nothing for null, or while this object is removed. Use the new link before
  /// giving up the old one, which may be removed at once.
  void Use(ZIMGeometry* iObject) {
    if (iObject && !_IsRemoved) iObject->AddUse();
  }
  void Unuse(ZIMGeometry* iObject) {
    if (iObject && !_IsRemoved) iObject->ReleaseUse();
  }
  template <class T>
  void Relink(T*& ioLink, std::type_identity_t<T*> iObject) {
    T* previous = ioLink;
    ioLink = iObject;
    Use(iObject);
    Unuse(previous);
  }
  /// A block of the factory's storage, for data that the object owns: it lies beside what was made with the object.
  /// Give it back with the size that was asked for it.
  void* AllocateStorageBlock(std::size_t iBytes) const;
  void FreeStorageBlock(void* iBlock, std::size_t iBytes) const noexcept;
  /// For the object's own containers: `ZIMStoredVector<T> _Items = ZIMStoredVector<T>(GetStorageAllocator());`.
  ZIMStorageAllocator<char> GetStorageAllocator() const;
  /// Raises a ZIMGeometricObjectsInternalError that names the change, if the object is frozen.
  void RequireModifiable(const char* iChange) const;

  /// The object has become live, at its birth or by revival, and its links are counted: set the links upwards to it.
  virtual void OnRevived() {}
  /// The object has been removed, and is about to give up its uses: take back the links upwards to it, and drop any
  /// pin that it holds. Also called on each live object that is collected or whose factory is destroyed.
  virtual void OnRemoved() {}
  /// Called on each object that a collection keeps, just before the others are freed: forget any pointer, other than a
  /// link downwards, to an object that IsBeingCollected.
  virtual void OnCollect() {}
  /// The object has just been frozen.
  virtual void OnFrozen() {}

 private:
  friend class ZIMGeometryStore;
  friend class ZIMPinBase;
  friend class ZIMShapeEdits;
  /// When the object was last changed in place, by the clock of its factory's ZIMShapeEdits; 0 if never.
  mutable std::uint64_t _LastShapeEdit = 0;
  struct Attributes;
  /// Marks lie in the factory's storage, beside those of the objects made with this one.
  struct AttributesDeleter {
    void operator()(Attributes* iAttributes) const noexcept;
  };
  enum class Request : std::uint8_t { kNone, kAlone, kWithDependencies };

  /// iUsesAny false for a new object linked to no other: there are no uses to count.
  void BecomeLive(bool iUsesAny = true);
  /// What AddUse does to a removed object.
  void ReviveForUse();
  void RequestRemoval(ZIMRemoveMode iMode);
  void RemoveNow(ZIMRemoveMode iMode);
  void LoseUse(ZIMRemoveMode iUserMode);
  Attributes& OwnAttributes();
  void DropAttributes();

  ZIMGeometryStore* _Store;
  ZIMKindSet _Kinds = 0;
  std::unique_ptr<Attributes, AttributesDeleter> _Attributes;
  int _Tag;
  int _Uses = 0;
  mutable int _References = 0;
  mutable int _Pins = 0;
  std::uint16_t _BlockBytes = 0;  // of the block in the storage that holds the object
  std::uint8_t _KindIndex = 0;
  ZIMObjectMode _Mode = ZIMObjectMode::kImplicit;
  Request _WaitingRemoval = Request::kNone;
  bool _IsRemoved = true;
  bool _IsFrozen = false;
  bool _IsBeingCollected = false;
};

using ZIMIQRXObject = ZIMGeometry;

/// The object as a T, or null when it is null or of another kind. Much cheaper than dynamic_cast. T must declare its
/// own kType.
template <class T>
T* ZIMCast(ZIMGeometry* iObject) {
  constexpr ZIMKindSet kind = ZIMKindBit(T::kType);
  return iObject && iObject->IsOfAnyKind(kind) ? static_cast<T*>(iObject) : nullptr;
}

template <class T>
const T* ZIMCast(const ZIMGeometry* iObject) {
  return ZIMCast<T>(const_cast<ZIMGeometry*>(iObject));
}

/// Orders objects by creation.
struct ZIMTagLess {
  bool operator()(const ZIMGeometry* iA, const ZIMGeometry* iB) const { return iA->GetTag() < iB->GetTag(); }
};

/// Hashes an object by its tag, which it keeps for life: a table of objects so hashed probes the same way wherever they
/// lie in memory. Objects of different factories may share a hash.
struct ZIMTagHash {
  std::size_t operator()(const ZIMGeometry* iObject) const { return static_cast<std::size_t>(iObject->GetTag()); }
};

/// Tells ZIMGeometry::Duplicate what stands for each link in the copy.
class ZIMImages {
 public:
  /// The image of the object; the object itself when it is shared or null.
  template <class T>
  T* operator()(T* iObject) const {
    ZIMGeometry* image = iObject ? Find(iObject) : nullptr;
    return image ? static_cast<T*>(image) : iObject;
  }

  /// The image, or null. It must be able to stand wherever the object does. The base class shares everything.
  virtual ZIMGeometry* Find(const ZIMGeometry*) const { return nullptr; }
  virtual ~ZIMImages() = default;
};

// The factory of an object is read through its store at every turn, in line (geometry/ZIMGeometryStore.h).
#include "geometry/ZIMGeometryStore.h"  // IWYU pragma: export
