#pragma once

#include <string>

#include "base/ZIMError.h"
#include "base/ZIMQRXVirtual.h"

class ZIMExtQRXReplay;
class ZIMQRXOutput;
class ZIMQRXStream;

/// Warning modes.
inline constexpr int kDropWarnings = 0;
inline constexpr int kCollectWarnings = 701;

/// Base of the operators: built on their input, run once, then asked for their result.
class ZIMQRXOperator : public ZIMQRXVirtual {
 public:
  ZIMQRXOperator() = default;
  ZIMQRXOperator(const ZIMQRXOperator&) = delete;
  ZIMQRXOperator& operator=(const ZIMQRXOperator&) = delete;

  /// Calls RunOperator. 0 is success; errors pass through.
  virtual int Run();
  /// The work itself. An operator overrides this or Run: the base's is a fatal error.
  virtual int RunOperator();

  /// The name under which the operator is recorded; empty by default.
  virtual const char* GetOperatorId();
  virtual void Dump(ZIMQRXOutput& ioOut);
  /// 0 when the input can be used.
  virtual int CheckInput();
  virtual bool AdditionalCheckOutput(ZIMQRXOutput& ioOut);

  // Recording

  /// A new replay factory, which the caller releases; null, the default, when the operator cannot be recorded.
  virtual ZIMExtQRXReplay* IsRecordable(short& oLevel, short& oVersion);
  /// Declares the bodies and objects that a record must hold.
  virtual void RequireDefinitionOfInputAndOutputObjects();
  virtual void WriteInput(ZIMQRXStream& ioStream);

  // Warnings, which are dropped unless the mode is kCollectWarnings

  void SetWarningMode(int iMode) { _WarningMode = iMode; }
  int GetWarningMode() const { return _WarningMode; }
  void AppendWarning(const ZIMQRXDiagnosis& iWarning);
  const ZIMListPtrZIMQRXDiagnosis& GetWarnings() const { return _Warnings; }

 private:
  friend bool ZIMRecordOperator(ZIMQRXOperator&, ZIMQRXStream&);

  int _WarningMode = kDropWarnings;
  ZIMListPtrZIMQRXDiagnosis _Warnings;
  bool _HasDefinedObjects = false;
};

/// Writes the record of an operator that has not run yet: its heading, then its input.
/// Answers false, and writes nothing, when the operator cannot be recorded.
bool ZIMRecordOperator(ZIMQRXOperator& ioOperator, ZIMQRXStream& ioStream);

/// What a record starts with.
struct ZIMRecordHeading {
  std::string operatorId;
  short level = 0;
  short version = 0;

  void Write(ZIMQRXStream& ioStream) const;
  /// Leaves the stream where a loader expects it; false when it holds no heading.
  bool Read(ZIMQRXStream& ioStream);
};
