// Operations that are declared but not written yet.

#include "base/faults.h"
#include "fillet/operator/ZIMEdgeFilletRibbon.h"
#include "topops/ZIMCreateCleanCurve.h"
#include "topops/ZIMFilletRadius.h"

// Forwards construction to the base ribbon and ends the other members of the edge fillet ribbon,
// apart from the defaulted destructor, in ZIM_NOT_BUILT. In the three constructors the base part
// is complete before the macro is reached, so the blend parameters are copied and the propagation
// operator is made first. The members that answer a value hold no return statement, so they rely
// on the macro not coming back to them. Constructors and destructor stand here, with the full
// headers included, because the class holds unique_ptr members to types that its own header merely
// declares.
ZIMEdgeFilletRibbon::ZIMEdgeFilletRibbon(ZIMBody* iSupportBody, ZIMBody* iCleanEdgesBody,
                                         ZIMSoftwareConfiguration* iConfig, ZIMBody::ZIMPropagationTypePr3 iType,
                                         const ZIMBlendParams* iParams, ZIMParting* iParting)
    : ZIMEdgeRibbon(iSupportBody, iCleanEdgesBody, iConfig, iType, iParams, iParting) {
  ZIM_NOT_BUILT();
}
// The base constructor chosen takes no edge, so it sets the body and propagation type on the
// operator without running it: no chain exists when the body below is entered.
ZIMEdgeFilletRibbon::ZIMEdgeFilletRibbon(ZIMFilletRadius*, ZIMBody* iSupportBody, ZIMBody* iCleanEdgesBody,
                                         ZIMSoftwareConfiguration* iConfig, ZIMBody::ZIMPropagationTypePr3 iType,
                                         const ZIMBlendParams* iParams, ZIMParting* iParting)
    : ZIMEdgeRibbon(iSupportBody, iCleanEdgesBody, iConfig, iType, iParams, iParting) {
  ZIM_NOT_BUILT();
}
ZIMEdgeFilletRibbon::ZIMEdgeFilletRibbon(double, ZIMEdge*, ZIMBody* iSupportBody, ZIMBody* iCleanEdgesBody,
                                         ZIMSoftwareConfiguration* iConfig, ZIMBody::ZIMPropagationTypePr3 iType,
                                         const ZIMBlendParams* iParams, ZIMParting* iParting)
    : ZIMEdgeRibbon(iSupportBody, iCleanEdgesBody, iConfig, iType, iParams, iParting) {
  ZIM_NOT_BUILT();
}
// Not written yet: the clean-edges body must let go of the clean wire, and the reference on it be released.
ZIMEdgeFilletRibbon::~ZIMEdgeFilletRibbon() = default;

bool ZIMEdgeFilletRibbon::ComputeLaw(ZIMGeoFactory*) { ZIM_NOT_BUILT(); }
void ZIMEdgeFilletRibbon::CleanProvi() { ZIM_NOT_BUILT(); }
bool ZIMEdgeFilletRibbon::GetSubLaw(ZIMGeoFactory*, ZIMEdge*, ZIMCurve*&, ZIMLaw*&, ZIMLaw*&) { ZIM_NOT_BUILT(); }
ZIMListPtrZIMEdge& ZIMEdgeFilletRibbon::GetCleanEdges(ZIMBody*) { ZIM_NOT_BUILT(); }
ZIMVertex* ZIMEdgeFilletRibbon::GetStartVertexForCleanEdges() { ZIM_NOT_BUILT(); }
ZIMVertex* ZIMEdgeFilletRibbon::GetEndVertexForCleanEdges() { ZIM_NOT_BUILT(); }
bool ZIMEdgeFilletRibbon::Contains(ZIMEdgeRibbon*) { ZIM_NOT_BUILT(); }
void ZIMEdgeFilletRibbon::UpdateWithNewBody(ZIMBody*, ZIMBody*, ZIMQRXJournalList*, ZIMQRXJournalList*,
                                            ZIMQRXJournalList*) {
  ZIM_NOT_BUILT();
}
