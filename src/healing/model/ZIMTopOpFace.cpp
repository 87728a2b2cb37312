#include "healing/model/ZIMTopOpFace.h"

#include <unordered_map>

#include "geometry/ZIMSurface.h"
#include "healing/model/ZIMTopOpEdge.h"
#include "healing/model/dump_output.h"
#include "topology/ZIMFace.h"
#include "topology/adjacency.h"
#include "topology/bad_topology.h"

namespace {

/// The dump levels from which the surface is shown.
constexpr int kSurfaceInTraceLevel = 2;
constexpr int kSurfaceInFileLevel = 12;

}  // namespace

ZIMTopOpFace::ZIMTopOpFace(ZIMFace* iFace, ZIMTopOpContainer* iContainer)
    : ZIMTopOpObject(iContainer, iFace ? ZIMTopOpType::kFace : ZIMTopOpType::kNone), _Face(iFace) {
  ZIM_RETURN_IF_NULL(iFace);
  _CellTag = iFace->GetTag();
  _Surf = iFace->GetSurface();
}

ZIMFace* ZIMTopOpFace::GetCell() const {
  ZIM_RETURN_IF_NULL(_Face, nullptr);
  return _Face;
}

ZIMSurface* ZIMTopOpFace::GetSurface() const {
  ZIM_RETURN_IF_NULL(_Surf, nullptr);
  return _Surf;
}

const ZIMSurLimits* ZIMTopOpFace::GetSurLimits() const {
  ZIM_RETURN_IF_NULL(_Face, nullptr);
  return _Face->GetLimits();
}

bool ZIMTopOpFace::IsSurfaceOfType6090004() const { return GetSurface() && _Surf->IsATypeOf(kPlaneType); }

bool ZIMTopOpFace::IsSurfaceOfType6051005() const { return GetSurface() && _Surf->IsATypeOf(kCylinderType); }

void ZIMTopOpFace::Append(ZIMTopOpEdge* iEdge) {
  ZIM_RETURN_IF_NULL(iEdge);
  if (_AppendedEdges.insert(iEdge).second)
    _Edges.Append(iEdge);
  else
    Trace("\nZIMTopOpFace::Append - Edge = ", iEdge->GetCellTag(), "\n");
}

void ZIMTopOpFace::ComputeEdgeLists() {
  if (_AreEdgesOrdered) return;
  ZIM_RETURN_IF_NULL(_Face);
  ZIMListPtrZIMEdge cells;
  _LoopNumbers.RemoveAll();
  GetPseudoLoop(_Face, cells, &_LoopNumbers, &_NbLoops);
  if (cells.Size() != _Edges.Size()) ThrowBadTopology();

  std::unordered_map<const ZIMEdge*, ZIMTopOpEdge*> unplaced;
  for (ZIMTopOpEdge* edge : _Edges) unplaced.emplace(edge->GetCell(), edge);
  ZIMListPtrZIMTopOpEdge ordered;
  for (const ZIMEdge* cell : cells) {
    const auto found = unplaced.extract(cell);
    if (!found) ThrowBadTopology();
    ordered.Append(found.mapped());
  }
  _Edges = std::move(ordered);
  _AreEdgesOrdered = true;
}

void ZIMTopOpFace::Dump() {
  _DumpLevel = GetDebugLevel();
  const DumpOutput dump(*this, _DumpLevel);
  if (!dump.IsOn()) return;
  dump.Get() << "\n\n---------------------- Dump ZIMTopOpFace ----------------------"
             << "\n  tag objet   : " << GetObjectTag() << "\n  tag ZIMFace : " << _CellTag;
  if (_DumpLevel >= kSurfaceInFileLevel)
    dump.Get() << "\n  _Surf       : " << (_Surf ? _Surf->GetTag() : 0);
  else if (!dump.IsInFile() && _DumpLevel >= kSurfaceInTraceLevel && _Surf)
    dump.Get() << "\n  _Surf       : " << _Surf;
}

void ZIMTopOpFace::DumpShort() const {
  if (const DumpOutput dump(*this, _DumpLevel); dump.IsOn()) dump.Get() << "\n Face[" << _CellTag << "]";
}
