/*
 * Extends an edge curve step by step until one of its p-curves leaves a box in (u, v) or passes
 * through a target. Each round of Advance() takes both curves as far as Reach() can, samples the
 * new stretch for a place outside the box, narrows that down by bisection, and looks for the
 * target on what remains. Progress is kept in _Reached as a parameter of the edge curve, and
 * converted whenever the p-curve is evaluated. Run() turns a ZIMError into a diagnostic, so
 * callers must check that.
 */
#include "geoops/extrapolation/ZIMExtrapolEdgeCrv.h"

#include <algorithm>

#include "base/ZIMError.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMSurface.h"
#include "geoops/analysis/curve_sampling.h"
#include "geoops/distance/nearest_point.h"
#include "geoops/extrapolation/ZIMExtrapolCurve.h"
#include "math/ZIMTolerance.h"

namespace {

constexpr double kResolution = ZIMGetDefaultTolerance().GetResolution();
constexpr double kEpsilon = ZIMGetDefaultTolerance().GetParameterTolerance();
// The step doubles each time, so 24 steps can cover about 16.8 million times the first one.
constexpr int kMaxSteps = 24;
constexpr int kNbBisections = 48;

std::unique_ptr<ZIMExtrapolEdgeCrv> CreateAndRun(ZIMEdgeCurve* ioEdgeCurve, ZIMPCurve* iPCurve,
                                                 const ZIMPointOnEdgeCurve* iFrom, short iDirection,
                                                 const ZIMSurLimits& iBox, const std::optional<ZIMSurParam>& iTarget) {
  if (!ioEdgeCurve || !iPCurve || !iFrom) return nullptr;
  auto extrapolation = std::make_unique<ZIMExtrapolEdgeCrv>(ioEdgeCurve, iPCurve, iFrom->GetParam(ioEdgeCurve),
                                                            iDirection, iBox, iTarget);
  extrapolation->Run();
  return extrapolation;
}

}  // namespace

ZIMExtrapolEdgeCrv::ZIMExtrapolEdgeCrv(ZIMEdgeCurve* ioEdgeCurve, ZIMPCurve* iPCurve, const ZIMCrvParam& iFrom,
                                       short iDirection, const ZIMSurLimits& iBox,
                                       const std::optional<ZIMSurParam>& iTarget)
    : _EdgeCurve(ioEdgeCurve),
      _PCurve(iPCurve),
      _From(iFrom),
      _Direction(iDirection < 0 ? -1 : 1),
      _Box(iBox),
      _Target(iTarget),
      _Reached(iFrom) {}

void ZIMExtrapolEdgeCrv::Run() {
  // Going back to the start lets Run() be repeated, though the curves keep the growth of an
  // earlier run. After an error _Reached still tells how far the walk came.
  _Reached = _From;
  try {
    _Diagnostic = Advance();
  } catch (const ZIMError&) {
    _Diagnostic = ZIMExtrapolDiag::kFailed;
  }
}

ZIMExtrapolDiag ZIMExtrapolEdgeCrv::Advance() {
  double step = ChooseStep();
  for (int count = 0; count < kMaxSteps; ++count, step *= 2) {
    const ZIMCrvParam start = _Reached;
    const ZIMCrvParam end = Reach(start + _Direction * step);
    // Multiplying by the direction makes progress positive both ways. Without progress the curve
    // has ended, and the code after the loop decides what that means.
    if (_Direction * (end - start) <= kEpsilon) break;

    std::vector<double> values = GetDenseSamples(_EdgeCurve, {start, end});
    // The samples must follow the walk, so that the first one found outside is where the curve
    // leaves the box first.
    if (_Direction < 0) std::ranges::reverse(values);
    // The search skips the start itself, so there is a sample before the one found and outside[-1]
    // is valid.
    const auto outside = std::find_if(values.begin() + 1, values.end(),
                                      [&](double iValue) { return !IsInBox(start.WithValue(iValue)); });
    _Reached = outside == values.end() ? end : FindExit(start.WithValue(outside[-1]), start.WithValue(*outside));
    // The target is sought before the exit is judged: one that lies ahead of the border is a
    // success even if the same step leaves the box.
    if (const std::optional<ZIMCrvParam> target = FindTarget(start, _Reached)) {
      _Reached = *target;
      return ZIMExtrapolDiag::kDone;
    }
    if (outside != values.end()) return _Target ? ZIMExtrapolDiag::kFailed : ZIMExtrapolDiag::kDone;
  }
  // Searching again from the very start covers a curve that could not move at all but already
  // stands on the target.
  if (_Target) return FindTarget(_From, _Reached) ? ZIMExtrapolDiag::kDone : ZIMExtrapolDiag::kFailed;
  // A curve that ends on the border of the box, where its surface ends too, has got there.
  if (!IsInBox(_Reached + _Direction * 2 * kResolution)) return ZIMExtrapolDiag::kDone;
  return _Reached == _From ? ZIMExtrapolDiag::kFailed : ZIMExtrapolDiag::kPartial;
}

