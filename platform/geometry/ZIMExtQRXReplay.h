#pragma once

#include <memory>
#include <string>

#include "base/ZIMBaseUnknown.h"
#include "base/ZIMList.h"

class ZIMQRXOperator;
class ZIMQRXStream;

/// Rebuilds an operator from its record, or answers null. The caller owns the answer. A library registers one for each
/// operator id (ZIMRegisterFunction), with exactly this signature, under the name "ZIMLoad" followed by the id.
using ZIMOperatorLoader = ZIMQRXOperator*(ZIMQRXStream&);

/// A replay factory: it knows which operators a library can rebuild from their records.
class ZIMExtQRXReplay : public ZIMBaseUnknown {
 public:
  /// Makes a factory the stream's associated one until the end of the scope.
  class Association {
   public:
    Association(ZIMExtQRXReplay& iReplay, ZIMQRXStream& ioStream);
    Association(const Association&) = delete;
    Association& operator=(const Association&) = delete;
    ~Association();

   private:
    ZIMQRXStream& _Stream;
    ZIMExtQRXReplay* _Previous;
  };

  static const ZIMMetaClass* MetaObject();
  const ZIMMetaClass* GetMetaObject() const override { return MetaObject(); }

  /// Appends the operator ids, and answers 0. The base has none.
  virtual long GetAvailableOperators(ZIMListValZIMString& ioIds);
  /// The library under whose name the operator's loader is registered.
  virtual void GetSharedlibOfOperator(const char* iId, std::string& oLibrary);

  /// Calls the operator's loader on the stream, which stands after the record's heading and meanwhile has this factory
  /// associated. Null when there is no loader or it refuses the record. The record's level is read by no loader.
  std::unique_ptr<ZIMQRXOperator> MakeOperator(const char* iId, ZIMQRXStream& ioStream, short iLevel, short iVersion);

  /// The version of the record last given to MakeOperator, for loaders that read several versions.
  short GetRecordVersion() const { return _RecordVersion; }

 private:
  short _RecordVersion = 0;
};
