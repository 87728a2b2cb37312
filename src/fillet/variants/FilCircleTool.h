#pragma once

#include "fillet/blend/ZIMBlendTool.h"
#include "geoops/connect/ZIMVariableCircleFilletTool.h"

class FilVarMacroTool;

/// The tool of one section of a variable fillet along an external spine: it holds the circle law in the spine's normal
/// planes, on the spine, the edge's curve, the chain's law and the edge's mapping, and makes the empty sections.
class FilCircleTool : public ZIMBlendTool {
 public:
  ZIM_POOLED_ALLOCATION(FilCircleTool);

  /// Conic when the macro tool's section is; a null macro tool is reported, and the section stays circular.
  FilCircleTool(ZIMCurve* iSpine, ZIMCurve* iCurve, ZIMLaw* iLaw, ZIMLaw* iMapping, FilVarMacroTool* iMacroTool,
                ZIMBody* iCreationBody, const ZIMListPtrZIMBody& iSupportBodies,
                const ZIMListPtrZIMDomain& iSupportDomains);
  FilCircleTool(const FilCircleTool&) = delete;
  ~FilCircleTool() override;

  /// A FilVarNuplet of the macro tool's supports; the caller's.
  ZIMTopRibNuplet* CreateNuplet() override;
  /// True; a missing macro tool is reported.
  bool DoBoxesIntersect(const ZIMListPtrZIMTopRibSupport& iSupports) override;
  ZIMConnectTool* GetConnectTool() override { return &_SectionLaw; }

 private:
  ZIMVariableCircleFilletTool _SectionLaw;
};
