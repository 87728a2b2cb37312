#pragma once

#include <optional>

#include "base/ZIMQRXOutput.h"
#include "healing/model/healing_types.h"

/// Where a dump goes: nowhere at level 0, to the trace stream up to 9, and from 10 on to the container's debug file.
class DumpOutput {
 public:
  static constexpr int kFileLevel = 10;

  DumpOutput(const ZIMTopOpContainer* iContainer, int iLevel);
  DumpOutput(const ZIMTopOpObject& iObject, int iLevel);

  bool IsOn() const { return _IsOn; }
  bool IsInFile() const { return _File.has_value(); }
  ZIMQRXOutput& Get() const { return _File ? *_File : ZIMQRXOutput::GetOut(); }

  /// The short dump of the object, or the texts when it is null.
  template <class Object, class... Texts>
  void PutShort(const Object* iObject, const Texts&... iWhenNull) const {
    Get() << std::flush;  // The object may open the same file.
    if (iObject) return iObject->DumpShort();
    (Get() << ... << iWhenNull);
  }

  template <class Object>
  void PutShorts(const ZIMList<Object*>& iObjects, const char* iName) const {
    for (int i = 1; i <= iObjects.Size(); ++i)
      PutShort(iObjects[i], "\n  ************* Fatal : ", iName, "[", i, "] = NULL");
  }

 private:
  mutable std::optional<ZIMQRXOutput> _File;
  bool _IsOn = false;
};

inline const char* TrueOrFalse(bool iValue) { return iValue ? "TRUE" : "FALSE"; }

/// -1 for an answer that is not known yet.
inline int DumpedValue(std::optional<bool> iAnswer) { return iAnswer ? *iAnswer : -1; }

const char* GetCellTypeName(ZIMTopHealCellType iType);
