// The objects that a vertex makes around itself: edges, faces, far ends, smooth sectors and loop corners.

#include <algorithm>
#include <utility>

#include "base/ZIMQRXOutput.h"
#include "healing/cells/ZIMTopHealEdge.h"
#include "healing/cells/ZIMTopHealFace.h"
#include "healing/cells/ZIMTopHealSmoothSector.h"
#include "healing/cells/ZIMTopHealVertex.h"
#include "healing/cells/ZIMTopMHealVertex.h"
#include "healing/model/ZIMTopHealContainer.h"
#include "healing/model/ZIMTopHealContext.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/bad_topology.h"

// Growing the model

void ZIMTopHealVertex::CompleteAs(ZIMTopHealCellType iType) {
  // _TypeForObjCreation is the type that GetHEdges and LinkEnds ask for when a cell has to be
  // made, so it is changed for the length of Complete and then put back.
  const ZIMTopHealCellType previous = std::exchange(_TypeForObjCreation, iType);
  Complete();
  _TypeForObjCreation = previous;
}

void ZIMTopHealVertex::Propagate() {
  ZIM_RETURN_IF_NULL(_Context);
  if (!IsScar() && (_Type != ZIMTopHealBorder || _Context->GetSmoothOnly())) ThrowBadTopology();
  Complete();
}

void ZIMTopHealVertex::PropagateBorder() {
  if (_Type != ZIMTopHealBorder) ThrowBadTopology();
  CompleteAs(ZIMTopHealFrozen);
}

void ZIMTopHealVertex::OrderAsNeutral() {
  if (IsOrdered()) return;
  _TypeForObjCreation = ZIMTopHealNtrl;
  Order();
}

void ZIMTopHealVertex::AddHEdge(ZIMTopHealEdge* iEdge) {
  ZIM_RETURN_IF_NULL(iEdge && GetHealContainer());
  AddEdge(iEdge);
  // A scar or border vertex keeps its type whatever edge arrives. Others can follow the edge: a
  // frozen vertex that receives a scar edge is made a scar, while a frozen edge changes nothing.
  if (IsScar() || _Type == ZIMTopHealBorder || iEdge->GetCellType() == _Type) return;
  if (iEdge->IsScar())
    GetHealContainer()->SetScarHVertex(this);
  else if (iEdge->IsFree())
    GetHealContainer()->SetFreeHVertex(this);
}

void ZIMTopHealVertex::CheckTypeForObjCreation() const {
  if (_TypeForObjCreation < ZIMTopHealFree || _TypeForObjCreation > ZIMTopHealNtrl) ThrowBadTopology();
}

// Sets this vertex as one end of the edge, then finds or makes the vertex at the other end if the
// edge has none yet. The result is false only when that far vertex could not be obtained.
bool ZIMTopHealVertex::LinkEnds(ZIMTopHealEdge& ioEdge) {
  const ZIMEdge* cell = ioEdge.GetCell();
  // A closed edge has the same vertex at both ends, so there is no telling which end is this one
  // and which is the far one.
  if (cell->GetStartVertex() == cell->GetEndVertex()) {
    Trace("\nError - pb near Vertex ", GetCellTag(), "\n");
    ThrowBadTopology();
  }
  const bool atStart = cell->GetStartVertex() == _Vertex;
  if (!atStart && cell->GetEndVertex() != _Vertex) ThrowBadTopology();
  atStart ? ioEdge.SetStartVertex(this) : ioEdge.SetEndVertex(this);
  if (atStart ? ioEdge.HasEndVertex() : ioEdge.HasStartVertex()) return true;

  ZIMTopHealContainer& container = *GetHealContainer();
  ZIMVertex* farCell = cell->GetVertex(atStart ? kSideEnd : kSideStart);
  ZIMTopHealVertex* farEnd = ioEdge.IsNonManifold() ? container.GetOrCreateMHVertex(farCell, _TypeForObjCreation)
                                                    : container.GetOrCreateHVertex(farCell, _TypeForObjCreation);
  ZIM_RETURN_IF_NULL(farEnd, false);
  atStart ? ioEdge.SetEndVertex(farEnd) : ioEdge.SetStartVertex(farEnd);
  // The far vertex may already hold the edge, and must not receive it twice. AddHEdge may also
  // change the type of the far vertex to match the edge.
  if (!farEnd->HasEdge(&ioEdge)) farEnd->AddHEdge(&ioEdge);
  return true;
}

void ZIMTopHealVertex::GetHEdges(const ZIMListPtrZIMEdge& iCells, ZIMListPtrZIMTopOpEdge& oEdges) {
  oEdges.RemoveAll();
  CheckTypeForObjCreation();
  ZIMTopHealContainer* container = GetHealContainer();
  ZIM_RETURN_IF_NULL(container);
  for (ZIMEdge* cell : iCells) {
    ZIMTopHealEdge* edge = container->GetOrCreateHEdge(cell, _TypeForObjCreation);
    ZIM_RETURN_IF_NULL(edge);
    oEdges.Append(edge);
    if (_Shell && !IsShellGiven()) edge->SetShell(_Shell);
    if (!LinkEnds(*edge)) return;

    // The array starts as null, so an edge with one face passes a null second face to SetFaces. No
    // face at all ends the loop, with oEdges holding the edges handled so far, this one included.
    ZIMFace* faces[2] = {};
    ZIMTopTools::GetBnddFacesOnShell(cell, GetShell(), GetBody(), faces, 2);
    ZIM_RETURN_IF_NULL(faces[0]);
    ZIMTopHealFace* face1 = container->GetOrCreateHFace(faces[0]);
    edge->SetFaces(face1, faces[1] ? container->GetOrCreateHFace(faces[1]) : nullptr);
  }
}

