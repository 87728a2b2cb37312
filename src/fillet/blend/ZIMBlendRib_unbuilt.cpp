// Operations of the fillet ribbon that are declared but not written yet: family, marks, state, running and steps.

#include "base/faults.h"
#include "fillet/blend/ZIMBlendRib.h"

// Family
ZIMBlendMacroTool* ZIMBlendRib::GetBlendMacroTool() const { ZIM_NOT_BUILT(); }
ZIMEdgeRibbon* ZIMBlendRib::GetSA(int) const { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::GetSkinMode() const { ZIM_NOT_BUILT(); }
ZIMBlendParams* ZIMBlendRib::GetSkinOptions(bool) const { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::ImplicitKeepEdgesMode() const { ZIM_NOT_BUILT(); }

// Marks
void ZIMBlendRib::SetExtrapolBlendRibbonInProgress(bool) { ZIM_NOT_BUILT(); }
void ZIMBlendRib::SetStoppingFaceDirection(int) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::HasStoppingFace(int) const { ZIM_NOT_BUILT(); }
void ZIMBlendRib::SetAdjacentModeOfInit() { ZIM_NOT_BUILT(); }

// Smart ribbon ends
ZIMSmartRibEnd* ZIMBlendRib::GetSmartRibEnd(int) const { ZIM_NOT_BUILT(); }
void ZIMBlendRib::SetSmartRibEnd(int, std::unique_ptr<ZIMSmartRibEnd>) { ZIM_NOT_BUILT(); }

// Part exported and part to check
bool ZIMBlendRib::GetExportedPart(int, int&, int&) const { ZIM_NOT_BUILT(); }
void ZIMBlendRib::ClearExportedPart(int) { ZIM_NOT_BUILT(); }
void ZIMBlendRib::SetPartToCheck(int, int, int) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::GetPartToCheck(int, int&, int&, bool) { ZIM_NOT_BUILT(); }

// Propagation state
const ZIMTopRibPropagationStatus& ZIMBlendRib::GetPropagationStatus(int) const { ZIM_NOT_BUILT(); }
void ZIMBlendRib::SetPropagationStatus(int, const ZIMTopRibPropagationStatus&) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::GetInOutPropagation(int) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::TrackIsBeingOutPropagated(int, int, int) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::IsLongPropagationSet(int) { ZIM_NOT_BUILT(); }
void ZIMBlendRib::SetLongPropagation(int, bool) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::NeedLongPropagation(int) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::CheckIfLongPropagationEnded(int) { ZIM_NOT_BUILT(); }
void ZIMBlendRib::SetIgnoreLongPropagation() { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::IgnoreLongPropagation() const { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::IsAutomaticMinPropagDisabled(int) const { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::IsPropagLongWithExtrapol(int) const { ZIM_NOT_BUILT(); }

// Section queries
bool ZIMBlendRib::HasNupletIn() { ZIM_NOT_BUILT(); }
int ZIMBlendRib::GetBestDirection() { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::IsTestedForCycle(int) const { ZIM_NOT_BUILT(); }
void ZIMBlendRib::UpdateLocation() { ZIM_NOT_BUILT(); }

// Running
bool ZIMBlendRib::Run(int, ZIMTopRibPropagation) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::HasToPropagBlend(int, ZIMTopRibPropagation) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::ExtrapolShortRibbon(int) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::IndexesAreOkForShortExtrapol(ZIMBlendNuplet*, int) { ZIM_NOT_BUILT(); }

// One step
int ZIMBlendRib::GetNewNuplets(int, ZIMTopRibPropagation) { ZIM_NOT_BUILT(); }
int ZIMBlendRib::StepNormal(int, ZIMTopRibPropagation) { ZIM_NOT_BUILT(); }
int ZIMBlendRib::StepTryComplete(int, ZIMTopRibPropagation) { ZIM_NOT_BUILT(); }
int ZIMBlendRib::StepCompleted(int, ZIMTopRibPropagation) { ZIM_NOT_BUILT(); }
int ZIMBlendRib::StepNextIncluded(int, ZIMTopRibPropagation) { ZIM_NOT_BUILT(); }
int ZIMBlendRib::StepOutPropag(int, ZIMTopRibPropagation) { ZIM_NOT_BUILT(); }
int ZIMBlendRib::GetNewNupletsPropag(int, ZIMTopRibPropagation, bool) { ZIM_NOT_BUILT(); }
int ZIMBlendRib::GetNewNupletsCompletion(int, ZIMTopRibPropagation, bool*, int*, bool*, bool) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::ShouldSwitchToInOutPropagation(int, ZIMTopRibPropagation, bool, int, bool&) { ZIM_NOT_BUILT(); }

// Candidates and insertion
bool ZIMBlendRib::FindOtherCandidates(int, ZIMTopRibPropagation, int) { ZIM_NOT_BUILT(); }
int ZIMBlendRib::AddSolIfFound(int, int&, ZIMTopRibNuplet*, ZIMTopRibPropagation) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::IsNextRolling(int, ZIMTopRibNuplet*, int, ZIMSupContact*, ZIMCell*, bool, int&) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::CanAcceptCandidate(ZIMEdge*) { ZIM_NOT_BUILT(); }
void ZIMBlendRib::ConfusedCandidateIsValidAsNext(bool&) { ZIM_NOT_BUILT(); }
int ZIMBlendRib::InsertAt(int&, int, ZIMJointRecord, ZIMListPtrZIMTopRibNuplet&, int&, int&, bool, ZIMJointRecord) {
  ZIM_NOT_BUILT();
}
bool ZIMBlendRib::CheckIfNupletsNeedPropagationForConnection(ZIMTopRibNuplet*, int, ZIMTopRibNuplet*, int,
                                                             ZIMTopRibPropagation) {
  ZIM_NOT_BUILT();
}
bool ZIMBlendRib::JunctionReached(ZIMTopRibNuplet*, int, int) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::CheckReturnBack(ZIMTopRibNuplet*, int, ZIMTopRibNuplet*) { ZIM_NOT_BUILT(); }
int ZIMBlendRib::ComputeBumpers(int, ZIMCell*, std::array<ZIMCell*, 2>&, std::array<int, 2>&, std::array<int, 2>&) {
  ZIM_NOT_BUILT();
}
void ZIMBlendRib::CheckNupletForInsertion(ZIMTopRibPropagation, ZIMTopRibNuplet&, ZIMListPtrZIMTopRibNuplet&, int, int,
                                          int&, int&, ZIMJointRecord&) {
  ZIM_NOT_BUILT();
}
bool ZIMBlendRib::CheckIfNupletConfusedWithRibbon(ZIMTopRibPropagation, ZIMListPtrZIMTopRibNuplet&, int, int, int) {
  ZIM_NOT_BUILT();
}
bool ZIMBlendRib::CannotBeStopped(ZIMTopRibSupport*, ZIMSupContact&, int, ZIMFace*, int) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::CurvaturePermitsRelimitation(double, double, ZIMGeoFactory*) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::CheckKeepEdgeConvexity(ZIMEdge*, int, ZIMCell*) { ZIM_NOT_BUILT(); }

// Ends and closure
bool ZIMBlendRib::CheckIfEnded(int, ZIMTopRibPropagation, int&, bool, bool) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::CheckIfClosed(ZIMTopRibPropagation, bool, bool) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::GetUniqueOutNupletForClosedRibbon(bool, int&, int&) { ZIM_NOT_BUILT(); }
void ZIMBlendRib::CutIfClosed() { ZIM_NOT_BUILT(); }

// Editing the list
bool ZIMBlendRib::RemoveNuplet(int, bool) { ZIM_NOT_BUILT(); }
void ZIMBlendRib::RemoveFrom(int&, int, bool) { ZIM_NOT_BUILT(); }
ZIMVertex* ZIMBlendRib::ReplaceEdgeByVertex(int, int, int, bool) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::RemoveSelfIntersecting(int, const int*, int*, bool) { ZIM_NOT_BUILT(); }
void ZIMBlendRib::Isolate(bool) { ZIM_NOT_BUILT(); }
void ZIMBlendRib::NupletsUsingCell(ZIMCell*, ZIMRawCollint&, ZIMRawCollint&) { ZIM_NOT_BUILT(); }
void ZIMBlendRib::GetNonExtrapolableVertices(ZIMListPtrZIMVertex&) { ZIM_NOT_BUILT(); }
