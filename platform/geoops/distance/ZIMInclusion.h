#pragma once

// Inclusions: where a point lies on an object, within a tolerance that is a length in space. There is one solution for
// each place, but two at a closing point or on a seam when the limits hold both sides.

#include <memory>
#include <optional>
#include <vector>

#include "geoops/ZIMResultCursor.h"
#include "geoops/distance/nearest_point.h"
#include "geoops/operands.h"

/// The settings and the results that all inclusions have; the results lie in a list of type Feet.
template <class Foot, class Limits, class Feet = std::vector<Foot>>
class ZIMInclusion {
 public:
  void SetTolerance(double iTolerance) { _Tolerance = iTolerance; }
  /// Replaces the current limits of the object.
  void SetLimits(const Limits& iLimits) { _Limits = iLimits; }

  bool HasSolution() const { return _Feet.Size() > 0; }
  int GetNumberOfPoints() const { return _Feet.Size(); }
  void BeginningPoint() { _Feet.Beginning(); }
  bool NextPoint() { return _Feet.Next(); }
  auto GetParam() const { return _Feet.Current().param; }

 protected:
  explicit ZIMInclusion(double iTolerance) : _Tolerance(iTolerance) {}

  double _Tolerance;
  std::optional<Limits> _Limits;
  ZIMResultCursor<Foot, Feet> _Feet;
};

/// A point on a curve, which may be an edge curve or a member of one. Parameters are on that curve.
class ZIMInclusionPtCrv : public ZIMInclusion<ZIMCurveFoot, ZIMCrvLimits, ZIMCurveFeet> {
 public:
  ZIMInclusionPtCrv(const ZIMMathPoint& iPoint, ZIMEdgeCurve* iEdgeCurve, ZIMCurve* iCurve, double iTolerance)
      : ZIMInclusion(iTolerance), _Point(iPoint), _EdgeCurve(iEdgeCurve), _Curve(iCurve) {}

  void Run();
  /// A new point of the factory; null when no edge curve was given.
  ZIMPointOnEdgeCurve* GetPointOnEdgeCurve() const;

 private:
  ZIMMathPoint _Point;
  ZIMEdgeCurve* _EdgeCurve;
  ZIMCurve* _Curve;
};

/// A point of a surface on one of its p-curves. Parameters are on the p-curve.
class ZIMInclusionPtPCrv : public ZIMInclusion<ZIMCurveFoot, ZIMCrvLimits, ZIMCurveFeet> {
 public:
  ZIMInclusionPtPCrv(const ZIMSurParam& iParam, ZIMPCurve* iCurve, ZIMEdgeCurve* iEdgeCurve, double iTolerance)
      : ZIMInclusion(iTolerance), _Param(iParam), _EdgeCurve(iEdgeCurve), _Curve(iCurve) {}

  void Run();
  /// A new point of the factory; null when no edge curve was given.
  ZIMPointOnEdgeCurve* GetPointOnEdgeCurve() const;

 private:
  ZIMSurParam _Param;
  ZIMEdgeCurve* _EdgeCurve;
  ZIMPCurve* _Curve;
};

/// A point on a surface.
class ZIMInclusionPtSur : public ZIMInclusion<ZIMSurfaceFoot, ZIMSurLimits> {
 public:
  ZIMInclusionPtSur(const ZIMMathPoint& iPoint, ZIMSurface* iSurface, double iTolerance)
      : ZIMInclusion(iTolerance), _Point(iPoint), _Surface(iSurface) {}

  void Run();

 private:
  ZIMMathPoint _Point;
  ZIMSurface* _Surface;
};

/// These give null for a null curve or surface.
std::unique_ptr<ZIMInclusionPtCrv> ZIMCreateInclusion(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig,
                                                      const ZIMMathPoint& iPoint, ZIMCurve* iCurve, double iTolerance,
                                                      ZIMSkillValue iSkill = ZIMSkillValue::kRunAtCreation);
std::unique_ptr<ZIMInclusionPtCrv> ZIMCreateInclusion(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig,
                                                      const ZIMMathPoint& iPoint, ZIMEdgeCurve* iEdgeCurve,
                                                      ZIMCurve* iCurve, double iTolerance,
                                                      ZIMSkillValue iSkill = ZIMSkillValue::kRunAtCreation);
std::unique_ptr<ZIMInclusionPtPCrv> ZIMCreateInclusion(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig,
                                                       const ZIMSurParam& iParam, ZIMPCurve* iCurve, double iTolerance,
                                                       ZIMSkillValue iSkill = ZIMSkillValue::kRunAtCreation);
std::unique_ptr<ZIMInclusionPtPCrv> ZIMCreateInclusion(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig,
                                                       const ZIMSurParam& iParam, ZIMPCurve* iCurve,
                                                       ZIMEdgeCurve* iEdgeCurve, double iTolerance,
                                                       ZIMSkillValue iSkill = ZIMSkillValue::kRunAtCreation);
std::unique_ptr<ZIMInclusionPtSur> ZIMCreateInclusion(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig,
                                                      const ZIMMathPoint& iPoint, ZIMSurface* iSurface,
                                                      double iTolerance,
                                                      ZIMSkillValue iSkill = ZIMSkillValue::kRunAtCreation);

/// Whether a parameter lies on the straight segment of (u, v) between two others. Exact equality answers true whatever
/// the tolerance.
bool IsParamIncludedInPLine(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig,
                            const ZIMSurface* iSurface, double iTolerance, const ZIMSurParam& iParam,
                            const ZIMSurParam& iEnd1, const ZIMSurParam& iEnd2);
