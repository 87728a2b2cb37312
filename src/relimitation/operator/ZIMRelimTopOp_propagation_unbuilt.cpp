// Operations that are declared but not written yet: the propagation of both sides.

#include "base/faults.h"
#include "relimitation/operator/ZIMRelimTopOp.h"

// Gives these ZIMRelimTopOp members bodies that consist of ZIM_NOT_BUILT alone, so none of them
// reads or writes relimitation state itself or calls another. The parameters are unnamed because
// nothing uses them, but their types must still match the class declaration, which also tells the
// PropagateRelimitation overloads apart.
void ZIMRelimTopOp::PropagateRelimitation() { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::PropagateRelimitationAltMode() { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::PropagateRelimitation(int) { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::PropagateRelimitation_1_VtxRemoval(int) { ZIM_NOT_BUILT(); }
// Steps 2 to 5 take a CreatedRibs by non-const reference, so a caller can pass one object through
// them all; step 1 takes only the int.
void ZIMRelimTopOp::PropagateRelimitation_2_Init(int, CreatedRibs&) { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::PropagateRelimitation_3_NoTgcy(int, CreatedRibs&) { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::PropagateRelimitation_4_Align(int, CreatedRibs&) { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::PropagateRelimitation_5_BlendRun(int, CreatedRibs&) { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::InitNuplet(int, int, int, short&, ZIMRelimInit::InitialSectionRuns&, bool&) { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::FilterInitDataForLocalTweaking(const ZIMListPtrZIMRlmRib&, const ZIMListPtrZIMTopRibNuplet&,
                                                   const ZIMListPtrZIMFace&, const ZIMRawCollint&,
                                                   const ZIMListPtrZIMFace&, const ZIMListPtrZIMEdge&) {
  ZIM_NOT_BUILT();
}
void ZIMRelimTopOp::UpdateRlmMacroTool(ZIMRlmRib*, ZIMRlmMacroTool*) { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::InitVarPropagRelim(short) { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::Reset() { ZIM_NOT_BUILT(); }
void ZIMRelimTopOp::LocalReset() { ZIM_NOT_BUILT(); }
