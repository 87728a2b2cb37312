/*
 * Turns the selected edges and vertices into the model that the healing works on, in the order
 * fixed by `ModelInitialization`. The cells become objects in `_Container` with a status (scar,
 * frozen, border or free), which later steps read and change. The model then grows by the cells
 * round the vertices to heal, and in smooth-only runs whatever is sharp is frozen, once before
 * that growth and once after. In sketcher mode, cells where several sheets meet get objects of
 * another kind, and the caller's points, curves and surfaces are attached.
 */
#include "healing/cells/ZIMTopHealEdge.h"
#include "healing/cells/ZIMTopHealFace.h"
#include "healing/cells/ZIMTopHealVertex.h"
#include "healing/model/ZIMTopHealContext.h"
#include "healing/operators/ZIMTopHealOpeImp.h"
#include "healing/operators/model_walks.h"
#include "healing/operators/operator_helpers.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexIterator.h"
#include "topology/bad_topology.h"

namespace {

bool IsNonManifold(const ZIMEdge* iEdge, const ZIMBody* iBody) {
  ZIMListPtrZIMFace faces;
  TopologicalBasic::GetBnddFaces(iEdge, iBody, faces);
  // Counts the faces within this body: an edge between two faces is manifold, one where three
  // faces meet is not.
  return faces.Size() > 2;
}

bool JoinsSeveralShells(ZIMVertexIterator& ioAround) {
  const ZIMShell* first = nullptr;
  ZIMDomain* domain = nullptr;
  while (ioAround.Next(nullptr, &domain)) {
    const ZIMShell* shell = ZIMCast<ZIMShell>(domain);
    // Domains that are not shells are skipped. For the sequence shell A, other domain, shell A,
    // shell B, the answer comes at B. The iterator is used up in the process.
    if (shell && first && shell != first) return true;
    if (!first) first = shell;
  }
  return false;
}

/// Freezes an edge that is sharp at an end, and each such end. True when it did.
bool FreezeIfSharp(ZIMTopHealContainer& ioModel, ZIMTopHealEdge& ioEdge) {
  ZIMTopHealVertex* start = ZIMTopHealVertex::Cast(ioEdge.GetStartVertex());
  ZIMTopHealVertex* end = ZIMTopHealVertex::Cast(ioEdge.GetEndVertex());
  ZIM_RETURN_IF_NULL(start && end, false);
  const bool isSharpAtStart = !ioEdge.IsLocallySmooth(start);
  const bool isSharpAtEnd = !ioEdge.IsLocallySmooth(end);
  if (!isSharpAtStart && !isSharpAtEnd) return false;

  // One sharp end is enough to freeze the whole edge, but the end where it is smooth keeps its
  // status. The test reads the ends from the edge, so they must have been set on it beforehand.
  ioModel.SetFrozHEdge(&ioEdge);
  if (isSharpAtStart) ioModel.SetFrozHVertex(start);
  if (isSharpAtEnd) ioModel.SetFrozHVertex(end);
  return true;
}

/// The model's object for a cell that the caller gave data for; null when the healing does not reach it.
template <class HealObject>
HealObject* FindForExternalInfo(ZIMTopHealContainer& ioModel, ZIMCell* iCell) {
  if (iCell && ioModel.HasTopOpObject(iCell)) return HealObject::Cast(ioModel.GetTopOpObject(iCell));
  Trace("\nPb AddExternalInfos inutile?");
  return nullptr;
}

/// A face can take another surface only if all its vertices are healed: the others would stay on the old one.
void RequireScarCorners(const ZIMFace* iFace, const ZIMSurface* iNewSurface, const ZIMOrderedSet<ZIMVertex*>& iScars) {
  // A missing face, or one that is given the surface it already has, needs no check.
  if (!iFace || iFace->GetSurface() == iNewSurface) return;
  for (ZIMVertex* corner : iFace->GetVertices()) {
    if (!iScars.Contains(corner)) ThrowInvalidInput();
  }
}

}  // namespace

