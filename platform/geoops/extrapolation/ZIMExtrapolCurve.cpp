/*
 * Extends curves in place, to a parameter or by a length. ExtendCurveTo() serves both operators:
 * it first marches the intersection curves found within the curve, through nested edge curves if
 * need be, then grows the curve itself to the parameter they reached. ZIMExtrapolCurve aims once
 * at a fixed parameter, while ZIMExtrapolByLength measures the length and corrects its aim in
 * rounds. Both throw on failure, and what was gained by then is not undone.
 */
#include "geoops/extrapolation/ZIMExtrapolCurve.h"

#include <algorithm>

#include "base/ZIMError.h"
#include "base/fault_injection.h"
#include "geometry/ZIMIntCurve.h"
#include "geoops/analysis/ZIMMassProperties1D.h"
#include "geoops/intersection/int_curve_extension.h"
#include "math/ZIMTolerance.h"

namespace {

constexpr double kEpsilon = ZIMGetDefaultTolerance().GetParameterTolerance();
/// A length is only estimated from a parameter, and the reverse, so the aim is corrected a few times.
constexpr int kMaxRounds = 6;

bool Holds(const ZIMCurve* iCurve, const ZIMCrvParam& iParam) {
  return iCurve->GetLimits().IsContaining(iParam, kEpsilon);
}

ZIMCrvParam Clamp(const ZIMCrvParam& iParam, const ZIMCrvLimits& iLimits) {
  return iParam.WithValue(std::clamp(iParam.GetValue(), iLimits.GetLowValue(), iLimits.GetHighValue()));
}

void MarchTo(ZIMIntCurve* ioCurve, const ZIMCrvParam& iTarget) {
  for (int round = 0; round < kMaxRounds && !Holds(ioCurve, iTarget); ++round) {
    const ZIMCrvParam end = Clamp(iTarget, ioCurve->GetLimits());
    // The parameter still missing times the speed at the end estimates the length: 2 at speed 3
    // asks for 6. The margin keeps the request above zero where the speed vanishes.
    const double length = std::abs(iTarget - end) * ioCurve->EvalAt(end.GetValue(), 1).first.Norm();
    const double margin = ZIMGetDefaultTolerance().GetResolution();
    // An end that did not move means that further rounds would gain nothing.
    if (ExtendIntCurve(ioCurve, iTarget > end, length + margin) == end) return;
  }
}

/// The intersection curve that the curve is, or of which it is one of the two p-curves and so has the parameter.
ZIMIntCurve* FindIntersection(ZIMCurve* iCurve) {
  // An edge curve is judged by its own type alone; the parents are searched only for other curves.
  if (ZIMEdgeCurve* edgeCurve = ZIMCast<ZIMEdgeCurve>(iCurve)) return ZIMCast<ZIMIntCurve>(edgeCurve);
  for (ZIMEdgeCurve* parent : iCurve->GetParents()) {
    ZIMIntCurve* intersection = ZIMCast<ZIMIntCurve>(parent);
    if (!intersection) continue;
    if (parent->GetMembers()[0].curve == iCurve || parent->GetMembers()[1].curve == iCurve) return intersection;
  }
  return nullptr;
}

/// Whether the member is in use at the value, or would be if it were defined there.
bool IsWantedAt(const ZIMEdgeCurve::Member& iMember, double iValue) {
  // With low 0, high 5 and only followsHigh set, 7 is wanted and -1 is not.
  return iValue < iMember.low ? iMember.followsLow : iValue <= iMember.high || iMember.followsHigh;
}

/// Extends the intersection curves within a curve. Returns how far towards the target they all go.
ZIMCrvParam MarchIntersectionsTo(ZIMCurve* ioCurve, ZIMCrvParam iTarget) {
  if (ZIMIntCurve* intersection = FindIntersection(ioCurve)) {
    if (!Holds(ioCurve, iTarget)) MarchTo(intersection, iTarget);
    return Clamp(iTarget, ioCurve->GetLimits());
  }
  const ZIMEdgeCurve* edgeCurve = ZIMCast<ZIMEdgeCurve>(ioCurve);
  if (!edgeCurve) return iTarget;
  // The loop walks a copy of the members, as the curves are being extended meanwhile.
  for (const ZIMEdgeCurve::Member& member : std::vector(edgeCurve->GetMembers())) {
    if (!IsWantedAt(member, iTarget.GetValue())) continue;
    const ZIMCrvParam wanted = edgeCurve->GetEquivalentParam(iTarget, edgeCurve, member.curve);
    const ZIMCrvParam reached = MarchIntersectionsTo(member.curve, wanted);
    // A member that falls short pulls the target back for those after it: if 10 was wanted and it
    // stops at 8, the next are asked for 8.
    if (std::abs(reached - wanted) > kEpsilon)
      iTarget = edgeCurve->GetEquivalentParam(reached, member.curve, edgeCurve);
  }
  return iTarget;
}

}  // namespace

