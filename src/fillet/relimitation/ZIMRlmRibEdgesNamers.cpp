// The namers of the edges that the fillet relimitation creates: after the scar of the fillet ribbon end, after the
// rank of the section of a support ribbon, and after the skin cell and face of a punch.

#include "base/faults.h"
#include "fillet/relimitation/ZIMRlmRibEdgesNamerAutoFillet.h"
#include "fillet/relimitation/ZIMRlmRibEdgesNamerMin.h"
#include "fillet/relimitation/ZIMRlmRibEdgesNamerPunch.h"
#include "geometry/ZIMQRXJournalList.h"
#include "relimitation/ribbons/ZIMRlmRib.h"

// ---- After the scar -------------------------------------------------------------------------------------------------

std::unique_ptr<ZIMRlmRibEdgesNamer> ZIMRlmRibEdgesNamerAutoFillet::Clone() const {
  return std::make_unique<ZIMRlmRibEdgesNamerAutoFillet>();
}

void ZIMRlmRibEdgesNamerAutoFillet::ReportCreation(ZIMQRXJournalList* iJournal, ZIMListPtrZIMGeometry& iParents,
                                                   ZIMGeometry* iCreated, ZIMRlmRib* iRibbon, int) {
  ZIM_RETURN_IF_NULL(iJournal && iRibbon);
  iJournal->ReportCreation(iParents, iCreated, ZIMQRXJournalInfo(kScarInfoBase + iRibbon->GetNumScar()));
}

void ZIMRlmRibEdgesNamerAutoFillet::ReportCreationForOutNuplet(ZIMQRXJournalList* iJournal,
                                                               ZIMListPtrZIMGeometry& iParents, ZIMGeometry* iCreated,
                                                               int iValue) {
  if (iJournal) iJournal->ReportCreation(iParents, iCreated, ZIMQRXJournalInfo(kOutNupletInfoBase + iValue));
}

// ---- After the rank of the section
// ------------------------------------------------------------------------------------

std::unique_ptr<ZIMRlmRibEdgesNamer> ZIMRlmRibEdgesNamerMin::Clone() const {
  return std::make_unique<ZIMRlmRibEdgesNamerMin>(_Direction, _EndSide);
}

void ZIMRlmRibEdgesNamerMin::ReportCreation(ZIMQRXJournalList* iJournal, ZIMListPtrZIMGeometry& iParents,
                                            ZIMGeometry* iCreated, ZIMRlmRib* iRibbon, int iIndex) {
  if (!iJournal) return;
  ZIM_RETURN_IF_NULL(iRibbon);
  // The sections count from where the support ribbon started, the first one as 2.
  const int rank = (iIndex - iRibbon->GetEndNupletIndex(-_Direction)) * _Direction + 2;
  iJournal->ReportCreation(iParents, iCreated, ZIMQRXJournalInfo(_EndSide == 1 ? -rank : rank));
}

// ---- After the punch ------------------------------------------------------------------------------------------------

ZIMRlmRibEdgesNamerPunch::ZIMRlmRibEdgesNamerPunch(ZIMGeometry* iSkinBaseCell, ZIMGeometry* iPunchFace)
    : _PunchGeometries{iSkinBaseCell, iPunchFace} {}

std::unique_ptr<ZIMRlmRibEdgesNamer> ZIMRlmRibEdgesNamerPunch::Clone() const {
  return std::make_unique<ZIMRlmRibEdgesNamerPunch>(_PunchGeometries[1], _PunchGeometries[2]);
}

void ZIMRlmRibEdgesNamerPunch::ReportCreation(ZIMQRXJournalList* iJournal, ZIMListPtrZIMGeometry&,
                                              ZIMGeometry* iCreated, ZIMRlmRib*, int) {
  if (iJournal) iJournal->ReportCreation(_PunchGeometries, iCreated, ZIMQRXJournalInfo(kCreatedEdgeInfo));
}
