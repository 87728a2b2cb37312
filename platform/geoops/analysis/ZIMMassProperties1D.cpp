/*
 * Measures signed lengths along a curve and inverts them, directly for lines and circles and
 * otherwise by a root search on GetLength. A separate static estimate adds up chords without
 * computing the true length.
 */
#include "geoops/analysis/ZIMMassProperties1D.h"

#include <cmath>

#include "base/ZIMError.h"
#include "geometry/ZIMCurve.h"
#include "math/ZIMTolerance.h"
#include "math/roots.h"

double ZIMMassProperties1D::GetLength(const ZIMCrvParam& iStart, const ZIMCrvParam& iEnd) const {
  return std::copysign(_Curve->GetLength(iStart, iEnd), iEnd - iStart);
}

ZIMCrvParam ZIMMassProperties1D::GetParamFromLength(const ZIMCrvParam& iStart, double iSignedLength) const {
  constexpr int kMaxDoublings = 40;
  const ZIMTolerance& tolerance = ZIMGetTolerance(_Curve->GetFactory());
  const double start = iStart.GetValue();
  const double speed = _Curve->EvalAt(start, 1).first.Norm();
  // The first step assumes that the speed at the start holds all along: length 10 at speed 2 gives
  // a step of 5. Where the speed vanishes, the length itself serves as the step.
  double step = speed > tolerance.GetLengthEpsilon() ? iSignedLength / speed : iSignedLength;
  if (iSignedLength == 0 || _Curve->GetMathLine() || _Curve->GetMathCircle()) return _Curve->CreateParam(start + step);

  // Zero at the parameter sought. At the start it equals -iSignedLength, as no length has been
  // covered yet, which is why the search below gets that value without evaluating it.
  const auto excess = [&](double iValue) { return GetLength(iStart, ZIMCrvParam(iValue)) - iSignedLength; };
  // The step keeps the sign of the length, so a negative length is sought below the start. A first
  // step of 5 tries 5, 10, 20 and so on, until the interval holds a root or the attempts run out.
  for (int doubling = 0; doubling < kMaxDoublings; ++doubling, step *= 2) {
    const std::optional<double> value =
        FindRoot(excess, start, -iSignedLength, start + step, excess(start + step), tolerance.GetNumericEpsilon());
    if (value) return _Curve->CreateParam(*value);
  }
  throw ZIMGeometricObjectsInternalError("The curve is not that long");
}

double ZIMMassProperties1D::GetRoughLengthFromParams(const ZIMCurve* iCurve, const ZIMCrvParam& iStart,
                                                     const ZIMCrvParam& iEnd) {
  constexpr int kNbChords = 8;
  double length = 0;
  ZIMMathPoint previous = iCurve->EvalPoint(iStart);
  for (int chord = 1; chord <= kNbChords; ++chord) {
    const ZIMMathPoint point = iCurve->EvalPoint(ZIMCrvParam(1.0 * chord / kNbChords, iStart, iEnd));
    // The exchange hands back the previous point while storing the new one for the next chord. No
    // chord is longer than its arc, so the sum does not overestimate the length.
    length += std::exchange(previous, point).DistanceTo(point);
  }
  return length;
}

std::unique_ptr<ZIMMassProperties1D> ZIMDynCreateMassProperties1D(const ZIMSoftwareConfiguration* iConfig,
                                                                  const ZIMCurve* iCurve) {
  return iCurve ? std::make_unique<ZIMMassProperties1D>(iConfig, iCurve) : nullptr;
}
