/*
 * Builds the healing cell of a vertex where several shells meet, and computes where that vertex
 * goes. Complete collects the edge and face cells around it, and GetHEdges turns edge cells into
 * heal edges, non-manifold ones where their faces lie in several shells. ComputeGuides leaves a
 * frozen vertex alone, uses the given target point, or lets a free vertex aim at the middle of its
 * images on the faces. Those images come from _FaceParams, which must be filled before the edge
 * guides are set. Operations that need a rotation order around the vertex only report or throw.
 */
#include "healing/cells/ZIMTopMHealVertex.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/faults.h"
#include "geometry/ZIMSurface.h"
#include "healing/cells/ZIMTopHealFace.h"
#include "healing/cells/ZIMTopMHealEdge.h"
#include "healing/cells/vertex_guide_tools.h"
#include "healing/model/ZIMTopHealContainer.h"
#include "healing/model/dump_output.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertexIterator.h"
#include "topology/bad_topology.h"

namespace {

/// The heal edge of a cell, with its faces: a non-manifold one when they lie in several shells.
ZIMTopHealEdge* MakeHealEdge(ZIMTopHealContainer& ioModel, ZIMEdge* iCell, ZIMTopHealCellType iType) {
  ZIMListPtrZIMFace cells;
  TopologicalBasic::GetBnddFaces(iCell, ioModel.GetBody(), cells);
  ZIMListPtrZIMShell shells;
  ZIMListPtrZIMTopOpFace faces;
  for (ZIMFace* cell : cells) {
    ZIMShell* shell = ZIMTopTools::GetShell(cell, ioModel.GetBody());
    ZIMTopHealFace* face = ioModel.GetOrCreateHFace(cell);
    // One face without a shell or a heal face gives up the whole edge, so no edge is built from
    // part of its faces.
    ZIM_RETURN_IF_NULL(shell && face, nullptr);
    shells.AppendIfAbsent(shell);
    faces.Append(face);
  }
  // An edge that bounds no face ends here, which also guarantees that shells.First() and faces[1]
  // exist below.
  if (shells.IsEmpty()) ThrowBadTopology();

  // The shells decide, not the number of faces: two faces in two shells give a non-manifold edge,
  // while two faces in one shell give an ordinary one.
  if (shells.Size() > 1) {
    ZIMTopMHealEdge* edge = ioModel.GetOrCreateMHEdge(iCell, iType);
    ZIM_RETURN_IF_NULL(edge, nullptr);
    edge->SetMFaces(faces, shells);
    return edge;
  }
  ZIMTopHealEdge* edge = ioModel.GetOrCreateHEdge(iCell, iType);
  ZIM_RETURN_IF_NULL(edge, nullptr);
  edge->SetShell(shells.First());
  // Within one shell an edge has one or two faces. The lists count from 1, so a border edge passes
  // faces[1] and null.
  if (faces.Size() > 2) ThrowBadTopology();
  edge->SetFaces(faces[1], faces.Size() == 2 ? faces[2] : nullptr);
  return edge;
}

/// Where the first edge of the vertex that bounds the face has the vertex.
std::optional<ZIMSurParam> FindParamOnFace(const ZIMTopOpVertex& iVertex, const ZIMTopOpFace& iFace) {
  // The search ends at the first edge that has the face, even when that edge has no p-curve there.
  // The result is then empty and later edges are not tried.
  for (ZIMTopOpEdge* edge : iVertex.GetEdges())
    for (int index = 1; index <= edge->GetNbFaces(); ++index)
      if (edge->GetFace(index) == &iFace) return FindInputParam(iVertex, *edge, iFace);
  return std::nullopt;
}

}  // namespace

ZIMTopMHealVertex::ZIMTopMHealVertex(ZIMVertex* iVertex, ZIMTopHealContainer* iContainer, ZIMTopHealCellType iType)
    : ZIMTopHealVertex(iVertex, iContainer, iType) {
  // The body runs after the base constructor, so this kind replaces whatever that one has set.
  _Kind = ZIMTopOpKind::kNonManifold;
}

ZIMTopMHealVertex* ZIMTopMHealVertex::Cast(ZIMTopOpObject* iObject) {
  // The static_cast below checks nothing at run time, so the object must first prove to be a
  // vertex. The null test comes first because IsType is called on the object.
  ZIM_RETURN_IF_NULL(iObject && iObject->IsType(ZIMTopOpType::kVertex), nullptr);
  return static_cast<ZIMTopMHealVertex*>(ZIMTopMHealObjectCast(iObject));
}

