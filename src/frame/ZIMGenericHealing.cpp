/*
 * Presents the healing operator to callers and passes each request on to a ZIMGenHealOpeImp, which
 * holds the settings and computes the answers. ZIMCreateGenericHealing builds the two together,
 * and the base front receives the implementation. The front adds no state of its own, so order
 * rules, error codes and exceptions are those of the implementation.
 */
#include "frame/ZIMGenericHealing.h"

#include <utility>

#include "healing/operators/ZIMGenHealOpeImp.h"

std::unique_ptr<ZIMGenericHealing> ZIMCreateGenericHealing(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                           ZIMBody* iBody, ZIMShell* iShell) {
  // The implementation is built first, as an argument, so if its constructor throws no front is
  // created. Only the implementation is given the body and shell; the front gets just the factory
  // and the data.
  return std::make_unique<ZIMGenericHealing>(iFactory, iData,
                                             std::make_unique<ZIMGenHealOpeImp>(iFactory, iData, iBody, iShell));
}

// Accepting only a ZIMGenHealOpeImp is what makes the cast in Imp valid; keep the parameter this
// specific.
ZIMGenericHealing::ZIMGenericHealing(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                     std::unique_ptr<ZIMGenHealOpeImp> iImplementation)
    : ZIMTopOperatorFront(iFactory, iData, std::move(iImplementation)) {}

// The cast is not checked at run time and relies on the type the constructor accepted. It returns
// a non-const reference from a const method, so constness of the front does not protect the
// implementation's settings.
ZIMGenHealOpeImp& ZIMGenericHealing::Imp() const { return static_cast<ZIMGenHealOpeImp&>(GetImplementation()); }

// Ownership passes through to the implementation; the front keeps no pointer to the base healing.
void ZIMGenericHealing::SetBaseHealing(std::unique_ptr<ZIMBaseHealing> iBaseHealing) {
  Imp().SetBaseHealing(std::move(iBaseHealing));
}

void ZIMGenericHealing::SetBodyToHeal(ZIMBody* iBody) { Imp().SetBodyToHeal(iBody); }

void ZIMGenericHealing::SetShellToHeal(ZIMShell* iShell) { Imp().SetShellToHeal(iShell); }

void ZIMGenericHealing::SetFreezeOff() { Imp().SetFreezeOff(); }

void ZIMGenericHealing::SetGlobalHealing(short iMode) { Imp().SetGlobalHealing(iMode); }

void ZIMGenericHealing::SetEdgeGapTriggerValue(double iGap) { Imp().SetEdgeGapTriggerValue(iGap); }

void ZIMGenericHealing::SetMaxG0Tolerance(double iLength) { Imp().SetMaxG0Tolerance(iLength); }

// The angle is forwarded in degrees without conversion, so 0.5 means half a degree, whereas
// SetMaxG0Tolerance takes a length.
void ZIMGenericHealing::SetMaxG1Tolerance(double iDegrees) { Imp().SetMaxG1Tolerance(iDegrees); }

void ZIMGenericHealing::AddG1ScarEdge(ZIMEdge* iEdge) { Imp().AddG1ScarEdge(iEdge); }

void ZIMGenericHealing::KeepEdgeSharpness(ZIMEdge* iEdge) { Imp().KeepEdgeSharpness(iEdge); }

int ZIMGenericHealing::SetFace(ZIMFace* iFace, bool iGeometryFree, bool iTypeFree) {
  return Imp().SetFace(iFace, iGeometryFree, iTypeFree);
}

// The list is handed over whole instead of calling the single-face overload for each face, so one
// code answers for the entire list.
int ZIMGenericHealing::SetFace(const ZIMListPtrZIMFace& iFaces, bool iGeometryFree, bool iTypeFree) {
  return Imp().SetFace(iFaces, iGeometryFree, iTypeFree);
}

int ZIMGenericHealing::SetAdjustPCurve(short iMode) { return Imp().SetAdjustPCurve(iMode); }

// Nothing is written to oDeformation here, so test the returned code before relying on the value.
int ZIMGenericHealing::GetMaxDeformationOnEdge(ZIMEdge* iEdge, double& oDeformation) {
  return Imp().GetMaxDeformationOnEdge(iEdge, oDeformation);
}

void ZIMGenericHealing::SetG1Tolerance(double iDegrees) { Imp().SetG1Tolerance(iDegrees); }

void ZIMGenericHealing::SetSharpnessTolerance(double iDegrees) { Imp().SetSharpnessTolerance(iDegrees); }

void ZIMGenericHealing::AddG0ScarEdge(ZIMEdge* iEdge) { Imp().AddG0ScarEdge(iEdge); }

void ZIMGenericHealing::AddG0ScarVertex(ZIMVertex* iVertex) { Imp().AddG0ScarVertex(iVertex); }

void ZIMGenericHealing::AddFrozenEdge(ZIMEdge* iEdge) { Imp().AddFrozenEdge(iEdge); }

double ZIMGenericHealing::G0MaxError() { return Imp().G0MaxError(); }

double ZIMGenericHealing::G1MaxError() { return Imp().G1MaxError(); }

bool ZIMGenericHealing::IsSatisfied() { return Imp().IsSatisfied(); }

// Unlike the overload without an edge, which returns the error itself, this one returns a code and
// delivers the error through oError.
int ZIMGenericHealing::G0MaxError(ZIMEdge* iEdge, double& oError) { return Imp().G0MaxError(iEdge, oError); }

int ZIMGenericHealing::G1MaxError(ZIMEdge* iEdge, double& oError) { return Imp().G1MaxError(iEdge, oError); }

int ZIMGenericHealing::IsSatisfied(ZIMEdge* iEdge, bool& oIsSatisfied) {
  return Imp().IsSatisfied(iEdge, oIsSatisfied);
}

// A literal 0 as first argument converts equally well to this type and to a ZIMFace pointer, so
// such a call is ambiguous; 0u selects this overload.
int ZIMGenericHealing::SetFace(unsigned iSurfaceType, bool iGeometryFree, bool iTypeFree) {
  return Imp().SetFace(iSurfaceType, iGeometryFree, iTypeFree);
}

int ZIMGenericHealing::SetCanonic(bool iGeometryFree, bool iTypeFree) {
  return Imp().SetCanonic(iGeometryFree, iTypeFree);
}

int ZIMGenericHealing::Add(ZIMVertex* iVertex, ZIMEdge* iEdge, short iContinuity) {
  return Imp().Add(iVertex, iEdge, iContinuity);
}

int ZIMGenericHealing::SetVertex(ZIMVertex* iVertex, ZIMEdge* iEdge, short iContinuity) {
  return Imp().SetVertex(iVertex, iEdge, iContinuity);
}

int ZIMGenericHealing::GetSharpEdges(ZIMListPtrZIMEdge& oEdges) { return Imp().GetSharpEdges(oEdges); }
