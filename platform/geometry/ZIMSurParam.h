#pragma once

#include <iosfwd>
#include <vector>

#include "math/ZIMMathPoint2D.h"
#include "math/ZIMMathVector2D.h"

class ZIMSurLimits;

/// Which coordinate stays constant: a kConstantU curve runs along V.
enum class ZIMIsoDirection { kNotIso = 0, kConstantU = 1, kConstantV = 2, kBothIso = 3 };

/// A place (u, v) on a surface. No parameter is ever wrapped, so nothing here has regard to periods.
class ZIMSurParam {
 public:
  ZIMSurParam() = default;
  ZIMSurParam(double iU, double iV) : _U(iU), _V(iV) {}
  explicit ZIMSurParam(const ZIMMathPoint2D& iPoint) : _U(iPoint.GetX()), _V(iPoint.GetY()) {}
  /// Interpolates each coordinate, also outside [0, 1]. Exact at the ratios 0 and 1.
  ZIMSurParam(double iRatioU, double iRatioV, const ZIMSurParam& iA, const ZIMSurParam& iB)
      : _U(iRatioU == 1 ? iB._U : iA._U + iRatioU * (iB._U - iA._U)),
        _V(iRatioV == 1 ? iB._V : iA._V + iRatioV * (iB._V - iA._V)) {}
  ZIMSurParam(double iRatioU, double iRatioV, const ZIMSurLimits& iLimits);

  double GetParamU() const { return _U; }
  double GetParamV() const { return _V; }
  void SetParamU(double iU) { _U = iU; }
  void SetParamV(double iV) { _V = iV; }
  /// 0 is u, 1 is v.
  double operator[](int iIndex) const { return iIndex == 0 ? _U : _V; }
  ZIMMathPoint2D AsPoint() const { return ZIMMathPoint2D(_U, _V); }

  /// Euclidean, in (u, v).
  double DistanceTo(const ZIMSurParam& iOther) const { return (*this - iOther).Norm(); }

  bool operator==(const ZIMSurParam&) const = default;
  ZIMMathVector2D operator-(const ZIMSurParam& iOther) const { return ZIMMathVector2D(_U - iOther._U, _V - iOther._V); }
  ZIMSurParam operator+(const ZIMMathVector2D& iStep) const { return {_U + iStep.GetX(), _V + iStep.GetY()}; }
  ZIMSurParam operator-(const ZIMMathVector2D& iStep) const { return {_U - iStep.GetX(), _V - iStep.GetY()}; }

 private:
  double _U = 0;
  double _V = 0;
};

using ZIMSetOfSurParams = std::vector<ZIMSurParam>;

std::ostream& operator<<(std::ostream& ioStream, const ZIMSurParam& iParam);