void ZIMTopMHealVertex::Complete() {
  ZIM_RETURN_IF_NULL(_Vertex);
  if (_IsComplete) return;
  // Both lists restart from empty, so a call that follows an unfinished completion does not add to
  // leftovers.
  _Edges.RemoveAll();
  _Faces.RemoveAll();
  ZIMListPtrZIMEdge edges;
  ZIMListPtrZIMFace faces;
  ZIMVertexIterator cells(_Vertex, GetBody());
  while (ZIMCell* cell = cells.Next()) {
    // A cell that the iterator gives twice is kept once. Anything but an edge or a face around the
    // vertex is bad topology.
    if (ZIMEdge* edge = ZIMCast<ZIMEdge>(cell))
      edges.AppendIfAbsent(edge);
    else if (ZIMFace* face = ZIMCast<ZIMFace>(cell))
      faces.AppendIfAbsent(face);
    else
      ThrowBadTopology();
  }
  CompleteWith(edges, faces);
}

void ZIMTopMHealVertex::Order() {
  ZIM_RETURN_IF_NULL(_Vertex);
  if (IsOrdered()) return;
  // The edges and faces must be there before the check below, and the mark is set last, so a
  // vertex that throws stays unordered.
  Complete();
  if (_Edges.IsEmpty() || _Faces.IsEmpty()) ThrowBadTopology();
  _IsOrdered = true;
}

void ZIMTopMHealVertex::GetHEdges(const ZIMListPtrZIMEdge& iCells, ZIMListPtrZIMTopOpEdge& oEdges) {
  oEdges.RemoveAll();
  CheckTypeForObjCreation();
  ZIMTopHealContainer* model = GetHealContainer();
  ZIM_RETURN_IF_NULL(model);
  for (ZIMEdge* cell : iCells) {
    ZIMTopHealEdge* edge = MakeHealEdge(*model, cell, _TypeForObjCreation);
    // Stopping here leaves in oEdges the edges made so far, so a caller can receive fewer edges
    // than cells. An edge whose ends fail to link is already in the list.
    if (!edge) return;
    oEdges.Append(edge);
    if (!LinkEnds(*edge)) return;
  }
}

ZIMTopOpEdge* ZIMTopMHealVertex::NextEdge(ZIMTopOpFace** oFace, ZIMTopOpEdge** oNextEdge) {
  if (oFace || oNextEdge) ThrowBadTopology();
  return ZIMTopHealVertex::NextEdge();
}

ZIMTopHealEdge* ZIMTopMHealVertex::NextHEdge(ZIMTopHealFace** oFace, ZIMTopHealEdge** oNextEdge) {
  if (oFace || oNextEdge || !_IsComplete) ThrowBadTopology();
  // The cursor counts from 1 and moves before the read. With three edges and a cursor at 0, the
  // calls give edges 1, 2 and 3, then null; this method does not rewind it.
  ++_EdgeCursor;
  return _EdgeCursor >= 1 && _EdgeCursor <= _Edges.Size() ? ZIMTopHealEdge::Cast(_Edges[_EdgeCursor]) : nullptr;
}

void ZIMTopMHealVertex::CreateHLoopCorners(ZIMTopHealEdge* iEdge) {
  ZIMTopHealContainer* model = GetHealContainer();
  ZIM_RETURN_IF_NULL(iEdge && model);
  for (ZIMTopOpEdge* other : _Edges) {
    ZIM_RETURN_IF_NULL(other);
    if (other == iEdge) continue;
    ZIMList<ZIMTopHealFace*> faces;
    // Two edges at the vertex may share one face at most, and that face gets the corner. If iEdge
    // bounds faces A and B and the other bounds B and C, the corner is in B; with no shared face
    // there is none.
    if (iEdge->GetCommonHealFaces(ZIMTopHealEdge::Cast(other), faces) > 1) ThrowBadTopology();
    if (!faces.IsEmpty()) model->GetOrCreateHLoopCorner(this, iEdge, other, faces.First());
  }
}

void ZIMTopMHealVertex::ComputeGuides() {
  // The order of the tests matters: a frozen vertex returns before the check for a given target
  // point, which would throw for it when there is none.
  if (IsFrozen()) return;
  if (IsFree()) return ComputeFreeGuides();
  if (!_InputTPGiven) ThrowBadTopology();
  if (_DbgMode) Trace("\nMHVtx::ComputeGuides - Cas _InputTPGiven");
  ComputeGuidesWithInputTP();
}

