#pragma once

// What the header of a geometric operator needs to name its operands.

#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMCrvParam.h"
#include "geometry/ZIMSurLimits.h"
#include "geometry/ZIMSurParam.h"
#include "geoops/ZIMSkillValue.h"
#include "math/ZIMMathPoint.h"

class ZIMCurve;
class ZIMEdgeCurve;
class ZIMGeoFactory;
class ZIMPCurve;
class ZIMPoint;
class ZIMPointOnCurve;
class ZIMPointOnEdgeCurve;
class ZIMPointOnSurface;
class ZIMSoftwareConfiguration;
class ZIMSurface;
