/*
 * Orders two signed curvatures, treating close values as equal, and lets a relimitation pass only
 * when the next curvature is clearly the greater.
 */
#include "geoops/analysis/compare_curvatures.h"

#include <algorithm>
#include <cmath>

#include "math/ZIMTolerance.h"

ZIMCurvatureOrder CompareCurvatures(double iFirst, double iSecond, double iAbsoluteTolerance,
                                    double iRelativeTolerance) {
  const double largest = std::max(std::abs(iFirst), std::abs(iSecond));
  // The wider tolerance decides: the absolute one near zero, the relative one for large values.
  // With 0.001 and 0.01, curvatures 1 and 1.005 are equal, as 0.005 is below 0.01005.
  if (std::abs(iFirst - iSecond) <= std::max(iAbsoluteTolerance, iRelativeTolerance * largest)) {
    return ZIMCurvatureOrder::kEqual;
  }
  return iFirst > iSecond ? ZIMCurvatureOrder::kFirstGreater : ZIMCurvatureOrder::kSecondGreater;
}

ZIMCurvatureOrder CompareCurvaturesWithDefaultTol(double iFirst, double iSecond, const ZIMGeoFactory* iFactory) {
  const ZIMTolerance& tolerance = ZIMGetTolerance(iFactory);
  return CompareCurvatures(iFirst, iSecond, tolerance.GetCurvatureTolerance(), tolerance.GetResolution());
}

bool ZIMTopCurvaturePermitsRelimitation(const ZIMSoftwareConfiguration*, double iNext, double iBase,
                                        const ZIMGeoFactory* iFactory) {
  return CompareCurvaturesWithDefaultTol(iNext, iBase, iFactory) == ZIMCurvatureOrder::kFirstGreater;
}
