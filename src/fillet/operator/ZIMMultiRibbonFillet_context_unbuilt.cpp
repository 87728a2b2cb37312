// Operations that are declared but not written yet: the working context and the clean-up.

#include "base/faults.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/operator/ZIMMultiRibbonFillet.h"
#include "frame/ZIMBlendTopOp.h"
#include "frame/ZIMRibInit.h"

// Holds placeholder bodies, each just ZIM_NOT_BUILT(), for members that
// ZIMMultiRibbonFillet_context.cpp defines in full. The signatures are the same, so a program can
// link only one of the two. RestoreJournal and EdgeReportFor have no placeholder here.
void ZIMMultiRibbonFillet::SaveWorkingContext(bool, bool) { ZIM_NOT_BUILT(); }
void ZIMMultiRibbonFillet::UpdateWorkingContext(ZIMBlendTopOp*) { ZIM_NOT_BUILT(); }
void ZIMMultiRibbonFillet::RestoreWorkingContext(ZIMBlendTopOp*, bool, bool) { ZIM_NOT_BUILT(); }
void ZIMMultiRibbonFillet::CleanWorkingContext() { ZIM_NOT_BUILT(); }
void ZIMMultiRibbonFillet::UpdateWithNewBody(ZIMBody*, ZIMBody*, ZIMQRXJournalList*, ZIMQRXJournalList*,
                                             ZIMQRXJournalList*) {
  ZIM_NOT_BUILT();
}
void ZIMMultiRibbonFillet::UpdateInputBodyInInits(ZIMBody*) { ZIM_NOT_BUILT(); }
void ZIMMultiRibbonFillet::CleanUp(bool, bool) { ZIM_NOT_BUILT(); }
void ZIMMultiRibbonFillet::DropSavedBody(ZIMBody*) { ZIM_NOT_BUILT(); }
void ZIMMultiRibbonFillet::RotateEdgeReportJournals() { ZIM_NOT_BUILT(); }
void ZIMMultiRibbonFillet::MergeEdgeReportJournals() { ZIM_NOT_BUILT(); }
// There is a return type but no return statement here, so the macro must not let control run off
// the end.
std::unique_ptr<ZIMQRXJournalList> ZIMMultiRibbonFillet::MakeJournal() const { ZIM_NOT_BUILT(); }
void ZIMMultiRibbonFillet::GetCuttingInfosOnSupportFromOperator() { ZIM_NOT_BUILT(); }
void ZIMMultiRibbonFillet::CleanUpBlendTopOp(BlendOperators&, bool, bool) { ZIM_NOT_BUILT(); }
