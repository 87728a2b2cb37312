#pragma once

#include <iosfwd>

#include "base/ZIMQRXVirtual.h"
#include "geometry/ZIMCrvParam.h"
#include "geometry/ZIMSurParam.h"

/// A parameter on a curve, a parameter on a surface, or nothing.
class ZIMXParam {
 public:
  ZIM_POOLED_ALLOCATION(ZIMXParam);

  static constexpr int kEmpty = 0;
  static constexpr int kOnCurve = 1;
  static constexpr int kOnSurface = 2;

  ZIMXParam() = default;
  ZIMXParam(const ZIMCrvParam& iParam) : _Dimension(kOnCurve), _OnCurve(iParam) {}
  ZIMXParam(const ZIMSurParam& iParam) : _Dimension(kOnSurface), _OnSurface(iParam) {}

  /// Which of the three it is.
  int GetDimension() const { return _Dimension; }
  bool IsEmpty() const { return _Dimension == kEmpty; }
  const ZIMCrvParam& GetCrvParam() const { return _OnCurve; }
  const ZIMSurParam& GetSurParam() const { return _OnSurface; }

  /// These make it that kind, and give that value as it stands, to be read or filled.
  ZIMCrvParam& AsCrvParam() {
    _Dimension = kOnCurve;
    return _OnCurve;
  }
  ZIMSurParam& AsSurParam() {
    _Dimension = kOnSurface;
    return _OnSurface;
  }

 private:
  int _Dimension = kEmpty;
  ZIMCrvParam _OnCurve;
  ZIMSurParam _OnSurface;
};

std::ostream& operator<<(std::ostream& ioStream, const ZIMXParam& iParam);
