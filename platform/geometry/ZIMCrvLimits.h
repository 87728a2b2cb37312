#pragma once

#include <algorithm>
#include <iosfwd>

#include "geometry/ZIMCrvParam.h"

class ZIMSurLimits;
class ZIMSurParam;
enum class ZIMIsoDirection;

/// A closed range of curve parameters. It is empty while an end is unset or low exceeds high; one point is not empty.
class ZIMCrvLimits {
 public:
  ZIMCrvLimits() = default;
  /// Orders the pair.
  ZIMCrvLimits(const ZIMCrvParam& iA, const ZIMCrvParam& iB) { SetExtremities(iA, iB); }
  /// Bare values, ordered; ZIMCurve::CreateLimits gives limits that refer to their curve.
  explicit ZIMCrvLimits(double iA, double iB) : ZIMCrvLimits(ZIMCrvParam(iA), ZIMCrvParam(iB)) {}

  ZIMCrvParam GetLow() const { return _Low; }
  ZIMCrvParam GetHigh() const { return _High; }
  double GetLowValue() const { return _Low.GetValue(); }
  double GetHighValue() const { return _High.GetValue(); }
  void GetExtremities(ZIMCrvParam& oLow, ZIMCrvParam& oHigh) const {
    oLow = _Low;
    oHigh = _High;
  }
  /// High minus low; 0 when empty.
  double GetLength() const { return IsEmpty() ? 0 : _High - _Low; }
  bool IsEmpty() const { return !_Low.IsSet() || !_High.IsSet() || !(_Low <= _High); }

  /// Orders the pair.
  void SetExtremities(ZIMCrvParam iA, ZIMCrvParam iB) {
    _Low = iB < iA ? iB : iA;
    _High = iB < iA ? iA : iB;
  }
  /// Sets one end, without ordering.
  void SetLow(const ZIMCrvParam& iLow) { _Low = iLow; }
  void SetHigh(const ZIMCrvParam& iHigh) { _High = iHigh; }
  void AddInside(const ZIMCrvParam& iParam);
  void AddInside(const ZIMCrvLimits& iLimits);
  /// Touching ranges give one point. This may be one of the arguments.
  void SetToIntersection(const ZIMCrvLimits& iA, const ZIMCrvLimits& iB);

  /// The ends count. Empty limits contain and meet nothing, and are contained in nothing.
  bool IsContaining(const ZIMCrvParam& iParam, double iTolerance = 0) const {
    return !IsEmpty() && iParam >= _Low - iTolerance && iParam <= _High + iTolerance;
  }
  bool IsContaining(const ZIMCrvLimits& iLimits, double iTolerance = 0) const;
  bool IsIntersecting(const ZIMCrvLimits& iLimits, double iTolerance = 0) const;
  bool RefersTo(const ZIMCurve* iCurve) const { return _Low.RefersTo(iCurve) && _High.RefersTo(iCurve); }

  /// For an isoparametric curve that crosses iSurLimits over these limits: its parameter abreast of iParam.
  ZIMCrvParam GetEquivalentParam(const ZIMSurParam& iParam, const ZIMSurLimits& iSurLimits,
                                 ZIMIsoDirection iDirection) const;

  bool operator==(const ZIMCrvLimits&) const = default;

 private:
  ZIMCrvParam _Low;
  ZIMCrvParam _High;
};

// Asked of limits at nearly every step of a split, a box or a measure, and read inline.

inline void ZIMCrvLimits::AddInside(const ZIMCrvParam& iParam) {
  if (!iParam.IsSet()) return;
  if (IsEmpty()) _Low = _High = iParam;
  if (iParam < _Low) _Low = iParam;
  if (iParam > _High) _High = iParam;
}

inline void ZIMCrvLimits::AddInside(const ZIMCrvLimits& iLimits) {
  if (iLimits.IsEmpty()) return;
  AddInside(iLimits._Low);
  AddInside(iLimits._High);
}

inline void ZIMCrvLimits::SetToIntersection(const ZIMCrvLimits& iA, const ZIMCrvLimits& iB) {
  *this =
      iA.IsIntersecting(iB) ? ZIMCrvLimits(std::max(iA._Low, iB._Low), std::min(iA._High, iB._High)) : ZIMCrvLimits();
}

inline bool ZIMCrvLimits::IsContaining(const ZIMCrvLimits& iLimits, double iTolerance) const {
  return !iLimits.IsEmpty() && IsContaining(iLimits._Low, iTolerance) && IsContaining(iLimits._High, iTolerance);
}

inline bool ZIMCrvLimits::IsIntersecting(const ZIMCrvLimits& iLimits, double iTolerance) const {
  return !IsEmpty() && !iLimits.IsEmpty() && iLimits._Low <= _High + iTolerance && iLimits._High >= _Low - iTolerance;
}

std::ostream& operator<<(std::ostream& ioStream, const ZIMCrvLimits& iLimits);
