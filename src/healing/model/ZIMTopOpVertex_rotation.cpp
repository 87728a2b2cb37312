// Finding the edges and faces around a vertex, and putting them in rotation order.

#include "base/ZIMQRXOutput.h"
#include "healing/model/ZIMTopOpContainer.h"
#include "healing/model/ZIMTopOpEdge.h"
#include "healing/model/ZIMTopOpFace.h"
#include "healing/model/ZIMTopOpVertex.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertexIterator.h"
#include "topology/adjacency.h"
#include "topology/bad_topology.h"

namespace {

// Result of one walk round a vertex: the edges and faces in the order they were met, and the shell
// they lie in. Order() relies on that order being kept.
struct Turn {
  ZIMListPtrZIMEdge edges;
  ZIMListPtrZIMFace faces;
  ZIMShell* shell = nullptr;
};

/// The cells of that shell; without one, all of them, which must then not lie in several shells.
Turn GoRound(ZIMVertexIterator& ioAround, ZIMShell* iShell) {
  Turn turn;
  turn.shell = iShell;
  ZIMDomain* domain = nullptr;
  while (ZIMCell* cell = ioAround.Next(nullptr, &domain)) {
    // Cells of other domains are dropped before the shell test below, so with a given shell that
    // test cannot throw.
    if (iShell && domain != iShell) continue;
    if (ZIMShell* shell = ZIMCast<ZIMShell>(domain)) {
      // Without a given shell, the first one met becomes the reference, and a cell of a second
      // shell throws.
      if (turn.shell && turn.shell != shell) ThrowBadTopology();
      turn.shell = shell;
    }
    if (ZIMEdge* edge = ZIMCast<ZIMEdge>(cell))
      turn.edges.Append(edge);
    else if (ZIMFace* face = ZIMCast<ZIMFace>(cell))
      turn.faces.Append(face);
    else
      ThrowBadTopology();
  }
  return turn;
}

// Maps cells to their healing objects in the same sequence, so a rotation order survives the
// mapping. It stops with false at the first cell that has no object. The cast is unchecked: Object
// must be the class that the container keeps for Cell.
template <class Object, class Cell>
bool FindObjects(const ZIMTopOpContainer& iContainer, const ZIMList<Cell*>& iCells, ZIMList<Object*>& oObjects) {
  oObjects.RemoveAll();
  for (const Cell* cell : iCells) {
    ZIMTopOpObject* object = iContainer.GetTopOpObject(cell);
    ZIM_RETURN_IF_NULL(object, false);
    oObjects.Append(static_cast<Object*>(object));
  }
  return true;
}

}  // namespace

// Fills _Edges and _Faces once, in the order of a walk with no chosen start; later calls return at
// once. If no shell was given, the walk finds it and SetShell stores it before CompleteWith runs.
void ZIMTopOpVertex::Complete() {
  ZIM_RETURN_IF_NULL(_Vertex);
  if (_IsComplete) return;
  const bool isShellGiven = IsShellGiven();
  ZIM_RETURN_IF_NULL(!isShellGiven || GetShell());
  ZIMVertexIterator around(_Vertex, GetBody());
  const Turn turn = GoRound(around, isShellGiven ? GetShell() : nullptr);
  if (!isShellGiven) SetShell(turn.shell);
  CompleteWith(turn.edges, turn.faces);
}

// Both new lists are built and compared in size with the input before the members change, so a
// cell without its object throws and leaves the old _Edges and _Faces in place.
void ZIMTopOpVertex::CompleteWith(const ZIMListPtrZIMEdge& iEdges, const ZIMListPtrZIMFace& iFaces) {
  if (iEdges.Size() < 2 || iFaces.IsEmpty()) ThrowBadTopology();
  ZIMListPtrZIMTopOpFace faces;
  GetHFaces(iFaces, faces);
  if (faces.Size() != iFaces.Size()) ThrowBadTopology();
  ZIMListPtrZIMTopOpEdge edges;
  GetHEdges(iEdges, edges);
  if (edges.Size() != iEdges.Size()) ThrowBadTopology();
  _Edges = std::move(edges);
  _Faces = std::move(faces);
  _IsComplete = _IsReady = true;
}

// Puts the lists in rotation order: it checks the counts, chooses a start edge and face, then
// walks round the vertex a second time from that start.
void ZIMTopOpVertex::Order() {
  ZIM_RETURN_IF_NULL(GetContainer() && _Vertex);
  if (IsOrdered()) return;
  Complete();
  // Round a closed vertex edges and faces alternate, so 4 edges go with 4 faces. A free-linked
  // vertex has one edge more, such as 3 edges with 2 faces.
  if (_Faces.IsEmpty() || _Edges.Size() != _Faces.Size() + (IsFreeLinked() ? 1 : 0)) ThrowBadTopology();

  ZIMEdge* startEdge = nullptr;
  ZIMFace* startFace = nullptr;
  if (IsFreeLinked()) {
    GetInitEdgeAndFaceOnBorder(startEdge, startFace);
  } else {
    startEdge = GetInitEdge();
    startFace = GetInitFace(startEdge);
  }
  // With a single face, GetInitEdgeAndFaceOnBorder has already ordered the two edges and left the
  // start null, so this test must come before the null test.
  if (_IsOrdered) return;
  ZIM_RETURN_IF_NULL(startEdge && startFace);

  ZIMVertexIterator around(_Vertex, GetBody());
  around.StartAt(startEdge, startFace);
  const Turn turn = GoRound(around, GetShell());
  if (turn.edges.IsEmpty() || turn.faces.IsEmpty()) ThrowBadTopology();
  _IsOrdered = FindObjects(*GetContainer(), turn.edges, _Edges) && FindObjects(*GetContainer(), turn.faces, _Faces);
}

