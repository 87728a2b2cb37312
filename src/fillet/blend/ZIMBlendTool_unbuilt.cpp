// Operations that are declared but not written yet: the blend tool.

#include "base/faults.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendTool.h"

// The base is constructed from the four arguments before the body runs, so ZIM_NOT_BUILT() is
// reached with a complete base part.
ZIMBlendTool::ZIMBlendTool(ZIMBlendMacroTool* iMacroTool, ZIMBody* iBody, const ZIMListPtrZIMBody& iSupportBodies,
                           const ZIMListPtrZIMDomain& iDomains)
    : ZIMTopRibTool(iMacroTool, iBody, iSupportBodies, iDomains) {
  ZIM_NOT_BUILT();
}
// Hands only the base's four values on; the members of the blend tool itself start from the
// defaults in their declarations.
ZIMBlendTool::ZIMBlendTool(const ZIMBlendTool& iOther)
    : ZIMTopRibTool(iOther._MacroTool, iOther._Body, iOther._SupportBodies, iOther._SupportDomains) {
  ZIM_NOT_BUILT();
}
ZIMBlendTool::~ZIMBlendTool() { ZIM_NOT_BUILT(); }
void ZIMBlendTool::Clear() { ZIM_NOT_BUILT(); }

// The bodies that should give a value have no return statement. They rely on ZIM_NOT_BUILT() not
// coming back, since running off the end of such a function is undefined.
ZIMBlendMacroTool* ZIMBlendTool::GetBlendMacroTool() const { ZIM_NOT_BUILT(); }
void ZIMBlendTool::GetMacroEdge(ZIMListPtrZIMEdge&, ZIMRawCollint&) const { ZIM_NOT_BUILT(); }
ZIMEdgeRibbon* ZIMBlendTool::GetSA() const { ZIM_NOT_BUILT(); }
bool ZIMBlendTool::HasKeepEdge(ZIMEdge*, bool*, bool*) const { ZIM_NOT_BUILT(); }

// The connect arrives by value, so the caller has already given it up when the body starts.
void ZIMBlendTool::SaveConnect(std::unique_ptr<ZIMConnect>) { ZIM_NOT_BUILT(); }
ZIMConnect* ZIMBlendTool::GetConnect() const { ZIM_NOT_BUILT(); }

ZIMBlendGeoNuplet* ZIMBlendTool::CreateGeoNuplet(ZIMConnectPiece*, ZIMGeoFactory*) { ZIM_NOT_BUILT(); }
ZIMTopRibGeoNuplet* ZIMBlendTool::CloneGeoNuplet(ZIMTopRibGeoNuplet*) { ZIM_NOT_BUILT(); }

void ZIMBlendTool::SetPrevNuplet(ZIMTopRibNuplet*) { ZIM_NOT_BUILT(); }
bool ZIMBlendTool::MustCreateExtraNuplet() { ZIM_NOT_BUILT(); }
bool ZIMBlendTool::BuildContacts(ZIMTopRibNuplet*, ZIMTopRibNuplet*, int, ZIMSupContacts&) { ZIM_NOT_BUILT(); }

// The default arguments stand in the class declaration alone and must not be repeated here.
ZIMListPtrZIMCell* ZIMBlendTool::GetCommonCells(ZIMCell*, ZIMCell*, ZIMBody*, ZIMDomain*, ZIMBody*, ZIMDomain*) {
  ZIM_NOT_BUILT();
}

void ZIMBlendTool::PointedBlend_SetNewPoint(const ZIMConnectPoint*, ZIMVertex*, ZIMVertex*, ZIMEdge*) {
  ZIM_NOT_BUILT();
}
const ZIMConnectPoint* ZIMBlendTool::PointedBlend_GetNewPoint(ZIMVertex**, ZIMVertex**, ZIMEdge**) const {
  ZIM_NOT_BUILT();
}
