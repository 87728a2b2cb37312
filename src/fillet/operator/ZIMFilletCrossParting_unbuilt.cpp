// Operations that are declared but not written yet.

#include "base/faults.h"
#include "fillet/operator/ZIMFilletCrossParting.h"
#include "geometry/ZIMQRXJournalList.h"

// ZIMFilletCrossParting.cpp defines the same members, so a program links one file or the other.
// The input pointers are set because the class gives them no default values, while the results
// start null.
ZIMFilletCrossParting::ZIMFilletCrossParting(ZIMGeoFactory* iFactory, const ZIMTopData* iData, ZIMBody* iBody,
                                             ZIMBody* iPartingBody, ZIMDomain* iPartingDomain)
    : _Factory(iFactory), _TopData(iData), _Body(iBody), _PartingBody(iPartingBody), _PartingDomain(iPartingDomain) {
  ZIM_NOT_BUILT();
}
// Not written yet: it must run Clear.
ZIMFilletCrossParting::~ZIMFilletCrossParting() = default;
// No return statement follows the macro, here and in GetEdgesSide, so control must not come back
// from it.
bool ZIMFilletCrossParting::DoSplit() { ZIM_NOT_BUILT(); }
void ZIMFilletCrossParting::GetEdgesOnEachSide(const ZIMListPtrZIMEdge&, ZIMListPtrZIMEdge&, ZIMListPtrZIMEdge&) {
  ZIM_NOT_BUILT();
}
short ZIMFilletCrossParting::GetEdgesSide(const ZIMListPtrZIMEdge&) { ZIM_NOT_BUILT(); }
void ZIMFilletCrossParting::UpdateEdgesWithJournal(const ZIMListPtrZIMEdge&, ZIMBody*, ZIMQRXJournalList*,
                                                   ZIMListPtrZIMEdge&) {
  ZIM_NOT_BUILT();
}
void ZIMFilletCrossParting::Clear() { ZIM_NOT_BUILT(); }
void ZIMFilletCrossParting::UpdateEdgeWithJournal(ZIMEdge*, ZIMBody*, ZIMQRXJournalList*, ZIMListPtrZIMEdge&) {
  ZIM_NOT_BUILT();
}
