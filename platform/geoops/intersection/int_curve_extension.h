#pragma once

#include "geometry/ZIMCrvParam.h"
#include "geometry/ZIMSurLimits.h"

class ZIMIntCurve;

/// Extends an intersection curve and both its p-curves in place along the true intersection, beyond one end of its
/// current limits. Every existing parameter keeps its point, and no surface is extended.
///
/// It goes on for the length iLength in space, and stops earlier where a p-curve leaves its box (iOn1 for the first
/// component, iOn2 for the second; both are first cut down to the surface's maximal limits), where the curve closes or
/// branches, or where it cannot be followed. Falling short is not an error. Returns the parameter of the new end.
ZIMCrvParam ExtendIntCurve(ZIMIntCurve* ioCurve, bool iHighEnd, double iLength, const ZIMSurLimits& iOn1,
                           const ZIMSurLimits& iOn2);

/// The same within the maximal limits of both surfaces.
ZIMCrvParam ExtendIntCurve(ZIMIntCurve* ioCurve, bool iHighEnd, double iLength);
