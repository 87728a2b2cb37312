#pragma once

#include "topology/topology_types.h"

/// Widens the limits by that share of their length on each side, within the maximum limits. The two optional ratios
/// replace iRatio on one side each. A curve that is given is extrapolated in place when more is needed than it has.
/// oLimits may be iLimits.
void ZIMExtandCrvLimits(ZIMSoftwareConfiguration* iConfig, const ZIMCrvLimits& iLimits, const ZIMCrvLimits& iMaxLimits,
                        double iRatio, ZIMCrvLimits& oLimits, ZIMCurve* ioCurve = nullptr,
                        const double* iLowRatio = nullptr, const double* iHighRatio = nullptr);
