#include "healing/model/ZIMTopOpVertex.h"

#include <algorithm>

#include "healing/model/ZIMTopOpEdge.h"
#include "healing/model/ZIMTopOpFace.h"
#include "healing/model/ZIMTopOpLoopCorner.h"
#include "healing/model/ZIMTopOpSmoothSector.h"
#include "healing/model/dump_output.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"
#include "topology/bad_topology.h"

namespace {

template <class Object>
Object* CyclicNeighbour(const ZIMList<Object*>& iList, const Object* iObject, int iStep) {
  const int position = iList.Locate(iObject);
  if (position == 0) ThrowBadTopology();
  return iList[(position - 1 + iStep + iList.Size()) % iList.Size() + 1];
}

bool Bounds(ZIMTopOpEdge& iEdge, const ZIMTopOpFace* iFace) {
  for (int index = 1; index <= iEdge.GetNbFaces(); ++index)
    if (iEdge.GetFace(index) == iFace) return true;
  return false;
}

}  // namespace

ZIMTopOpVertex::ZIMTopOpVertex(ZIMVertex* iVertex, ZIMTopOpContainer* iContainer)
    : ZIMTopOpObject(iContainer, ZIMTopOpType::kVertex), _Vertex(iVertex) {
  ZIM_RETURN_IF_NULL(iVertex);
  _CellTag = iVertex->GetTag();
  _MacroPoint = iVertex->GetMacroPoint();
  ZIM_RETURN_IF_NULL(_MacroPoint);
}

ZIMVertex* ZIMTopOpVertex::GetCell() const {
  ZIM_RETURN_IF_NULL(_Vertex, nullptr);
  return _Vertex;
}

// What only a heal vertex can do

bool ZIMTopOpVertex::IsShellGiven() const {
  ZIMQRXnull();
  return false;
}

void ZIMTopOpVertex::SetShell(ZIMShell*) { ThrowBadTopology(); }
void ZIMTopOpVertex::ComputeSmoothSectors() { ThrowBadTopology(); }
void ZIMTopOpVertex::GetHEdges(const ZIMListPtrZIMEdge&, ZIMListPtrZIMTopOpEdge&) { ThrowBadTopology(); }
void ZIMTopOpVertex::GetHFaces(const ZIMListPtrZIMFace&, ZIMListPtrZIMTopOpFace&) { ThrowBadTopology(); }

// Neighbourhood

bool ZIMTopOpVertex::IsOrdered() const {
  if (_IsOrdered) RequireComplete();
  return _IsOrdered;
}

void ZIMTopOpVertex::RequireComplete() const {
  if (!_IsComplete) ThrowBadTopology();
}

void ZIMTopOpVertex::RequireOrdered() const {
  if (!IsOrdered()) ThrowBadTopology();
}

bool ZIMTopOpVertex::CheckIsOK() const {
  ZIMListPtrZIMTopOpFace faces = _Faces;
  if (faces.RemoveDuplicates() == 0) return true;
  Trace("\n\n\nZIMTopOpVertex::CheckIsOK - ERREUR GRAVE SUR LE VERTEX ", _CellTag, "\n\n\n");
  return false;
}

void ZIMTopOpVertex::AddEdge(ZIMTopOpEdge* iEdge) {
  ZIM_RETURN_IF_NULL(iEdge && iEdge->GetCell());
  const ZIMEdge* cell = iEdge->GetCell();
  if (HasEdge(iEdge) || (cell->GetStartVertex() != _Vertex && cell->GetEndVertex() != _Vertex)) ThrowBadTopology();
  _Edges.Append(iEdge);
}

void ZIMTopOpVertex::AddEdgeIfNew(ZIMTopOpEdge* iEdge) {
  if (!_Edges.Contains(iEdge)) AddEdge(iEdge);
}

bool ZIMTopOpVertex::HasEdge(const ZIMTopOpEdge* iEdge) const {
  ZIM_RETURN_IF_NULL(iEdge, false);
  return _Edges.Contains(iEdge);
}

int ZIMTopOpVertex::GetNbEdges() const {
  RequireComplete();
  return _Edges.Size();
}

void ZIMTopOpVertex::GetEdgesOfFace(const ZIMTopOpFace* iFace, ZIMListPtrZIMTopOpEdge& oEdges) const {
  ZIM_RETURN_IF_NULL(iFace && oEdges.IsEmpty() && _IsComplete);
  for (ZIMTopOpEdge* edge : _Edges)
    if (Bounds(*edge, iFace)) oEdges.Append(edge);
}

