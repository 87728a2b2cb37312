/*
 * Puts a thin operator in front of the healing implementation. The factory function builds both
 * objects, the implementation is handed to the base class, and every option, cell and query then
 * reaches it through `Imp()`. Nothing is stored, checked or converted at this level, so the rules
 * about modes and call order are left to the implementation, and a query asks it afresh on each
 * call.
 */
#include "frame/ZIMTopHealOperator.h"

#include <utility>

#include "healing/operators/ZIMTopHealOpeImp.h"

std::unique_ptr<ZIMTopHealOperator> ZIMCreateTopHealOperator(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                             ZIMBody* iBody, ZIMShell* iShell) {
  // Both objects get the same factory and data, but only the implementation learns of the body and
  // the shell. Null pointers are not tested here; they are passed on as they come.
  return std::make_unique<ZIMTopHealOperator>(iFactory, iData,
                                              std::make_unique<ZIMTopHealOpeImp>(iFactory, iData, iBody, iShell));
}

// The pointer is moved into the base, so the argument is empty afterwards and must not be used in
// this constructor.
ZIMTopHealOperator::ZIMTopHealOperator(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                       std::unique_ptr<ZIMTopHealOpeImp> iImplementation)
    : ZIMTopOperatorFront(iFactory, iData, std::move(iImplementation)) {}

// The cast is unchecked: it relies on the constructor taking nothing but a `ZIMTopHealOpeImp`. It
// also needs the complete class, which the operator's header only declares. Although the method is
// const, the reference it returns can be modified.
ZIMTopHealOpeImp& ZIMTopHealOperator::Imp() const { return static_cast<ZIMTopHealOpeImp&>(GetImplementation()); }

void ZIMTopHealOperator::SetGlobalHealing() { Imp().SetGlobalHealing(); }

void ZIMTopHealOperator::SetFreezeOff() { Imp().SetFreezeOff(); }

void ZIMTopHealOperator::FreezeInputBody() { Imp().FreezeInputBody(); }

void ZIMTopHealOperator::SetEdgeGapTriggerValue(double iGap) { Imp().SetEdgeGapTriggerValue(iGap); }

void ZIMTopHealOperator::SetVertexGapTriggerValue(double iGap) { Imp().SetVertexGapTriggerValue(iGap); }

void ZIMTopHealOperator::KeepForeignPCurvesOfBorderEdges() { Imp().KeepForeignPCurvesOfBorderEdges(); }

void ZIMTopHealOperator::SetNoHealForFreeBorders() { Imp().SetNoHealForFreeBorders(); }

void ZIMTopHealOperator::SetHealEdgesOnly() { Imp().SetHealEdgesOnly(); }

void ZIMTopHealOperator::SetSharpAndSmoothMode() { Imp().SetSharpAndSmoothMode(); }

void ZIMTopHealOperator::SetExternalDataMode() { Imp().SetExternalDataMode(); }

void ZIMTopHealOperator::SetGenHealMode() { Imp().SetGenHealMode(); }

void ZIMTopHealOperator::SetFlexibleMode() { Imp().SetFlexibleMode(); }

void ZIMTopHealOperator::Set3DSketcherMode() { Imp().Set3DSketcherMode(); }

void ZIMTopHealOperator::AddScarEdge(ZIMEdge* iEdge) { Imp().AddScarEdge(iEdge); }

void ZIMTopHealOperator::AddScarVertex(ZIMVertex* iVertex) { Imp().AddScarVertex(iVertex); }

void ZIMTopHealOperator::AddFrozenEdge(ZIMEdge* iEdge) { Imp().AddFrozenEdge(iEdge); }

void ZIMTopHealOperator::SetFlexibleSurfaces(const ZIMListPtrZIMSurface& iSurfaces) {
  Imp().SetFlexibleSurfaces(iSurfaces);
}

void ZIMTopHealOperator::SetNewSurfsOfFaces(const ZIMListPtrZIMFace& iFaces, const ZIMListPtrZIMSurface& iSurfaces) {
  Imp().SetNewSurfsOfFaces(iFaces, iSurfaces);
}

// Target and initial point have the same type, so the compiler would not notice if they were
// swapped: the destination comes first.
void ZIMTopHealOperator::SetTargetPoint(ZIMVertex* iVertex, const ZIMMathPoint& iTarget, const ZIMMathPoint& iInitial) {
  Imp().SetTargetPoint(iVertex, iTarget, iInitial);
}

void ZIMTopHealOperator::SetResCurve(ZIMEdge* iEdge, ZIMCurve* iCurve) { Imp().SetResCurve(iEdge, iCurve); }

ZIMBody* ZIMTopHealOperator::GetResultBody() { return Imp().GetResultBody(); }

// The optional lists are null by default and are forwarded as they are, so the implementation has
// to tell which ones the caller wants.
void ZIMTopHealOperator::GetRecomputedEdges(bool& oAvailable, ZIMListPtrZIMEdge& oEdges, ZIMListPtrZIMEdge* oInputEdges,
                                            ZIMRawColldouble* oResultGaps, ZIMRawColldouble* oInputGaps) {
  Imp().GetRecomputedEdges(oAvailable, oEdges, oInputEdges, oResultGaps, oInputGaps);
}

void ZIMTopHealOperator::GetModifiedEdges(bool& oAvailable, ZIMListPtrZIMEdge& oEdges, ZIMListPtrZIMEdge* oInputEdges) {
  Imp().GetModifiedEdges(oAvailable, oEdges, oInputEdges);
}

// Here `oGaps` precedes `oNormalGaps`; both have the same type, so a swap would compile and mix up
// the two measures.
void ZIMTopHealOperator::GetResidualGapEdges(ZIMListPtrZIMEdge& oEdges, ZIMListPtrZIMEdge* oInputEdges,
                                             ZIMRawColldouble* oGaps, ZIMRawColldouble* oNormalGaps) {
  Imp().GetResidualGapEdges(oEdges, oInputEdges, oGaps, oNormalGaps);
}

int ZIMTopHealOperator::GetNbResidualGapEdges() { return Imp().GetNbResidualGapEdges(); }

void ZIMTopHealOperator::GetResidualNormalGapEdges(ZIMListPtrZIMEdge& oEdges, ZIMListPtrZIMEdge* oInputEdges) {
  Imp().GetResidualNormalGapEdges(oEdges, oInputEdges);
}

int ZIMTopHealOperator::GetNbResidualNormalGapEdges() { return Imp().GetNbResidualNormalGapEdges(); }

int ZIMTopHealOperator::GetNbIntersectionsKO() { return Imp().GetNbIntersectionsKO(); }

int ZIMTopHealOperator::GetNbEdgeGaps() { return Imp().GetNbEdgeGaps(); }

int ZIMTopHealOperator::GetNbVertexGaps() { return Imp().GetNbVertexGaps(); }

double ZIMTopHealOperator::GetEdgeMaxGap() { return Imp().GetEdgeMaxGap(); }

double ZIMTopHealOperator::GetVertexMaxGap() { return Imp().GetVertexMaxGap(); }

double ZIMTopHealOperator::GetEdgeSumGaps() { return Imp().GetEdgeSumGaps(); }

double ZIMTopHealOperator::GetVertexSumGaps() { return Imp().GetVertexSumGaps(); }

// No record of earlier calls is kept here, so the caller must read the other results first.
bool ZIMTopHealOperator::CheckResult() { return Imp().CheckResult(); }
