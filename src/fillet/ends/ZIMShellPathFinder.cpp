// Paths along the edges of a support shell towards a target vertex, grown breadth-first, each step closer to it.

#include "fillet/ends/ZIMShellPathFinder.h"

#include <array>
#include <memory>
#include <vector>

#include "base/faults.h"
#include "geometry/ZIMCloneManager.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMTolerance.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/sharpness.h"
#include "topops/cell_measures.h"

namespace {

/// The length tolerance of the steps and of the comparison of lengths: the factory's resolution.
double GetPathTolerance(const ZIMGeoFactory* iFactory) { return ZIMGetTolerance(iFactory).GetResolution(); }

/// The direction in which an edge is walked away from one of its vertices: -1 from its start, towards its end.
short DirectionAwayFrom(const ZIMVertex* iVertex, const ZIMEdge* iEdge) {
  return iVertex->GetSideOnEdge(iEdge) == kSideStart ? -1 : 1;
}

ZIMVertex* FarVertexOf(const ZIMEdge* iEdge, short iDirection) {
  return iDirection == 1 ? iEdge->GetStartVertex() : iEdge->GetEndVertex();
}

/// Whether the walk may follow the edge: a border edge always, an edge between two faces when they meet smoothly along
/// it (its global sharpness between them).
bool MayFollow(ZIMSoftwareConfiguration* iConfig, const ZIMEdge* iEdge, const ZIMBody* iBody) {
  ZIMListPtrZIMFace faces;
  TopologicalBasic::GetBnddFaces(iEdge, iBody, faces);
  if (faces.Size() != 2) return true;
  ZIMTopSharpness sharpness;
  GetGlobalSharpness(iConfig, iEdge, faces[1], faces[2], sharpness);
  return sharpness.kind == kSmooth;
}

}  // namespace

ZIMShellPathFinder::ZIMShellPathFinder(ZIMBody* iBody, ZIMShell* iShell, ZIMSoftwareConfiguration* iConfig,
                                       ZIMVertex* iTarget, ZIMEdge* iEdge, ZIMVertex* iStartVertex, ZIMFace* iFace,
                                       short iDirection)
    : _Body(iBody),
      _Shell(iShell),
      _Target(iTarget),
      _Edge(iEdge),
      _StartVertex(iStartVertex),
      _Face(iFace),
      _Config(iConfig),
      _Direction(iDirection) {}

ZIMShellPathFinder::ZIMShellPathFinder(const ZIMShellPathFinder& iParent, ZIMEdge* iEdge, short iDirection)
    : ZIMShellPathFinder(iParent) {
  _Previous = std::make_unique<ZIMShellPathFinder>(iParent);
  _Edge = iEdge;
  _StartVertex = nullptr;
  _Face = nullptr;
  _Direction = iDirection;
}

ZIMShellPathFinder::ZIMShellPathFinder(const ZIMShellPathFinder& iOther)
    : ZIMTopRibObject(iOther),
      _Previous(iOther._Previous ? std::make_unique<ZIMShellPathFinder>(*iOther._Previous) : nullptr),
      _Body(iOther._Body),
      _Shell(iOther._Shell),
      _Target(iOther._Target),
      _Edge(iOther._Edge),
      _StartVertex(iOther._StartVertex),
      _Face(iOther._Face),
      _Config(iOther._Config),
      _Direction(iOther._Direction) {}

ZIMShellPathFinder& ZIMShellPathFinder::operator=(const ZIMShellPathFinder& iOther) {
  if (this == &iOther) return *this;
  ZIMTopRibObject::operator=(iOther);
  // The copy is made before the old chain goes, since the source may lie in it.
  std::unique_ptr<ZIMShellPathFinder> previous =
      iOther._Previous ? std::make_unique<ZIMShellPathFinder>(*iOther._Previous) : nullptr;
  _Body = iOther._Body;
  _Shell = iOther._Shell;
  _Target = iOther._Target;
  _Edge = iOther._Edge;
  _StartVertex = iOther._StartVertex;
  _Face = iOther._Face;
  _Config = iOther._Config;
  _Direction = iOther._Direction;
  _Previous = std::move(previous);
  return *this;
}

