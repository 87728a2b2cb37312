// Operations that are declared but not written yet.

#include "base/faults.h"
#include "fillet/operator/ZIMRibbonsReorder.h"

using Reorder = ZIMRibbonsReorder;
using SuperEdge = ZIMExtendedSuperEdge;

// The order

Reorder::ZIMRibbonsReorder(ZIMBody*, ZIMSoftwareConfiguration* iConfig, bool iTrueMultiRibbon, bool iVertexBlending,
                           bool iFilletIntersection)
    : _IsTrueMultiRibbon(iTrueMultiRibbon),
      _Config(iConfig),
      _IsVertexBlending(iVertexBlending),
      _IsFilletIntersection(iFilletIntersection) {
  // The initialisers still run before the macro is reached. The order, faces and vertices files
  // define the same members with full bodies, and a program can hold only one definition of each,
  // so this file cannot be linked together with them.
  ZIM_NOT_BUILT();
}
// The one member here that does not go through ZIM_NOT_BUILT.
Reorder::~ZIMRibbonsReorder() = default;
// The parameters have no names because nothing reads them.
void Reorder::ComputeOrder(const ZIMListPtrZIMEdgeRibbon&, ZIMListPtrZIMExtendedSuperEdge&, ZIMRawCollint&) {
  ZIM_NOT_BUILT();
}
// No value is returned after the macro, so control must not come back from it: running off the end
// of such a function is undefined. The same holds for the other members here that return a value.
SuperEdge* Reorder::GetSuperEdge(int) const { ZIM_NOT_BUILT(); }
void Reorder::RunWithOrder() { ZIM_NOT_BUILT(); }
bool Reorder::AllSameConstantRadius() const { ZIM_NOT_BUILT(); }
void Reorder::ResolveSharedEdges(ZIMListPtrZIMEdge&, bool) { ZIM_NOT_BUILT(); }
void Reorder::ResolveContainedSuperEdges(ZIMListPtrZIMEdge&) { ZIM_NOT_BUILT(); }
void Reorder::GetRibbonsIntersection(std::vector<FaceRecord>&) { ZIM_NOT_BUILT(); }
bool Reorder::HasVariableAtVertex() const { ZIM_NOT_BUILT(); }
void Reorder::BuildOrder() { ZIM_NOT_BUILT(); }
void Reorder::InsertWithPredecessors(SuperEdge*, ZIMListPtrZIMExtendedSuperEdge&) { ZIM_NOT_BUILT(); }
bool Reorder::CheckCycles() { ZIM_NOT_BUILT(); }
void Reorder::RenumberGroup(int, int) { ZIM_NOT_BUILT(); }

// Decisions at a vertex

void Reorder::DecideAtVertex(VertexRecord&) { ZIM_NOT_BUILT(); }
// For the four cases at a vertex, DecideAtVertex takes true as settled and tries no further case,
// so a body written here has to keep to that.
bool Reorder::CaseSameSharpnessTwoSAInVertex(VertexRecord&, const VertexSlots&) { ZIM_NOT_BUILT(); }
bool Reorder::CaseSameSharpnessThreeSAInVertex(VertexRecord&, const VertexSlots&) { ZIM_NOT_BUILT(); }
bool Reorder::CaseDifferentSharpnessTwoSAInVertex(VertexRecord&, const VertexSlots&) { ZIM_NOT_BUILT(); }
bool Reorder::CaseDifferentSharpnessThreeSAInVertex(VertexRecord&, const VertexSlots&) { ZIM_NOT_BUILT(); }
bool Reorder::CanBeMerged(const VertexRecord&, SuperEdge*, SuperEdge*) const { ZIM_NOT_BUILT(); }
void Reorder::MergeSuperEdges(SuperEdge*, SuperEdge*, ZIMVertex*) { ZIM_NOT_BUILT(); }
bool Reorder::IsReachable(SuperEdge*, SuperEdge*, ZIMListPtrZIMExtendedSuperEdge&) { ZIM_NOT_BUILT(); }
bool Reorder::FirstIsLongerThanSecond(SuperEdge*, SuperEdge*) const { ZIM_NOT_BUILT(); }
void Reorder::RemoveSmoothEdges(ZIMListPtrZIMEdge&, ZIMShell*, ZIMBody*) const { ZIM_NOT_BUILT(); }

// Ribbons that share a face

void Reorder::CollectSharedFaces(SuperEdge*, std::vector<FaceRecord>&, SeenFaces&) { ZIM_NOT_BUILT(); }
// CollectSharedFaces looks at the faces beyond a side only when this gives false.
bool Reorder::RecordSharedFaces(SuperEdge*, const ZIMListPtrZIMFace&, std::vector<FaceRecord>&, const SeenFaces&,
                                ZIMListPtrZIMFace&) {
  ZIM_NOT_BUILT();
}
void Reorder::GroupIndependantRibbons(std::vector<FaceRecord>&) { ZIM_NOT_BUILT(); }
void Reorder::GroupOnCommonFace(ZIMListPtrZIMExtendedSuperEdge&, ZIMFace*) { ZIM_NOT_BUILT(); }
// GroupOnCommonFace turns a super edge when the result is 1.
int Reorder::GetSideOfFace(SuperEdge*, ZIMFace*) const { ZIM_NOT_BUILT(); }

// Radii

bool Reorder::AreRadiiEqual(double, double) { ZIM_NOT_BUILT(); }
// Callers pass the result of FirstRibbon unchecked, so a body must accept null.
bool Reorder::IsConstantFilletRibbon(ZIMEdgeRibbon*) { ZIM_NOT_BUILT(); }
bool Reorder::HaveSameConstantRadius(SuperEdge*, SuperEdge*) { ZIM_NOT_BUILT(); }
