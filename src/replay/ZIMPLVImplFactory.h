#pragma once

#include <string>

#include "base/ZIMQRXVirtual.h"
#include "geometry/ZIMExtQRXReplay.h"

/// The names under which the library's operators are recorded. Each has a loader, "ZIMLoad" followed by the name.
inline constexpr const char* kTopParallelId = "TopParallel";
inline constexpr const char* kTopCornerBiTgtRadId = "TopCornerBiTgtRad";
inline constexpr const char* kGenHealId = "GenHeal";
inline constexpr const char* kTopHealId = "TopHeal";
inline constexpr const char* kFlexibleBRepId = "FlexibleBRep";

/// The library's replay factory.
class ZIMPLVImplFactory final : public ZIMExtQRXReplay {
 public:
  ZIM_POOLED_ALLOCATION(ZIMPLVImplFactory);

  static const ZIMMetaClass* MetaObject();
  static const char* ClassName() { return MetaObject()->IsA(); }
  const ZIMMetaClass* GetMetaObject() const override { return MetaObject(); }

  /// What an operator answers to `IsRecordable`: a new factory, which the caller releases.
  static ZIMExtQRXReplay* CreateForRecord(short& oLevel, short& oVersion, short iVersion = 1);

  long GetAvailableOperators(ZIMListValZIMString& ioIds) override;
  /// "ZIMPLVImpl", whatever the id.
  void GetSharedlibOfOperator(const char* iId, std::string& oLibrary) override;
};

/// Makes the factory for those who know it by name only (`ZIMQueryDictionary`).
class ZIMPLVImplFactoryCreate final : public ZIMICreateInstance {
 public:
  static const ZIMMetaClass* MetaObject();
  const ZIMMetaClass* GetMetaObject() const override { return MetaObject(); }
  static ZIMBaseUnknown* CreateItself();

  /// Stores a new `ZIMPLVImplFactory`, as a pointer to its base `ZIMExtQRXReplay`.
  long CreateInstance(void** oInstance) override;
};

extern "C" {
/// The maker that the dictionary holds for the factory's name.
ZIMBaseUnknown* CreateTIEZIMICreateInstanceZIMPLVImplFactoryCreate();
/// Marks the module as a library of operators.
extern const ZIMLONG32 ZIMQRXLibrary;
}