// Prefers an edge between two faces without given surfaces where the edge is not locally smooth.
// If there is none, the first edge of the list serves. A non-manifold edge met on the way throws.
ZIMEdge* ZIMTopOpVertex::GetInitEdge() {
  if (_Edges.IsEmpty()) ThrowBadTopology();
  for (ZIMTopOpEdge* edge : _Edges) {
    if (edge->IsNonManifold()) ThrowBadTopology();
    if (edge->IsFreeBorder()) continue;
    const ZIMTopOpFace *face1 = edge->GetFace1(), *face2 = edge->GetFace2();
    ZIM_RETURN_IF_NULL(face1 && face2, nullptr);
    if (!face1->HasGivenSurface() && !face2->HasGivenSurface() && !IsEdgeLocallySmooth(edge)) return edge->GetCell();
  }
  return _Edges.First()->GetCell();
}

ZIMEdge* ZIMTopOpVertex::GetFirstEdgeInLoop(ZIMEdge* iEdge1, ZIMEdge* iEdge2, const ZIMFace* iFace, bool& oBoth) const {
  oBoth = false;
  ZIM_RETURN_IF_NULL(iEdge1 && iEdge2 && iFace, nullptr);
  if (iEdge1 == iEdge2) ThrowBadTopology();
  const bool leads1 = iEdge1->GetNextEdge(iFace, iEdge1->GetSideOnFace(iFace)) == iEdge2;
  const bool leads2 = iEdge2->GetNextEdge(iFace, iEdge2->GetSideOnFace(iFace)) == iEdge1;
  if (!leads1 && !leads2) ThrowBadTopology();
  // Each edge follows the other when the loop has just these two, so the loop alone gives no
  // order.
  oBoth = leads1 && leads2;

  const ZIMShell* shell = GetShell();
  ZIM_RETURN_IF_NULL(shell, nullptr);
  short side = 1;
  if (!shell->Owns(iFace, &side)) ThrowBadTopology();
  // A face that the shell uses reversed swaps the answer. If only iEdge1 leads to the other edge,
  // side 1 gives iEdge1 and side -1 gives iEdge2.
  return leads1 == (side != -1) ? iEdge1 : iEdge2;
}

ZIMTopOpVertex::Precedence ZIMTopOpVertex::GetPrecedence(ZIMEdge* iEdge, const ZIMFace* iFace) const {
  bool both = false;
  const ZIMEdge* first = GetFirstEdgeInLoop(iEdge, GetAdjEdge(iEdge, _Vertex, iFace), iFace, both);
  if (both) return Precedence::kBoth;
  return first == iEdge ? Precedence::kFirst : Precedence::kSecond;
}

ZIMFace* ZIMTopOpVertex::GetInitFace(ZIMEdge* iEdge) const {
  ZIM_RETURN_IF_NULL(iEdge && GetShell(), nullptr);
  ZIMFace* faces[2] = {};
  ZIMTopTools::GetBnddFacesOnShell(iEdge, GetShell(), GetBody(), faces, 2);
  if (!faces[0] || !faces[1]) ThrowBadTopology();
  // kFirst is tried on both faces before kBoth on either, so a clear direction wins: with kBoth on
  // faces[0] and kFirst on faces[1], the result is faces[1].
  for (const Precedence wanted : {Precedence::kFirst, Precedence::kBoth})
    for (ZIMFace* face : faces)
      if (GetPrecedence(iEdge, face) == wanted) return face;
  Trace("\nZIMTopOpVertex::GetInitFace - Fatal Error - Input model is invalid near Vertex ", _CellTag, "\n");
  ThrowBadTopology();
}

ZIMFace* ZIMTopOpVertex::GetBorderFace(const ZIMEdge* iEdge) const {
  ZIM_RETURN_IF_NULL(iEdge && GetShell(), nullptr);
  ZIMFace* face = nullptr;
  if (ZIMTopTools::GetBnddFacesOnShell(iEdge, GetShell(), GetBody(), &face, 1) != 1) ThrowBadTopology();
  return face;
}

void ZIMTopOpVertex::GetInitEdgeAndFaceOnBorder(ZIMEdge*& oEdge, ZIMFace*& oFace) {
  oEdge = nullptr;
  oFace = nullptr;
  ZIM_RETURN_IF_NULL(GetContainer());
  ZIMListPtrZIMEdge borders;
  for (ZIMTopOpEdge* edge : _Edges)
    if (edge->IsFreeBorder()) borders.Append(edge->GetCell());
  if (borders.Size() != 2) ThrowBadTopology();
  ZIMFace *face1 = GetBorderFace(borders[1]), *face2 = GetBorderFace(borders[2]);
  ZIM_RETURN_IF_NULL(face1 && face2);

  if (face1 == face2) {
    if (_Edges.Size() != 2 || _Faces.Size() != 1) ThrowBadTopology();
    bool both = false;
    // _Edges holds just the two borders, in the same order as the borders list, so one swap is
    // enough when the second edge leads.
    if (GetFirstEdgeInLoop(borders[1], borders[2], face1, both) != borders[1]) _Edges.Swap(1, 2);
    if (both) ThrowBadTopology();
    _IsOrdered = true;
    return;
  }

  // kBoth also counts as a possible start. When the first border comes second in its loop, the
  // other one must be able to start, or the rotation has no beginning.
  const bool startsAtFirst = GetPrecedence(borders[1], face1) != Precedence::kSecond;
  if (!startsAtFirst && GetPrecedence(borders[2], face2) == Precedence::kSecond) ThrowBadTopology();
  oEdge = borders[startsAtFirst ? 1 : 2];
  oFace = startsAtFirst ? face1 : face2;
}
