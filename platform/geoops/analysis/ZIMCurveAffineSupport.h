#pragma once

#include <memory>
#include <vector>

#include "geometry/ZIMCrvLimits.h"
#include "math/ZIMMathPlane.h"

class ZIMCurve;
class ZIMGeoFactory;
class ZIMSoftwareConfiguration;

/// The smallest affine space that holds pieces of curves, within the factory's resolution: a point, a line, a plane
/// or all space. The curves are sampled densely over their limits; a curve that leaves the plane only between its
/// samples is taken as planar. Refers to the curves, owns nothing.
class ZIMCurveAffineSupport {
 public:
  /// One limits per curve; a curve without limits is read over its own.
  ZIMCurveAffineSupport(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig,
                        std::vector<ZIMCurve*> iCurves, std::vector<ZIMCrvLimits> iLimits);

  void Run();
  /// After Run: 0 when every point lies within the resolution of one point, 1 on a line, 2 in a plane, 3 otherwise;
  /// -1 before Run or without curves.
  int GetDimension() const { return _Dimension; }
  /// The mean plane of the points, with the normal along the direction in which they spread least; meaningful for a
  /// dimension of 2.
  const ZIMMathPlane& GetPlane() const { return _Plane; }

 private:
  ZIMGeoFactory* _Factory;
  std::vector<ZIMCurve*> _Curves;
  std::vector<ZIMCrvLimits> _Limits;
  int _Dimension = -1;
  ZIMMathPlane _Plane;
};

std::unique_ptr<ZIMCurveAffineSupport> ZIMCreateCurveAffineSupport(ZIMGeoFactory* iFactory,
                                                                   const ZIMSoftwareConfiguration* iConfig,
                                                                   std::vector<ZIMCurve*> iCurves,
                                                                   std::vector<ZIMCrvLimits> iLimits);
