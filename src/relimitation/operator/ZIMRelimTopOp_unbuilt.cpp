// Operations that are declared but not written yet: the operator, its options, runs and clean-up.

#include "relimitation/operator/ZIMRelimTopOp.h"

#include "base/faults.h"
#include "relimitation/loop/ZIMBlendRlm.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "ribbon/model/ZIMTopRibSupport.h"

// Constructs the operator by passing the top data and the body to ZIMRibTopOp and keeping the two
// shells with their orientations; this initialiser list is the one place here that sets members
// directly. Every body, the constructor's included, is ZIM_NOT_BUILT alone, so the setters store
// none of their arguments and the run methods call no other method by name. The constructor's
// shell list and span of shorts are unnamed and not kept.
ZIMRelimTopOp::ZIMRelimTopOp(const ZIMTopData& iData, ZIMBody* ioBody, ZIMShell* iSkinShell, ZIMShell* iRelimitingShell,
                             const ZIMListPtrZIMShell&, short iSkinOrientation, short iRelimitingOrientation,
                             std::span<const short>)
    : ZIMRibTopOp(iData, ioBody),
      _SkinShell(iSkinShell),
      _RelimitingShell(iRelimitingShell),
      _SkinOrientation(iSkinOrientation),
      _RelimitingOrientation(iRelimitingOrientation) {
  // The base and the four members are already initialised here. If this body exits by an
  // exception, C++ destroys them but does not run ~ZIMRelimTopOp.
  ZIM_NOT_BUILT();
}
ZIMRelimTopOp::~ZIMRelimTopOp() { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::SetNoSimplif(bool) { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::SetCoveringFacesSimplifOnly() { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::SetOnlyRelimitationMode() { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::SetHighPriorityFacesOnSkinShell(const ZIMListPtrZIMFace&, int) { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::SetReplacingFacesBijection(const ZIMListPtrZIMFace&, const ZIMListPtrZIMFace&) { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::SetVerticesForRibbonRemoval(const ZIMListPtrZIMVertex&) { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::SetListOfFreeEdges(const ZIMListPtrZIMEdge&, const ZIMRawCollint&) { ZIM_NOT_BUILT(); }

void ZIMRelimTopOp::CompleteRun(bool) { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::Run(int) { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::ResetExportedPartsIfNecessary() { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::CleanUp() { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::CreateBlendRlmAndMacroTool() { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::InitializeRelimitationData() { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::InitializeFreeRelimitation(bool) { ZIM_NOT_BUILT(); }
// There is no return statement, so ZIM_NOT_BUILT must not let control continue: running off the
// end of a function returning short is undefined behaviour.
short ZIMRelimTopOp::EvaluateSkinVsRelimSide() { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::FindBorderEdgesOfRelimitingFaces() { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::ConvertError(const ZIMError&) { ZIM_NOT_BUILT(); }
