/*
 * Poses the meeting of two surfaces as three equations in four parameters, and supplies the boxes,
 * step sizes and projections for solving them. The constructor makes both boxes finite; the
 * shrinking calls then only ever narrow them, so they belong before the settings are taken, which
 * copy the boxes as they stand. Foot searches turn a gap in space into parameter steps through the
 * same least-squares helper that other code can call, and they ignore the boxes.
 */
#include "geoops/intersection/surfaces/ZIMSurfacePair.h"

#include <algorithm>
#include <cmath>

#include "geometry/ZIMRevolvedSurface.h"
#include "geoops/intersection/surfaces/tolerances.h"

namespace {

constexpr int kMaxFootIterations = 30;
constexpr double kFootTolerance = 1e-3 * kSurSurRounding;
/// A curve across the smaller of the two surfaces takes at least this many steps.
constexpr double kLeastStepsAcross = 3;

}  // namespace

ZIMMathVector2D ToSurfaceStep(const ZIMSurEvalLocal& iLocal, const ZIMMathVector& iVector) {
  const ZIMMathVector du = iLocal.GetDerivU(), dv = iLocal.GetDerivV();
  const double uu = Dot(du, du), uv = Dot(du, dv), vv = Dot(dv, dv), onU = Dot(iVector, du), onV = Dot(iVector, dv);
  // The determinant and the squared size both grow with the fourth power of length, so the test
  // does not depend on units.
  const double determinant = uu * vv - uv * uv, size = uu + vv;
  if (determinant > ZIMGetDefaultTolerance().GetNumericEpsilon() * size * size) {
    return {(onU * vv - onV * uv) / determinant, (onV * uu - onU * uv) / determinant};
  }
  // With parallel derivatives this is the shortest of the equally good steps. If du is zero and dv
  // has length 2, size is 4 and the step is (0, onV / 4), which is exact along v.
  return size > 0 ? ZIMMathVector2D(onU / size, onV / size) : ZIMMathVector2D();
}

ZIMSurfacePair::ZIMSurfacePair(const std::array<const ZIMSurface*, 2>& iSurfaces,
                               const std::array<ZIMSurLimits, 2>& iBoxes) {
  const double size = ZIMGetDefaultTolerance().GetModelSize();
  for (int i = 0; i < 2; ++i) {
    _Surfaces[i] = iSurfaces[i]->GetBasicSurface();
    _Boxes[i].SetToIntersection(iBoxes[i], _Surfaces[i]->GetMaxLimits());
    // A direction without limits would give no finite middle or size to sample, so it ends at the
    // model size.
    _Boxes[i].SetToIntersection(_Boxes[i], ZIMSurLimits(-size, -size, size, size));
  }
}

bool ZIMSurfacePair::Evaluate(const ZIMPairPoint& iPoint, ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian) const {
  const ZIMSurEvalLocal first = Eval(iPoint, 0, 1), second = Eval(iPoint, 1, 1);
  const ZIMMathVector gap = first.GetPoint() - second.GetPoint();
  for (int axis = 0; axis < 3; ++axis) {
    oValues[axis] = gap[axis];
    // The second surface's columns are negative because the gap is first minus second.
    oJacobian[axis] = {first.GetDerivU()[axis], first.GetDerivV()[axis], -second.GetDerivU()[axis],
                       -second.GetDerivV()[axis]};
  }
  return gap.IsFinite();
}

void ZIMSurfacePair::ShrinkTo(const ZIMMathBox& iRegion) {
  // No point of the region is farther from its centre than half the diagonal, so a whole diagonal
  // leaves room to spare.
  const double reach = iRegion.GetDiagonal() + kSurSurTangencySpread;
  for (int i = 0; i < 2 && !IsEmpty() && !iRegion.IsEmpty(); ++i) {
    const ZIMRevolvedSurface* revolved = ZIMRevolvedSurface::From(_Surfaces[i]);
    // On a circular meridian v is no straight direction, so a reach in space cannot bound it.
    if (revolved && revolved->GetMeridian().circleRadius > 0) continue;
    // Along a straight direction, the feet of two points are no farther apart than the points.
    const std::optional<ZIMSurParam> foot = _Surfaces[i]->InvertNear(iRegion.GetCenter(), _Boxes[i].GetLow());
    if (!foot) continue;
    ZIMSurLimits near(*foot);
    // Around the axis, a short way in space can be a wide angle, so u stays uncut.
    near.Widen(revolved ? ZIMMathInfinite : reach, reach);
    _Boxes[i].SetToIntersection(_Boxes[i], near);
  }
}

