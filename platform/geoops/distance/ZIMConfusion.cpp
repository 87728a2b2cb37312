/*
 * Decides whether two points, two parameters of a curve or two stretches of curves coincide within
 * a tolerance. The creation functions check the pointers, build the object and hand it to
 * RunIfAsked, and Run leaves its answer in flags that stay false until then. Points on edge curves
 * are first turned into parameters of the common curve by ParamOn, then take the same path as
 * plain parameters. The objects keep raw pointers to their operands, which must outlive them.
 */
#include "geoops/distance/ZIMConfusion.h"

#include <algorithm>
#include <vector>

#include <algorithm>

#include "base/fault_injection.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geoops/distance/ZIMCurveStretch.h"

namespace {

/// By projection when the point's own edge curve has nothing in common with iCurve.
ZIMCrvParam ParamOn(const ZIMEdgeCurve* iCurve, const ZIMPointOnEdgeCurve* iPoint) {
  if (iPoint->GetEdgeCurve()->IsRelatedTo(iCurve)) return iPoint->GetParam(iCurve);
  // The search covers the maximal limits, so the foot may lie outside the curve's current ones.
  // Its distance is dropped and plays no part in the answer.
  return NearestOnCurve(iPoint->GetMathPoint(), iCurve, iCurve->GetMaxLimits()).param;
}

/// Increasing values on the first stretch between which neither of the two turns much.
std::vector<double> GetJointSamples(const ZIMCurveStretch& iFirst, const ZIMCurveStretch& iSecond) {
  std::vector<double> values;
  for (const ZIMCurveStretch::Sample& sample : iFirst.GetSamples()) values.push_back(sample.value);
  for (const ZIMCurveStretch::Sample& sample : iSecond.GetSamples()) {
    // Where the first stretch is straight but the second bends, the first has few samples of its
    // own; the feet of the second's samples add the places where the two may part.
    values.push_back(iFirst.FindNearest(sample.point).param.GetValue());
  }
  std::ranges::sort(values);
  // Samples of the second beyond an end of the first all have their foot at that end, which gives
  // equal values. Values that differ by rounding stay, and merely cost another test.
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

}  // namespace

void ZIMConfusionPtPt::Run() { _Confused = _Point1->GetMathPoint().DistanceTo(_Point2->GetMathPoint()) <= _Tolerance; }

void ZIMConfusionPtOnCrv::Run() {
  ZIM_FAULT_POINT(ZIMFaultKind::kGeometric);
  // Nearness in space is not enough: the ends of a full circle of radius 10 are 0 apart, but about
  // 62.8 along it.
  _Confused = _Curve->EvalPoint(_Param1).DistanceTo(_Curve->EvalPoint(_Param2)) <= _Tolerance &&
              _Curve->GetLength(_Param1, _Param2) <= _Tolerance;
}

void ZIMConfusionCrvCrv::Run() {
  ZIM_FAULT_POINT(ZIMFaultKind::kGeometric);
  _Confused = _Absorbed = false;
  // Must come before the stretches are built, as their constructor throws for empty limits. Both
  // answers are then false.
  if (_Limits1.IsEmpty() || _Limits2.IsEmpty()) return;
  const ZIMCurveStretch first(_Curve1, _Limits1), second(_Curve2, _Limits2);
  const auto isNear = [&](double iValue) { return !second.FindMinima(_Curve1->EvalPoint(iValue), _Tolerance).empty(); };
  double previous = first.GetLow();
  for (double value : GetJointSamples(first, second)) {
    // Tests each value and the middle of the step before it: for 0, 4 and 10, that is 0, 4, 2, 10
    // and 7. One point out of reach ends the run with both answers false.
    if (!isNear(value) || !isNear((previous + value) / 2)) return;
    previous = value;
  }
  // A stretch that is no longer than the tolerance band is wide may just as well lie across it.
  _Confused = first.GetRoughLength() > 2 * _Tolerance;
  // With a tolerance of 0.1, a near stretch of length 0.15 is absorbed and one of 0.25 is
  // confused. The length is that of the first stretch, so swapping the curves can change the
  // answer.
  _Absorbed = !_Confused;
}

std::unique_ptr<ZIMConfusionPtPt> ZIMCreateConfusion(ZIMGeoFactory*, const ZIMSoftwareConfiguration*,
                                                     const ZIMPoint* iPoint1, const ZIMPoint* iPoint2,
                                                     double iTolerance, ZIMSkillValue iSkill) {
  if (!iPoint1 || !iPoint2) return nullptr;
  return RunIfAsked(std::make_unique<ZIMConfusionPtPt>(iPoint1, iPoint2, iTolerance), iSkill);
}

std::unique_ptr<ZIMConfusionPtOnCrv> ZIMCreateConfusion(ZIMGeoFactory*, const ZIMSoftwareConfiguration*,
                                                        const ZIMCrvParam& iParam1, const ZIMCrvParam& iParam2,
                                                        const ZIMEdgeCurve* iCurve, double iTolerance,
                                                        ZIMSkillValue iSkill) {
  if (!iCurve) return nullptr;
  return RunIfAsked(std::make_unique<ZIMConfusionPtOnCrv>(iParam1, iParam2, iCurve, iTolerance), iSkill);
}

std::unique_ptr<ZIMConfusionPtOnCrv> ZIMCreateConfusion(ZIMGeoFactory* iFactory,
                                                        const ZIMSoftwareConfiguration* iConfig,
                                                        const ZIMPointOnEdgeCurve* iPoint1,
                                                        const ZIMPointOnEdgeCurve* iPoint2, const ZIMEdgeCurve* iCurve,
                                                        double iTolerance, ZIMSkillValue iSkill) {
  // ParamOn dereferences the points and the curve, so the nulls must be caught here and not left
  // to the overload called below.
  if (!iPoint1 || !iPoint2 || !iCurve) return nullptr;
  return ZIMCreateConfusion(iFactory, iConfig, ParamOn(iCurve, iPoint1), ParamOn(iCurve, iPoint2), iCurve, iTolerance,
                            iSkill);
}

std::unique_ptr<ZIMConfusionCrvCrv> ZIMCreateConfusion(ZIMGeoFactory*, const ZIMSoftwareConfiguration*,
                                                       const ZIMPCurve* iCurve1, const ZIMCrvLimits& iLimits1,
                                                       const ZIMPCurve* iCurve2, const ZIMCrvLimits& iLimits2,
                                                       const ZIMEdgeCurve*, const ZIMEdgeCurve*, double iTolerance,
                                                       ZIMSkillValue iSkill) {
  if (!iCurve1 || !iCurve2) return nullptr;
  return RunIfAsked(std::make_unique<ZIMConfusionCrvCrv>(iCurve1, iLimits1, iCurve2, iLimits2, iTolerance), iSkill);
}
