/*
 * Turns each edge report of a skin into one creation entry in the journal: the skin namer drops
 * the ribbon and the index, and the shared base method adds the fixed info number.
 */
#include "relimitation/ribbons/ZIMRlmRibEdgesNamer.h"

#include "geometry/ZIMQRXJournalList.h"
#include "relimitation/ribbons/ZIMRlmRibEdgesNamerSkin.h"

void ZIMRlmRibEdgesNamer::ReportCreationForOutNuplet(ZIMQRXJournalList* iJournal, ZIMListPtrZIMGeometry& iParents,
                                                     ZIMGeometry* iCreated, int /*iValue*/) {
  if (iJournal) iJournal->ReportCreation(iParents, iCreated, ZIMQRXJournalInfo(kCreatedEdgeInfo));
}

// The class adds no fields, so a default-built namer serves as the copy.
std::unique_ptr<ZIMRlmRibEdgesNamer> ZIMRlmRibEdgesNamerSkin::Clone() const {
  return std::make_unique<ZIMRlmRibEdgesNamerSkin>();
}

void ZIMRlmRibEdgesNamerSkin::ReportCreation(ZIMQRXJournalList* iJournal, ZIMListPtrZIMGeometry& iParents,
                                             ZIMGeometry* iCreated, ZIMRlmRib* /*iRibbon*/, int /*iIndex*/) {
  ReportCreationForOutNuplet(iJournal, iParents, iCreated, 0);
}
