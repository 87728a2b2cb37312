/*
 * Carries out the removal, revival and freezing of factory objects, and keeps the attributes
 * attached to them. A removal asked for while an object is in use is only noted, and takes place
 * when LoseUse counts the last use down. Removal, revival and freezing all spread downwards
 * through VisitUsed, so they reach just the links that a derived class lists there. Attributes lie
 * in a separate block, taken from the store's pool when the first one is put.
 */
#include "geometry/ZIMGeometry.h"

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "base/ZIMError.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMGeometryStore.h"
#include "geometry/ZIMQRXAttribute.h"

struct ZIMGeometry::Attributes {
  explicit Attributes(ZIMBlockPool* iPool) : pool(iPool) {}

  struct Mark {
    int key;
    ZIMAttributeValue value;
  };
  /// Few objects bear more marks than these at once, and reading them touches no other block of memory.
  std::array<std::optional<Mark>, 2> firstMarks;
  // PlaceOf searches this by halves, so insertions must keep the order.
  std::vector<Mark> otherMarks;  // by key
  std::vector<std::unique_ptr<ZIMQRXAttribute>> objects;
  ZIMBlockPool* pool;  // that holds this block

  bool IsEmpty() const {
    return std::ranges::all_of(firstMarks, std::logical_not()) && otherMarks.empty() && objects.empty();
  }

  auto PlaceOf(int iKey) { return std::ranges::lower_bound(otherMarks, iKey, {}, &Mark::key); }

  Mark* Find(int iKey) {
    for (std::optional<Mark>& mark : firstMarks) {
      if (mark && mark->key == iKey) return &*mark;
    }
    const auto place = PlaceOf(iKey);
    return place != otherMarks.end() && place->key == iKey ? &*place : nullptr;
  }

  // The key must not be present yet, as no check is made here. Slots freed by Remove are filled
  // again first: after keys 5, 3 and 9, with 9 in otherMarks, removing 5 lets a new key 4 take its
  // slot while 9 stays where it is.
  void Add(const Mark& iMark) {
    for (std::optional<Mark>& mark : firstMarks) {
      if (mark) continue;
      mark = iMark;
      return;
    }
    otherMarks.insert(PlaceOf(iMark.key), iMark);
  }

  /// The mark must be there.
  void Remove(int iKey) {
    for (std::optional<Mark>& mark : firstMarks) {
      if (mark && mark->key == iKey) return mark.reset();
    }
    otherMarks.erase(PlaceOf(iKey));
  }
};

// The tag's initializer reads _Store, which is ready by then because the class declares it before
// _Tag.
ZIMGeometry::ZIMGeometry(ZIMGeoFactory* iFactory) : _Store(iFactory->_Store), _Tag(++_Store->_LastTag) {}

ZIMGeometry::~ZIMGeometry() = default;

void* ZIMGeometry::AllocateStorageBlock(std::size_t iBytes) const { return _Store->AllocateBlock(iBytes); }

void ZIMGeometry::FreeStorageBlock(void* iBlock, std::size_t iBytes) const noexcept {
  _Store->FreeBlock(iBlock, iBytes);
}

ZIMStorageAllocator<char> ZIMGeometry::GetStorageAllocator() const { return _Store->GetStorageAllocator(); }

void ZIMGeometry::BecomeLive(bool iUsesAny) {
  // Cleared before the links are counted, so that a use coming back to this object does not revive
  // it again. A removed object below is revived in turn by its AddUse.
  _IsRemoved = false;
  ++_Store->_NbLive;
  if (iUsesAny) VisitUsed([](ZIMGeometry* iUsed) { iUsed->AddUse(); });
  OnRevived();
}

void ZIMGeometry::ReviveForUse() {
  _WaitingRemoval = Request::kAlone;  // Its owner gave it up, so it lasts only as long as it is used.
  BecomeLive();
}

void ZIMGeometry::RequestRemoval(ZIMRemoveMode iMode) {
  if (_IsRemoved) return;
  if (_Uses == 0) return RemoveNow(iMode);
  const Request request = iMode == ZIMRemoveMode::kAlone ? Request::kAlone : Request::kWithDependencies;
  // The enumerators rise from kNone to kWithDependencies, so the stronger request wins: a later
  // kAlone does not weaken a waiting cascade.
  _WaitingRemoval = std::max(_WaitingRemoval, request);
}

void ZIMGeometry::RemoveNow(ZIMRemoveMode iMode) {
  // Set before the uses are given up, so that LoseUse leaves this object alone if the cascade
  // leads back to it.
  _IsRemoved = true;
  _WaitingRemoval = Request::kNone;
  --_Store->_NbLive;
  OnRemoved();
  VisitUsed([iMode](ZIMGeometry* iUsed) { iUsed->LoseUse(iMode); });
}

