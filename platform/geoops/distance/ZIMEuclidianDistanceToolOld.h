#pragma once

#include <memory>

#include "geoops/distance/ZIMDistanceTool.h"

/// The Euclidean distance of a parallel, measured in space in the guide's normal plane, that knows no cell: the side is
/// taken about the normal of the surface that holds the parallel point. Type 1.
class ZIMEuclidianDistanceToolOld final : public ZIMDistanceTool {
 public:
  ZIMEuclidianDistanceToolOld(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig, short iSide,
                              ZIMCompositeLaw* iLaw);

  ZIMGeoFactory* GetFactory() const { return _Factory; }
  ZIMSoftwareConfiguration* GetSoftwareConfiguration() const { return _Config; }

  short GetType() const override { return kEuclidian; }
  std::unique_ptr<ZIMDistanceTool> DuplicateTool() const override;
  /// Valid when the point lies at |iDistance| from the curve point, within the resolution, in its normal plane, and
  /// on the side (about the surface's natural normal, times the sign of iDistance) that the tool asks for.
  int ValidateInitSide(ZIMCurve* iCurve, const ZIMCrvParam& iParam, ZIMSurface* iSurface, const ZIMSurParam& iSurParam,
                       double iDistance, double* oSigned = nullptr) const override;

 private:
  ZIMGeoFactory* _Factory;
  ZIMSoftwareConfiguration* _Config;
};
