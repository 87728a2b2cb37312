// Operations that are declared but not written yet: the ribbon-end strategies' bases and their choice.

#include "base/faults.h"
#include "fillet/ends/ZIMSmartRibEnd.h"
#include "fillet/ends/ZIMSmartTargetRibEnd.h"

// The initialisers store the rib and the direction before the body is entered.
ZIMSmartRibEnd::ZIMSmartRibEnd(ZIMBlendRib* iRib, int iDirection) : _Rib(iRib), _Direction(iDirection) {
  ZIM_NOT_BUILT();
}
// Also reached at the end of a derived object's destruction, after the derived destructor's body.
ZIMSmartRibEnd::~ZIMSmartRibEnd() { ZIM_NOT_BUILT(); }
int ZIMSmartRibEnd::PrepareRibbon() { ZIM_NOT_BUILT(); }
// The parameters are unnamed and no output is written here. ZIMSmartSnapping forwards its own
// override to the target class's version, with the snapped face already in the list of forbidden
// cells.
bool ZIMSmartRibEnd::GetSmoothingTarget(int, ZIMVertex*&, ZIMCell*&, ZIMFace*&, std::optional<ZIMMathDirection>&,
                                        ZIMListPtrZIMCell&) {
  ZIM_NOT_BUILT();
}
bool ZIMSmartRibEnd::HasEdgeFaces() const { ZIM_NOT_BUILT(); }
ZIMShell* ZIMSmartRibEnd::GetShellForRlm(short&) { ZIM_NOT_BUILT(); }
int ZIMSmartRibEnd::ComputeRibDeformation() { ZIM_NOT_BUILT(); }
int ZIMSmartRibEnd::Compute() { ZIM_NOT_BUILT(); }
int ZIMSmartRibEnd::Run() { ZIM_NOT_BUILT(); }
void ZIMSmartRibEnd::AddIndexToUpdate(int, int) { ZIM_NOT_BUILT(); }
int ZIMSmartRibEnd::GetUpdatedIndex(int) const { ZIM_NOT_BUILT(); }
void ZIMSmartRibEnd::GetModifiedRange(int&, int&) const { ZIM_NOT_BUILT(); }
void ZIMSmartRibEnd::ShiftIndices(int, int) { ZIM_NOT_BUILT(); }
// PrepareRibbon of the snapping end calls this with iSplit set and does not read the distance
// returned.
double ZIMSmartRibEnd::LocateStartAtLength(double, double, bool) { ZIM_NOT_BUILT(); }