void ZIMGeometry::LoseUse(ZIMRemoveMode iUserMode) {
  // The count stops at zero, and it also goes down for an object that is already removed.
  if (_Uses == 0 || --_Uses > 0 || _IsRemoved) return;

  // This shields only from the user's cascade; a removal requested for the object itself still
  // goes ahead. With one use left and a reference held, losing that use to a cascade leaves the
  // object live if nothing is waiting, but removes it if kAlone is.
  const bool isSpared = _References > 0 || _Mode == ZIMObjectMode::kExplicit;
  const bool isCascading = iUserMode == ZIMRemoveMode::kWithDependencies && !isSpared;
  if (isCascading || _WaitingRemoval == Request::kWithDependencies) {
    RemoveNow(ZIMRemoveMode::kWithDependencies);
  } else if (_WaitingRemoval == Request::kAlone) {
    RemoveNow(ZIMRemoveMode::kAlone);
  }
}

void ZIMGeometry::Freeze() {
  // The flag goes up before the visit, so a chain of links that returns here ends instead of
  // recursing for ever.
  if (std::exchange(_IsFrozen, true)) return;
  // Most of what a result reaches was frozen before, with all that it reaches.
  VisitUsed([](ZIMGeometry* iUsed) {
    if (!iUsed->_IsFrozen) iUsed->Freeze();
  });
  OnFrozen();
}

void ZIMGeometry::RequireModifiable(const char* iChange) const {
  if (!_IsFrozen) return;
  throw ZIMGeometricObjectsInternalError(std::string(iChange) + ": the " + GetClassName() + " of tag " +
                                         std::to_string(_Tag) + " is frozen");
}

ZIMGeometry::Attributes& ZIMGeometry::OwnAttributes() {
  if (!_Attributes) {
    ZIMBlockPool* pool = &_Store->_Blocks;
    void* block = pool->Allocate(sizeof(Attributes));
    _Attributes.reset(::new (block) Attributes(pool));
  }
  return *_Attributes;
}

void ZIMGeometry::DropAttributes() { _Attributes.reset(); }

void ZIMGeometry::AttributesDeleter::operator()(Attributes* iAttributes) const noexcept {
  // The pool's address is stored inside the block, so it has to be read before the block is
  // destroyed.
  ZIMBlockPool* pool = iAttributes->pool;
  iAttributes->~Attributes();
  pool->Free(iAttributes, sizeof(Attributes));
}

void ZIMGeometry::PutAttribute(int iKey, ZIMAttributeValue iValue) {
  Attributes& attributes = OwnAttributes();
  // Add does not look for duplicates, so an existing mark is changed in place.
  if (Attributes::Mark* mark = attributes.Find(iKey)) {
    mark->value = iValue;
  } else {
    attributes.Add({iKey, iValue});
  }
}

const ZIMAttributeValue* ZIMGeometry::GetAttribute(int iKey) const {
  const Attributes::Mark* mark = _Attributes ? _Attributes->Find(iKey) : nullptr;
  return mark ? &mark->value : nullptr;
}

void ZIMGeometry::RemoveAttribute(int iKey) {
  // Attributes::Remove needs the mark to exist. Passing this test also proves that _Attributes is
  // not null.
  if (!GetAttribute(iKey)) return;
  _Attributes->Remove(iKey);
  // Left on the cells of an operator's input, these small blocks would keep the memory that it freed in pieces.
  if (_Attributes->IsEmpty()) DropAttributes();
}

void ZIMGeometry::PutAttribute(std::unique_ptr<ZIMQRXAttribute> iAttribute) {
  if (iAttribute) OwnAttributes().objects.push_back(std::move(iAttribute));
}

ZIMQRXAttribute* ZIMGeometry::GetAttribute(const ZIMQRXAttrId& iId) const {
  const std::vector<ZIMQRXAttribute*> found = GetAttributes(iId);
  return found.empty() ? nullptr : found.front();
}

std::vector<ZIMQRXAttribute*> ZIMGeometry::GetAttributes(const ZIMQRXAttrId& iId) const {
  std::vector<ZIMQRXAttribute*> found;
  if (!_Attributes) return found;
  for (const auto& attribute : _Attributes->objects) {
    // Matches come in the order in which they were put, which is what makes the single lookup
    // return the earliest.
    if (attribute->GetId().IsAKindOf(iId)) found.push_back(attribute.get());
  }
  return found;
}

void ZIMGeometry::RemoveAttribute(ZIMQRXAttribute* iAttribute) {
  if (_Attributes) std::erase_if(_Attributes->objects, [&](const auto& iOwned) { return iOwned.get() == iAttribute; });
}

void ZIMGeometry::MoveAttributesTo(ZIMGeometry* ioTarget) {
  // Moving to itself would append to the vector being read.
  if (!_Attributes || !ioTarget || ioTarget == this) return;
  std::ranges::move(_Attributes->objects, std::back_inserter(ioTarget->OwnAttributes().objects));
  // The moved pointers are null but still counted as items; GetAttributes would dereference them
  // if they stayed.
  _Attributes->objects.clear();
}
