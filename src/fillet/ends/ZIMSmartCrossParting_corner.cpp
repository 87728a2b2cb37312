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
#include "topology/cell_geometry.h"

namespace {

constexpr char kParallelLevelLabel[] = "ZIMSmartCrossParting::ComputeRadiusAdjustement according to Fillet_R18SP4";

/// Unit, or (1, 0, 0) when null.
ZIMMathVector UnitOr(const ZIMMathVector& iVector) {
  const double norm = iVector.Norm();
  return norm > 0 ? iVector * (1 / norm) : ZIMMathVector(1, 0, 0);
}

/// t1, t2 along the linked edges and t3, t4 along the border edges, all leaving the corner; a missing second linked
/// edge repeats the first. False when one cannot be evaluated at the vertex or the corner.
bool TangentsLeavingCorner(const std::array<ZIMEdge*, 4>& iEdges, ZIMVertex* iVertex, ZIMVertex* iCorner,
                           std::array<ZIMMathVector, 4>& oTangents) {
  for (int i = 0; i < 4; ++i) {
    if (!iEdges[i]) {
      oTangents[i] = oTangents[i - 1];
      continue;
    }
    const ZIMVertex* end = TopologicalBasic::IsOnBorder(iVertex, iEdges[i])   ? iVertex
                           : TopologicalBasic::IsOnBorder(iCorner, iEdges[i]) ? iCorner
                                                                              : nullptr;
    if (!end || !EvalLeavingTangent(iEdges[i], end, oTangents[i])) return false;
  }
  return true;
}

/// The normals between each border direction and each linked one, and the normal of the two border directions.
struct CornerNormals {
  std::array<ZIMMathVector, 4> between;
  ZIMMathVector normal;
};

CornerNormals NormalsAt(const std::array<ZIMMathVector, 4>& iT) {
  return {{UnitOr(Cross(iT[2], iT[0])), UnitOr(Cross(iT[2], iT[1])), UnitOr(Cross(iT[3], iT[0])),
           UnitOr(Cross(iT[3], iT[1]))},
          UnitOr(Cross(iT[2], iT[3]))};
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

  std::array<ZIMMathVector, 4> t;
  if (!TangentsLeavingCorner({linked[1], linked[2], iEdgeA, iEdgeB}, iVertex, corner, t)) return 0;
  const CornerNormals normals = NormalsAt(t);
  ScaleRadiusAcrossLinkedEdges(t, normals.between, normals.normal);
  if (single) return 0;
  return ScaleRadiusBetweenLinkedEdges(t, normals.normal, iEdgeA, iEdgeB, config) ? 0 : kNoLinkedEdges;
}

void ZIMSmartCrossParting::ScaleRadiusAcrossLinkedEdges(const std::array<ZIMMathVector, 4>& iT,
                                                        const std::array<ZIMMathVector, 4>& iBetween,
                                                        const ZIMMathVector& iNormal) {
  // The radius of the ball that rolls between the two border directions, seen across the filleted edges.
  const ZIMMathVector& normal = iNormal;
  const std::array<ZIMMathVector, 4>& m = iBetween;
  _Radius *= 0.25 * (Cross(normal, m[0]).Norm() + Cross(normal, m[1]).Norm() + Cross(normal, m[2]).Norm() +
                     Cross(normal, m[3]).Norm());

  // Where the border directions open away from the first filleted edge, the corner starts back from the contacts.
  _RadiusOffset = 0;
  if (Dot(iT[2] + iT[3], iT[0]) < 0) {
    const double angle = std::acos(std::clamp(Dot(m[0], m[2]), -1.0, 1.0));
    const double c = std::abs(std::cos(0.5 * std::numbers::pi - 0.5 * angle));
    _RadiusOffset = 2 * _Radius * Cross(iT[0], normal).Norm() * (1 - c * c);
  }
}

bool ZIMSmartCrossParting::ScaleRadiusBetweenLinkedEdges(const std::array<ZIMMathVector, 4>& iT,
                                                         const ZIMMathVector& iNormal, ZIMEdge* iEdgeA, ZIMEdge* iEdgeB,
                                                         ZIMSoftwareConfiguration* iConfig) {
  const ZIMMathVector& normal = iNormal;
  const std::array<ZIMMathVector, 4>& t = iT;
  const ZIMTolerance& tolerance = ZIMGetTolerance(_Factory);
  const double angular = tolerance.GetAngularResolution();
  const bool straight = iEdgeA->GetCurve()->GetMathLine().has_value() && iEdgeB->GetCurve()->GetMathLine().has_value();
  const ZIMMathVector across1 = t[0] - normal * Dot(t[0], normal);
  const ZIMMathVector across2 = t[1] - normal * Dot(t[1], normal);
  // Two linked edges that leave the corner the same way across straight borders, or parallel, leave no corner.
  if (straight && (across1 - across2).Norm() < angular) return false;
  if (HasLevel(ZIMQRXVersionLevel_Fillet_R18SP4, iConfig, kParallelLevelLabel) && Cross(t[0], t[1]).Norm() <= angular)
    return false;
  const ZIMMathVector bisector = Cross(UnitOr(t[2] + t[3]), normal);
  const double m = 0.5 * (std::abs(Dot(bisector, t[0])) + std::abs(Dot(bisector, t[1])));
  _Radius /= std::max(1 - m * m, tolerance.GetScalarEpsilon());
  return true;
}
