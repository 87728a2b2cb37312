// Operations that are declared but not written yet.

#include "relimitation/operator/ZIMPlanarRibMaker.h"

#include "base/faults.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"

// The initializer list copies what the caller gave before the body is entered. The two bodies and
// the domain are unnamed parameters, so nothing here keeps them. _EndingShellFunction starts as
// CreatePlanarShell, which makes a planar end the default for a maker that was given no other
// function.
ZIMPlanarRibMaker::ZIMPlanarRibMaker(ZIMSoftwareConfiguration* iConfig, ZIMRibTopOp* iRibTopOp, ZIMBody*, ZIMDomain*,
                                     int iSupportSide, ZIMBody*, const ZIMMathVector& iPlaneDirection,
                                     int iPropagationDirection, bool iMacroToolFlag)
    : _Config(iConfig),
      _SupportSide(iSupportSide),
      _PlaneDirection(iPlaneDirection),
      _EndingShellFunction(&CreatePlanarShell),
      _PropagationDirection(iPropagationDirection),
      _MacroToolFlag(iMacroToolFlag),
      _RibTopOp(iRibTopOp) {
  // The members above are already set when this line is reached. If it leaves by an exception, C++
  // destroys those members but doesn't run the destructor below.
  ZIM_NOT_BUILT();
}
ZIMPlanarRibMaker::~ZIMPlanarRibMaker() { ZIM_NOT_BUILT(); }
void ZIMPlanarRibMaker::SetInit(ZIMVertex*, ZIMFace*, ZIMCell*, ZIMCell*, int) { ZIM_NOT_BUILT(); }
void ZIMPlanarRibMaker::SetInit(const ZIMSupContact&, bool) { ZIM_NOT_BUILT(); }
void ZIMPlanarRibMaker::SetExit(const ZIMSupContact&) { ZIM_NOT_BUILT(); }
void ZIMPlanarRibMaker::SetExit(ZIMVertex*, ZIMFace*, ZIMCell*, ZIMCell*, int) { ZIM_NOT_BUILT(); }
void ZIMPlanarRibMaker::AppendExit(const ZIMSupContact&) { ZIM_NOT_BUILT(); }
void ZIMPlanarRibMaker::AddStoppingEdges(const ZIMListPtrZIMFace&, const ZIMListPtrZIMEdge&, const ZIMRawCollint&) {
  ZIM_NOT_BUILT();
}
void ZIMPlanarRibMaker::SetSecondDirection(const ZIMMathVector&) { ZIM_NOT_BUILT(); }
void ZIMPlanarRibMaker::SetEndingShellFunction(ZIMEndingShellFunction, void*, int) { ZIM_NOT_BUILT(); }
void ZIMPlanarRibMaker::SetEndingShell(ZIMShell*, ZIMFace*, const ZIMSurParam&, ZIMCell*, const ZIMMathVector&,
                                       ZIMFace*, bool) {
  ZIM_NOT_BUILT();
}
void ZIMPlanarRibMaker::SetPunchTypeRelimitation(ZIMFilletRlmPunch*) { ZIM_NOT_BUILT(); }
void ZIMPlanarRibMaker::Run(bool) { ZIM_NOT_BUILT(); }
// The return type hands the ribbon over by unique_ptr, so ownership goes to the caller. Like the
// other operations here that have a result, it has no return statement, so control must not come
// back from ZIM_NOT_BUILT.
std::unique_ptr<ZIMRlmRib> ZIMPlanarRibMaker::GetRib() { ZIM_NOT_BUILT(); }
bool ZIMPlanarRibMaker::WasExitReached(const ZIMSupContact*) const { ZIM_NOT_BUILT(); }
void ZIMPlanarRibMaker::Clean() { ZIM_NOT_BUILT(); }
bool ZIMPlanarRibMaker::LayDownExit(ZIMMacroPoint*, ZIMFace*&) { ZIM_NOT_BUILT(); }
void ZIMPlanarRibMaker::TrimRib() { ZIM_NOT_BUILT(); }

bool ZIMPlanarRibMaker::ComputePointAndNormal(ZIMSoftwareConfiguration*, ZIMVertex*, ZIMCell*&, ZIMCell*, ZIMFace*,
                                              ZIMBody*, ZIMMathPoint&, ZIMMathVector&) {
  ZIM_NOT_BUILT();
}
// The constructor takes the address of this function without a class qualifier, which C++ allows
// only for a static member. It must stay static, and its parameters must keep matching
// ZIMEndingShellFunction.
ZIMEndingShell ZIMPlanarRibMaker::CreatePlanarShell(ZIMSoftwareConfiguration*, void*, const ZIMMathPoint&,
                                                    const ZIMMathVector&, const ZIMMathVector&, int, bool, ZIMBody*,
                                                    ZIMBody*) {
  ZIM_NOT_BUILT();
}
// Has the same parameter list and result as CreatePlanarShell, so both fit the same function
// pointer. A change to one signature has to be made in all three shell functions.
ZIMEndingShell ZIMPlanarRibMaker::CreateCylindricalShell(ZIMSoftwareConfiguration*, void*, const ZIMMathPoint&,
                                                         const ZIMMathVector&, const ZIMMathVector&, int, bool,
                                                         ZIMBody*, ZIMBody*) {
  ZIM_NOT_BUILT();
}
ZIMEndingShell ZIMPlanarRibMaker::CreateCylindricalShellInverted(ZIMSoftwareConfiguration*, void*, const ZIMMathPoint&,
                                                                 const ZIMMathVector&, const ZIMMathVector&, int, bool,
                                                                 ZIMBody*, ZIMBody*) {
  ZIM_NOT_BUILT();
}
