#pragma once

#include <atomic>
#include <string>
#include <string_view>

// The object model: the least that lets an object be created by name.

enum class ZIMTypeOfClass { kImplementation = 1, kExtension = 3, kTie = 6 };

/// Describes a class at run time. Get one from fct_RetrieveMetaObject.
class ZIMMetaClass {
 public:
  ZIMMetaClass(std::string_view iName, ZIMTypeOfClass iKind, const ZIMMetaClass* iBase, std::string_view iLateType)
      : _Name(iName), _Kind(iKind), _Base(iBase), _LateType(iLateType) {}

  const char* IsA() const { return _Name.c_str(); }
  /// True for the class itself and each of its bases.
  bool IsAKindOf(std::string_view iName) const { return iName == _Name || (_Base && _Base->IsAKindOf(iName)); }
  ZIMTypeOfClass GetTypeOfClass() const { return _Kind; }
  /// The name under which an extension is asked for.
  const char* GetLateType() const { return _LateType.c_str(); }

 private:
  std::string _Name;
  ZIMTypeOfClass _Kind;
  const ZIMMetaClass* _Base;
  std::string _LateType;
};

/// The one meta-class of that name, made at the first call and never freed. The framework that declares the class is
/// named for the reader of the call; the meta-class does not keep it.
const ZIMMetaClass* fct_RetrieveMetaObject(std::string_view iName, ZIMTypeOfClass iKind, const ZIMMetaClass* iBase,
                                           std::string_view iLateType = {}, std::string_view iFramework = {});

/// A reference-counted object that knows its class. The count starts at 1.
class ZIMBaseUnknown {
 public:
  ZIMBaseUnknown() = default;
  ZIMBaseUnknown(const ZIMBaseUnknown&) = delete;
  ZIMBaseUnknown& operator=(const ZIMBaseUnknown&) = delete;
  virtual ~ZIMBaseUnknown() = default;

  /// Both answer the new count; at 0 the object is deleted.
  unsigned AddRef() { return ++_References; }
  unsigned Release();

  static const ZIMMetaClass* MetaObject();
  virtual const ZIMMetaClass* GetMetaObject() const { return MetaObject(); }
  const char* IsA() const { return GetMetaObject()->IsA(); }
  bool IsAKindOf(std::string_view iName) const { return GetMetaObject()->IsAKindOf(iName); }

 private:
  std::atomic<unsigned> _References = 1;
};

/// The deleter of a std::unique_ptr that holds one reference.
struct ZIMReleaser {
  void operator()(ZIMBaseUnknown* iObject) const { iObject->Release(); }
};

/// The interface of an object that makes others.
class ZIMICreateInstance : public ZIMBaseUnknown {
 public:
  static const ZIMMetaClass* MetaObject();
  const ZIMMetaClass* GetMetaObject() const override { return MetaObject(); }

  /// Answers 0. The base makes nothing, and gives null.
  virtual long CreateInstance(void** oInstance);
};

/// A static object that registers a maker under an extension's late type and an interface.
class ZIMFillDictionary {
 public:
  ZIMFillDictionary(const ZIMMetaClass* iExtension, const ZIMMetaClass* iInterface, ZIMBaseUnknown* (*iMaker)());
};

/// Calls the registered maker, or answers null. The caller releases the answer.
ZIMBaseUnknown* ZIMQueryDictionary(std::string_view iLateType, std::string_view iInterface);
