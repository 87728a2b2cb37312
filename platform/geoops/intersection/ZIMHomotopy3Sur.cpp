#include "geoops/intersection/ZIMHomotopy3Sur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "base/faults.h"
#include "geometry/ZIMGeoFactory.h"
#include "geoops/intersection/surfaces/ZIMSurfacePair.h"
#include "math/ZIMTolerance.h"

namespace {

constexpr int kMaxIterations = 40;
/// A step is cut down to what turns a normal by about this angle.
constexpr double kMaxTurn = 0.5;

/// The longest step over which the tangent plane still stands for the surface.
double GetTrustedLength(const ZIMSurEvalLocal& iLocal, const ZIMMathVector& iNormal) {
  const double alongU = iLocal.GetDerivU().SquareNorm(), alongV = iLocal.GetDerivV().SquareNorm();
  const double curvature = std::abs(Dot(iLocal.GetDerivUU(), iNormal)) / alongU +
                           std::abs(Dot(iLocal.GetDerivVV(), iNormal)) / alongV +
                           std::abs(Dot(iLocal.GetDerivUV(), iNormal)) / std::sqrt(alongU * alongV);
  return ZIMSafeDivide(kMaxTurn, curvature).value_or(ZIMMathInfinite);
}

/// The surfaces at their places: the points with their derivatives, and the unit normals.
struct TangentPlanes {
  std::array<ZIMSurEvalLocal, 3> locals;
  std::array<ZIMMathVector, 3> normals;
};

/// None where a surface has no normal.
std::optional<TangentPlanes> EvalTangentPlanes(const std::array<const ZIMSurface*, 3>& iSurfaces,
                                               const std::array<ZIMSurParam, 3>& iParams) {
  TangentPlanes planes;
  for (int i = 0; i < 3; ++i) {
    planes.locals[i] = iSurfaces[i]->Eval(iParams[i], 2);
    const std::optional<ZIMMathDirection> normal = iSurfaces[i]->EvalNormal(iParams[i]);
    if (!normal) return std::nullopt;
    planes.normals[i] = *normal;
  }
  return planes;
}

/// The point that the three tangent planes, each moved by its offset along its normal, have in common: Cramer's rule
/// on the normals. None where their triple product is within iEpsilon of 0.
std::optional<ZIMMathPoint> MeetPlanes(const TangentPlanes& iPlanes, const std::array<double, 3>& iOffsets,
                                       double iEpsilon) {
  const auto& [locals, normals] = iPlanes;
  const double volume = Dot(normals[0], Cross(normals[1], normals[2]));
  if (!(std::abs(volume) > iEpsilon)) return std::nullopt;
  ZIMMathPoint corner = locals[0].GetPoint();
  for (int i = 0; i < 3; ++i) {
    const double height = Dot(locals[i].GetPoint() - locals[0].GetPoint(), normals[i]) + iOffsets[i];
    corner += height / volume * Cross(normals[(i + 1) % 3], normals[(i + 2) % 3]);
  }
  return corner;
}

}  // namespace

ZIMHomotopy3Sur::ZIMHomotopy3Sur(const ZIMGeoFactory* iFactory, const std::array<const ZIMSurface*, 3>& iSurfaces,
                                 const std::array<double, 3>& iOffsets, const ZIMInitialPoint3Sur& iStart)
    : _Resolution(iFactory->GetResolution()), _Surfaces(iSurfaces), _Offsets(iOffsets), _Params(iStart.params) {}

void ZIMHomotopy3Sur::Run() {
  const ZIMTolerance& tolerance = ZIMGetDefaultTolerance();
  std::array<ZIMSurParam, 3> params = _Params;
  _Diagnostic = ZIMHomotopyDiag::kSingular;
  // Newton: each place moves to the point that the three tangent planes have in common.
  for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
    const std::optional<TangentPlanes> planes = EvalTangentPlanes(_Surfaces, params);
    if (!planes) return;
    const std::optional<ZIMMathPoint> corner = MeetPlanes(*planes, _Offsets, tolerance.GetScalarEpsilon());
    if (!corner) return;
    const auto& [locals, normals] = *planes;

    double longest = 0;
    bool isInside = true;
    for (int i = 0; i < 3; ++i) {
      const ZIMMathVector move = *corner - locals[i].GetPoint() - _Offsets[i] * normals[i];
      const double length = move.Norm(), trusted = GetTrustedLength(locals[i], normals[i]);
      params[i] = params[i] + ToSurfaceStep(locals[i], length > trusted ? trusted / length * move : move);
      longest = std::max(longest, length);
      isInside = isInside && _Surfaces[i]->GetMaxLimits().IsContaining(params[i], _Resolution);
    }
    if (longest > tolerance.GetLengthEpsilon()) continue;
    _Diagnostic = isInside ? ZIMHomotopyDiag::kConverged : ZIMHomotopyDiag::kDiverged;
    if (isInside) _Params = params;
    return;
  }
  _Diagnostic = ZIMHomotopyDiag::kDiverged;
}

ZIMSurParam ZIMHomotopy3Sur::GetSurParam(int iRank) const {
  ZIM_RETURN_IF_NULL(iRank >= 1 && iRank <= 3, ZIMSurParam());
  return _Params[iRank - 1];
}

std::unique_ptr<ZIMHomotopy3Sur> CreateHomotopy3Sur(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration*,
                                                    const ZIMSurface* iSurface1, double iOffset1, double iExtra1,
                                                    const ZIMSurface* iSurface2, double iOffset2, double iExtra2,
                                                    const ZIMSurface* iSurface3, double iOffset3, double iExtra3,
                                                    const ZIMInitialPoint3Sur& iStart, ZIMSkillValue iSkill) {
  if (!iFactory || !iSurface1 || !iSurface2 || !iSurface3) return nullptr;
  const std::array offsets{iOffset1 + iExtra1, iOffset2 + iExtra2, iOffset3 + iExtra3};
  return RunIfAsked(
      std::make_unique<ZIMHomotopy3Sur>(iFactory, std::array{iSurface1, iSurface2, iSurface3}, offsets, iStart),
      iSkill);
}
