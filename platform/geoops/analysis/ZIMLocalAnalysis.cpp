/*
 * Evaluates a curve or a surface up to second derivatives at one parameter and keeps just what the
 * curvature queries need. Both constructors reject null and then call SetParam, which replaces the
 * whole stored state, so one object can be moved from parameter to parameter.
 */
#include "geoops/analysis/ZIMLocalAnalysis.h"

#include "base/ZIMError.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMTolerance.h"

namespace {
constexpr double kZero = ZIMGetDefaultTolerance().GetNumericEpsilon();
}

ZIMLocalAnalysis1D::ZIMLocalAnalysis1D(const ZIMCurve* iCurve, const ZIMCrvParam& iParam) : _Curve(iCurve) {
  if (!iCurve) throw ZIMGeometricObjectsInternalError("A local analysis needs a curve");
  SetParam(iParam);
}

void ZIMLocalAnalysis1D::SetParam(const ZIMCrvParam& iParam) {
  const ZIMCrvEvalLocal local = _Curve->EvalAt(iParam.GetValue(), 2);
  const double square = local.first.SquareNorm();
  // Taking away the part of the second derivative along the tangent removes changes of speed, and
  // dividing by the squared speed removes the speed itself. A circle of radius 2 run by its angle
  // has both derivatives of length 2, hence 2 / 4 = 0.5.
  _Curvature = square <= kZero ? ZIMMathVector()
                               : (local.second - local.first * (Dot(local.second, local.first) / square)) / square;
}

ZIMMathVector ZIMLocalAnalysis1D::GetMainNormal() const {
  return GetCurvature() <= kZero ? ZIMMathVector() : _Curvature.Normalized();
}

ZIMLocalAnalysis2D::ZIMLocalAnalysis2D(const ZIMSurface* iSurface, const ZIMSurParam& iParam) : _Surface(iSurface) {
  if (!iSurface) throw ZIMGeometricObjectsInternalError("A local analysis needs a surface");
  SetParam(iParam);
}

void ZIMLocalAnalysis2D::SetParam(const ZIMSurParam& iParam) {
  const ZIMSurEvalLocal local = _Surface->Eval(iParam, 2);
  const std::optional<ZIMMathDirection> normal = _Surface->EvalNormal(iParam);
  _DerivU = local.GetDerivU();
  _DerivV = local.GetDerivV();
  // Without a normal all three coefficients are 0, and so is every curvature read from them.
  _BendUU = normal ? Dot(local.GetDerivUU(), *normal) : 0;
  _BendUV = normal ? Dot(local.GetDerivUV(), *normal) : 0;
  _BendVV = normal ? Dot(local.GetDerivVV(), *normal) : 0;
}

ZIMMathVector2D ZIMLocalAnalysis2D::ProjectVector(const ZIMMathVector& iVector) const {
  const ZIMMathVector normal = Cross(_DerivU, _DerivV);
  const double scale = _DerivU.SquareNorm() + _DerivV.SquareNorm();
  // Both sides grow with the fourth power of the derivatives, so the test measures how close they
  // are to parallel, not how long they are.
  if (normal.SquareNorm() > kZero * kZero * scale * scale) {
    return ZIMMathVector2D(Dot(Cross(iVector, _DerivV), normal), Dot(Cross(_DerivU, iVector), normal)) /
           normal.SquareNorm();
  }
  // With parallel derivatives, or one of them null, many (du, dv) share an image. This formula
  // picks the shortest: if _DerivU is null, du is 0 and dv is Dot(iVector, _DerivV) over the
  // square of _DerivV.
  return scale <= kZero ? ZIMMathVector2D() : ZIMMathVector2D(Dot(iVector, _DerivU), Dot(iVector, _DerivV)) / scale;
}

double ZIMLocalAnalysis2D::GetCurvatureAlongDirection(const ZIMMathVector2D& iDirection) const {
  if (iDirection.SquareNorm() == 0) return 0;
  // Only the ratio of du to dv matters to the result; unit length keeps the test on the square
  // below independent of the length given.
  const double du = iDirection.Normalized()[0];
  const double dv = iDirection.Normalized()[1];
  const double square = (du * _DerivU + dv * _DerivV).SquareNorm();
  return square <= kZero ? 0 : (_BendUU * du * du + 2 * _BendUV * du * dv + _BendVV * dv * dv) / square;
}

std::unique_ptr<ZIMLocalAnalysis1D> ZIMCreateLocalAnalysis(const ZIMSoftwareConfiguration*, const ZIMCurve* iCurve,
                                                           const ZIMCrvParam& iParam) {
  return iCurve ? std::make_unique<ZIMLocalAnalysis1D>(iCurve, iParam) : nullptr;
}
