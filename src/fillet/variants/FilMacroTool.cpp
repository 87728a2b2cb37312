/*
 * Holds the section shape of a fillet and hands the support set-up on to the ribbon macro tool
 * base.
 */
#include "fillet/variants/FilMacroTool.h"

#include "frame/ZIMBlendTopOp.h"

FilMacroTool::FilMacroTool(ZIMSoftwareConfiguration* iConfig) : ZIMBlendMacroTool(iConfig) {}

FilMacroTool::~FilMacroTool() = default;

void FilMacroTool::Set(ZIMBody* iCreationBody, int iNbSupports, const ZIMListPtrZIMBody* iSupportBodies,
                       const ZIMListPtrZIMDomain* iSupportDomains, const ZIMRawCollint* iOrientations,
                       const ZIMRawCollint* iDuplicationFlags, ZIMBlendTopOp* iBlendTopOp) {
  // The qualified name matters: a plain Set with these arguments would call this function again
  // without end.
  ZIMTopRibMacroTool::Set(iCreationBody, iNbSupports, iSupportBodies, iSupportDomains, iOrientations, iDuplicationFlags,
                          iBlendTopOp);
}

// Both values are stored as given, so a circular section keeps its conic parameter too.
void FilMacroTool::SetSectionType(int iType, double iConicParameter) {
  _SectionType = iType;
  _ConicParameter = iConicParameter;
}
