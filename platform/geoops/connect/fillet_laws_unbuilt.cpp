// Operations that are declared but not written yet: the chamfer law.

#include "base/faults.h"
#include "geoops/connect/ZIMChamferTool.h"
#include "geoops/connect/ZIMSectionSystem.h"

ZIMConnectToolType ZIMChamferTool::GetType() const { ZIM_NOT_BUILT(); }
std::unique_ptr<ZIMConnectTool> ZIMChamferTool::Clone() const { ZIM_NOT_BUILT(); }
std::unique_ptr<ZIMSectionSystem> ZIMChamferTool::CreateSystem(std::vector<ZIMConnectInput>) const { ZIM_NOT_BUILT(); }