void ZIMTopHealVertex::GetHFaces(const ZIMListPtrZIMFace& iCells, ZIMListPtrZIMTopOpFace& oFaces) {
  oFaces.RemoveAll();
  ZIM_RETURN_IF_NULL(GetHealContainer());
  for (ZIMFace* cell : iCells) oFaces.Append(GetHealContainer()->GetOrCreateHFace(cell));
}

// Smooth sectors

void ZIMTopHealVertex::ComputeSmoothSectors() {
  // Walks round the vertex and closes a sector at each edge that is sharp or a free border. With
  // edges E1 to E4, of which E1 and E3 are sharp, and faces F1 to F4, the sectors are E1, E2, E3
  // with F1, F2 and E3, E4, E1 with F3, F4. A fully smooth vertex without free borders gets a
  // single sector.
  if (!_SmoothSectors.IsEmpty()) ThrowBadTopology();
  Order();
  ZIM_RETURN_IF_NULL(IsOrdered());
  if (IsFreeLinked() && std::ranges::count_if(_Edges, &ZIMTopOpEdge::IsFreeBorder) != 2) ThrowBadTopology();
  const auto endsSector = [this](ZIMTopOpEdge* edge) { return edge->IsFreeBorder() || !IsEdgeLocallySmooth(edge); };
  // The walk has to start on an edge that ends a sector; otherwise the sector running across the
  // start would be cut in two.
  if (!IsLocallyFullSmooth() && !endsSector(_Edges.First())) ThrowBadTopology();

  ZIMListPtrZIMTopOpEdge edges{_Edges.First()};
  ZIMListPtrZIMTopOpFace faces;
  for (int position = 1; position <= _Faces.Size(); ++position) {
    ZIMTopOpEdge* next = _Edges[position % _Edges.Size() + 1];
    faces.Append(_Faces[position]);
    edges.Append(next);
    if (position < _Faces.Size() && !endsSector(next)) continue;
    AddSmoothSector(edges, faces);
    edges = {next};
    faces.RemoveAll();
  }
}

void ZIMTopHealVertex::AddSmoothSector(const ZIMListPtrZIMTopOpEdge& iEdges, const ZIMListPtrZIMTopOpFace& iFaces) {
  ZIMTopHealSmoothSector* sector = GetHealContainer()->CreateHSmoothSector(this, iEdges, iFaces);
  ZIM_RETURN_IF_NULL(sector);
  _SmoothSectors.Append(sector);
}

// Loop corners

void ZIMTopHealVertex::CreateHLoopCorners(ZIMTopHealEdge* iEdge) {
  ZIM_RETURN_IF_NULL(iEdge && GetHealContainer());
  if (iEdge->IsFreeBorder()) return CreateBorderHLoopCorner(iEdge);
  ZIMTopOpEdge *previous = GetPreviousEdge(iEdge), *next = GetNextEdge(iEdge);
  std::array<ZIMTopOpFace*, 2> faces{};
  // With two edges at the vertex, the previous and the next are the same edge, and asking twice
  // for one common face could not tell its two faces apart. Both are then fetched together.
  if (previous != next)
    faces = {iEdge->GetCommonFace(previous), iEdge->GetCommonFace(next)};
  else if (!iEdge->GetCommonFaces(previous, faces))
    ThrowBadTopology();
  GetHealContainer()->GetOrCreateHLoopCorner(this, previous, iEdge, faces[0]);
  GetHealContainer()->GetOrCreateHLoopCorner(this, next, iEdge, faces[1]);
}

void ZIMTopHealVertex::CreateBorderHLoopCorner(ZIMTopHealEdge* iEdge) {
  ZIM_RETURN_IF_NULL(iEdge && GetHealContainer());
  if (!iEdge->GetHealFreeBorders()) ThrowBadTopology();
  ZIMTopOpEdge *previous = GetPreviousEdge(iEdge), *next = GetNextEdge(iEdge);
  // One neighbour must be a free border and the other an inner edge, which becomes the partner.
  // The exception is a vertex with two edges, both free borders, where the one neighbour is itself
  // the partner.
  if (previous->IsFreeBorder() == next->IsFreeBorder() && (previous != next || !next->IsFreeBorder()))
    ThrowBadTopology();
  ZIMTopOpEdge* partner = previous->IsFreeBorder() ? next : previous;
  GetHealContainer()->GetOrCreateHLoopCorner(this, partner, iEdge, iEdge->GetCommonFace(partner));
}

// Rotation

ZIMTopHealEdge* ZIMTopHealVertex::NextHEdge(ZIMTopHealFace** oFace, ZIMTopHealEdge** oNextEdge) {
  ZIMTopOpFace* face = nullptr;
  ZIMTopOpEdge* next = nullptr;
  // Outputs that the caller does not want are passed on as null, and null results are kept away
  // from Cast.
  ZIMTopOpEdge* edge = NextEdge(oFace ? &face : nullptr, oNextEdge ? &next : nullptr);
  if (oFace) *oFace = face ? ZIMTopHealFace::Cast(face) : nullptr;
  if (oNextEdge) *oNextEdge = next ? ZIMTopHealEdge::Cast(next) : nullptr;
  return edge ? ZIMTopHealEdge::Cast(edge) : nullptr;
}

ZIMTopHealEdge* ZIMTopHealVertex::GetNextHEdge(const ZIMTopOpEdge* iEdge) const {
  return ZIMTopHealEdge::Cast(GetNextEdge(iEdge));
}

ZIMTopHealEdge* ZIMTopHealVertex::GetPreviousHEdge(const ZIMTopOpEdge* iEdge) const {
  return ZIMTopHealEdge::Cast(GetPreviousEdge(iEdge));
}