// The snapping end passes 0 as the last argument for each entry it adds.
int ZIMSmartRibEnd::InsertEdgeEntry(ZIMEdge*, ZIMFace*, ZIMPCurve*, int) { ZIM_NOT_BUILT(); }
void ZIMSmartRibEnd::SetEdgeEntry(int, ZIMEdge*, ZIMFace*, ZIMPCurve*) { ZIM_NOT_BUILT(); }
void ZIMSmartRibEnd::SetEdge(int, ZIMEdge*) { ZIM_NOT_BUILT(); }
void ZIMSmartRibEnd::SetEdgeFace(int, ZIMFace*) { ZIM_NOT_BUILT(); }
// Positions run from 1 to GetNbEdges(). BuildSnapTargets tests the result for null before it
// clones the edge.
ZIMEdge* ZIMSmartRibEnd::GetEdge(int) const { ZIM_NOT_BUILT(); }
ZIMFace* ZIMSmartRibEnd::GetEdgeFace(int) const { ZIM_NOT_BUILT(); }
ZIMPCurve* ZIMSmartRibEnd::GetEdgePCurve(int) const { ZIM_NOT_BUILT(); }
int ZIMSmartRibEnd::DuplicateLastEdgeEntry() { ZIM_NOT_BUILT(); }
int ZIMSmartRibEnd::CollectEdgeTracks(ZIMTopRib*, int) { ZIM_NOT_BUILT(); }
void ZIMSmartRibEnd::ClearEdges() { ZIM_NOT_BUILT(); }
void ZIMSmartRibEnd::GetRibEndEdges(ZIMListPtrZIMEdge&, ZIMListPtrZIMFace&) { ZIM_NOT_BUILT(); }
void ZIMSmartRibEnd::CloneRibEndEdges() { ZIM_NOT_BUILT(); }
bool ZIMSmartRibEnd::ClipEdgeOnFace(ZIMEdge*&, ZIMFace*) { ZIM_NOT_BUILT(); }
bool ZIMSmartRibEnd::AttachEdgeToFace(ZIMEdge*&, ZIMFace*, ZIMPCurve*) { ZIM_NOT_BUILT(); }
// Called from the nested Analysis struct without an object, so it has to be a static member.
// Several callers test both faces for null even after a true result, and that check should stay
// with new callers.
bool ZIMSmartRibEnd::GetAdjacentSupportFaces(ZIMFace*, ZIMBody*, std::array<ZIMFace*, 2>&) { ZIM_NOT_BUILT(); }
bool ZIMSmartRibEnd::GetFilletRadiusAt(ZIMSoftwareConfiguration*, ZIMFace*, ZIMVertex*, ZIMCell*, ZIMSurParam&, double&,
                                       int&) {
  ZIM_NOT_BUILT();
}
bool ZIMSmartRibEnd::BuildPathOnSupport(int, ZIMCell*, ZIMVertex*, ZIMFace*, ZIMVertex*) { ZIM_NOT_BUILT(); }
void ZIMSmartRibEnd::CreateNupletOfRlm(ZIMBlendRlm*) { ZIM_NOT_BUILT(); }
ZIMBody* ZIMSmartRibEnd::GetEdgeBody() { ZIM_NOT_BUILT(); }

// The base constructor runs to its end before this body is entered, so its own ZIM_NOT_BUILT() is
// met first.
ZIMSmartTargetRibEnd::ZIMSmartTargetRibEnd(ZIMBlendRib* iRib, int iDirection) : ZIMSmartRibEnd(iRib, iDirection) {
  ZIM_NOT_BUILT();
}
ZIMSmartTargetRibEnd::~ZIMSmartTargetRibEnd() { ZIM_NOT_BUILT(); }
bool ZIMSmartTargetRibEnd::GetSmoothingTarget(int, ZIMVertex*&, ZIMCell*&, ZIMFace*&, std::optional<ZIMMathDirection>&,
                                              ZIMListPtrZIMCell&) {
  ZIM_NOT_BUILT();
}
// The target setters take a side of 0 or 1, whereas SmoothSide asks GetSmoothingTarget for sides 1
// and 2. A call that mixes the two would address the wrong side.
void ZIMSmartTargetRibEnd::SetTargetDirection(int, const ZIMMathDirection&) { ZIM_NOT_BUILT(); }
void ZIMSmartTargetRibEnd::SetTargetVertex(int, ZIMVertex*, bool) { ZIM_NOT_BUILT(); }
void ZIMSmartTargetRibEnd::SetTargetCell(int, ZIMCell*) { ZIM_NOT_BUILT(); }
void ZIMSmartTargetRibEnd::SetTargetFace(int, ZIMFace*) { ZIM_NOT_BUILT(); }
void ZIMSmartTargetRibEnd::SetTargetFlag(int, bool) { ZIM_NOT_BUILT(); }
// PrepareRibbon asks this for sides 0 and 1, to end a side without a target one section earlier.
bool ZIMSmartTargetRibEnd::IsTargetSet(int) const { ZIM_NOT_BUILT(); }
int ZIMSmartTargetRibEnd::CollectTrackTarget(ZIMTopRib*, int, int, int) { ZIM_NOT_BUILT(); }
int ZIMSmartTargetRibEnd::TakeOverOtherEnd(ZIMSmartTargetRibEnd*) { ZIM_NOT_BUILT(); }
