/*
 * Keeps two process-wide maps behind the object model: the meta-classes by name, and the makers by
 * late type and interface. A ZIMFillDictionary enters a maker under the names that its two
 * meta-classes give, and ZIMQueryDictionary finds it by the same names and calls it.
 */
#include "base/ZIMBaseUnknown.h"

#include <map>
#include <utility>

#include "base/ZIMProcessWide.h"
#include "base/faults.h"

namespace {

using MetaClasses = std::map<std::string, ZIMMetaClass>;
using Maker = ZIMBaseUnknown* (*)();
/// By late type and interface.
using Dictionary = std::map<std::pair<std::string, std::string>, Maker>;

}  // namespace

const ZIMMetaClass* fct_RetrieveMetaObject(std::string_view iName, ZIMTypeOfClass iKind, const ZIMMetaClass* iBase,
                                           std::string_view iLateType, std::string_view /*iFramework*/) {
  return ZIMProcessWide<MetaClasses>::With([&](MetaClasses& classes) {
    // The first call for a name decides its kind, base and late type; later calls get that entry,
    // whatever they pass. Entries of a std::map do not move, so the address stays valid as others
    // are added.
    return &classes.try_emplace(std::string(iName), iName, iKind, iBase, iLateType).first->second;
  });
}

unsigned ZIMBaseUnknown::Release() {
  // The count is copied, because the member is gone once the object is deleted.
  const unsigned left = --_References;
  if (left == 0) delete this;
  return left;
}

const ZIMMetaClass* ZIMBaseUnknown::MetaObject() {
  return fct_RetrieveMetaObject("ZIMBaseUnknown", ZIMTypeOfClass::kImplementation, nullptr);
}

const ZIMMetaClass* ZIMICreateInstance::MetaObject() {
  return fct_RetrieveMetaObject("ZIMICreateInstance", ZIMTypeOfClass::kTie, ZIMBaseUnknown::MetaObject());
}

long ZIMICreateInstance::CreateInstance(void** oInstance) {
  if (oInstance) *oInstance = nullptr;
  return 0;
}

ZIMFillDictionary::ZIMFillDictionary(const ZIMMetaClass* iExtension, const ZIMMetaClass* iInterface, Maker iMaker) {
  ZIM_ASSERT(iExtension && iInterface);
  ZIMProcessWide<Dictionary>::With([&](Dictionary& makers) {
    // A second maker for the same pair replaces the first.
    makers[{iExtension->GetLateType(), iInterface->IsA()}] = iMaker;
  });
}

ZIMBaseUnknown* ZIMQueryDictionary(std::string_view iLateType, std::string_view iInterface) {
  const Maker maker = ZIMProcessWide<Dictionary>::With([&](const Dictionary& makers) {
    const auto found = makers.find(Dictionary::key_type(iLateType, iInterface));
    return found == makers.end() ? nullptr : found->second;
  });
  // The maker runs after the access to the dictionary has ended, so it may itself query or
  // register.
  return maker ? maker() : nullptr;
}
