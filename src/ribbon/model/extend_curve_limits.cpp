/*
 * Widens curve limits by a share of their length and, when a curve is given and the widened range
 * does not fit the maximum limits, lengthens that curve. The range is first clipped to the
 * maximum. Extrapolation then runs backward and forward, one side at a time, and the answer is
 * read back from the limits that the curve really has afterwards.
 */
#include "ribbon/model/extend_curve_limits.h"

#include "base/ZIMError.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geoops/extrapolation/ZIMExtrapolCurve.h"
#include "ribbon/model/ribbon_types.h"

namespace {

void Extrapolate(ZIMCurve* ioCurve, const ZIMCrvParam& iEnd, double iAmount, short iDirection,
                 ZIMSoftwareConfiguration* iConfig) {
  // Zero or negative means that the wanted range does not pass the maximum on this side.
  if (iAmount <= 0) return;
  try {
    ZIMExtrapolCurve extrapolation(ioCurve->GetFactory(), ioCurve, iEnd, iAmount, iDirection, iConfig);
    extrapolation.Run();
    // The caller knows only ioCurve, so a result that is another curve is taken out of the factory
    // again.
    if (ZIMCurve* result = extrapolation.GetResult(); result && result != ioCurve) {
      ioCurve->GetFactory()->Remove(result);
      Trace("ZIMExtandCrvLimits creates a new curve, which is not utilized");
    }
  } catch (const ZIMError&) {
    // That side stays as it is.
  }
}

}  // namespace

void ZIMExtandCrvLimits(ZIMSoftwareConfiguration* iConfig, const ZIMCrvLimits& iLimits, const ZIMCrvLimits& iMaxLimits,
                        double iRatio, ZIMCrvLimits& oLimits, ZIMCurve* ioCurve, const double* iLowRatio,
                        const double* iHighRatio) {
  // A copy, so that writing oLimits cannot change the maximum that the extrapolation below still
  // reads.
  const ZIMCrvLimits maxLimits = iMaxLimits;
  // Both ends are ratios relative to iLimits, 0 at the low end and 1 at the high one: limits 10 to
  // 20 with a ratio of 0.1 give 9 to 21.
  const ZIMCrvLimits wanted(ZIMCrvParam(-(iLowRatio ? *iLowRatio : iRatio), iLimits),
                            ZIMCrvParam(1 + (iHighRatio ? *iHighRatio : iRatio), iLimits));
  if (!HasLevel(ZIMQRXVersionLevel_RibSweep_SupportExtrapolation, iConfig, "ZIMExtandCrvLimits") &&
      !maxLimits.IsContaining(iLimits))
    oLimits = wanted;
  else
    oLimits.SetToIntersection(wanted, maxLimits);
  if (!ioCurve || maxLimits.IsContaining(wanted)) return;

  ZIM_RETURN_IF_NULL(ioCurve->GetContainer());
  Extrapolate(ioCurve, maxLimits.GetLow(), maxLimits.GetLow() - wanted.GetLow(), kBackward, iConfig);
  Extrapolate(ioCurve, maxLimits.GetHigh(), wanted.GetHigh() - maxLimits.GetHigh(), kForward, iConfig);
  // A side may have failed to extrapolate, so the curve's present limits decide, not the wanted
  // ones.
  oLimits.SetToIntersection(wanted, ioCurve->GetLimits());
  if (!oLimits.IsEmpty()) oLimits = ioCurve->CreateLimits(oLimits.GetLowValue(), oLimits.GetHighValue());
}
