#pragma once

#include <memory>
#include <optional>

#include "geoops/corner/ZIMPlanarCorner.h"

/// The circles of a radius through a point of a surface and tangent to a p-curve of it, with the centre on the given
/// side of the curve. Input 0 is the point and input 1 the curve. A line or a circle in (u, v) meets the circle of
/// centres round the point in closed form; another curve by the roots of the distance from the point to its offset,
/// sampled and then converged by a bounded Newton.
class ZIMCornerPtPCrv final : public ZIMPlanarCorner {
 public:
  /// A point of another surface is taken at its place on the curve's surface.
  ZIMCornerPtPCrv(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig, ZIMPointOnSurface* iPoint,
                  ZIMPCurve* iCurve, short iSide, double iRadius);

  /// The range that holds the tangency point; without it, the current limits of the curve.
  void SetLimits(const ZIMCrvLimits& iLimits);
  /// Throws a ZIMGeometricObjectsInternalError when a root does not converge.
  void Run() override;

 private:
  int GetInputIndex(const ZIMPCurve* iCurve) const override;

  ZIMPointOnSurface* _Point;
  ZIMPCurve* _Curve;
  short _Side;
  std::optional<ZIMCrvLimits> _Limits;
};

/// Null for a null point or curve, for a point that the curve's surface does not hold, and for a radius below the
/// resolution.
std::unique_ptr<ZIMCornerPtPCrv> ZIMCreateCornerPtPCrv(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig,
                                                       ZIMPointOnSurface* iPoint, ZIMPCurve* iCurve, short iSide,
                                                       double iRadius,
                                                       ZIMSkillValue iSkill = ZIMSkillValue::kRunOnRequest);