// Rotation

ZIMTopOpEdge* ZIMTopOpVertex::GetPreviousEdge(const ZIMTopOpEdge* iEdge) const {
  ZIM_RETURN_IF_NULL(iEdge, nullptr);
  RequireOrdered();
  return CyclicNeighbour(_Edges, iEdge, -1);
}

ZIMTopOpEdge* ZIMTopOpVertex::GetNextEdge(const ZIMTopOpEdge* iEdge) const {
  ZIM_RETURN_IF_NULL(iEdge, nullptr);
  RequireOrdered();
  return CyclicNeighbour(_Edges, iEdge, 1);
}

ZIMTopOpFace* ZIMTopOpVertex::GetPreviousFace(const ZIMTopOpFace* iFace) const {
  ZIM_RETURN_IF_NULL(iFace, nullptr);
  RequireOrdered();
  return CyclicNeighbour(_Faces, iFace, -1);
}

ZIMTopOpFace* ZIMTopOpVertex::GetNextFace(const ZIMTopOpFace* iFace) const {
  ZIM_RETURN_IF_NULL(iFace, nullptr);
  RequireOrdered();
  return CyclicNeighbour(_Faces, iFace, 1);
}

ZIMTopOpEdge* ZIMTopOpVertex::GetAdjacentEdgeInFace(const ZIMTopOpEdge* iEdge, const ZIMTopOpFace* iFace) const {
  ZIM_RETURN_IF_NULL(iEdge && iFace, nullptr);
  ZIMTopOpEdge *previous = GetPreviousEdge(iEdge), *next = GetNextEdge(iEdge);
  const bool isPrevious = Bounds(*previous, iFace);
  if (isPrevious == Bounds(*next, iFace)) ThrowBadTopology();
  return isPrevious ? previous : next;
}

ZIMTopOpEdge* ZIMTopOpVertex::NextEdge(ZIMTopOpFace** oFace, ZIMTopOpEdge** oNextEdge) {
  if (oFace) *oFace = nullptr;
  if (oNextEdge) *oNextEdge = nullptr;
  const int nbEdges = GetNbEdges(), nbFaces = _Faces.Size();
  if (oFace || oNextEdge) RequireOrdered();
  if (nbEdges < 2 || (_IsOrdered && (nbFaces < 1 || (nbFaces > nbEdges && !IsNonManifold())))) ThrowBadTopology();

  const int position = ++_EdgeCursor;
  if (position < 1) ThrowBadTopology();
  if (position > nbEdges) return nullptr;
  if (position <= nbFaces) {
    if (oFace) *oFace = _Faces[position];
    if (oNextEdge) *oNextEdge = _Edges[position % nbEdges + 1];
  } else if (_IsOrdered && nbEdges != nbFaces + 1 && !IsNonManifold()) {
    ThrowBadTopology();
  }
  return _Edges[position];
}

// Corners and sectors

void ZIMTopOpVertex::AddLoopCorner(ZIMTopOpLoopCorner* iCorner) {
  ZIM_RETURN_IF_NULL(iCorner);
  if (iCorner->GetVertex() != this || !_LoopCorners.AppendIfAbsent(iCorner)) ThrowBadTopology();
}

void ZIMTopOpVertex::GetLoopCorners(ZIMListPtrZIMTopOpLoopCorner& oCorners) const { oCorners = _LoopCorners; }

ZIMTopOpLoopCorner* ZIMTopOpVertex::GetLoopCorner(const ZIMTopOpEdge* iEdge, const ZIMTopOpFace* iFace) const {
  ZIM_RETURN_IF_NULL(iEdge && iFace, nullptr);
  ZIMTopOpLoopCorner* found = nullptr;
  for (ZIMTopOpLoopCorner* corner : _LoopCorners) {
    if (corner->GetFace() != iFace || !corner->AcceptsEdge(iEdge)) continue;
    ZIM_RETURN_IF_NULL(!found, nullptr);
    found = corner;
  }
  return found;
}

void ZIMTopOpVertex::GetSmoothSectors(ZIMListPtrZIMTopOpSmoothSector& oSectors) const { oSectors = _SmoothSectors; }

