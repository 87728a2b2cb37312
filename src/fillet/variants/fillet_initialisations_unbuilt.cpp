// Operations that are declared but not written yet: the chamfer.

#include "base/faults.h"
#include "fillet/operator/ZIMEdgeFilletRibbon.h"
#include "fillet/variants/ZIMChamfer.h"
#include "fillet/variants/ZIMChamferRibbon.h"

// Defines the chamfer's ribbon and its initialisation, whose operations lead to ZIM_NOT_BUILT
// apart from the defaulted destructor. The ribbon's constructor first builds its edge-ribbon base
// and stores the chamfer type.
ZIMChamferRibbon::ZIMChamferRibbon(ZIMBody* iSupportBody, ZIMBody* iCleanEdgesBody, ZIMSoftwareConfiguration* iConfig,
                                   ZIMDynTypeChamfer iType, ZIMBody::ZIMPropagationTypePr3 iPropagation,
                                   const ZIMBlendParams* iParams, ZIMParting* iParting)
    : ZIMEdgeRibbon(iSupportBody, iCleanEdgesBody, iConfig, iPropagation, iParams, iParting), _ChamferType(iType) {
  ZIM_NOT_BUILT();
}
ZIMChamferRibbon::~ZIMChamferRibbon() = default;
bool ZIMChamferRibbon::AddSpec(ZIMFilletRadius*) { ZIM_NOT_BUILT(); }

// The ribbon goes to the same edge-fillet base as that of the variable fillet, before the body
// runs.
ZIMChamfer::ZIMChamfer(ZIMChamferRibbon* iRibbon, ZIMBody* iWorkingBody, ZIMQRXJournalList* iJournal)
    : ZIMFilletEdge(iRibbon, iWorkingBody, iJournal) {
  ZIM_NOT_BUILT();
}
bool ZIMChamfer::Init() { ZIM_NOT_BUILT(); }
