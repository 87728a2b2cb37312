/*
 * Hands out one identifier for each class name from a registry behind a mutex, so classes can be
 * compared by address and kinship found by walking up the parents.
 */
#include "geometry/ZIMQRXAttribute.h"

#include <functional>
#include <map>
#include <mutex>

#include "base/ZIMQRXOutput.h"

const ZIMQRXAttrId& ZIMQRXAttrId::SecureInit(std::string_view iClassName, std::string_view, const ZIMQRXAttrId* iParent,
                                             Creator iCreator) {
  static std::mutex mutex;
  // Never destroyed: attributes of a static factory may ask for their identifier at exit.
  static auto& registry = *new std::map<std::string, const ZIMQRXAttrId*, std::less<>>;

  const std::scoped_lock lock(mutex);
  // An unknown name is entered as null and filled at once. For a known name the parent and creator
  // passed now are ignored: the first registration stands.
  const ZIMQRXAttrId*& id = registry[std::string(iClassName)];
  if (!id) id = new ZIMQRXAttrId(iClassName, iParent, iCreator);
  return *id;
}

bool ZIMQRXAttrId::IsAKindOf(const ZIMQRXAttrId& iOther) const {
  return this == &iOther || (_Parent && _Parent->IsAKindOf(iOther));
}

std::unique_ptr<ZIMQRXAttribute> ZIMQRXAttrId::Create() const { return _Creator ? _Creator() : nullptr; }

const ZIMQRXAttrId& ZIMQRXAttribute::GetBaseId() {
  static const ZIMQRXAttrId& id = ZIMQRXAttrId::SecureInit("ZIMQRXAttribute", "NoAppDef", nullptr, nullptr);
  return id;
}

void ZIMQRXAttribute::Dump(ZIMQRXOutput& ioOutput) const { ioOutput << GetId().GetClassName(); }
