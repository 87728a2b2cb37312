#pragma once

#include <filesystem>

#include "base/ZIMQRXVirtual.h"
#include "healing/model/healing_types.h"

/// Base of the objects of a shell's adjacency model. Its container owns it, and supplies its environment.
///
/// Throughout the model, inconsistent topology and misuse throw "TopOpIntBadTopology"; a null is reported to
/// `ZIMQRXnull` and gets a neutral answer.
class ZIMTopOpObject : public ZIMQRXVirtual {
 public:
  ZIMTopOpObject(const ZIMTopOpObject&) = delete;
  ZIMTopOpObject& operator=(const ZIMTopOpObject&) = delete;

  /// From 1, unique in the process.
  ZIMULONG32 GetObjectTag() const { return _ObjectTag; }
  bool IsType(ZIMTopOpType iType) const { return _TypeCode == iType; }
  bool IsKind(ZIMTopOpKind iKind) const { return _Kind == iKind; }

  ZIMTopOpContainer* GetContainer() const { return _Container; }
  /// Null unless this is a heal object.
  ZIMTopHealContainer* GetHealContainer() const;
  ZIMBody* GetBody() const { return _Body; }
  virtual ZIMShell* GetShell() const { return nullptr; }

  ZIMGeoFactory* GetFactory() const;
  const ZIMTopData* GetTopData() const;
  ZIMSoftwareConfiguration* GetSoftwareConfiguration() const;
  double GetResolution() const;
  double GetAngularTolerance() const;
  double GetTolerance() const;
  virtual int GetDebugLevel() const;
  std::filesystem::path GetDebugOutput() const;

 protected:
  ZIMTopOpObject(ZIMTopOpContainer* iContainer, ZIMTopOpType iType);

  ZIMTopOpKind _Kind = ZIMTopOpKind::kModel;
  /// The debug level at the last full dump. Short dumps go by it.
  int _DumpLevel = 0;

 private:
  ZIMULONG32 _ObjectTag = 0;
  ZIMTopOpContainer* _Container = nullptr;
  ZIMBody* _Body = nullptr;
  ZIMTopOpType _TypeCode = ZIMTopOpType::kNone;
};
