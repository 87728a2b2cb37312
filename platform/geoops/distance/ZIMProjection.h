/*
 * Declares the two normal projections and the template that holds what they share. Run, defined by
 * each class for its own operand, fills the cursor; the getters then read the current foot, and
 * NextPoint moves to the following one. Because a search may find nothing, callers check the
 * number of points before they read a distance or a parameter.
 */
#pragma once

// Normal projections of a point: every foot of a normal, nearest first. There may be none.

#include <memory>
#include <optional>

#include "geoops/ZIMResultCursor.h"
#include "geoops/distance/nearest_point.h"
#include "geoops/operands.h"

/// The point, the limits and the feet that both projections have.
template <class Foot, class Limits>
class ZIMNormalProjection {
 public:
  // Takes effect at the next Run; feet already found are kept as they are until then.
  void SetLimits(const Limits& iLimits) { _Limits = iLimits; }

  int GetNumberOfPoints() const { return _Feet.Size(); }
  void BeginningPoint() { _Feet.Beginning(); }
  bool NextPoint() { return _Feet.Next(); }
  double GetDistance() const { return _Feet.Current().distance; }
  auto GetParam() const { return _Feet.Current().param; }

 protected:
  explicit ZIMNormalProjection(const ZIMMathPoint& iPoint) : _Point(iPoint) {}

  ZIMMathPoint _Point;
  // Stays empty until SetLimits is called, which lets Run tell no limits from given ones.
  std::optional<Limits> _Limits;
  ZIMResultCursor<Foot> _Feet;
};

// Its feet carry a parameter on the curve. The curve is held by plain pointer and must outlive the
// projection.
class ZIMProjectionPtCrv : public ZIMNormalProjection<ZIMCurveFoot, ZIMCrvLimits> {
 public:
  ZIMProjectionPtCrv(const ZIMMathPoint& iPoint, ZIMCurve* iCurve) : ZIMNormalProjection(iPoint), _Curve(iCurve) {}

  void Run();

 private:
  ZIMCurve* _Curve;
};

// Its feet carry a (u, v) pair. The surface must outlive the projection, as GetPointOnSurface also
// asks it for its factory.
class ZIMProjectionPtSur : public ZIMNormalProjection<ZIMSurfaceFoot, ZIMSurLimits> {
 public:
  ZIMProjectionPtSur(const ZIMMathPoint& iPoint, ZIMSurface* iSurface)
      : ZIMNormalProjection(iPoint), _Surface(iSurface) {}

  void Run();
  /// A new point of the factory.
  ZIMPointOnSurface* GetPointOnSurface() const;

 private:
  ZIMSurface* _Surface;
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