// Classification

bool ZIMTopOpVertex::IsEdgeLocallySmooth(ZIMTopOpEdge* iEdge) {
  ZIM_RETURN_IF_NULL(iEdge, false);
  return iEdge->IsLocallySmooth(this);
}

bool ZIMTopOpVertex::IsLocallyFullSmooth() {
  RequireComplete();
  if (!_IsLocallyFullSmooth)
    _IsLocallyFullSmooth =
        std::ranges::all_of(_Edges, [this](ZIMTopOpEdge* edge) { return IsEdgeLocallySmooth(edge); });
  return *_IsLocallyFullSmooth;
}

bool ZIMTopOpVertex::IsLocallyFullSharp() {
  RequireComplete();
  if (!_IsLocallyFullSharp)
    _IsLocallyFullSharp =
        std::ranges::none_of(_Edges, [this](ZIMTopOpEdge* edge) { return IsEdgeLocallySmooth(edge); });
  return *_IsLocallyFullSharp;
}

void ZIMTopOpVertex::CountEdges(int& oNbSmooth, int& oNbSharp, int& oNbFree) {
  RequireComplete();
  if (!_EdgeCounts) {
    EdgeCounts counts{};
    for (ZIMTopOpEdge* edge : _Edges)
      ++(edge->IsFreeBorder() ? counts.free : IsEdgeLocallySmooth(edge) ? counts.smooth : counts.sharp);
    _EdgeCounts = counts;
  }
  oNbSmooth = _EdgeCounts->smooth;
  oNbSharp = _EdgeCounts->sharp;
  oNbFree = _EdgeCounts->free;
}

bool ZIMTopOpVertex::IsMixed() {
  int nbSmooth = 0, nbSharp = 0, nbFree = 0;
  CountEdges(nbSmooth, nbSharp, nbFree);
  return nbSharp > 0 && nbSmooth + nbFree > 0;
}

bool ZIMTopOpVertex::IsFreeLinked() {
  RequireComplete();
  if (!_IsFreeLinked) _IsFreeLinked = std::ranges::any_of(_Edges, &ZIMTopOpEdge::IsFreeBorder);
  return *_IsFreeLinked;
}

// Position

std::vector<ZIMMathPoint> ZIMTopOpVertex::GetVertexPoints() {
  std::vector<ZIMMathPoint> points;
  for (ZIMTopOpEdge* edge : _Edges) {
    const std::vector<ZIMMathPoint> onEdge = edge->GetVertexPoints(this);
    if (onEdge.empty()) ThrowBadTopology();
    points.insert(points.end(), onEdge.begin(), onEdge.end());
  }
  return points;
}

ZIMMathPoint ZIMTopOpVertex::GetBarycentre() {
  if (HasFlexibleFace()) ThrowBadTopology();
  const std::vector<ZIMMathPoint> points = GetVertexPoints();
  ZIM_RETURN_IF_NULL(!points.empty(), {});
  return Centroid(points);
}

void ZIMTopOpVertex::Dump() {
  _DumpLevel = GetDebugLevel();
  const DumpOutput dump(*this, _DumpLevel);
  if (!dump.IsOn()) return;
  dump.Get() << "\n\n---------------------- Dump ZIMTopOpVertex --------------------"
             << "\n  tag objet   : " << GetObjectTag() << "\n  tag Vertex  : " << _CellTag;
  dump.PutShorts(_Edges, "_Edges");
  dump.PutShorts(_Faces, "_Faces");
  dump.PutShorts(_SmoothSectors, "_SmoothSectors");
  dump.Get() << "\n  _IsLocallyFullSmooth     : " << DumpedValue(_IsLocallyFullSmooth)
             << "\n  _IsLocallyFullSharp      : " << DumpedValue(_IsLocallyFullSharp)
             << "\n  _IsFreeLinked            : " << DumpedValue(_IsFreeLinked)
             << "\n  _IsComplete              : " << TrueOrFalse(_IsComplete)
             << "\n  _IsOrdered               : " << TrueOrFalse(_IsOrdered)
             << "\n  _IsReady                 : " << TrueOrFalse(_IsReady);
}

void ZIMTopOpVertex::DumpShort() const {
  if (const DumpOutput dump(*this, _DumpLevel); dump.IsOn()) dump.Get() << "\n Vertex[" << _CellTag << "]";
}
