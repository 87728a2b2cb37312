// The ending shell of a fillet that ends in a point: a plane across the chain at its end vertex.

#include "topops/ZIMTopPointEndedFilletManager.h"

#include "base/ZIMError.h"
#include "base/fault_injection.h"
#include "geometry/ZIMCreationScope.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "math/ZIMTolerance.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"
#include "topops/ZIMSkinOperator.h"
#include "topops/ZIMTopPropagationEdge.h"

namespace {

/// How far the plane reaches from the vertex, in extrapolation distances.
constexpr double kReachFactor = 2.0;

}  // namespace

ZIMTopPointEndedFilletManager::ZIMTopPointEndedFilletManager(ZIMGeoFactory* iFactory, const ZIMTopData& iData)
    : ZIMTopOperator(iFactory, iData) {}

// Each edge that touches the vertex adds its tangent there, turned round when its orientation is
// negative: a tangent (1, 0, 0) with orientation -1 adds (-1, 0, 0). Null chains, and edges
// without a parameter or tangent at the vertex, add nothing, so the sum can be zero.
ZIMMathVector ZIMTopPointEndedFilletManager::ComputeChainDirection() const {
  ZIMMathVector direction;
  for (const ZIMTopPropagationEdge* chain : _Chains) {
    if (!chain) continue;
    const ZIMListPtrZIMEdge& edges = chain->GetEdges();
    const ZIMRawCollint& orientations = chain->GetOrientations();
    for (int index = 1; index <= edges.Size(); ++index) {
      ZIMEdge* edge = edges[index];
      if (edge->GetStartVertex() != _Vertex && edge->GetEndVertex() != _Vertex) continue;
      ZIMCrvParam param;
      ZIMMathVector tangent;
      if (!TopologicalBasic::GetGeometryOn(_Vertex, edge, param) || !edge->EvalTangent(param, tangent)) continue;
      // An edge with no entry in the orientations counts as running forward.
      const int orientation = index <= orientations.Size() ? orientations[index] : 1;
      direction = direction + (orientation < 0 ? -tangent : tangent);
    }
  }
  return direction;
}

int ZIMTopPointEndedFilletManager::RunOperator() {
  ZIM_FAULT_POINT(ZIMFaultKind::kTopological);
  if (!_Vertex || !_Body) throw ZIMQRXInputError("ZIMTopPointEndedFilletManager needs a vertex and a body.");
  // Clears the result of an earlier run, so that the early returns below leave none behind.
  SetResult(nullptr);
  const double resolution = _Factory->GetResolution();
  // Written as a negation so that a NaN distance is refused as well.
  if (!(_Distance > resolution)) return kNoEndingShell;
  // Where the chain comes to the vertex from both sides (a closed chain), the directions are summed.
  const ZIMMathVector direction = ComputeChainDirection();
  // A sum this short gives the plane no usable normal; tangents that cancel out end here too.
  if (direction.Norm() <= ZIMGetTolerance(_Factory).GetLengthEpsilon()) return kNoEndingShell;

  ZIMCreationScope scope(_Factory);
  ZIMPlane* plane = _Factory->CreatePlane(_Vertex->GetMathPoint(), direction.Normalized());
  const double reach = kReachFactor * _Distance;
  // The limits are centred on the vertex's own parameters, wherever the plane's origin lies. A
  // distance of 5 gives a reach of 10, hence limits 20 wide each way.
  const ZIMSurParam centre = plane->Project(_Vertex->GetMathPoint());
  ZIMSkinOperator skin(_Factory, GetTopData(), plane,
                       ZIMSurLimits(centre[0] - reach, centre[1] - reach, centre[0] + reach, centre[1] + reach));
  skin.SetFreezeMode(GetFreezeMode());
  skin.Run();
  ZIMBody* result = skin.GetResult();
  if (!result) return kNoEndingShell;
  // Reached only with a result in hand; the return above leaves the scope without keeping the
  // plane.
  scope.Keep();
  SetResult(result);
  return 0;
}