void ZIMTopMHealVertex::ComputeFreeGuides() {
  ZIM_RETURN_IF_NULL(_Vertex);
  if (!IsFree()) ThrowBadTopology();
  CompleteAs(ZIMTopHealNtrl);
  if (HasFlexibleFace()) ThrowBadTopology();
  ZIM_RETURN_IF_NULL(!_Faces.IsEmpty());
  // Entries are appended below in the order of _Faces, so the list must start empty for entry i to
  // belong to face i.
  if (!_FaceParams.empty()) ThrowBadTopology();

  std::vector<ZIMMathPoint> points;
  for (const ZIMTopOpFace* face : _Faces) {
    const std::optional<ZIMSurParam> param = FindParamOnFace(*this, *face);
    // One face without an input position stops the computation before guides or target are set.
    ZIM_RETURN_IF_NULL(param && face->GetSurface());
    _FaceParams.push_back(*param);
    points.push_back(face->GetSurface()->EvalPoint(*param));
  }
  // The guides read the parameters that the loop has just stored. The target is the centroid of
  // the face points: images at z = 0 and z = 0.02 give z = 0.01.
  SetEdgeGuidesFromFaceParams();
  SetFlexibleTargetPoint(Centroid(points));
}

void ZIMTopMHealVertex::SetEdgeGuidesFromFaceParams() {
  for (ZIMTopHealEdge* edge : EdgesAround(*this)) {
    if (!edge->IsNonManifold()) {
      SetEdgeGuideFromFaceParams(*edge);
      continue;
    }
    // An ordinary guide point holds two surfaces, too few for an edge with more faces, so this one
    // takes the parameter of each face in turn. The edge then owns it, filed under this vertex.
    auto guide = std::make_unique<ZIMTopMHealGuidePoint>(edge->GetNbFaces());
    for (int index = 1; index <= edge->GetNbFaces(); ++index)
      guide->AddFace(edge->GetFace(index), GetFaceParam(edge->GetFace(index)));
    ZIMTopMHealEdge::Cast(edge)->SetMGuidePoint(this, std::move(guide));
  }
}

void ZIMTopMHealVertex::Dump() {
  ZIMTopHealVertex::Dump();
  if (const DumpOutput dump(*this, _DumpLevel); dump.IsOn())
    dump.Get() << "\n                                               --- MHealVertex ---";
}

// What needs a single fan of faces

ZIMShell* ZIMTopMHealVertex::GetShell() const { return Reported(nullptr); }
void ZIMTopMHealVertex::SetShell(ZIMShell*) { ZIMQRXnull(); }
// The sector list is left as the caller passed it, not emptied.
void ZIMTopMHealVertex::GetSmoothSectors(ZIMListPtrZIMTopOpSmoothSector&) const { ZIMQRXnull(); }
ZIMTopOpEdge* ZIMTopMHealVertex::GetPreviousEdge(const ZIMTopOpEdge*) const { return Reported(nullptr); }
ZIMTopOpEdge* ZIMTopMHealVertex::GetNextEdge(const ZIMTopOpEdge*) const { return Reported(nullptr); }
ZIMTopOpFace* ZIMTopMHealVertex::GetPreviousFace(const ZIMTopOpFace*) const { return Reported(nullptr); }
ZIMTopOpFace* ZIMTopMHealVertex::GetNextFace(const ZIMTopOpFace*) const { return Reported(nullptr); }
ZIMTopOpEdge* ZIMTopMHealVertex::GetAdjacentEdgeInFace(const ZIMTopOpEdge*, const ZIMTopOpFace*) const {
  return Reported(nullptr);
}
void ZIMTopMHealVertex::CreateBorderHLoopCorner(ZIMTopHealEdge*) { ZIMQRXnull(); }
bool ZIMTopMHealVertex::FreezeForBigGapAndSmallEdge() { return Reported(false); }
void ZIMTopMHealVertex::Freeze() { ZIMQRXnull(); }
ZIMFace* ZIMTopMHealVertex::GetBorderFace(const ZIMEdge*) const { return Reported(nullptr); }
// The bool output is not written, so only the null result tells the caller that there is no
// answer.
ZIMEdge* ZIMTopMHealVertex::GetFirstEdgeInLoop(ZIMEdge*, ZIMEdge*, const ZIMFace*, bool&) const {
  return Reported(nullptr);
}
ZIMEdge* ZIMTopMHealVertex::GetInitEdge() { return Reported(nullptr); }
ZIMFace* ZIMTopMHealVertex::GetInitFace(ZIMEdge*) const { return Reported(nullptr); }
void ZIMTopMHealVertex::ComputeSmoothSectors() { ThrowBadTopology(); }
// No return value is needed, because ThrowBadTopology does not come back.
bool ZIMTopMHealVertex::IsMixed() { ThrowBadTopology(); }
void ZIMTopMHealVertex::CountEdges(int&, int&, int&) { ThrowBadTopology(); }
std::vector<ZIMMathPoint> ZIMTopMHealVertex::GetVertexPoints() { ThrowBadTopology(); }
void ZIMTopMHealVertex::ComputeGuidesForSmoothCase() { ThrowBadTopology(); }
void ZIMTopMHealVertex::GetInitEdgeAndFaceOnBorder(ZIMEdge*&, ZIMFace*&) { ThrowBadTopology(); }
