/*
 * Orders, clamps, widens, joins, tests and prints a closed rectangle of (u, v), whose emptiness
 * shows only as a low bound that is not at or below its high one.
 */
#include "geometry/ZIMSurLimits.h"

#include <algorithm>
#include <ostream>

#include "math/ZIMMathBox2D.h"

void ZIMSurLimits::GetExtremities(ZIMSurParam& oLow, ZIMSurParam& oHigh) const {
  oLow = _Low;
  oHigh = _High;
}

void ZIMSurLimits::GetExtremities(double& oLowU, double& oLowV, double& oHighU, double& oHighV) const {
  oLowU = GetLowU();
  oLowV = GetLowV();
  oHighU = GetHighU();
  oHighV = GetHighV();
}

ZIMMathBox2D ZIMSurLimits::GetBox() const { return {_Low.AsPoint(), _High.AsPoint()}; }

// A NaN coordinate comes out as NaN, since std::max and std::min return their first argument when
// the comparison fails.
ZIMSurParam ZIMSurLimits::Clamp(const ZIMSurParam& iParam) const { return Lower(Upper(iParam, _Low), _High); }

void ZIMSurLimits::SetExtremities(const ZIMSurParam& iA, const ZIMSurParam& iB) {
  SetExtremities(iA[0], iA[1], iB[0], iB[1]);
}

void ZIMSurLimits::SetExtremities(double iLowU, double iLowV, double iHighU, double iHighV) {
  // Swapping keeps a NaN, which then makes the limits empty.
  if (iHighU < iLowU) std::swap(iLowU, iHighU);
  if (iHighV < iLowV) std::swap(iLowV, iHighV);
  _Low = {iLowU, iLowV};
  _High = {iHighU, iHighV};
}

void ZIMSurLimits::Widen(double iDu, double iDv) {
  // Without this, widening the default corners (1, 1) and (0, 0) by 1 would turn empty limits into
  // the unit square.
  if (IsEmpty()) return;
  _Low = _Low - ZIMMathVector2D(iDu, iDv);
  _High = _High + ZIMMathVector2D(iDu, iDv);
}

void ZIMSurLimits::SetToUnion(const ZIMSurLimits& iA, const ZIMSurLimits& iB) {
  // Gathers into a copy because iB may be this object, which assigning iA first would overwrite.
  ZIMSurLimits both = iA;
  both.AddInside(iB);
  *this = both;
}

bool ZIMSurLimits::IsContaining(const ZIMSurLimits& iLimits, double iTolerance) const {
  // Two opposite corners suffice, since the sides run along u and v.
  return !iLimits.IsEmpty() && IsContaining(iLimits._Low, iTolerance) && IsContaining(iLimits._High, iTolerance);
}

bool ZIMSurLimits::IsIntersecting(const ZIMSurLimits& iLimits, double iTolerance) const {
  return !IsEmpty() && !iLimits.IsEmpty() && GetBox().IsIntersecting(iLimits.GetBox(), iTolerance);
}

std::ostream& operator<<(std::ostream& ioStream, const ZIMSurLimits& iLimits) {
  if (iLimits.IsEmpty()) return ioStream << "[empty]";
  return ioStream << '[' << iLimits.GetLow() << ", " << iLimits.GetHigh() << ']';
}
