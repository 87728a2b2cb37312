/*
 * Sets up the circle law of one variable-fillet section, switching it to a conic when the macro
 * tool asks for one, and sizes new sections by the macro tool's number of supports.
 */
#include "fillet/variants/FilCircleTool.h"

#include "base/faults.h"
#include "fillet/variants/FilVarMacroTool.h"
#include "fillet/variants/FilVarNuplet.h"

FilCircleTool::FilCircleTool(ZIMCurve* iSpine, ZIMCurve* iCurve, ZIMLaw* iLaw, ZIMLaw* iMapping,
                             FilVarMacroTool* iMacroTool, ZIMBody* iCreationBody,
                             const ZIMListPtrZIMBody& iSupportBodies, const ZIMListPtrZIMDomain& iSupportDomains)
    : ZIMBlendTool(iMacroTool, iCreationBody, iSupportBodies, iSupportDomains),
      _SectionLaw(iSpine, iCurve, iLaw, iMapping) {
  // Reached after the base and the law are built, so a null macro tool skips only the conic
  // switch.
  ZIM_RETURN_IF_NULL(iMacroTool);
  if (iMacroTool->GetSectionType() == FilMacroTool::kConicSection)
    _SectionLaw.SetConicalSection(iMacroTool->GetConicParameter());
}

FilCircleTool::~FilCircleTool() = default;

ZIMTopRibNuplet* FilCircleTool::CreateNuplet() {
  const ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, nullptr);
  return new FilVarNuplet(macroTool->GetNbSupports());
}

// Both paths answer true, so boxes never rule out a pair of supports here.
bool FilCircleTool::DoBoxesIntersect(const ZIMListPtrZIMTopRibSupport&) {
  ZIM_RETURN_IF_NULL(GetBlendMacroTool(), true);
  return true;
}
