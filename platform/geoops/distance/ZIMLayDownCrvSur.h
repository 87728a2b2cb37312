#pragma once

#include <memory>

#include "geoops/ZIMResultCursor.h"
#include "geoops/operands.h"

/// The p-curves of a curve that lies on a surface: one for each stretch inside the surface's limits, cut at the seams.
class ZIMLayDownCrvSur {
 public:
  ZIMLayDownCrvSur(ZIMCurve* iCurve, const ZIMCrvLimits& iCurveLimits, ZIMSurface* iSurface,
                   const ZIMSurLimits& iSurfaceLimits)
      : _Curve(iCurve), _CurveLimits(iCurveLimits), _Surface(iSurface), _SurfaceLimits(iSurfaceLimits) {}

  void Run();

  int GetNumberOfCurves() const { return _Stretches.Size(); }
  bool NextCurve() { return _Stretches.Next(); }
  /// A new p-curve for the current stretch. It has the parameter of the curve.
  ZIMPCurve* GetPCurve(ZIMCrvLimits& oLimits) const;

 private:
  struct Stretch {
    ZIMCrvLimits limits;
    ZIMSurParam start;
  };

  ZIMCurve* _Curve;
  ZIMCrvLimits _CurveLimits;
  ZIMSurface* _Surface;
  ZIMSurLimits _SurfaceLimits;
  ZIMResultCursor<Stretch> _Stretches;
};

/// Null for a null curve or surface.
std::unique_ptr<ZIMLayDownCrvSur> ZIMCreateLayDownCrvSur(ZIMGeoFactory* iFactory,
                                                         const ZIMSoftwareConfiguration* iConfig, ZIMCurve* iCurve,
                                                         const ZIMCrvLimits& iCurveLimits, ZIMSurface* iSurface,
                                                         const ZIMSurLimits& iSurfaceLimits,
                                                         ZIMSkillValue iSkill = ZIMSkillValue::kRunAtCreation);
