#pragma once

// Normal projections of a point: every foot of a normal, nearest first. There may be none.

#include <memory>
#include <optional>

#include "geoops/ZIMResultCursor.h"
#include "geoops/distance/nearest_point.h"
#include "geoops/operands.h"

class ZIMProjectionPtCrv {
 public:
  ZIMProjectionPtCrv(const ZIMMathPoint& iPoint, ZIMCurve* iCurve) : _Point(iPoint), _Curve(iCurve) {}

  void SetLimits(const ZIMCrvLimits& iLimits) { _Limits = iLimits; }
  void Run();

  int GetNumberOfPoints() const { return _Feet.Size(); }
  void BeginningPoint() { _Feet.Beginning(); }
  bool NextPoint() { return _Feet.Next(); }
  double GetDistance() const { return _Feet.Current().distance; }
  ZIMCrvParam GetParam() const { return _Feet.Current().param; }

 private:
  ZIMMathPoint _Point;
  ZIMCurve* _Curve;
  std::optional<ZIMCrvLimits> _Limits;
  ZIMResultCursor<ZIMCurveFoot> _Feet;
};

class ZIMProjectionPtSur {
 public:
  ZIMProjectionPtSur(const ZIMMathPoint& iPoint, ZIMSurface* iSurface) : _Point(iPoint), _Surface(iSurface) {}

  void SetLimits(const ZIMSurLimits& iLimits) { _Limits = iLimits; }
  void Run();

  int GetNumberOfPoints() const { return _Feet.Size(); }
  void BeginningPoint() { _Feet.Beginning(); }
  bool NextPoint() { return _Feet.Next(); }
  double GetDistance() const { return _Feet.Current().distance; }
  ZIMSurParam GetParam() const { return _Feet.Current().param; }
  /// A new point of the factory.
  ZIMPointOnSurface* GetPointOnSurface() const;

 private:
  ZIMMathPoint _Point;
  ZIMSurface* _Surface;
  std::optional<ZIMSurLimits> _Limits;
  ZIMResultCursor<ZIMSurfaceFoot> _Feet;
};

/// These give null for a null operand.
std::unique_ptr<ZIMProjectionPtCrv> ZIMCreateProjection(ZIMGeoFactory* iFactory,
                                                        const ZIMSoftwareConfiguration* iConfig,
                                                        const ZIMMathPoint& iPoint, ZIMCurve* iCurve,
                                                        ZIMSkillValue iSkill = ZIMSkillValue::kRunAtCreation);
std::unique_ptr<ZIMProjectionPtSur> ZIMCreateProjection(ZIMGeoFactory* iFactory,
                                                        const ZIMSoftwareConfiguration* iConfig,
                                                        const ZIMMathPoint& iPoint, ZIMSurface* iSurface,
                                                        ZIMSkillValue iSkill = ZIMSkillValue::kRunAtCreation);