void ZIMSurfacePair::ShrinkToEachOther() {
  if (IsEmpty()) return;
  const ZIMMathBox first = _Surfaces[0]->GetBox(_Boxes[0]), second = _Surfaces[1]->GetBox(_Boxes[1]);
  // The smaller region cuts more. It also cuts the box it came from, which loses nothing within
  // reach of it.
  ShrinkTo(first.GetDiagonal() < second.GetDiagonal() ? first : second);
}

ZIMMathVector ZIMSurfacePair::GetVelocity(const ZIMPairPoint& iPoint, const ZIMMarchVector& iVector,
                                          int iSurface) const {
  const ZIMSurEvalLocal local = Eval(iPoint, iSurface, 1);
  return iVector[2 * iSurface] * local.GetDerivU() + iVector[2 * iSurface + 1] * local.GetDerivV();
}

// Without a direct inversion, repeats least-squares steps from the current place. On failure
// ioPoint is unchanged.
bool ZIMSurfacePair::MoveToFoot(ZIMPairPoint& ioPoint, int iSurface, const ZIMMathPoint& iTarget) const {
  ZIMSurParam param = GetSurParam(ioPoint, iSurface);
  if (const std::optional<ZIMSurParam> foot = _Surfaces[iSurface]->InvertNear(iTarget, param)) {
    SetSurParam(ioPoint, iSurface, *foot);
    return true;
  }
  for (int iteration = 0; iteration < kMaxFootIterations; ++iteration) {
    const ZIMSurEvalLocal local = _Surfaces[iSurface]->Eval(param, 1);
    const ZIMMathVector2D step = ToSurfaceStep(local, iTarget - local.GetPoint());
    if (!step.IsFinite()) return false;
    param = param + step;
    // The step is judged by its length in space, since equal parameter steps can have very
    // different images.
    if ((step[0] * local.GetDerivU() + step[1] * local.GetDerivV()).Norm() <= kFootTolerance) {
      SetSurParam(ioPoint, iSurface, param);
      return true;
    }
  }
  return false;
}

std::optional<double> ZIMSurfacePair::MoveUnderOther(ZIMPairPoint& ioPoint, int iSurface) const {
  const ZIMMathPoint other = EvalPoint(ioPoint, 1 - iSurface);
  if (!MoveToFoot(ioPoint, iSurface, other)) return std::nullopt;
  const std::optional<ZIMMathDirection> normal = _Surfaces[iSurface]->EvalNormal(GetSurParam(ioPoint, iSurface));
  const ZIMMathVector offset = other - EvalPoint(ioPoint, iSurface);
  // The height is signed along the normal; where there is no normal it is the plain distance,
  // never negative.
  return normal ? Dot(offset, *normal) : offset.Norm();
}

ZIMMarchSettings ZIMSurfacePair::GetPlainSettings() const {
  ZIMMarchSettings settings;
  settings.low = MakePairPoint(_Boxes[0].GetLow(), _Boxes[1].GetLow());
  settings.high = MakePairPoint(_Boxes[0].GetHigh(), _Boxes[1].GetHigh());
  settings.margin = kSurSurResolution;
  settings.tolerance = kSurSurRounding;
  settings.minStep = kSurSurAccuracy;
  settings.detectClosure = false;
  return settings;
}

ZIMMarchSettings ZIMSurfacePair::MeasureSettings() const {
  ZIMMarchSettings settings = GetPlainSettings();
  for (int i = 0; i < 2 && !IsEmpty(); ++i) {
    double alongU = 0, alongV = 0;
    for (const double ratio : {0.25, 0.75}) {
      const ZIMSurEvalLocal local = _Surfaces[i]->Eval(ZIMSurParam(ratio, ratio, _Boxes[i]), 1);
      alongU += local.GetDerivU().Norm() / 2;
      alongV += local.GetDerivV().Norm() / 2;
    }
    // Where the derivatives vanish, the default scale stays, as a scale near zero would make steps
    // in that parameter count for nothing.
    if (alongU > kSurSurRounding) settings.scale[2 * i] = alongU;
    if (alongV > kSurSurRounding) settings.scale[2 * i + 1] = alongV;
    const double size = std::hypot(alongU * _Boxes[i].GetSizeU(), alongV * _Boxes[i].GetSizeV());
    // Taking the minimum over both surfaces lets the smaller one decide. Mean speeds 2 and 1 over
    // a box 3 by 8 give a size of hypot(6, 8) = 10, so a step of at most 10 / 3.
    settings.maxStep = std::min(settings.maxStep, std::max(size / kLeastStepsAcross, kSurSurTangencySpread));
  }
  return settings;
}
