// Operations that are declared but not written yet: zones inside a box and the closure frontier.

#include "base/faults.h"
#include "relimitation/initialisation/ZIMRelimCandidateFaces.h"

// ZIM_NOT_BUILT() has to end the call by itself: the bodies that promise a value hold no return
// statement, and if the macro came back, control would run off their end, which is undefined
// behaviour in C++.
bool ZIMRelimCandidateFaces::FindInsideZonesWithinBoxLimits(const ZIMSurLimits&, double) { ZIM_NOT_BUILT(); }
int ZIMRelimCandidateFaces::GetNbInsideZones() const { ZIM_NOT_BUILT(); }
const ZIMRelimCandidateFaces::InsideZone& ZIMRelimCandidateFaces::GetInsideZoneData(int) const { ZIM_NOT_BUILT(); }
void ZIMRelimCandidateFaces::SetInsideZoneIsUsed(int) { ZIM_NOT_BUILT(); }
bool ZIMRelimCandidateFaces::AreFirstAndLastInsideZonesConnected() const { ZIM_NOT_BUILT(); }
// Unnamed parameters cannot be touched by the body, so the count and the edge list that are passed
// by reference are not written; the same holds for the list parameters of the operations below.
bool ZIMRelimCandidateFaces::CreateEdgesOnClosureFrontier(const ZIMSurLimits&, int, int&, ZIMListPtrZIMEdge&) {
  ZIM_NOT_BUILT();
}
bool ZIMRelimCandidateFaces::CreateEdgesOnBoxLimits(const ZIMSurLimits&, int&, ZIMListPtrZIMEdge&, int&,
                                                    ZIMListPtrZIMEdge&) {
  ZIM_NOT_BUILT();
}
bool ZIMRelimCandidateFaces::CreateBorderOnBoxLimits(const ZIMSurLimits&, ZIMListPtrZIMEdge&, ZIMListPtrZIMEdge&,
                                                     ZIMListPtrZIMEdge&, ZIMListPtrZIMEdge&, ZIMLoop*, ZIMFace*) {
  ZIM_NOT_BUILT();
}
bool ZIMRelimCandidateFaces::AddEdgeInLoopAndPCInEdge(const ZIMSurLimits&, const ZIMListPtrZIMEdge&, ZIMFace*, ZIMLoop*,
                                                      short, bool, int) {
  ZIM_NOT_BUILT();
}
