/*
 * Holds the parameter operations that need the full curve or limits type, and printing.
 */
#include "geometry/ZIMCrvParam.h"

#include <ostream>

#include "geometry/ZIMCurve.h"

ZIMCrvParam::ZIMCrvParam(double iRatio, const ZIMCrvLimits& iLimits)
    : ZIMCrvParam(iRatio, iLimits.GetLow(), iLimits.GetHigh()) {}

bool ZIMCrvParam::RefersTo(const ZIMCurve* iCurve) const { return iCurve && _Reference == iCurve->GetParamReference(); }

bool IsEqualForCrvParam(const ZIMCrvParam& iA, const ZIMCrvParam& iB, const ZIMCurve* iCurve) {
  // Without a curve there is no resolution to apply, so 1 and 1.0000001 differ here.
  if (!iCurve) return iA == iB;
  return iCurve->CompareParams(iA, iB) != ZIMParamRelation::kDistinct;
}

std::ostream& operator<<(std::ostream& ioStream, const ZIMCrvParam& iParam) {
  return iParam.IsSet() ? ioStream << iParam.GetValue() : ioStream << "unset";
}
