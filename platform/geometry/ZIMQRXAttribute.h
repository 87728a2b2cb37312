#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/ZIMQRXVirtual.h"

class ZIMQRXAttribute;
class ZIMQRXOutput;

/// Identifies a class of attribute objects. There is one for each class name, so identifiers compare by address.
class ZIMQRXAttrId {
 public:
  using Creator = std::unique_ptr<ZIMQRXAttribute> (*)();

  /// The identifier of that class, registered by the first call. Safe in a static initialiser and from any thread. The
  /// application, the name of the registering library, is not kept: identifiers differ by class name alone.
  static const ZIMQRXAttrId& SecureInit(std::string_view iClassName, std::string_view iApplication,
                                        const ZIMQRXAttrId* iParent, Creator iCreator);
  ZIMQRXAttrId(const ZIMQRXAttrId&) = delete;
  ZIMQRXAttrId& operator=(const ZIMQRXAttrId&) = delete;

  const std::string& GetClassName() const { return _ClassName; }
  /// It is iOther, or descends from it.
  bool IsAKindOf(const ZIMQRXAttrId& iOther) const;
  /// A new attribute of the class; null when it has no creator.
  std::unique_ptr<ZIMQRXAttribute> Create() const;

 private:
  ZIMQRXAttrId(std::string_view iClassName, const ZIMQRXAttrId* iParent, Creator iCreator)
      : _ClassName(iClassName), _Parent(iParent), _Creator(iCreator) {}

  std::string _ClassName;
  const ZIMQRXAttrId* _Parent;
  Creator _Creator;
};

/// Data hung on a factory object, which owns it.
class ZIMQRXAttribute : public ZIMQRXVirtual {
 public:
  /// The identifier of this base class, the parent of the others.
  static const ZIMQRXAttrId& GetBaseId();

  virtual const ZIMQRXAttrId& GetId() const = 0;
  virtual bool IsPersistent() const { return false; }
  /// Whether the two say the same; by default, whether they are of one class.
  virtual bool Compare(const ZIMQRXAttribute& iOther) const { return &GetId() == &iOther.GetId(); }
  /// By default, writes the class name.
  virtual void Dump(ZIMQRXOutput& ioOutput) const;
};
