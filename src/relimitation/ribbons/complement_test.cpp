#include "relimitation/ribbons/complement_test.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMCrvParam.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geoops/analysis/compare_curvatures.h"
#include "math/ZIMMathDirection.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_geometry.h"
#include "topops/cell_measures.h"

namespace {

/// Half a degree; its sine is the tolerance of the classification.
constexpr double kTangentAngle = ZIMHalfDegree;
/// The channel of the display of the reference plane.
constexpr int kDisplayChannel = 7;

/// The unit direction of the cell at the vertex, as located through the edge: the face's normal, or the edge's tangent
/// from its start to its end. A failed evaluation throws kCodeImpossibleState.
ZIMMathVector DirectionAt(ZIMSoftwareConfiguration* iConfig, ZIMVertex* iVertex, ZIMEdge* iThrough, ZIMCell* iOn,
                          int iMask = kCellDirection) {
  ZIMMathPoint point;
  ZIMMathVector direction;
  if (!EvalOnCell(iConfig, iVertex, iThrough, iOn, iMask, &point, &direction)) ThrowInternalError(kCodeImpossibleState);
  return direction;
}

/// The curvature of the edge's curve at the vertex, signed about the normal: ((c'' x c') . n) / |c'|^3. Null without
/// curve or point there.
std::optional<double> EdgeCurvatureAt(ZIMVertex* iVertex, ZIMEdge* iEdge, const ZIMMathVector& iNormal) {
  ZIMCrvParam param;
  ZIMEdgeCurve* curve = GetParamOnEdge(iVertex, iEdge, param);
  if (!curve) return std::nullopt;
  const ZIMCrvEvalLocal local = curve->Eval(param, ZIMCrvEvalCommand::EvalSecondDerivative);
  const double speed = local.first.Norm();
  if (speed <= 0) return 0.0;
  return Dot(Cross(local.second, local.first), iNormal) / (speed * speed * speed);
}

/// The side of the edge that the direction leaves the vertex on: s = (t x D) . n, with the edge's side on the face.
int ClassifyAgainstEdge(ZIMSoftwareConfiguration* iConfig, ZIMVertex* iVertex, ZIMFace* iFace, ZIMEdge* iEdge,
                        ZIMEdge* iCommonEdge, const ZIMMathVector& iDirection, short iGivenOrientation) {
  const ZIMMathVector normal = DirectionAt(iConfig, iVertex, iEdge, iFace).Normalized();
  const ZIMMathVector tangent = DirectionAt(iConfig, iVertex, iEdge, iEdge);
  const short onFace = iGivenOrientation != 0 ? iGivenOrientation : iEdge->GetSideOnFace(iFace);
  double side = Dot(Cross(tangent, iDirection), normal);
  if (onFace == kSideRight) side = -side;
  const double tolerance = std::sin(kTangentAngle);

  if (std::abs(side) <= tolerance && iCommonEdge &&
      !HasLevel(ZIMQRXVersionLevel_RibRelim4Aretes, iConfig,
                "QRX_Versionning_RibRelim4Aretes. CheckIfComplementNeeded")) {
    // Along the edge: the one that bends more into the face decides.
    const auto signOf = [&](ZIMEdge* iOf, bool iAlongDirection) {
      double sign = iOf->GetSideOnFace(iFace) == kSideRight ? -1 : 1;
      if (iOf->GetStartVertex() != iVertex) sign = -sign;
      if (iAlongDirection && Dot(DirectionAt(iConfig, iVertex, iOf, iOf), iDirection) < 0) sign = -sign;
      return sign;
    };
    ZIMGeoFactory* factory = iCommonEdge->GetFactory();
    if (!factory) ThrowRibbonInternalError();
    const std::optional<double> ofEdge = EdgeCurvatureAt(iVertex, iEdge, normal);
    const std::optional<double> ofCommon = EdgeCurvatureAt(iVertex, iCommonEdge, normal);
    if (!ofEdge || !ofCommon) return kSolAny;
    const double edgeCurvature = *ofEdge * signOf(iEdge, true);
    const double commonCurvature = *ofCommon * signOf(iCommonEdge, false);
    const double resolution = ZIMGetTolerance(factory).GetResolution();
    const auto radiusOf = [resolution](double iCurvature) {
      return std::abs(iCurvature) <= resolution ? 0.0 : std::abs(1 / iCurvature);
    };
    const double relative = resolution * std::max({1.0, radiusOf(edgeCurvature), radiusOf(commonCurvature)});
    switch (CompareCurvatures(commonCurvature, edgeCurvature, resolution, relative)) {
      case ZIMCurvatureOrder::kFirstGreater: side = 1; break;
      case ZIMCurvatureOrder::kSecondGreater: side = -1; break;
      case ZIMCurvatureOrder::kEqual: side = 0; break;
    }
  }
  if (side > tolerance) return kSolIn;
  if (side < -tolerance) return kSolOut;
  return kSolConfused;
}

}  // namespace

