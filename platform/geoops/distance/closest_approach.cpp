/*
 * Finds the nearest points of two limited curves, either over their whole length or by sliding
 * from given parameters. The global search first gets an upper bound from samples and ends, then
 * lets FindApproaches look only for places within that bound. Both ways end in SlideTogether,
 * which refines a pair of values. The two functions at the end adapt this to callers that hold
 * optional parameters or only need one distance.
 */
#include "geoops/distance/closest_approach.h"

#include <algorithm>

#include "geometry/ZIMPCurve.h"
#include "geoops/distance/curve_approaches.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"

namespace {

// A candidate has to be nearer by more than this to replace the best one, so among equals the
// first found stays.
constexpr double kRounding = ZIMGetDefaultTolerance().GetProductEpsilon();

// The whole first stretch is open to the slide here, while the span search in FindApproaches holds
// it within one span.
ZIMCurveApproach SlideFrom(const ZIMCurveStretch& iFirst, const ZIMCurveStretch& iSecond, double iValue1,
                           double iValue2) {
  return SlideTogether(iFirst, iSecond, iValue1, iValue2, iFirst.GetLow(), iFirst.GetHigh());
}

/// The nearest of the approaches that hold a sample of the first curve.
ZIMCurveApproach NearestSample(const ZIMCurveStretch& iFirst, const ZIMCurveStretch& iSecond) {
  ZIMCurveApproach best{{}, {}, ZIMdoubleMax};
  for (const ZIMCurveStretch::Sample& sample : iFirst.GetSamples()) {
    const ZIMCurveFoot foot = iSecond.FindNearest(sample.point);
    if (foot.distance < best.distance - kRounding) {
      best = {iFirst.GetCurve()->CreateParam(sample.value), foot.param, foot.distance};
    }
  }
  return best;
}

/// The place of iOther that is nearest to a place of iCurve.
ZIMCrvParam FindFacingParam(const ZIMCurve* iCurve, const ZIMCrvLimits& iLimits, const ZIMCrvParam& iParam,
                            const ZIMCurve* iOther, const ZIMCrvLimits& iOtherLimits) {
  // The given parameter may lie outside the limits, so it is brought to the nearer end before the
  // curve is evaluated.
  const double value = std::clamp(iParam.GetValue(), iLimits.GetLowValue(), iLimits.GetHighValue());
  return NearestOnCurve(iCurve->EvalPoint(value), iOther, iOtherLimits).param;
}

}  // namespace

ZIMCurveApproach ClosestApproach(const ZIMCurve* iCurve1, const ZIMCrvLimits& iLimits1, const ZIMCurve* iCurve2,
                                 const ZIMCrvLimits& iLimits2) {
  ZIMCurveStretch first(iCurve1, iLimits1), second(iCurve2, iLimits2);
  // With a convex distance every start leads down to the least one, so 0 and 0 will do;
  // SlideTogether clamps the first into its limits.
  if (first.GetLine() && second.GetLine()) return SlideFrom(first, second, 0, 0);  // the distance is convex
  // One of these two lines acts at most, since a pair of lines has returned above.
  if (first.GetLine()) first = first.ClippedTo(second.GetBox(), 0);
  if (second.GetLine()) second = second.ClippedTo(first.GetBox(), 0);

  ZIMCurveApproach best = NearestSample(first, second);
  const auto keepNearer = [&](const ZIMCurveApproach& iApproach) {
    if (iApproach.distance < best.distance - kRounding) best = iApproach;
  };
  // The samples belong to the first curve, so the ends of the second need a test of their own.
  for (double end : {second.GetLow(), second.GetHigh()}) {
    const ZIMCurveFoot foot = first.FindNearest(iCurve2->EvalPoint(end));
    keepNearer({foot.param, iCurve2->CreateParam(end), foot.distance});
  }
  // In contact already: no approach could be nearer by more than the rounding.
  if (best.distance <= kRounding) return best;
  // The best distance so far is the reach, so a good sample spares most of the work on distant
  // spans.
  for (const ZIMCurveApproach& approach : FindApproaches(first, second, best.distance)) keepNearer(approach);
  return best;
}

ZIMCurveApproach ClosestApproachFrom(const ZIMCurve* iCurve1, const ZIMCrvLimits& iLimits1, const ZIMCurve* iCurve2,
                                     const ZIMCrvLimits& iLimits2, const ZIMCrvParam& iStart1,
                                     const ZIMCrvParam& iStart2) {
  return SlideFrom({iCurve1, iLimits1}, {iCurve2, iLimits2}, iStart1.GetValue(), iStart2.GetValue());
}

int ZIMSpecialPCrvPCrvInitReconv(const ZIMSoftwareConfiguration*, const ZIMPCurve* iCurve1, const ZIMPCurve* iCurve2,
                                 const ZIMCrvLimits& iLimits1, const ZIMCrvLimits& iLimits2, ZIMCrvParam& ioParam1,
                                 ZIMCrvParam& ioParam2) {
  if (!iCurve1 || !iCurve2 || iLimits1.IsEmpty() || iLimits2.IsEmpty()) return 1;
  // A single given parameter gets its partner from the nearest point of the other curve. With two
  // given, both are used as they stand.
  if (ioParam1.IsSet() && !ioParam2.IsSet()) {
    ioParam2 = FindFacingParam(iCurve1, iLimits1, ioParam1, iCurve2, iLimits2);
  } else if (ioParam2.IsSet() && !ioParam1.IsSet()) {
    ioParam1 = FindFacingParam(iCurve2, iLimits2, ioParam2, iCurve1, iLimits1);
  }
  // After the step above both are set or both unset, so asking the first is enough.
  const ZIMCurveApproach approach = ioParam1.IsSet()
                                        ? ClosestApproachFrom(iCurve1, iLimits1, iCurve2, iLimits2, ioParam1, ioParam2)
                                        : ClosestApproach(iCurve1, iLimits1, iCurve2, iLimits2);
  ioParam1 = approach.param1;
  ioParam2 = approach.param2;
  return 0;
}

bool EdgeMatchingWithX(ZIMGeoFactory*, const ZIMSoftwareConfiguration*, const ZIMCurve* iCurve,
                       const ZIMCrvParam& iStart, const ZIMCrvParam& iEnd, double iRatio, const ZIMCurve* iOther,
                       const ZIMCrvLimits& iOtherLimits, bool, double& oDistance) {
  // On this exit oDistance keeps the value it had.
  if (!iCurve || !iOther || iOtherLimits.IsEmpty()) return false;
  oDistance = NearestOnCurve(iCurve->EvalPoint(ZIMCrvParam(iRatio, iStart, iEnd)), iOther, iOtherLimits).distance;
  return true;
}
