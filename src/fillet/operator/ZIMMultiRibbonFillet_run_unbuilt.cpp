// Operations that are declared but not written yet: the run and its blend operators.

#include "base/faults.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/operator/ZIMMultiRibbonFillet.h"
#include "frame/ZIMBlendTopOp.h"
#include "frame/ZIMRibInit.h"

// Gives members of the fillet operator a body that only invokes ZIM_NOT_BUILT(), with the
// parameters left unnamed because nothing reads them. Some signatures, such as that of Run, are
// also defined in ZIMMultiRibbonFillet_run.cpp, and a program can link only one definition of
// each.
void ZIMMultiRibbonFillet::Run(ZIMTopOpPrevisualization) { ZIM_NOT_BUILT(); }
void ZIMMultiRibbonFillet::PerformAllFaceFaceOperations(ZIMListPtrZIMRibInit&, ZIMTopOpPrevisualization) {
  ZIM_NOT_BUILT();
}
void ZIMMultiRibbonFillet::RunFaceFaceFillets(ZIMBlendTopOp*, ZIMListPtrZIMRibInit&) { ZIM_NOT_BUILT(); }
void ZIMMultiRibbonFillet::PerformAllEdgeOperations(ZIMListPtrZIMRibInit&, ZIMTopOpPrevisualization) {
  ZIM_NOT_BUILT();
}
// There is no return statement, so the macro must not let control pass: running off the end of a
// function that returns a value is undefined in C++.
bool ZIMMultiRibbonFillet::UpdateOperateur(ZIMBlendTopOp*, InterBlendRelation*&, ZIMBody*, ZIMQRXJournalList*, bool) {
  ZIM_NOT_BUILT();
}
bool ZIMMultiRibbonFillet::RunEdgeFillet(ZIMBlendTopOp*, ZIMListPtrZIMRibInit&, ZIMTopOpPrevisualization, bool) {
  ZIM_NOT_BUILT();
}
// Takes two parameters, so it is a different overload from the four-parameter one in
// ZIMMultiRibbonFillet_run.cpp.
void ZIMMultiRibbonFillet::SetGeneratedFaces(InterBlendRelation*, ZIMListPtrZIMFace&) { ZIM_NOT_BUILT(); }
void ZIMMultiRibbonFillet::UpdateGeneratedFaces(InterBlendRelation*, ZIMListPtrZIMFace&, ZIMQRXJournalList*) {
  ZIM_NOT_BUILT();
}
void ZIMMultiRibbonFillet::UpdateCurrentRelations(ZIMBlendTopOp*, const ZIMListPtrZIMRibInit&) { ZIM_NOT_BUILT(); }
ZIMBlendTopOp* ZIMMultiRibbonFillet::MakeBlendOperator(BlendOperators&, bool, ZIMTopOpPrevisualization) {
  ZIM_NOT_BUILT();
}
bool ZIMMultiRibbonFillet::DropPacketFailure(const ZIMError&, ZIMBlendTopOp&, ZIMTopOpPrevisualization, bool) {
  ZIM_NOT_BUILT();
}
void ZIMMultiRibbonFillet::AbandonRun(ZIMListPtrZIMRibInit&, ZIMListPtrZIMRibInit&) { ZIM_NOT_BUILT(); }
void ZIMMultiRibbonFillet::CompleteResultBody(ZIMTopOpPrevisualization) { ZIM_NOT_BUILT(); }
void ZIMMultiRibbonFillet::CollectStoredSkinFaces(ZIMBlendTopOp*) { ZIM_NOT_BUILT(); }
