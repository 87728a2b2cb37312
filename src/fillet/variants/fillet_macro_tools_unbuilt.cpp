// Operations that are declared but not written yet: the fillet macro tools and the duplication flags.

#include "base/faults.h"
#include "fillet/variants/FilCstMacroTool.h"
#include "fillet/variants/FilVarMacroTool.h"
#include "fillet/variants/fillet_support_flags.h"

FilMacroTool::FilMacroTool(ZIMSoftwareConfiguration* iConfig) : ZIMBlendMacroTool(iConfig) { ZIM_NOT_BUILT(); }
FilMacroTool::~FilMacroTool() { ZIM_NOT_BUILT(); }
void FilMacroTool::Set(ZIMBody*, int, const ZIMListPtrZIMBody*, const ZIMListPtrZIMDomain*, const ZIMRawCollint*,
                       const ZIMRawCollint*, ZIMBlendTopOp*) {
  ZIM_NOT_BUILT();
}
void FilMacroTool::SetSectionType(int, double) { ZIM_NOT_BUILT(); }

FilCstMacroTool::FilCstMacroTool(ZIMSoftwareConfiguration* iConfig) : FilMacroTool(iConfig) { ZIM_NOT_BUILT(); }
FilCstMacroTool::~FilCstMacroTool() { ZIM_NOT_BUILT(); }
void FilCstMacroTool::Set(double, ZIMFilletRadiusType, ZIMBody*, const ZIMListPtrZIMBody*, const ZIMListPtrZIMDomain*,
                          const ZIMRawCollint*, ZIMBlendTopOp*) {
  ZIM_NOT_BUILT();
}
int FilCstMacroTool::GetNbRollingSupp() const { ZIM_NOT_BUILT(); }
int FilCstMacroTool::GetNbGuideSupp() const { ZIM_NOT_BUILT(); }
int FilCstMacroTool::GetPosRolling(int) const { ZIM_NOT_BUILT(); }
int FilCstMacroTool::GetPosGuide(int) const { ZIM_NOT_BUILT(); }
int FilCstMacroTool::GetNbSurface() const { ZIM_NOT_BUILT(); }
void FilCstMacroTool::GetSurfBrdr(int, int&, int&) const { ZIM_NOT_BUILT(); }
ZIMTopRibTool* FilCstMacroTool::GetTool(const ZIMListPtrZIMTopRibSupport&) { ZIM_NOT_BUILT(); }
int FilCstMacroTool::GetBlendType() const { ZIM_NOT_BUILT(); }
int FilCstMacroTool::GetEdgeSharpness(int) const { ZIM_NOT_BUILT(); }
bool FilCstMacroTool::ShouldExtrapolShortRibbon() { ZIM_NOT_BUILT(); }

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

const ZIMRawCollint& VariableFilletSupportFlags() { ZIM_NOT_BUILT(); }
const ZIMRawCollint& HoldCurveSupportFlags() { ZIM_NOT_BUILT(); }
const ZIMRawCollint& TwoDistanceSupportFlags() { ZIM_NOT_BUILT(); }
const ZIMRawCollint& FaceFaceSupportFlags() { ZIM_NOT_BUILT(); }