// The order matters. Edges and scar vertices come first, because the sharpness test links them and
// throws if an end is absent. Frozen vertices follow, so that the edges just frozen get theirs
// too. Propagation needs all of these. The second freezing, the caller's data and the sectors work
// on the enlarged model, and the initial frozen state is stored last, once nothing here changes it
// any more.
void ZIMTopHealOpeImp::ModelInitialization() {
  GenScarLists();
  GenScarHEdges();
  GenFrozHEdges();
  GenScarHVertices();
  GenBordHVertices();
  if (_Context->GetSmoothOnly()) RemoveSharpObjectsFromLists();
  GenFrozHVertices();
  Propagate();
  if (_Context->GetSmoothOnly()) FreezeSharpObjects();
  if (_Options.sketcherMode) AddExternalInfos();
  GenSmoothSectors();
  _Container->CheckScarHEdges();
  _Container->StoreInitialFrozenObjects();
}

void ZIMTopHealOpeImp::GenScarHEdges() {
  for (ZIMEdge* edge : _UsefulScarEdges) {
    if (_Options.sketcherMode && IsNonManifold(edge, _Body)) {
      _Container->CreateMHEdge(edge, ZIMTopHealScar);
    } else {
      _Container->CreateHEdge(edge, ZIMTopHealScar);
    }
  }
}

void ZIMTopHealOpeImp::GenFrozHEdges() {
  // Sketcher mode accepts no frozen edges, so the loop below never has to choose between the
  // manifold and the non-manifold kind.
  if (_Options.sketcherMode && !_UsefulFrozenEdges.IsEmpty()) ThrowBadTopology();
  for (ZIMEdge* edge : _UsefulFrozenEdges) _Container->CreateHEdge(edge, ZIMTopHealFrozen);
}

void ZIMTopHealOpeImp::GenScarHVertices() {
  for (ZIMVertex* vertex : _UsefulScarVertices) {
    if (_Options.sketcherMode) {
      const auto around = CreateRadialIterator(vertex, _Body, {GetSoftwareConfiguration()});
      ZIM_RETURN_IF_NULL(around);
      if (JoinsSeveralShells(*around)) {
        _Container->CreateMHVertex(vertex, ZIMTopHealScar);
        // The vertex has its object now; going on would create a second one for the same cell.
        continue;
      }
    }
    _Container->CreateHVertex(vertex, ZIMTopHealScar);
  }
}

void ZIMTopHealOpeImp::GenBordHVertices() {
  // These vertices are never in `_UsefulScarVertices` as well, so none of them has an object yet.
  for (ZIMVertex* vertex : _ExtraEndVertices) _Container->CreateHVertex(vertex, ZIMTopHealBorder);
}

void ZIMTopHealOpeImp::RemoveSharpObjectsFromLists() {
  ZIMTopHealContainer& model = *_Container;
  const auto getHealVertex = [&](ZIMVertex* cell) {
    if (!model.HasTopOpObject(cell)) ThrowBadTopology();
    return ZIMTopHealVertex::Cast(model.GetTopOpObject(cell));
  };
  ForEachScarEdge(model, [&](ZIMTopHealEdge& edge) {
    ZIMTopHealVertex* start = getHealVertex(edge.GetCell()->GetStartVertex());
    ZIMTopHealVertex* end = getHealVertex(edge.GetCell()->GetEndVertex());
    ZIM_RETURN_IF_NULL(start && end);
    // The links are made by hand because the propagation, which comes later, has not run yet, and
    // the sharpness test needs the ends and the faces of the edge.
    edge.SetStartVertex(start);
    start->AddHEdge(&edge);
    edge.SetEndVertex(end);
    end->AddHEdge(&edge);
    edge.LinkFaces();
    if (FreezeIfSharp(model, edge)) _Context->SetFreezeDoneForInputRemoval(true);
  });
}

void ZIMTopHealOpeImp::GenFrozHVertices() {
  ForEachFrozenEdge(*_Container, [&](ZIMTopHealEdge& edge) {
    ZIMTopHealVertex* start = _Container->GetOrCreateHVertex(edge.GetCell()->GetStartVertex(), ZIMTopHealFrozen);
    ZIMTopHealVertex* end = _Container->GetOrCreateHVertex(edge.GetCell()->GetEndVertex(), ZIMTopHealFrozen);
    ZIM_RETURN_IF_NULL(start && end);
    // An end that was already in the model with another status, such as a scar, is not linked
    // here. An edge frozen by the sharpness test is already attached to its ends, hence the
    // insertion that skips known edges.
    if (start->IsFrozen()) {
      edge.SetStartVertex(start);
      start->AddEdgeIfNew(&edge);
    }
    if (end->IsFrozen()) {
      edge.SetEndVertex(end);
      end->AddEdgeIfNew(&edge);
    }
  });
}