bool ExtendCurveTo(ZIMCurve* ioCurve, const ZIMCrvParam& iTarget) {
  if (!ioCurve) return false;
  const ZIMCrvParam reached = MarchIntersectionsTo(ioCurve, iTarget);
  ioCurve->Extend(ZIMCrvLimits(reached, reached));
  // The test is against the parameter asked for, not the one the intersections reached, so a
  // partial gain returns false.
  return Holds(ioCurve, iTarget);
}

// The sign of the amount is ignored: 3 and -3 with direction -1 both aim 3 below iEnd. Direction 0
// counts as upwards.
ZIMExtrapolCurve::ZIMExtrapolCurve(ZIMGeoFactory*, ZIMCurve* ioCurve, const ZIMCrvParam& iEnd, double iAmount,
                                   short iDirection, const ZIMSoftwareConfiguration*)
    : _Curve(ioCurve), _Target(iEnd + (iDirection < 0 ? -1 : 1) * std::abs(iAmount)) {}

void ZIMExtrapolCurve::Run() {
  ZIM_FAULT_POINT(ZIMFaultKind::kGeometric);
  const ZIMCrvLimits before = _Curve ? _Curve->GetLimits() : ZIMCrvLimits();
  // The target is checked for NaN and infinity before the curve is touched. Falling short is an
  // error only if the limits are still those read before the attempt.
  if (!_Curve || !std::isfinite(_Target.GetValue()) ||
      (!ExtendCurveTo(_Curve, _Target) && _Curve->GetLimits() == before)) {
    throw ZIMGeometricObjectsInternalError("The curve cannot be extended");
  }
}

void ZIMExtrapolByLength::Run() {
  ZIM_FAULT_POINT(ZIMFaultKind::kGeometric);
  const ZIMMassProperties1D lengths(nullptr, _Curve);
  const double direction = _HighEnd ? 1 : -1;
  ZIMCrvParam reached = _From;
  for (int round = 0; round < kMaxRounds; ++round) {
    const double missing = _Length - direction * lengths.GetLength(_From, reached);
    if (missing <= kEpsilon) return;
    const double speed = std::max(_Curve->EvalAt(reached.GetValue(), 1).first.Norm(), kEpsilon);
    constexpr double kOvershoot = 1.01;
    // Aiming 1% too far lets the next measurement pass: 10 missing at speed 2 moves by 5.05, which
    // yields 10.1 at constant speed and ends the rounds.
    reached = reached + direction * kOvershoot * missing / speed;
    if (ExtendCurveTo(_Curve, reached)) continue;
    // The overshot aim may be out of reach when the length is not: a curve that ends at 10.05 is
    // enough if 10 was wanted and 10.1 aimed at.
    if (direction * lengths.GetLength(_From, Clamp(reached, _Curve->GetLimits())) >= _Length - kEpsilon) return;
    break;
  }
  throw ZIMGeometricObjectsInternalError("The curve cannot be extended by that length");
}

std::unique_ptr<ZIMExtrapolByLength> ZIMCreateExtrapolation(ZIMGeoFactory*, ZIMEdgeCurve* ioCurve,
                                                            const ZIMCrvParam& iFrom, double iLength, bool iHighEnd,
                                                            const ZIMSoftwareConfiguration*) {
  return ioCurve ? std::make_unique<ZIMExtrapolByLength>(ioCurve, iFrom, iLength, iHighEnd) : nullptr;
}
