#include "healing/model/ZIMTopOpObject.h"

#include <atomic>

#include "healing/model/ZIMTopHealContainer.h"

ZIMTopOpObject::ZIMTopOpObject(ZIMTopOpContainer* iContainer, ZIMTopOpType iType) {
  static std::atomic<ZIMULONG32> lastTag = 0;
  ZIM_RETURN_IF_NULL(iContainer && iContainer->GetBody());
  _ObjectTag = ++lastTag;
  _Container = iContainer;
  _Body = iContainer->GetBody();
  _TypeCode = iType;
}

ZIMTopHealContainer* ZIMTopOpObject::GetHealContainer() const {
  return IsKind(ZIMTopOpKind::kModel) ? nullptr : static_cast<ZIMTopHealContainer*>(_Container);
}

ZIMGeoFactory* ZIMTopOpObject::GetFactory() const {
  ZIM_RETURN_IF_NULL(_Container, nullptr);
  return _Container->GetFactory();
}

const ZIMTopData* ZIMTopOpObject::GetTopData() const {
  ZIM_RETURN_IF_NULL(_Container, nullptr);
  return _Container->GetTopData();
}

ZIMSoftwareConfiguration* ZIMTopOpObject::GetSoftwareConfiguration() const {
  ZIM_RETURN_IF_NULL(_Container, nullptr);
  return _Container->GetSoftwareConfiguration();
}

double ZIMTopOpObject::GetResolution() const {
  ZIM_RETURN_IF_NULL(_Container, 0);
  return _Container->GetResolution();
}

double ZIMTopOpObject::GetAngularTolerance() const {
  ZIM_RETURN_IF_NULL(_Container, 0);
  return _Container->GetAngularTolerance();
}

double ZIMTopOpObject::GetTolerance() const {
  ZIM_RETURN_IF_NULL(_Container, 0);
  return _Container->GetTolerance();
}

int ZIMTopOpObject::GetDebugLevel() const {
  ZIM_RETURN_IF_NULL(_Container, 0);
  return _Container->GetDebugLevel();
}

std::filesystem::path ZIMTopOpObject::GetDebugOutput() const {
  ZIM_RETURN_IF_NULL(_Container, {});
  return _Container->GetDebugOutput();
}