/// Brings in the ring of cells round each vertex to heal. Round the end of a scar edge it may move only in the sharp
/// and smooth mode, where that end itself stays.
void ZIMTopHealOpeImp::Propagate() {
  ZIMTopHealContainer& model = *_Container;
  ForEachScarVertex(model, [](ZIMTopHealVertex& vertex) { vertex.Propagate(); });
  ForEachBorderVertex(
      model, [&](ZIMTopHealVertex& vertex) { _Options.sasMode ? vertex.Propagate() : vertex.PropagateBorder(); });
  // The status changes in a walk of its own, so that every border vertex has spread before any of
  // them becomes free or scar.
  ForEachBorderVertex(model, [&](ZIMTopHealVertex& vertex) {
    _Options.sasMode ? model.SetFreeHVertex(&vertex) : model.SetScarHVertex(&vertex);
  });
}

void ZIMTopHealOpeImp::FreezeSharpObjects() {
  ZIMTopHealContainer& model = *_Container;
  // Repeats the test of `RemoveSharpObjectsFromLists`, now also for the movable edges that the
  // propagation brought in.
  ForEachMovableEdge(model, [&](ZIMTopHealEdge& edge) { FreezeIfSharp(model, edge); });
  if (!_Context->GetHealSpecifiedEdgesOnly()) return;
  // Only when just the named edges are healed: a scar vertex stays put unless the surface is
  // smooth all round it.
  ForEachScarVertex(model, [&](ZIMTopHealVertex& vertex) {
    if (!vertex.IsLocallyFullSmooth()) model.SetFrozHVertex(&vertex);
  });
}

void ZIMTopHealOpeImp::AddExternalInfos() {
  ZIMTopHealContainer& model = *_Container;
  for (const auto& [cell, points] : _Targets) {
    if (ZIMTopHealVertex* vertex = FindForExternalInfo<ZIMTopHealVertex>(model, cell)) {
      vertex->SetExternalInfo1(points.target);
      vertex->SetExternalInfo2(points.initial);
    }
  }
  for (const auto& [cell, curve] : _ResCurves) {
    if (ZIMTopHealEdge* edge = FindForExternalInfo<ZIMTopHealEdge>(model, cell)) {
      ZIM_RETURN_IF_NULL(curve);
      edge->SetExternalInfo(curve);
    }
  }

  if (_FacesWithNewSurfaces.Size() != _NewSurfaces.Size()) ThrowBadTopology();
  ZIMOrderedMap<const ZIMTopOpFace*, ZIMSurface*> givenSurfaces;
  for (int i = 1; i <= _NewSurfaces.Size(); ++i) {
    // Checked before the lookup in the model, so a face that the healing does not reach is refused
    // as well if one of its vertices is not to be healed.
    RequireScarCorners(_FacesWithNewSurfaces[i], _NewSurfaces[i], _UsefulScarVertices);
    if (ZIMTopHealFace* face = FindForExternalInfo<ZIMTopHealFace>(model, _FacesWithNewSurfaces[i])) {
      ZIM_RETURN_IF_NULL(_NewSurfaces[i]);
      face->SetGivenSurface(_NewSurfaces[i]);
      givenSurfaces.Insert(face, _NewSurfaces[i]);
    }
  }
  if (_NewSurfaces.IsEmpty()) return;
  // An edge holds a surface for each of its faces, so the new surface must also be set on every
  // edge along the face. Sides whose face was given no surface keep theirs.
  ForEachEdge(model, [&](ZIMTopHealEdge& edge) {
    for (int i = 1; i <= edge.GetNbFaces(); ++i) {
      ZIMTopOpFace* face = edge.GetFace(i);
      if (ZIMSurface** surface = givenSurfaces.Find(face)) edge.SetSurface(face, *surface);
    }
  });
}

void ZIMTopHealOpeImp::GenSmoothSectors() {
  ForEachScarVertex(*_Container, [&](ZIMTopHealVertex& vertex) {
    // In sketcher mode, a vertex with a target point or a non-manifold one only has its
    // surroundings ordered. The target is known here because `AddExternalInfos` has already run.
    const bool needsNoSector = _Options.sketcherMode && (vertex.IsNonManifold() || vertex.HasExternalInfo1());
    needsNoSector ? vertex.Order() : vertex.ComputeSmoothSectors();
  });
}
