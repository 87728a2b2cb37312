// Operations that are declared but not written yet: only variable fillets and sweeps need them.

#include "base/faults.h"
#include "topops/ZIMCreateCleanCurve.h"

// Defined here because the header only declares it, and the std::unique_ptr that ComputeCleanCurve
// returns needs a destructor to link against.
ZIMVariableFilletLaw::~ZIMVariableFilletLaw() = default;
// The functions here that return a value have no return statement, so they depend on ZIM_NOT_BUILT
// to leave the function itself. Control running off their end would be undefined behaviour.
int ZIMVariableFilletLaw::GetPieceOfEdge(int) const { ZIM_NOT_BUILT(); }
ZIMCurve* ZIMVariableFilletLaw::GetCurve(int) const { ZIM_NOT_BUILT(); }
ZIMLaw* ZIMVariableFilletLaw::GetLaw() const { ZIM_NOT_BUILT(); }
ZIMLaw* ZIMVariableFilletLaw::GetMapping(int) const { ZIM_NOT_BUILT(); }

ZIMCreateCleanCurve::ZIMCreateCleanCurve(ZIMSoftwareConfiguration*, ZIMBody*, const ZIMListPtrZIMEdge&,
                                         ZIMGeoFactory*) {
  ZIM_NOT_BUILT();
}
ZIMCreateCleanCurve::ZIMCreateCleanCurve(ZIMSoftwareConfiguration*, ZIMBody*, ZIMWire*, ZIMGeoFactory*) {
  ZIM_NOT_BUILT();
}
// The two destructors are the only members here that do not go through ZIM_NOT_BUILT.
ZIMCreateCleanCurve::~ZIMCreateCleanCurve() = default;
void ZIMCreateCleanCurve::AddListOfFilletRadius(const ZIMListPtrZIMFilletRadius&) { ZIM_NOT_BUILT(); }
void ZIMCreateCleanCurve::AddLaw(ZIMLaw*) { ZIM_NOT_BUILT(); }
void ZIMCreateCleanCurve::SetRadiusLawMode(int) { ZIM_NOT_BUILT(); }
void ZIMCreateCleanCurve::SetContinuityMode(int) { ZIM_NOT_BUILT(); }
void ZIMCreateCleanCurve::SetSpineTools(ZIMVariableFilletSpineTools*) { ZIM_NOT_BUILT(); }
std::unique_ptr<ZIMVariableFilletLaw> ZIMCreateCleanCurve::ComputeCleanCurve() { ZIM_NOT_BUILT(); }
ZIMWire* ZIMCreateCleanCurve::CreateWire(ZIMBody*) { ZIM_NOT_BUILT(); }
bool ZIMCreateCleanCurve::IsClosed() const { ZIM_NOT_BUILT(); }
