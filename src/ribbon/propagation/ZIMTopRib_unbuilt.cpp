// Operations that are declared but not written yet.

#include "ribbon/propagation/ZIMTopRib.h"

#include "base/faults.h"
#include "geometry/ZIMQRXFormol.h"
#include "ribbon/utilities/WireUtilities.h"

// A destructor cannot raise. It has yet to delete the sections.
ZIMTopRib::~ZIMTopRib() = default;
// The body has no return statement although the function yields an int, and that holds only as
// long as ZIM_NOT_BUILT does not come back to its caller. Running off the end of a function with a
// result type is undefined behaviour in C++, so a macro that merely logged and went on would break
// this member and the others here that return a number, a pointer or a bool.
int ZIMTopRib::GetEffectiveNumberOfNuplets() { ZIM_NOT_BUILT(); }
int ZIMTopRib::InsertAt(int&, int, ZIMJointRecord, ZIMListPtrZIMTopRibNuplet&, int&, int&, bool, ZIMJointRecord) {
  ZIM_NOT_BUILT();
}
void ZIMTopRib::RemoveUnusedNuplets(int, bool, bool) { ZIM_NOT_BUILT(); }
void ZIMTopRib::RemoveAllNuplets() { ZIM_NOT_BUILT(); }
bool ZIMTopRib::RemoveSelfIntersecting(int, const int*, int*, bool) { ZIM_NOT_BUILT(); }
bool ZIMTopRib::Simplify(int, int) { ZIM_NOT_BUILT(); }
void ZIMTopRib::FindInitialNuplet(const ZIMRibStartSlots&, const ZIMRawCollint&, ZIMStartExtension,
                                  ZIMArrayOfNupletsLists&, ZIMRawCollint&, ZIMRawCollint&, bool, ZIMTopRib::RibArgType,
                                  const ZIMRibSlotTies*) {
  ZIM_NOT_BUILT();
}
void ZIMTopRib::FindInitialNuplet(const ZIMRibStartSlots&, const ZIMRibStartSlots&, const ZIMRawCollint&,
                                  const ZIMList<ZIMRawCollint>&, ZIMArrayOfNupletsLists&, ZIMRawCollint&,
                                  ZIMRawCollint&, bool, ZIMTopRib::RibArgType) {
  ZIM_NOT_BUILT();
}
bool ZIMTopRib::MakeAndAddNuplets(int, ZIMTopRibTool*, const ZIMListPtrZIMTopRibSupport&, ZIMTopRibGeoNuplet*,
                                  ZIMTopRibNuplet*, bool, ZIMEdge*, bool) {
  ZIM_NOT_BUILT();
}
// The span is a view that does not own its elements, so the array behind it has to stay alive for
// as long as the initial values are read. Keeping them past the call takes a copy of the elements,
// not of the span.
bool ZIMTopRib::MakeAndAddNupletWithInits(int, std::span<const ZIMRibSupportInit>, ZIMCell*, bool) { ZIM_NOT_BUILT(); }
int ZIMTopRib::GetNewNuplets(int, ZIMTopRibPropagation) { ZIM_NOT_BUILT(); }
bool ZIMTopRib::CheckIfClosed(ZIMTopRibPropagation, bool, bool) { ZIM_NOT_BUILT(); }
int ZIMTopRib::AttemptSemiDegenNuplet(int, int) { ZIM_NOT_BUILT(); }
void ZIMTopRib::UpdateLocation(int, int) { ZIM_NOT_BUILT(); }
void ZIMTopRib::RemoveLastSolNuplet(int) { ZIM_NOT_BUILT(); }
int ZIMTopRib::AdvCheckContinuity(int, int, int, ZIMTopRibNuplet*, ZIMJointRecord&, const ZIMRawCollint*,
                                  ZIMTopRibPropagation, bool) {
  ZIM_NOT_BUILT();
}
bool ZIMTopRib::SetConnexionData(int, int, const ZIMCrvParam&, const ZIMCrvParam&, int, bool) { ZIM_NOT_BUILT(); }
void ZIMTopRib::ComputeDataForHermetisationNew(int, int, int) { ZIM_NOT_BUILT(); }
bool ZIMTopRib::IsLastIn(int, int, int, const int*) { ZIM_NOT_BUILT(); }
int ZIMTopRib::GetLastIn(int, const int*, const ZIMRawCollint*, const int*, const int*) const { ZIM_NOT_BUILT(); }
bool ZIMTopRib::IsVertexIn(int, int, int) const { ZIM_NOT_BUILT(); }
int ZIMTopRib::GetNextIn(int, int, int) const { ZIM_NOT_BUILT(); }
int ZIMTopRib::FindFirstNupletInOnSupport(int, int, int) const { ZIM_NOT_BUILT(); }
int ZIMTopRib::FindFirstNupletOutOnSupport(int, int, int) const { ZIM_NOT_BUILT(); }
int ZIMTopRib::FindFirstNupletOutOnOneOtherRollingSupport(int, int, int) const { ZIM_NOT_BUILT(); }
void ZIMTopRib::GetConfusedPart(int, int, int&, int&) const { ZIM_NOT_BUILT(); }
ZIMTopRibGeoNuplet* ZIMTopRib::SameGeometry(int, int&, int) { ZIM_NOT_BUILT(); }
ZIMTopRibSupport* ZIMTopRib::SameSupport(int, int, int, int&, bool) { ZIM_NOT_BUILT(); }
ZIMCell* ZIMTopRib::GetSingleSupportCell(int, int, int) const { ZIM_NOT_BUILT(); }
void ZIMTopRib::GetParameters(int, int, ZIMCrvParam&, ZIMCrvParam&, int&, ZIMList<ZIMCrvParam>*) { ZIM_NOT_BUILT(); }
void ZIMTopRib::GetAllOutNuplets(ZIMListPtrZIMTopRibNuplet&) { ZIM_NOT_BUILT(); }
bool ZIMTopRib::TouchRib(ZIMCell*, ZIMVertex*, int&, int&, int&, bool) const { ZIM_NOT_BUILT(); }
bool ZIMTopRib::RecongniseCellAsSupport(ZIMQRXJournalList*, ZIMCell*, int&, int&, int) const { ZIM_NOT_BUILT(); }
bool ZIMTopRib::LocateNuplet(ZIMCell*, ZIMCell*, int&, int&, int) const { ZIM_NOT_BUILT(); }
int ZIMTopRib::FindNupletFromParam(int, int, int, ZIMEdge*, const ZIMCrvParam&) const { ZIM_NOT_BUILT(); }
void ZIMTopRib::FindNupletsFromTrack(ZIMCell*, int, ZIMRawCollint&) const { ZIM_NOT_BUILT(); }
void ZIMTopRib::NupletsUsingCell(ZIMCell*, ZIMRawCollint&, ZIMRawCollint&) { ZIM_NOT_BUILT(); }
bool ZIMTopRib::Contains(ZIMVertex*) const { ZIM_NOT_BUILT(); }
bool ZIMTopRib::Contains(ZIMTopRibNuplet*, const ZIMListPtrZIMTopRibNuplet*, int, int, int, ZIMTopRibNuplet**, bool) {
  ZIM_NOT_BUILT();
}
// The result is a unique_ptr, so the contact belongs to the caller and goes away with the pointer.
// A raw pointer taken from it must not outlive it.
std::unique_ptr<ZIMRibContact> ZIMTopRib::CreateRibContactFromVertexAndTrack(ZIMVertex*, ZIMEdge*, int) {
  ZIM_NOT_BUILT();
}
ZIMVertex* ZIMTopRib::GetEndVertex(int, int) const { ZIM_NOT_BUILT(); }
void ZIMTopRib::GetEndParam(int, int, ZIMCrvParam&, int*) const { ZIM_NOT_BUILT(); }
bool ZIMTopRib::IsOnFreeBrdr(int, int, bool) { ZIM_NOT_BUILT(); }
bool ZIMTopRib::IsOnFreeBrdr(int) { ZIM_NOT_BUILT(); }
bool ZIMTopRib::IsOnSharpBrdr(int, int) { ZIM_NOT_BUILT(); }
bool ZIMTopRib::IsOnSharpBrdr(int) { ZIM_NOT_BUILT(); }
bool ZIMTopRib::IsCrossingSharpEdge(int, const ZIMListPtrZIMGeometry*) const { ZIM_NOT_BUILT(); }
bool ZIMTopRib::IsCrossingSharpEdgeOnSupport(int, const ZIMListPtrZIMGeometry*) const { ZIM_NOT_BUILT(); }
bool ZIMTopRib::IsCrossingEdge(int, ZIMEdge*) const { ZIM_NOT_BUILT(); }
bool ZIMTopRib::IsAutoIntersecting(int, int, int) { ZIM_NOT_BUILT(); }
bool ZIMTopRib::IsSigmaConfig(int, const ZIMListPtrZIMTopRib*) { ZIM_NOT_BUILT(); }
bool ZIMTopRib::IsSigmaConfigVsNuplet(int, ZIMTopRibNuplet*) { ZIM_NOT_BUILT(); }
bool ZIMTopRib::CheckIfSigma(int, ZIMTopRibPropagation) { ZIM_NOT_BUILT(); }
void ZIMTopRib::SetExit(int, ZIMTopRibMacroTool*, int) { ZIM_NOT_BUILT(); }
bool ZIMTopRib::IsNupletToBeCompleted(int, int&) const { ZIM_NOT_BUILT(); }
int ZIMTopRib::IsToBeCompleted(int, int&) const { ZIM_NOT_BUILT(); }
bool ZIMTopRib::SetIsCompleted(int) { ZIM_NOT_BUILT(); }
void ZIMTopRib::CleanCompletionRibs() { ZIM_NOT_BUILT(); }
void ZIMTopRib::GetNonExtrapolableVertices(ZIMListPtrZIMVertex&) { ZIM_NOT_BUILT(); }
bool ZIMTopRib::Split(int, const ZIMCrvParam&, int, int&, int&, bool, ZIMQRXJournalList*, bool) { ZIM_NOT_BUILT(); }
bool ZIMTopRib::SplitTrackOnNuplet(int, int, bool, bool, const ZIMRawCollint*) { ZIM_NOT_BUILT(); }
bool ZIMTopRib::SplitTracksForExport(const ZIMRawCollint*) { ZIM_NOT_BUILT(); }
void ZIMTopRib::CutIfClosed(int, int&, bool) { ZIM_NOT_BUILT(); }
ZIMVertex* ZIMTopRib::ReplaceEdgeByVertex(int, int, int, bool) { ZIM_NOT_BUILT(); }
void ZIMTopRib::FixDegeneratedTracks(int, int, bool) { ZIM_NOT_BUILT(); }
void ZIMTopRib::UpdateInternalCutting(int, int, int) { ZIM_NOT_BUILT(); }
void ZIMTopRib::UpdateEndCutting(int) { ZIM_NOT_BUILT(); }
void ZIMTopRib::UnsetCutting(int, bool, bool, bool, bool, bool) { ZIM_NOT_BUILT(); }
void ZIMTopRib::CleanEdgesFromTracks() { ZIM_NOT_BUILT(); }
void ZIMTopRib::Isolate(bool) { ZIM_NOT_BUILT(); }
int ZIMTopRib::LastExported(int) const { ZIM_NOT_BUILT(); }
bool ZIMTopRib::PartToExport(int, int&, int&) const { ZIM_NOT_BUILT(); }
void ZIMTopRib::UpdateExportedPart(int, int, int, bool) { ZIM_NOT_BUILT(); }
void ZIMTopRib::RazExportedPart() { ZIM_NOT_BUILT(); }
void ZIMTopRib::ExportRibbonTracks(ZIMQRXJournalList*, ZIMListPtrZIMDomain&, ZIMTrackSelection, int, int,
                                   const ZIMListPtrZIMTopRibNuplet*, bool, int, bool) {
  ZIM_NOT_BUILT();
}
void ZIMTopRib::CreateWiresWithTracks(ZIMListPtrZIMDomain&, bool, int, bool) { ZIM_NOT_BUILT(); }
void ZIMTopRib::CreateBodiesWithTracksOnSupport(int, ZIMListPtrZIMBody&, bool) { ZIM_NOT_BUILT(); }
void ZIMTopRib::UpdateWithJournal(ZIMQRXJournalList*, ZIMListPtrZIMEdge&, ZIMShell*) { ZIM_NOT_BUILT(); }
void ZIMTopRib::UpdateRibbonWithJournal(ZIMQRXJournalList*, ZIMSewingCompl&, bool) { ZIM_NOT_BUILT(); }
bool ZIMTopRib::CreateWireUtilities(int) { ZIM_NOT_BUILT(); }
bool ZIMTopRib::MoveAlongWire(int, const ZIMCrvParam&, double, int&, int&, ZIMCrvParam&) { ZIM_NOT_BUILT(); }
int ZIMTopRib::GetSmallestRlmRib(const ZIMRawCollint&, const ZIMListPtrZIMRlmRib&, int) { ZIM_NOT_BUILT(); }
void ZIMTopRib::ShowTrack(ZIMGeoFactory*, ZIMQRXActivateDebug*, const ZIMTopDbgAttribut*) { ZIM_NOT_BUILT(); }
void ZIMTopRib::ShowEndOfRib(int, ZIMGeoFactory*, ZIMQRXActivateDebug*, const ZIMTopDbgAttribut*) { ZIM_NOT_BUILT(); }
void ZIMTopRib::CleanDebug(bool) { ZIM_NOT_BUILT(); }
bool ZIMTopRib::GetBestNupletListForInsertion(int, ZIMTopRibPropagation, int, ZIMTopRibNuplet*, ZIMArrayOfNupletsLists&,
                                              ZIMRibInsertionChoices&) {
  ZIM_NOT_BUILT();
}
void ZIMTopRib::CheckNupletForInsertion(ZIMTopRibPropagation, ZIMTopRibNuplet&, ZIMListPtrZIMTopRibNuplet&, int, int,
                                        int&, int&, ZIMJointRecord&) {
  ZIM_NOT_BUILT();
}
bool ZIMTopRib::CheckIfNupletStartsFromInit(ZIMTopRibNuplet*, int) const { ZIM_NOT_BUILT(); }
int ZIMTopRib::CheckIfNupletReachedExit(ZIMTopRibNuplet*, int) const { ZIM_NOT_BUILT(); }
bool ZIMTopRib::CheckIfNupletBetweenInitExit(ZIMTopRibNuplet*) const { ZIM_NOT_BUILT(); }
bool ZIMTopRib::RibbonIsSmallerThanGap() const { ZIM_NOT_BUILT(); }
void ZIMTopRib::CompleteRib(int, int&, const ZIMListPtrZIMFace*, int*) { ZIM_NOT_BUILT(); }
void ZIMTopRib::ComputeDataForHermetisation() { ZIM_NOT_BUILT(); }
bool ZIMTopRib::ComputeHermetisation(ZIMTopRibGeoNuplet*, int, int, ZIMRibHermetisationEnd&, ZIMRibHermetisationEnd&) {
  ZIM_NOT_BUILT();
}
bool ZIMTopRib::ComputeDeformation(ZIMTopRibGeoNuplet*, int, int) { ZIM_NOT_BUILT(); }
// ExportRibbonTracks calls this each time it closes a chain that has a first section. With
// sections 1 to 5 and section 3 skipped, the loop closes at index 3 and passes 1 to 2, then closes
// at index 6, one past the last, and passes 4 to 5. If that ribbon wraps, the first call gets only
// kJournalEndVertex and the second only kJournalStartVertex, so the joint between sections 5 and 1
// is not given as a chain end; otherwise both calls get both bits.
void ZIMTopRib::RecordAllCreatedEdges(ZIMQRXJournalList*, int, int, ZIMListPtrZIMEdge*, int, int, bool,
                                      const ZIMListPtrZIMTopRibNuplet*) {
  // A section without an edge track does not close a chain, so the range from first to last can
  // span sections that laid nothing; the list of sections names just those whose track went into a
  // wire. The exporter empties that list as soon as the call returns, so a pointer to it must not
  // be kept. When the export destroys its tracks, their edges have already gone through
  // DestroyEdge by the time of this call.
  ZIM_NOT_BUILT();
}
// ExportRibbonTracks comes here when the highest track dimension of its first section is
// kVertexDimension, which it accepts only for a range of one section. The vertex domains are in
// the body and in the caller's list by then, and the call passes kAllSupports with a null vertex
// list, so null has to be accepted. If a domain could not be made, the export returns before this
// call and nothing is journaled.
void ZIMTopRib::RecordCreatedVertices(ZIMQRXJournalList*, int, ZIMListPtrZIMVertex*) { ZIM_NOT_BUILT(); }
int ZIMTopRib::SelectBestNupletList(int, ZIMArrayOfNupletsLists&, const ZIMRibInsertionChoices&) { ZIM_NOT_BUILT(); }
bool ZIMTopRib::CheckConnectionOverInvertedNuplets(int, ZIMTopRibPropagation, ZIMTopRibNuplet*, int,
                                                   ZIMArrayOfNupletsLists&, int, int) {
  ZIM_NOT_BUILT();
}
bool ZIMTopRib::CheckIfOppositeConnectionIsBetter(int, ZIMTopRibNuplet*, ZIMTopRibNuplet*, const ZIMRawColldouble&) {
  ZIM_NOT_BUILT();
}
// ExportRibbonTracks does not choose its wires through this member: it takes the first domain that
// FindWireEndingAt finds sharing an end vertex with the edge, then the chain's open wire, then a
// new one. A change to the choice made here therefore leaves the exported wires as they are.
ZIMDomain* ZIMTopRib::FindGoodWireForEdge(const ZIMListPtrZIMDomain&, ZIMEdge*) { ZIM_NOT_BUILT(); }
