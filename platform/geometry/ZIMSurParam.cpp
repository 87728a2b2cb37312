/*
 * Places a parameter by ratios between the corners of limits, which needs the complete
 * ZIMSurLimits, and prints parameters as (u, v).
 */
#include "geometry/ZIMSurParam.h"

#include <ostream>

#include "geometry/ZIMSurLimits.h"

ZIMSurParam::ZIMSurParam(double iRatioU, double iRatioV, const ZIMSurLimits& iLimits)
    : ZIMSurParam(iRatioU, iRatioV, iLimits.GetLow(), iLimits.GetHigh()) {}

std::ostream& operator<<(std::ostream& ioStream, const ZIMSurParam& iParam) {
  return ioStream << '(' << iParam.GetParamU() << ", " << iParam.GetParamV() << ')';
}
