/*
 * Carries a surface parameter over to curve limits by proportion, and prints limits.
 */
#include "geometry/ZIMCrvLimits.h"

#include <ostream>

#include "geometry/ZIMSurLimits.h"

ZIMCrvParam ZIMCrvLimits::GetEquivalentParam(const ZIMSurParam& iParam, const ZIMSurLimits& iSurLimits,
                                             ZIMIsoDirection iDirection) const {
  const int varying = iDirection == ZIMIsoDirection::kConstantU ? 1 : 0;
  const double low = iSurLimits.GetLow()[varying];
  const double size = iSurLimits.GetHigh()[varying] - low;
  // At 15 in a surface range of 10 to 20, limits 0 to 4 give 2. A range without size gives the low
  // end.
  return ZIMCrvParam(size > 0 ? (iParam[varying] - low) / size : 0, *this);
}

std::ostream& operator<<(std::ostream& ioStream, const ZIMCrvLimits& iLimits) {
  return ioStream << '[' << iLimits.GetLow() << ", " << iLimits.GetHigh() << ']';
}
