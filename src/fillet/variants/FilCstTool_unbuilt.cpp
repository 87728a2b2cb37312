// Operations that are declared but not written yet.

#include "fillet/variants/FilCstTool.h"

#include "base/faults.h"
#include "fillet/variants/FilCstMacroTool.h"
#include "geoops/connect/ZIMConnectTool.h"

FilCstTool::FilCstTool(double, FilCstMacroTool* iMacroTool, ZIMBody* iCreationBody,
                       const ZIMListPtrZIMBody& iSupportBodies, const ZIMListPtrZIMDomain& iSupportDomains)
    : ZIMBlendTool(iMacroTool, iCreationBody, iSupportBodies, iSupportDomains) {
  ZIM_NOT_BUILT();
}
FilCstTool::FilCstTool(const std::array<double, 2>*, ChamferMacroTool*, ZIMBody* iCreationBody,
                       const ZIMListPtrZIMBody& iSupportBodies, const ZIMListPtrZIMDomain& iSupportDomains)
    : ZIMBlendTool(nullptr, iCreationBody, iSupportBodies, iSupportDomains) {
  ZIM_NOT_BUILT();
}
FilCstTool::~FilCstTool() { ZIM_NOT_BUILT(); }
int FilCstTool::GetNbRollingSupp() const { ZIM_NOT_BUILT(); }
int FilCstTool::GetNbGuideSupp() const { ZIM_NOT_BUILT(); }
int FilCstTool::GetPosRolling(int) const { ZIM_NOT_BUILT(); }
int FilCstTool::GetPosGuide(int) const { ZIM_NOT_BUILT(); }
ZIMTopRibNuplet* FilCstTool::CreateNuplet() { ZIM_NOT_BUILT(); }
bool FilCstTool::DoBoxesIntersect(const ZIMListPtrZIMTopRibSupport&) { ZIM_NOT_BUILT(); }
ZIMConnectTool* FilCstTool::GetConnectTool() { ZIM_NOT_BUILT(); }
