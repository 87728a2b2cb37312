// Operations that are declared but not written yet: the variable fillet macro tool.

#include "base/faults.h"
#include "fillet/variants/FilVarMacroTool.h"

FilVarMacroTool::FilVarMacroTool(ZIMSoftwareConfiguration* iConfig, int, ZIMEdgeFilletRibbon* iLawSource,
                                 ZIMFilletRadiusType iRadiusType, ZIMBody*, const ZIMListPtrZIMBody*,
                                 const ZIMListPtrZIMDomain*, const ZIMRawCollint*, ZIMBlendTopOp*)
    : FilMacroTool(iConfig), _RadiusType(iRadiusType), _LawSource(iLawSource) {
  ZIM_NOT_BUILT();
}
FilVarMacroTool::~FilVarMacroTool() { ZIM_NOT_BUILT(); }
void FilVarMacroTool::SetPosRolling(int, int) { ZIM_NOT_BUILT(); }
void FilVarMacroTool::SetPosGuide(int, int) { ZIM_NOT_BUILT(); }
int FilVarMacroTool::GetPosRolling(int) const { ZIM_NOT_BUILT(); }
int FilVarMacroTool::GetPosGuide(int) const { ZIM_NOT_BUILT(); }
int FilVarMacroTool::GetNbRollingSupp() const { ZIM_NOT_BUILT(); }
int FilVarMacroTool::GetNbGuideSupp() const { ZIM_NOT_BUILT(); }
int FilVarMacroTool::GetSupportType(int) const { ZIM_NOT_BUILT(); }
int FilVarMacroTool::GetNbSurface() const { ZIM_NOT_BUILT(); }
void FilVarMacroTool::GetSurfBrdr(int, int&, int&) const { ZIM_NOT_BUILT(); }
ZIMTopRibTool* FilVarMacroTool::GetTool(const ZIMListPtrZIMTopRibSupport&) { ZIM_NOT_BUILT(); }
ZIMEdgeRibbon* FilVarMacroTool::GetSA() const { ZIM_NOT_BUILT(); }
int FilVarMacroTool::GetBlendType() const { ZIM_NOT_BUILT(); }
int FilVarMacroTool::GetEdgeSharpness(int) const { ZIM_NOT_BUILT(); }
bool FilVarMacroTool::ShouldExtrapolShortRibbon() { ZIM_NOT_BUILT(); }
int FilVarMacroTool::GetG1CheckMode() const { ZIM_NOT_BUILT(); }