int CheckIfComplementNeeded(ZIMSoftwareConfiguration* iConfig, ZIMVertex* iVertex, ZIMFace* iFace, ZIMEdge* iEdgeA,
                            ZIMEdge* iEdgeB, ZIMEdge* iCommonEdge, ZIMMathDirection& ioDirection,
                            const std::array<short, 2>* iOrientations, int* oTangentSides) {
  std::vector<ZIMEdge*> tested;
  if (!iCommonEdge) {
    for (ZIMEdge* edge : {iEdgeA, iEdgeB})
      if (edge) tested.push_back(edge);
  } else {
    // The direction runs on along the common edge beyond the vertex, and the other edge decides.
    if (iCommonEdge != iEdgeA && iCommonEdge != iEdgeB) ThrowInternalError(kCodeImpossibleState);
    if (ZIMEdge* other = iCommonEdge == iEdgeA ? iEdgeB : iEdgeA) tested.push_back(other);
    ZIMMathVector along = DirectionAt(iConfig, iVertex, iCommonEdge, iCommonEdge);
    if (iCommonEdge->GetStartVertex() == iVertex) along = -along;
    ioDirection = ZIMMathDirection(along);
  }
  if (tested.empty()) ThrowInternalError(kCodeImpossibleState);

  std::vector<int> flags;
  for (std::size_t index = 0; index < tested.size(); ++index) {
    const short given = iOrientations ? (*iOrientations)[index] : short{0};
    const int flag = ClassifyAgainstEdge(iConfig, iVertex, iFace, tested[index], iCommonEdge, ioDirection, given);
    if (flag == kSolAny) return kSolAny;
    flags.push_back(flag);
  }

  int result = 0;
  for (const int flag : flags) result |= flag;
  if ((result & kSolIn) && (result & kSolOut)) result = kSolOut;
  if (result == kSolAny) ThrowInternalError(kCodeImpossibleState);
  if (oTangentSides) {
    *oTangentSides = 0;
    if (flags[0] == kSolConfused) *oTangentSides += 1;
    if (flags.size() > 1 && flags[1] == kSolConfused) *oTangentSides += 2;
  }
  return result;
}

int CheckIfComplementNeeded(ZIMSoftwareConfiguration* iConfig, ZIMVertex* iVertex, ZIMEdge* iEdge, ZIMFace* iFace,
                            ZIMFace* iOther, ZIMMathDirection& iDirection, ZIMBody* /*iBody*/) {
  if (!iEdge) return kSolAny;
  ZIMMathVector tangent = DirectionAt(iConfig, iVertex, iEdge, iEdge, kCellPointAndDirection);
  const double sign = iEdge->GetStartVertex() == iVertex ? 1 : -1;
  tangent = tangent * sign;
  const ZIMMathVector normal = DirectionAt(iConfig, iVertex, iEdge, iFace, kCellPointAndDirection);
  const ZIMMathVector across = Cross(normal, iDirection) * (static_cast<double>(iEdge->GetSideOnFace(iFace)) * sign);

  if (!iOther) return kSolAny;
  ZIMGeoFactory* factory = iOther->GetFactory();
  if (!factory) ThrowRibbonInternalError();
  if (ZIMQRXActivateDebug* debug = GetTopRibDebug(kDisplayChannel)) {
    debug->CheckPoint("CheckIfComplementNeeded Plan ref");
    debug->CheckPoint("CheckIfComplementNeeded  :Tgn Ref");
    debug->CheckPoint("CheckIfComplementNeeded  :Tgn");
  }

  // The other face bending towards the side across the direction keeps the relimitation on the face.
  const double resolution = ZIMGetTolerance(factory).GetResolution();
  double curvature = GetCurvatureOfFace(iConfig, iOther, iOther, iVertex, tangent, across);
  if (std::abs(curvature) <= resolution) curvature = 0;
  if (curvature > resolution) return kSolIn;
  if (curvature < -resolution) return kSolOut;
  return kSolConfused;
}
