#pragma once

#include <memory>
#include <optional>

#include "geoops/corner/ZIMPlanarCorner.h"

/// The circles of a radius tangent to two p-curves of one surface, with the centre on the given side of each. Lines
/// and circles in (u, v) meet in closed form; other curves by the crossing of their offsets at the radius, sampled and
/// then converged by a bounded Newton.
class ZIMCornerPCrvPCrv final : public ZIMPlanarCorner {
 public:
  ZIMCornerPCrvPCrv(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig, ZIMPCurve* iCurve1, short iSide1,
                    ZIMPCurve* iCurve2, short iSide2, double iRadius);

  /// The ranges that hold the tangency points; without them, the current limits of the curves.
  void SetLimits(const ZIMCrvLimits& iLimits1, const ZIMCrvLimits& iLimits2);
  /// Throws a ZIMGeometricObjectsInternalError when a crossing of the offsets does not converge.
  void Run() override;

 private:
  int GetInputIndex(const ZIMPCurve* iCurve) const override;

  ZIMPCurve* _Curve1;
  ZIMPCurve* _Curve2;
  short _Side1;
  short _Side2;
  std::optional<ZIMCrvLimits> _Limits1;
  std::optional<ZIMCrvLimits> _Limits2;
};

/// Null for a null curve, for curves on different surfaces, and for a radius below the resolution.
std::unique_ptr<ZIMCornerPCrvPCrv> ZIMCreateCornerPCrvPCrv(ZIMGeoFactory* iFactory,
                                                           const ZIMSoftwareConfiguration* iConfig, ZIMPCurve* iCurve1,
                                                           short iSide1, ZIMPCurve* iCurve2, short iSide2,
                                                           double iRadius,
                                                           ZIMSkillValue iSkill = ZIMSkillValue::kRunOnRequest);
