#include "geometry/ZIMCrvLimits.h"

#include <algorithm>
#include <ostream>

#include "geometry/ZIMSurLimits.h"

void ZIMCrvLimits::AddInside(const ZIMCrvParam& iParam) {
  if (!iParam.IsSet()) return;
  if (IsEmpty()) _Low = _High = iParam;
  if (iParam < _Low) _Low = iParam;
  if (iParam > _High) _High = iParam;
}

void ZIMCrvLimits::AddInside(const ZIMCrvLimits& iLimits) {
  if (iLimits.IsEmpty()) return;
  AddInside(iLimits._Low);
  AddInside(iLimits._High);
}

void ZIMCrvLimits::SetToIntersection(const ZIMCrvLimits& iA, const ZIMCrvLimits& iB) {
  *this =
      iA.IsIntersecting(iB) ? ZIMCrvLimits(std::max(iA._Low, iB._Low), std::min(iA._High, iB._High)) : ZIMCrvLimits();
}

bool ZIMCrvLimits::IsContaining(const ZIMCrvLimits& iLimits, double iTolerance) const {
  return !iLimits.IsEmpty() && IsContaining(iLimits._Low, iTolerance) && IsContaining(iLimits._High, iTolerance);
}

bool ZIMCrvLimits::IsIntersecting(const ZIMCrvLimits& iLimits, double iTolerance) const {
  return !IsEmpty() && !iLimits.IsEmpty() && iLimits._Low <= _High + iTolerance && iLimits._High >= _Low - iTolerance;
}

ZIMCrvParam ZIMCrvLimits::GetEquivalentParam(const ZIMSurParam& iParam, const ZIMSurLimits& iSurLimits,
                                             ZIMIsoDirection iDirection) const {
  const int varying = iDirection == ZIMIsoDirection::kConstantU ? 1 : 0;
  const double low = iSurLimits.GetLow()[varying];
  const double size = iSurLimits.GetHigh()[varying] - low;
  return ZIMCrvParam(size > 0 ? (iParam[varying] - low) / size : 0, *this);
}

std::ostream& operator<<(std::ostream& ioStream, const ZIMCrvLimits& iLimits) {
  return ioStream << '[' << iLimits.GetLow() << ", " << iLimits.GetHigh() << ']';
}
