#include "fillet/operator/ZIMSortBlendVertexSpecsQRX.h"

#include <algorithm>
#include <vector>

#include "base/ZIMError.h"
#include "base/faults.h"
#include "fillet/vertex_blend/ZIMBlendVertex.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertexIterator.h"
#include "topops/ZIMTopPropagationEdge.h"

namespace {

/// Where one specification starts round the common vertex.
struct StartOfSpec {
  ZIMEdge* edge = nullptr;
  int orientation = 0;
};

/// The face of the start edge that the specification leaves from, by the side of the edge on it and the face's
/// orientation in the shell; null when none does. Two such faces throw kCodeBadArgument.
ZIMFace* FindStartFace(const StartOfSpec& iStart, ZIMBody* iBody, ZIMShell& iShell) {
  ZIMListPtrZIMFace faces;
  TopologicalBasic::GetBnddFaces(iStart.edge, iBody, faces);
  ZIMFace* startFace = nullptr;
  for (ZIMFace* face : faces) {
    const int sign = iStart.edge->GetSideOnFace(face) * iShell.GetCellOrientation(face);
    if (sign != -iStart.orientation) continue;
    if (startFace) ThrowInternalError(kCodeBadArgument);
    startFace = face;
  }
  return startFace;
}

/// The indices of the specifications, from 0, in the order in which the radial iterator meets their start edges; the
/// first specification, where the iterator starts, comes first, and each comes once.
std::vector<int> RadialOrder(ZIMVertexIterator& ioRadial, const std::vector<StartOfSpec>& iStarts) {
  std::vector<int> order{0};
  while (ZIMEdge* edge = ioRadial.NextEdge())
    for (std::size_t spec = 0; spec < iStarts.size(); ++spec) {
      if (iStarts[spec].edge != edge || std::find(order.begin(), order.end(), static_cast<int>(spec)) != order.end())
        continue;
      order.push_back(static_cast<int>(spec));
    }
  return order;
}

}  // namespace

ZIMSortBlendVertexSpecsQRX::ZIMSortBlendVertexSpecsQRX(ZIMGeoFactory* iFactory, const ZIMTopData& iData)
    : ZIMSortBlendVertexSpecs(iFactory, iData) {}

ZIMSortBlendVertexSpecsQRX::~ZIMSortBlendVertexSpecsQRX() = default;

int ZIMSortBlendVertexSpecsQRX::Run() {
  if (_HasRun) return 0;
  _HasRun = true;
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();

  // Each specification's start edge on its propagation edge, and the vertex that it starts from.
  std::vector<StartOfSpec> starts;
  ZIMListPtrZIMVertex vertices;
  for (int index = 1; index <= _Specs.Size(); ++index) {
    auto* spec = dynamic_cast<ZIMBlendVertexSpec*>(_Specs[index]);
    ZIM_RETURN_IF_NULL(spec, 0);
    ZIMTopPropagationEdge* chain = index <= _PropagationEdges.Size() ? _PropagationEdges[index] : nullptr;
    StartOfSpec start;
    start.edge = spec->RetrieveStartEdge(config, start.orientation, chain, _Specs);
    if (!start.edge) return 0;
    if (!IsADirection(start.orientation)) ThrowInternalError(kCodeBadArgument);
    vertices.AppendIfAbsent(start.orientation == 1 ? start.edge->GetStartVertex() : start.edge->GetEndVertex());
    starts.push_back(start);
  }
  if (vertices.Size() != 1) return 0;
  ZIMVertex* vertex = vertices.First();

  // The start face: the face of the first start edge that the first specification leaves from.
  ZIMTopPropagationEdge* firstChain = _PropagationEdges.IsEmpty() ? nullptr : _PropagationEdges.First();
  ZIMShell* shell = firstChain ? firstChain->GetShell() : nullptr;
  ZIM_RETURN_IF_NULL(shell && _Body, 0);
  ZIMFace* startFace = FindStartFace(starts.front(), _Body, *shell);
  ZIM_RETURN_IF_NULL(startFace, 0);

  // The radial order round the vertex, from the first specification's edge on the start face's side.
  const std::unique_ptr<ZIMVertexIterator> radial = CreateRadialIterator(vertex, _Body, GetTopData());
  ZIM_RETURN_IF_NULL(radial, 0);
  radial->StartAt(starts.front().edge, startFace);
  const std::vector<int> order = RadialOrder(*radial, starts);
  if (order.size() != starts.size()) ThrowInternalError(kCodeBadArgument);

  _Result.RemoveAll();
  for (const int spec : order) _Result.Append(_Specs[spec + 1]);
  return 1;
}

void ZIMSortBlendVertexSpecsQRX::GetResult(bool& oComplete, ZIMListPtrZIMDynFilletBlendVertexSpec& oSpecs) {
  oSpecs.Append(_Result);
  oComplete = !_PropagationEdges.IsEmpty() && _Result.Size() == _PropagationEdges.Size();
}
