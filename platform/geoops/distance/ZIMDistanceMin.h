#pragma once

// Minimum distances. The minimum is global and includes ends and borders, so a run always has a result unless its
// limits are empty. Reading a missing result throws.

#include <memory>
#include <optional>

#include "geoops/distance/closest_approach.h"
#include "geoops/distance/nearest_point.h"
#include "geoops/operands.h"

/// The point, the limits and the result that the minimum distances from a point have.
template <class Foot, class Limits>
class ZIMPointDistanceMin {
 public:
  void SetLimits(const Limits& iLimits) { _Limits = iLimits; }

  bool HasResult() const { return _Result.has_value(); }
  double GetDistance() const;
  decltype(Foot::param) GetParam() const;

 protected:
  explicit ZIMPointDistanceMin(const ZIMMathPoint& iPoint) : _Point(iPoint) {}

  ZIMMathPoint _Point;
  std::optional<Limits> _Limits;
  std::optional<Foot> _Result;
};

/// From a point to a curve; over the curve's maximal limits unless others are set.
class ZIMDistanceMinPtCrv : public ZIMPointDistanceMin<ZIMCurveFoot, ZIMCrvLimits> {
 public:
  ZIMDistanceMinPtCrv(const ZIMMathPoint& iPoint, ZIMCurve* iCurve) : ZIMPointDistanceMin(iPoint), _Curve(iCurve) {}

  void Run();
  /// A new point of the factory.
  ZIMPointOnCurve* GetPointOnCurve() const;

 private:
  ZIMCurve* _Curve;
};

/// From a point to a surface; over its current limits unless others are set.
class ZIMDistanceMinPtSur : public ZIMPointDistanceMin<ZIMSurfaceFoot, ZIMSurLimits> {
 public:
  ZIMDistanceMinPtSur(const ZIMMathPoint& iPoint, ZIMSurface* iSurface)
      : ZIMPointDistanceMin(iPoint), _Surface(iSurface) {}

  /// Asks for the local minimum near this parameter instead of the global one.
  void SetInit(const ZIMSurParam& iInit) { _Init = iInit; }
  void Run();

 private:
  ZIMSurface* _Surface;
  std::optional<ZIMSurParam> _Init;
};

/// Between two curves; over their current limits unless others are set.
class ZIMDistanceMinCrvCrv {
 public:
  ZIMDistanceMinCrvCrv(ZIMCurve* iCurve1, ZIMCurve* iCurve2) : _Curve1(iCurve1), _Curve2(iCurve2) {}

  void SetLimits(const ZIMCrvLimits& iLimits1, const ZIMCrvLimits& iLimits2);
  void Run();

  bool HasResult() const { return _Result.has_value(); }
  double GetDistance() const;
  /// On one of the two operands; throws for another curve.
  ZIMCrvParam GetParam(const ZIMCurve* iCurve) const;
  /// A new point of the factory.
  ZIMPointOnCurve* GetPointOnCurve(ZIMCurve* iCurve) const;

 private:
  ZIMCurve* _Curve1;
  ZIMCurve* _Curve2;
  std::optional<ZIMCrvLimits> _Limits1;
  std::optional<ZIMCrvLimits> _Limits2;
  std::optional<ZIMCurveApproach> _Result;
};

/// These give null for a null operand.
std::unique_ptr<ZIMDistanceMinPtCrv> ZIMCreateDistanceMin(ZIMGeoFactory* iFactory,
                                                          const ZIMSoftwareConfiguration* iConfig,
                                                          const ZIMMathPoint& iPoint, ZIMCurve* iCurve,
                                                          ZIMSkillValue iSkill = ZIMSkillValue::kRunOnRequest);
std::unique_ptr<ZIMDistanceMinPtSur> ZIMCreateDistanceMin(ZIMGeoFactory* iFactory,
                                                          const ZIMSoftwareConfiguration* iConfig,
                                                          const ZIMMathPoint& iPoint, ZIMSurface* iSurface,
                                                          ZIMSkillValue iSkill = ZIMSkillValue::kRunOnRequest);
std::unique_ptr<ZIMDistanceMinCrvCrv> ZIMCreateDistanceMin(ZIMGeoFactory* iFactory,
                                                           const ZIMSoftwareConfiguration* iConfig, ZIMCurve* iCurve1,
                                                           ZIMCurve* iCurve2,
                                                           ZIMSkillValue iSkill = ZIMSkillValue::kRunOnRequest);

/// The same without a configuration.
template <class First, class Second>
auto CreateDistanceMin(ZIMGeoFactory* iFactory, const First& iFirst, Second* iSecond,
                       ZIMSkillValue iSkill = ZIMSkillValue::kRunOnRequest) {
  return ZIMCreateDistanceMin(iFactory, nullptr, iFirst, iSecond, iSkill);
}
