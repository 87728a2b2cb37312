#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "geoops/ZIMResultCursor.h"
#include "geoops/intersection/curve_contacts.h"
#include "geoops/operands.h"

/// The points where a curve comes within the resolution of a surface, and the stretches where it lies on it. A tangent
/// contact is one point; the ends of such a stretch are not points.
class ZIMIntersectionCrvSur {
 public:
  ZIMIntersectionCrvSur(ZIMCurve* iCurve, ZIMSurface* iSurface) : _Curve(iCurve), _Surface(iSurface) {}

  /// These replace the current limits of the operands.
  void SetLimits(const ZIMCrvLimits& iLimits) { _CurveLimits = iLimits; }
  void SetLimits(const ZIMSurLimits& iLimits) { _SurfaceLimits = iLimits; }
  /// Prepares another run against another surface.
  void SetSurface(ZIMSurface* iSurface, const std::optional<ZIMSurLimits>& iLimits = {});
  void Run();

  int GetNumberOfPoints() const { return _Points.Size(); }
  void BeginningPoint() { _Points.Beginning(); }
  bool NextPoint() { return _Points.Next(); }
  ZIMMathPoint GetPoint() const { return _Points.Current().point; }
  ZIMCrvParam GetCurveParam() const { return _Points.Current().curveParam; }
  ZIMSurParam GetSurParam() const { return _Points.Current().surfaceParam; }
  /// New points of the factory.
  ZIMPointOnCurve* GetPointOnCurve() const;
  ZIMPointOnSurface* GetPointOnSurface() const;

  /// The number of stretches where the operands overlap.
  int GetNumberOfCurves() const { return static_cast<int>(_Overlaps.size()); }

 private:
  ZIMCurve* _Curve;
  ZIMSurface* _Surface;
  std::optional<ZIMCrvLimits> _CurveLimits;
  std::optional<ZIMSurLimits> _SurfaceLimits;
  ZIMResultCursor<ZIMCurveSurfaceContact> _Points;
  std::vector<ZIMCurveSurfaceOverlap> _Overlaps;
};

/// Null for a null operand.
std::unique_ptr<ZIMIntersectionCrvSur> ZIMCreateIntersection(ZIMGeoFactory* iFactory,
                                                             const ZIMSoftwareConfiguration* iConfig, ZIMCurve* iCurve,
                                                             ZIMSurface* iSurface,
                                                             ZIMSkillValue iSkill = ZIMSkillValue::kRunOnRequest);