ZIMShellPathFinder::~ZIMShellPathFinder() { Clear(); }

void ZIMShellPathFinder::Clear() {
  _Previous.reset();
  _Body = nullptr;
  _Shell = nullptr;
  _Target = nullptr;
  _Edge = nullptr;
  _StartVertex = nullptr;
  _Face = nullptr;
  _Config = nullptr;
  _Direction = kCleared;
}

ZIMVertex* ZIMShellPathFinder::GetFarVertex() const {
  if (!_Edge || !IsADirection(_Direction)) return nullptr;
  return FarVertexOf(_Edge, _Direction);
}

void ZIMShellPathFinder::Search(ZIMBody* iBody, ZIMShell* iShell, ZIMSoftwareConfiguration* iConfig, ZIMCell* iStart,
                                ZIMVertex* iStartVertex, ZIMFace* iFace, ZIMVertex* iTarget, Paths& oPaths) {
  ZIM_RETURN_IF_NULL(iBody && iShell && iStart && iTarget);

  if (auto* vertex = ZIMCast<ZIMVertex>(iStart)) {
    ZIMListPtrZIMEdge edges;
    GetBorderEdgesOnVertex(vertex, iBody, edges);
    for (ZIMEdge* edge : edges) {
      if (!iFace || !TopologicalBasic::IsOnBorder(edge, iFace)) continue;
      oPaths.push_back(std::unique_ptr<ZIMShellPathFinder>(new ZIMShellPathFinder(
          iBody, iShell, iConfig, iTarget, edge, nullptr, iFace, DirectionAwayFrom(vertex, edge))));
    }
  } else if (auto* edge = ZIMCast<ZIMEdge>(iStart)) {
    for (const short direction : {short(1), short(-1)})
      oPaths.push_back(std::unique_ptr<ZIMShellPathFinder>(
          new ZIMShellPathFinder(iBody, iShell, iConfig, iTarget, edge, iStartVertex, iFace, direction)));
  }

  // Breadth first: a path that has not reached the target gives way to its successors, at the end of the list.
  std::size_t position = 0;
  while (position < oPaths.size()) {
    ZIMShellPathFinder* path = oPaths[position].get();
    if (!path) ThrowRibbonInternalError();
    if (path->_Target && path->_Edge && path->GetFarVertex() == path->_Target) {
      ++position;
      continue;
    }
    if (!path->_Edge || !path->_Target) ZIMQRXnull();
    const std::unique_ptr<ZIMShellPathFinder> expanded = std::move(oPaths[position]);
    oPaths.erase(oPaths.begin() + static_cast<std::ptrdiff_t>(position));
    expanded->Expand(oPaths);
  }
}

void ZIMShellPathFinder::Expand(Paths& ioPaths) const {
  ZIM_RETURN_IF_NULL(_Body && _Shell && _Edge && _Target);
  ZIMVertex* far = GetFarVertex();
  if (!far) return;
  const ZIMMathPoint target = _Target->GetMathPoint();
  const double farDistance = (far->GetMathPoint() - target).Norm();
  const double tolerance = GetPathTolerance(_Body->GetFactory());

  ZIMListPtrZIMEdge edges;
  GetBorderEdgesOnVertex(far, _Body, edges);
  for (ZIMEdge* edge : edges) {
    if (edge == _Edge || !MayFollow(_Config, edge, _Body)) continue;
    const short direction = DirectionAwayFrom(far, edge);
    ZIMVertex* next = FarVertexOf(edge, direction);
    if (!next) continue;
    // Every step comes closer to the target by more than the tolerance, which bounds the search.
    if (farDistance - tolerance > (next->GetMathPoint() - target).Norm())
      ioPaths.push_back(std::make_unique<ZIMShellPathFinder>(*this, edge, direction));
  }
}

