#pragma once

#include "geoops/operands.h"

/// A point on each of two curves, and the distance between them.
struct ZIMCurveApproach {
  ZIMCrvParam param1;
  ZIMCrvParam param2;
  double distance = 0;
};

/// Where two curves come nearest, ends included. Throws for empty limits.
ZIMCurveApproach ClosestApproach(const ZIMCurve* iCurve1, const ZIMCrvLimits& iLimits1, const ZIMCurve* iCurve2,
                                 const ZIMCrvLimits& iLimits2);

/// The crossing, tangent contact or local closest approach that is reached by sliding from two parameters.
ZIMCurveApproach ClosestApproachFrom(const ZIMCurve* iCurve1, const ZIMCrvLimits& iLimits1, const ZIMCurve* iCurve2,
                                     const ZIMCrvLimits& iLimits2, const ZIMCrvParam& iStart1,
                                     const ZIMCrvParam& iStart2);

/// Moves two parameters to the nearest crossing, tangent contact or closest approach of their p-curves; the caller
/// judges the gap that remains. If both are unset the whole limits are searched. Returns 0 on success.
int ZIMSpecialPCrvPCrvInitReconv(const ZIMSoftwareConfiguration* iConfig, const ZIMPCurve* iCurve1,
                                 const ZIMPCurve* iCurve2, const ZIMCrvLimits& iLimits1, const ZIMCrvLimits& iLimits2,
                                 ZIMCrvParam& ioParam1, ZIMCrvParam& ioParam2);

/// The distance from the point of iCurve at iRatio between iStart and iEnd to the other curve. False for missing
/// input. The flag has no effect.
bool EdgeMatchingWithX(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig, const ZIMCurve* iCurve,
                       const ZIMCrvParam& iStart, const ZIMCrvParam& iEnd, double iRatio, const ZIMCurve* iOther,
                       const ZIMCrvLimits& iOtherLimits, bool iFlag, double& oDistance);