/// A part of the way to the target or across the box, so that the curve does not grow far beyond what is needed.
double ZIMExtrapolEdgeCrv::ChooseStep() const {
  // The distance in (u, v) over the speed of the p-curve gives the parameter step: a target 6 away
  // at speed 2 gives 3. Without a target, an eighth of the box's diagonal is used. The upper bound
  // stops a nearly still p-curve from asking for a huge step.
  const ZIMPCrvEvalLocal local = _PCurve->EvalUVAt(OnPCurve(_From).GetValue(), 1);
  const double way = _Target ? local.param.DistanceTo(*_Target) : _Box.GetLow().DistanceTo(_Box.GetHigh()) / 8;
  const double longest = std::max(_EdgeCurve->GetLimits().GetLength(), ZIMGetDefaultTolerance().GetUnitLength());
  return std::clamp(way / std::max(local.first.Norm(), kEpsilon), 10 * kResolution, longest);
}

/// As far towards the parameter as both the edge curve and the p-curve can be taken.
ZIMCrvParam ZIMExtrapolEdgeCrv::Reach(const ZIMCrvParam& iWanted) {
  // The outcome is not needed, as the limits read afterwards show how far the curve came.
  ExtendCurveTo(_EdgeCurve, iWanted);
  ZIMCrvLimits defined = _EdgeCurve->GetLimits();
  const ZIMCrvParam onPCurve = OnPCurve(iWanted);
  // Where the p-curve can never be taken to the wanted parameter, its present limits, converted to
  // the edge curve, also bound the result.
  if (!_PCurve->GetMaxLimits().IsContaining(onPCurve)) {
    defined.SetToIntersection(defined, _EdgeCurve->GetEquivalentLimits(_PCurve->GetLimits(), _PCurve, _EdgeCurve));
  }
  // Returning the old place reads as no progress in Advance(), and std::clamp must not be given
  // limits whose low exceeds their high.
  if (defined.IsEmpty()) return _Reached;
  return iWanted.WithValue(std::clamp(iWanted.GetValue(), defined.GetLowValue(), defined.GetHighValue()));
}

ZIMCrvParam ZIMExtrapolEdgeCrv::OnPCurve(const ZIMCrvParam& iParam) const {
  return _EdgeCurve->GetEquivalentParam(iParam, _EdgeCurve, _PCurve);
}

/// A curve that runs along a side is inside.
bool ZIMExtrapolEdgeCrv::IsInBox(const ZIMCrvParam& iParam) const {
  return _Box.IsContaining(_PCurve->EvalSurParam(OnPCurve(iParam)), kEpsilon);
}

ZIMCrvParam ZIMExtrapolEdgeCrv::FindExit(ZIMCrvParam iInside, ZIMCrvParam iOutside) const {
  for (int count = 0; count < kNbBisections; ++count) {
    // The first parameter stays inside the box and the second outside, whichever is higher: from 4
    // and 5, a middle of 4.5 inside leaves 4.5 and 5. Returning the inner one keeps the result
    // within the box.
    const ZIMCrvParam middle(0.5, iInside, iOutside);
    (IsInBox(middle) ? iInside : iOutside) = middle;
  }
  return iInside;
}

std::optional<ZIMCrvParam> ZIMExtrapolEdgeCrv::FindTarget(const ZIMCrvParam& iFrom, const ZIMCrvParam& iTo) const {
  if (!_Target) return std::nullopt;
  // The tolerance includes the edge curve's gap, so a target that is off this p-curve by no more
  // than that is still found.
  const ZIMCurveFeet feet =
      LocateOnPCurve(*_Target, _PCurve, {OnPCurve(iFrom), OnPCurve(iTo)}, kResolution + _EdgeCurve->GetGap());
  if (feet.empty()) return std::nullopt;
  return _EdgeCurve->GetEquivalentParam(feet.front().param, _PCurve, _EdgeCurve);
}

ZIMCrvParam ZIMExtrapolEdgeCrv::GetCrvParam() const { return OnPCurve(_Reached); }

std::unique_ptr<ZIMExtrapolEdgeCrv> CreateExtrapolation(ZIMGeoFactory*, ZIMEdgeCurve* ioEdgeCurve, ZIMPCurve* iPCurve,
                                                        const ZIMPointOnEdgeCurve* iFrom, short iDirection,
                                                        const ZIMSurface*, const ZIMSurLimits& iBox,
                                                        const ZIMSoftwareConfiguration*) {
  return CreateAndRun(ioEdgeCurve, iPCurve, iFrom, iDirection, iBox, std::nullopt);
}

// The box still applies with a target: leaving it first ends in kFailed. The target on the other
// surface is not used.
std::unique_ptr<ZIMExtrapolEdgeCrv> CreateExtrapolation(ZIMGeoFactory*, ZIMEdgeCurve* ioEdgeCurve, ZIMPCurve* iPCurve,
                                                        const ZIMPointOnEdgeCurve* iFrom, short iDirection,
                                                        const ZIMSurface*, const ZIMSurParam& iTarget,
                                                        const ZIMSurParam& /*iTargetOnOther*/, const ZIMSurLimits& iBox,
                                                        const ZIMSoftwareConfiguration*) {
  return CreateAndRun(ioEdgeCurve, iPCurve, iFrom, iDirection, iBox, iTarget);
}