void ZIMShellPathFinder::KeepShortest(Paths& ioPaths) {
  if (ioPaths.size() < 2) return;
  if (!ioPaths.front()) ThrowRibbonInternalError();
  const ZIMEdge* edge = ioPaths.front()->_Edge;
  const double tolerance = GetPathTolerance(edge ? edge->GetFactory() : nullptr);

  // Every path longer than the shortest by more than the tolerance goes; the others stay in their order.
  std::vector<double> lengths;
  lengths.reserve(ioPaths.size());
  double shortest = 0;
  for (const std::unique_ptr<ZIMShellPathFinder>& path : ioPaths) {
    if (!path) ThrowRibbonInternalError();
    lengths.push_back(path->GetLength());
    if (lengths.size() == 1 || lengths.back() < shortest) shortest = lengths.back();
  }
  std::size_t kept = 0;
  for (std::size_t index = 0; index < ioPaths.size(); ++index)
    if (lengths[index] <= shortest + tolerance) ioPaths[kept++] = std::move(ioPaths[index]);
  ioPaths.resize(kept);
}

double ZIMShellPathFinder::GetLength() const {
  double length = 0;
  const std::unique_ptr<ZIMDynMassProperties1DOnEdge> measure =
      ZIMDynCreateMassProperties1DOnEdge(ZIMTopData(_Config), _Edge);
  if (measure)
    length = measure->GetLength();
  else
    ZIMQRXnull();
  if (_Previous) length += _Previous->GetLength();
  return length;
}

ZIMFace* ZIMShellPathFinder::GetFace() {
  if (_Face || !_Previous) return _Face;
  ZIMFace* previousFace = _Previous->GetFace();
  if (!previousFace || !_Edge || !_Previous->_Edge || !_Shell || !_Previous->_Shell || !_Body) return _Face;
  if (GetSideFaceVsShell(_Previous->_Shell, previousFace) == kSideUnknown) return _Face;
  const short previousSide = _Previous->_Edge->GetSideOnFace(previousFace);

  // The face on the path's side keeps the side of the edge on it when the walk keeps its sense along the edges.
  std::array<ZIMFace*, 2> faces{};
  ZIMTopTools::GetBnddFacesOnShell(_Edge, _Shell, _Body, faces.data(), 2);
  const bool sameSense = _Direction == _Previous->_Direction;
  for (ZIMFace* face : faces) {
    if (!face || GetSideFaceVsShell(_Shell, face) == kSideUnknown) continue;
    if ((_Edge->GetSideOnFace(face) == previousSide) == sameSense) {
      _Face = face;
      break;
    }
  }
  return _Face;
}

ZIMEdge* ZIMShellPathFinder::GetFirstEdge() {
  ZIM_RETURN_IF_NULL(_Body, nullptr);
  if (!_StartVertex || !_Edge) return _Edge;
  ZIMVertex* far = GetFarVertex();

  // The part of a clone of the edge from the start point to the far vertex; the clone keeps the edge's vertices.
  ZIMGeoFactory* factory = _Body->GetFactory();
  ZIMCloneManager clones(factory, ZIMCloneType::kShallow);
  clones.Add(_Edge);
  clones.Add(_Edge->GetStartVertex(), _Edge->GetStartVertex());
  clones.Add(_Edge->GetEndVertex(), _Edge->GetEndVertex());
  clones.Run();
  ZIMEdge* clone = clones.ReadImage(_Edge);
  ZIM_RETURN_IF_NULL(clone, nullptr);

  ZIMCrvParam param;
  ZIM_RETURN_IF_NULL(TopologicalBasic::GetGeometryOn(_StartVertex, _Edge, param), nullptr);
  // The new vertex of the cut belongs to the body the path runs in.
  ZIMTopologicalOperator topology(factory, ZIMTopData(_Config), _Body);
  const ZIMEdgePieces pieces = topology.SplitEdge(clone, param);
  ZIMEdge* kept = nullptr;
  for (ZIMEdge* piece : pieces)
    if (!kept && far && TopologicalBasic::IsOnBorder(far, piece)) kept = piece;
  for (ZIMEdge* piece : pieces)
    if (piece != kept && piece != _Edge) topology.DestroyEdge(piece);
  if (kept) _Edge = kept;
  return _Edge;
}

void ZIMShellPathFinder::GetResult(ZIMShellPathFinder*& oPrevious, ZIMEdge*& oEdge, ZIMFace*& oFace) {
  oPrevious = _Previous.get();
  oEdge = _Edge;
  oFace = GetFace();
}
