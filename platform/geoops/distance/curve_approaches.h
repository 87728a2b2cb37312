#pragma once

// The search for the places where two curves come near each other.

#include <vector>

#include "geoops/distance/ZIMCurveStretch.h"
#include "geoops/distance/closest_approach.h"

/// The local minimum of the distance that is reached from two values, iValue1 staying between iLow1 and iHigh1.
ZIMCurveApproach SlideTogether(const ZIMCurveStretch& iFirst, const ZIMCurveStretch& iSecond, double iValue1,
                               double iValue2, double iLow1, double iHigh1);

/// Approaches among which is every local minimum of the distance within iReach. One may come several times, and others
/// are only minima over a span.
std::vector<ZIMCurveApproach> FindApproaches(const ZIMCurveStretch& iFirst, const ZIMCurveStretch& iSecond,
                                             double iReach);
