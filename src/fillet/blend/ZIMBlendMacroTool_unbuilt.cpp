// Operations that are declared but not written yet: the blend macro tool.

#include "base/faults.h"
#include "fillet/blend/ZIMBlendMacroTool.h"

// Only the configuration goes up to the base. This class's own fields take the initialisers of the
// class definition before the body runs: external spine 0, specification check on, both
// long-propagation switches off.
ZIMBlendMacroTool::ZIMBlendMacroTool(ZIMSoftwareConfiguration* iConfig) : ZIMTopRibMacroTool(iConfig) {
  ZIM_NOT_BUILT();
}
// The base is built from iOther's configuration alone, through the same constructor as a new tool
// and not through its copy constructor, so this initialiser passes nothing else of iOther to the
// base.
ZIMBlendMacroTool::ZIMBlendMacroTool(const ZIMBlendMacroTool& iOther)
    : ZIMTopRibMacroTool(iOther.GetSoftwareConfiguration()) {
  ZIM_NOT_BUILT();
}
// Like the other value-returning bodies below, this one has no return statement. ZIM_NOT_BUILT
// must therefore not come back to it, since running off the end of such a function is undefined
// behaviour.
ZIMBlendMacroTool& ZIMBlendMacroTool::operator=(const ZIMBlendMacroTool&) { ZIM_NOT_BUILT(); }
ZIMBlendMacroTool::~ZIMBlendMacroTool() { ZIM_NOT_BUILT(); }

void ZIMBlendMacroTool::SetBlendInit(ZIMRibInit*) { ZIM_NOT_BUILT(); }
ZIMEdgeRibbon* ZIMBlendMacroTool::GetSA() const { ZIM_NOT_BUILT(); }
void ZIMBlendMacroTool::GetMacroEdge(ZIMListPtrZIMEdge&, ZIMRawCollint&) const { ZIM_NOT_BUILT(); }
bool ZIMBlendMacroTool::IsVariable() const { ZIM_NOT_BUILT(); }
double ZIMBlendMacroTool::GetTolForMaxEdges() const { ZIM_NOT_BUILT(); }

int ZIMBlendMacroTool::GetSideToKeep(int) { ZIM_NOT_BUILT(); }
int ZIMBlendMacroTool::GetEdgeSharpnessOnSupport(int) const { ZIM_NOT_BUILT(); }

int ZIMBlendMacroTool::SaveConnect(std::unique_ptr<ZIMConnect>) { ZIM_NOT_BUILT(); }
ZIMConnect* ZIMBlendMacroTool::GetConnect(int) const { ZIM_NOT_BUILT(); }

bool ZIMBlendMacroTool::HasKeepEdge(ZIMEdge*, bool*, bool*, int*) const { ZIM_NOT_BUILT(); }
bool ZIMBlendMacroTool::AddSameConvexityKeepEdge(ZIMEdge*) { ZIM_NOT_BUILT(); }

std::vector<ZIMBlendMacroTool::ScarEntry> ZIMBlendMacroTool::ComputeNumScars() const { ZIM_NOT_BUILT(); }
std::vector<ZIMBlendMacroTool::ScarEntry> ZIMBlendMacroTool::GetNumScarFromSupport(int) const { ZIM_NOT_BUILT(); }
int ZIMBlendMacroTool::GetNumScarFromSupport(int, int) const { ZIM_NOT_BUILT(); }

bool ZIMBlendMacroTool::ShouldBeLongPropagated() { ZIM_NOT_BUILT(); }
bool ZIMBlendMacroTool::GetLookForEdgesOnFacesOnSupportSurfaceActivated(ZIMFace*) { ZIM_NOT_BUILT(); }
bool ZIMBlendMacroTool::ShouldExtandGeoLimits(ZIMFace*, int) { ZIM_NOT_BUILT(); }
