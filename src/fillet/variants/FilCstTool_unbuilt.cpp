// Operations that are declared but not written yet: the chamfer's tool.

#include "base/faults.h"
#include "fillet/variants/FilCstTool.h"
#include "geoops/connect/ZIMConnectTool.h"

FilCstTool::FilCstTool(const std::array<double, 2>*, ChamferMacroTool*, ZIMBody* iCreationBody,
                       const ZIMListPtrZIMBody& iSupportBodies, const ZIMListPtrZIMDomain& iSupportDomains)
    : ZIMBlendTool(nullptr, iCreationBody, iSupportBodies, iSupportDomains) {
  ZIM_NOT_BUILT();
}
