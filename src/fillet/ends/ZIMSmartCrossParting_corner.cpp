// The radius of the corner that closes a cross-parting end where two border directions of the parting meet.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/ends/ZIMSmartCrossParting.h"
#include "frame/ZIMFilletCrossPartingLinker.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMTolerance.h"
#include "relimitation/parting/ZIMParting.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"

namespace {

constexpr char kParallelLevelLabel[] = "ZIMSmartCrossParting::ComputeRadiusAdjustement according to Fillet_R18SP4";

/// Unit, or (1, 0, 0) when null.
ZIMMathVector UnitOr(const ZIMMathVector& iVector) {
  const double norm = iVector.Norm();
  return norm > 0 ? iVector * (1 / norm) : ZIMMathVector(1, 0, 0);
}

/// The unit tangent of the edge leaving the vertex; false when it cannot be evaluated.
bool TangentLeaving(const ZIMEdge* iEdge, const ZIMVertex* iVertex, ZIMMathVector& oTangent) {
  ZIMCrvParam param;
  if (!TopologicalBasic::GetGeometryOn(iVertex, iEdge, param) || !iEdge->EvalTangent(param, oTangent)) return false;
  if (iEdge->GetStartVertex() != iVertex) oTangent = -oTangent;
  return true;
}

}  // namespace

int ZIMSmartCrossParting::ComputeRadiusAdjustement(ZIMVertex* iVertex, ZIMEdge* iEdgeA, ZIMEdge* iEdgeB) {
  ZIM_RETURN_IF_NULL(_Rib && _Parting && _Factory && _MacroTool && iVertex && iEdgeA && iEdgeB, 0);
  constexpr int kNoLinkedEdges = 1;
  ZIMSoftwareConfiguration* config = _MacroTool->GetSoftwareConfiguration();

  // The filleted edges at the corner, from the parting's linker or from one of the fillet's own.
  ZIMFilletCrossPartingLinker* linker = nullptr;
  std::unique_ptr<ZIMFilletCrossPartingLinker> ownLinker;
  // The parting hands its linker over whether or not it is crossed on its boundary.
  _Parting->IsCrossPartingOnBoundary(_PartingIndex, &linker);
  if (!linker) {
    ownLinker = std::make_unique<ZIMFilletCrossPartingLinker>(config);
    linker = ownLinker.get();
  }
  ZIMVertex* corner = iVertex;
  ZIMListPtrZIMEdge linked;
  linker->GetEdges(_MacroTool->GetCreationBody(), corner, iEdgeA, iEdgeB, linked);
  const bool single = linked.Size() == 1;
  if (single) {
    linked.Append(nullptr);
  } else if (linked.Size() == 2) {
    // The first edge is the one that lies in the partings.
    if (!_Parting->EdgeIsInOrUnknown(linked[1])) {
      if (!_Parting->EdgeIsInOrUnknown(linked[2])) return kNoLinkedEdges;
      std::swap(linked[1], linked[2]);
    }
  } else {
    return kNoLinkedEdges;
  }

  // t1, t2 along the linked edges and t3, t4 along the border edges, all leaving the corner.
  const std::array<ZIMEdge*, 4> edges = {linked[1], linked[2], iEdgeA, iEdgeB};
  std::array<ZIMMathVector, 4> t;
  for (int i = 0; i < 4; ++i) {
    if (!edges[i]) {
      t[i] = t[i - 1];
      continue;
    }
    const ZIMVertex* end = TopologicalBasic::IsOnBorder(iVertex, edges[i])  ? iVertex
                           : TopologicalBasic::IsOnBorder(corner, edges[i]) ? corner
                                                                            : nullptr;
    if (!end || !TangentLeaving(edges[i], end, t[i])) return 0;
  }

  // The radius of the ball that rolls between the two border directions, seen across the filleted edges.
  const ZIMMathVector m1 = UnitOr(Cross(t[2], t[0]));
  const ZIMMathVector m2 = UnitOr(Cross(t[2], t[1]));
  const ZIMMathVector m3 = UnitOr(Cross(t[3], t[0]));
  const ZIMMathVector m4 = UnitOr(Cross(t[3], t[1]));
  const ZIMMathVector normal = UnitOr(Cross(t[2], t[3]));
  _Radius *= 0.25 * (Cross(normal, m1).Norm() + Cross(normal, m2).Norm() + Cross(normal, m3).Norm() +
                     Cross(normal, m4).Norm());

  // Where the border directions open away from the first filleted edge, the corner starts back from the contacts.
  _RadiusOffset = 0;
  if (Dot(t[2] + t[3], t[0]) < 0) {
    const double angle = std::acos(std::clamp(Dot(m1, m3), -1.0, 1.0));
    const double c = std::abs(std::cos(0.5 * std::numbers::pi - 0.5 * angle));
    _RadiusOffset = 2 * _Radius * Cross(t[0], normal).Norm() * (1 - c * c);
  }
  if (single) return 0;

  const ZIMTolerance& tolerance = ZIMGetTolerance(_Factory);
  const double angular = tolerance.GetAngularResolution();
  const bool straight = iEdgeA->GetCurve()->GetMathLine().has_value() && iEdgeB->GetCurve()->GetMathLine().has_value();
  const ZIMMathVector across1 = t[0] - normal * Dot(t[0], normal);
  const ZIMMathVector across2 = t[1] - normal * Dot(t[1], normal);
  if (straight && (across1 - across2).Norm() < angular) return kNoLinkedEdges;

  if (HasLevel(ZIMQRXVersionLevel_Fillet_R18SP4, config, kParallelLevelLabel) && Cross(t[0], t[1]).Norm() <= angular)
    return kNoLinkedEdges;
  const ZIMMathVector bisector = Cross(UnitOr(t[2] + t[3]), normal);
  const double m = 0.5 * (std::abs(Dot(bisector, t[0])) + std::abs(Dot(bisector, t[1])));
  _Radius /= std::max(1 - m * m, tolerance.GetScalarEpsilon());
  return 0;
}
