// Operations that are declared but not written yet: the smoothing of the section planes of a variable fillet.

#include "base/faults.h"
#include "geoops/connect/ZIMConnectPiece.h"
#include "geoops/connect/ZIMSmoothPlaneDirCurve.h"

ZIMSmoothPlaneDirCurve::ZIMSmoothPlaneDirCurve(ZIMGeoFactory*, ZIMSoftwareConfiguration*) { ZIM_NOT_BUILT(); }

void ZIMConnectPiece::SetSmoothingCurve(std::unique_ptr<ZIMSmoothPlaneDirCurve>) { ZIM_NOT_BUILT(); }
