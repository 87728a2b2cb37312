// Operations that are declared but not written yet.

#include "base/faults.h"
#include "fillet/relimitation/ZIMFilSelfIntersect.h"
#include "relimitation/operator/ZIMPlanarRibMaker.h"
#include "relimitation/ribbons/ZIMRlmRib.h"

using Self = ZIMFilSelfIntersect;

// Local selections at crossings

void Self::DuplicateRibs(ZIMCrossingLists&, ZIMListPtrZIMRlmRib&, bool) { ZIM_NOT_BUILT(); }
// The outcome can come back in two ways, through the bool and through the list, which is taken by
// non-const reference.
bool Self::UncertainSelfIntersection(ZIMRlmRib*, ZIMRlmRib*, int, ZIMRlmRib*, int, ZIMListPtrZIMRlmRib&) {
  ZIM_NOT_BUILT();
}
ZIMLocalSelection* Self::FindIgnoreSharpEdgeSelection(ZIMVertex*) const { ZIM_NOT_BUILT(); }
void Self::InitSelectionFromIgnoreSharpEdge(ZIMLocalSelection*, ZIMLocalSelection*) { ZIM_NOT_BUILT(); }
void Self::InitSelectionFromCrossing(ZIMLocalSelection*, ZIMRlmRib*, ZIMCell*, ZIMVertex*, ZIMRlmRib*, ZIMCell*,
                                     ZIMVertex*, ZIMRlmRib*, int) {
  ZIM_NOT_BUILT();
}
bool Self::FindAndSetCorrespondingLinkEdge(ZIMLocalSelection*) { ZIM_NOT_BUILT(); }
// The edge, its sharpness and the selected end are references, so that one call can give all three
// beside its bool.
bool Self::FindLinkEdgeOnRib(ZIMTopRib*, int, int, int, ZIMEdge*&, ZIMTopSharpness&, SelectedEnd&, bool, ZIMCell*) {
  ZIM_NOT_BUILT();
}
bool Self::FindSharpContact(ZIMTopRib*, int, int, int, ZIMEdge*&, ZIMTopSharpness&, ZIMCell*) { ZIM_NOT_BUILT(); }
void Self::ComputeEdgeSharpness(ZIMTopRibNuplet*, ZIMTopRibSupport*, ZIMEdge*, ZIMShell*, ZIMBody*, ZIMTopSharpness&,
                                ZIMEdge*&) {
  ZIM_NOT_BUILT();
}
ZIMRlmRib* Self::FindRlmRibReachingLinkCell(ZIMTopRib*, ZIMTopRibNuplet*, int, int, ZIMCell*, int&, int&) {
  ZIM_NOT_BUILT();
}
// The span is only a view: the local selections stay owned by the caller's unique pointers, which
// cannot be reseated through it.
void Self::RecordSelectionCandidates(std::span<const std::unique_ptr<ZIMLocalSelection>>, const ZIMListPtrZIMRlmRib&) {
  ZIM_NOT_BUILT();
}
bool Self::MatchRibWithContactVertex(ZIMRlmRib*, ZIMVertex*, ZIMTopRib*, ZIMTopRib*, ZIMRawCollint&) {
  ZIM_NOT_BUILT();
}
bool Self::MatchRibWithLinkCells(ZIMRlmRib*, ZIMCell*, ZIMCell*, ZIMTopRib*, ZIMTopRib*, SelectedEnd&, SelectedEnd&) {
  ZIM_NOT_BUILT();
}

// Selection by test ribbons, opposite ribbons and faces to delete

void Self::SelectRibs(ZIMListPtrZIMRlmRib&, ZIMListPtrZIMRlmRib&, ZIMListPtrZIMRlmRib&, ZIMListPtrZIMRlmRib&) {
  ZIM_NOT_BUILT();
}
void Self::NewSelectionOfRibs(ZIMListPtrZIMRlmRib&, ZIMListPtrZIMRlmRib&, ZIMListPtrZIMRlmRib&, ZIMListPtrZIMRlmRib&) {
  ZIM_NOT_BUILT();
}
// The cell is a reference to a pointer, which allows a cell to be handed back along with the bool.
// The selection for an in contact takes the same parameters.
bool Self::SelectByTestRibForOutContact(ZIMLocalSelection*, ZIMListPtrZIMRlmRib&, ZIMListPtrZIMRlmRib&, ZIMCell*&) {
  ZIM_NOT_BUILT();
}
bool Self::SelectByTestRibForInContact(ZIMLocalSelection*, ZIMListPtrZIMRlmRib&, ZIMListPtrZIMRlmRib&, ZIMCell*&) {
  ZIM_NOT_BUILT();
}
// The test ribbon is returned by unique pointer, so it belongs to the caller and goes with it. The
// maker comes as a reference to the caller's pointer, so one maker can outlive a single call.
std::unique_ptr<ZIMRlmRib> Self::CreateTestRib(ZIMRlmRib*, int, int, std::unique_ptr<ZIMPlanarRibMaker>&) {
  ZIM_NOT_BUILT();
}
bool Self::DoRibsIntersect(ZIMRlmRib*, ZIMRlmRib*) { ZIM_NOT_BUILT(); }
// The array reference fixes the number of opposite sides at two in the type itself.
void Self::FindRelimRibsOnOppositeSide(ZIMRlmRib*, int, ZIMCell*, ZIMRlmRib*, ZIMRlmRib*, ZIMListPtrZIMRlmRib&,
                                       std::array<OppositeSide, 2>&, int&) {
  ZIM_NOT_BUILT();
}
void Self::FindOppositeRelimRibsWithLocalData(ZIMLocalSelection*, int&, OppositeSide&) { ZIM_NOT_BUILT(); }
void Self::ComputeFacesToDelete(ZIMQRXJournalList*, ZIMListPtrZIMFace&, bool) { ZIM_NOT_BUILT(); }
