// Extension of a skin beyond its free edges, before it is trimmed and sewn.

#include "relimitation/operator/ZIMExtrapolSkinForTrimSew.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/faults.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMMathBox.h"
#include "math/constants.h"
#include "topology/BoundingOfDomain.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/cell_geometry.h"
#include "topology/edge_chains.h"
#include "topops/ZIMSkinExtrapol.h"

namespace {

/// Two edges whose tangents turn by more than that, and are not opposite within it, start a new chain.
constexpr double kChainBreakAngle = ZIMHalfDegree;
/// The chain farthest outside the reference box reaches no farther than that.
constexpr double kFarthestChainLength = 0.5;

/// The angle between the tangents of the two edges at their shared vertex; nullopt when they share none or a tangent
/// cannot be evaluated.
std::optional<double> AngleAtSharedVertex(const ZIMEdge* iPrevious, const ZIMEdge* iNext) {
  ZIMVertex* shared = GetSharedVertex(iPrevious, iNext);
  if (!shared) return std::nullopt;
  ZIMMathVector first;
  ZIMMathVector second;
  if (!EvalOnEdge(iPrevious, shared, kCellDirection, nullptr, &first) ||
      !EvalOnEdge(iNext, shared, kCellDirection, nullptr, &second))
    return std::nullopt;
  const double cosine = std::clamp(Dot(first.Normalized(), second.Normalized()), -1.0, 1.0);
  return std::acos(cosine);
}

}  // namespace

ZIMExtrapolSkinForTrimSew::ZIMExtrapolSkinForTrimSew(const ZIMTopData& iData, ZIMBody* iOtherBody,
                                                     ZIMShell* iOtherShell, ZIMBody* iSkinBody, ZIMShell* iSkinShell,
                                                     const ZIMListPtrZIMFace& iReferenceFaces)
    : _Data(iData),
      _SkinBody(iSkinBody),
      _OtherBody(iOtherBody),
      _SkinShell(iSkinShell),
      _OtherShell(iOtherShell),
      _ReferenceFaces(iReferenceFaces) {}

ZIMExtrapolSkinForTrimSew::~ZIMExtrapolSkinForTrimSew() {
  CleanUp();
  _ReferenceFaces.RemoveAll();
}

void ZIMExtrapolSkinForTrimSew::CleanUp() {
  _Data = ZIMTopData();
  _SkinBody = nullptr;
  _OtherBody = nullptr;
  _SkinShell = nullptr;
  _OtherShell = nullptr;
  _Result = nullptr;
  _Chains.clear();
  _Lengths.clear();
}

void ZIMExtrapolSkinForTrimSew::GetListOfFreeEdges() {
  _Chains.clear();
  ZIM_RETURN_IF_NULL(_SkinShell);
  BoundingOfDomain bounding(_SkinShell);
  bounding.Run();
  ZIMListPtrZIMCell cells;
  bounding.GetCells(cells);
  ZIMListPtrZIMEdge edges;
  for (ZIMCell* cell : cells) {
    ZIMEdge* edge = ZIMCast<ZIMEdge>(cell);
    ZIM_RETURN_IF_NULL(edge);
    edges.Append(edge);
  }
  // A closed skin has no free edge, and so no chain.
  if (edges.Size() == 0) return;
  std::vector<short> orientations;
  SortEdges(edges, orientations);

  const ZIMEdge* previous = nullptr;
  for (ZIMEdge* edge : edges) {
    bool opensChain = previous == nullptr;
    if (!opensChain) {
      // Where the boundary has several loops, consecutive edges share no vertex: a new chain starts.
      const std::optional<double> angle = AngleAtSharedVertex(previous, edge);
      opensChain = !angle || (*angle > kChainBreakAngle && std::abs(*angle - std::numbers::pi) > kChainBreakAngle);
    }
    if (opensChain) _Chains.emplace_back();
    _Chains.back().Append(edge);
    previous = edge;
  }
}

void ZIMExtrapolSkinForTrimSew::GetListOfLength() {
  _Lengths.assign(_Chains.size(), 0.0);
  ZIMMathBox box;
  for (ZIMFace* face : _ReferenceFaces)
    if (face) box.AddInside(face->GetBoundingBox());
  const ZIMMathPoint low = box.GetLow();
  const ZIMMathPoint high = box.GetHigh();

  std::vector<double> outside(_Chains.size(), 0.0);
  for (std::size_t chain = 0; chain < _Chains.size(); ++chain) {
    double toLow = 0;
    double toHigh = 0;
    double toBox = 0;
    int count = 0;
    for (ZIMEdge* edge : _Chains[chain]) {
      ZIM_RETURN_IF_NULL(edge);
      for (ZIMVertex* vertex : {edge->GetStartVertex(), edge->GetEndVertex()}) {
        ZIM_RETURN_IF_NULL(vertex);
        const ZIMMathPoint point = vertex->GetMathPoint();
        toLow += (point - low).Norm();
        toHigh += (point - high).Norm();
        toBox += box.DistanceTo(point);
        ++count;
      }
    }
    if (count == 0) continue;
    _Lengths[chain] = std::max(toLow, toHigh) / count;
    outside[chain] = toBox / count;
  }
  if (_Chains.size() < 2) return;
  std::size_t farthest = 0;
  for (std::size_t chain = 1; chain < outside.size(); ++chain)
    if (outside[chain] > outside[farthest]) farthest = chain;
  if (outside[farthest] > 0) _Lengths[farthest] = std::min(_Lengths[farthest], kFarthestChainLength);
}

void ZIMExtrapolSkinForTrimSew::Run() {
  ZIM_RETURN_IF_NULL(_SkinBody);
  GetListOfFreeEdges();
  GetListOfLength();
  std::unique_ptr<ZIMSkinExtrapol> extrapolation = ZIMCreateSkinExtrapol(_SkinBody->GetFactory(), _Data, _SkinBody);
  ZIM_RETURN_IF_NULL(extrapolation);
  for (std::size_t chain = 0; chain < _Chains.size(); ++chain) extrapolation->Append(_Chains[chain], _Lengths[chain]);
  extrapolation->SetPropagationMode(0);
  // Without a chain there is nothing to extend: the skin is the result, as after a failed extrapolation.
  if (_Chains.empty()) {
    _Result = _SkinBody;
    return;
  }
  try {
    extrapolation->RunOperator();
    _Result = extrapolation->GetResult();
  } catch (const ZIMError&) {
    _Result = _SkinBody;
  }
}
