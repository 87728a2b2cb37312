#pragma once

// Where a point stands against a curve or a surface. These functions create nothing in the factory. Distances are in
// space, for p-curves too. Lines, circles and the analytic surfaces are answered in closed form.

#include <vector>

#include "base/ZIMInlineVector.h"
#include "geoops/operands.h"

/// A point of a curve, and its distance from the point that was asked about.
struct ZIMCurveFoot {
  ZIMCrvParam param;
  ZIMMathPoint point;
  double distance = 0;
};

/// The feet of a point on a curve: mostly one, two about a closing point, so that a search of them allocates nothing.
using ZIMCurveFeet = ZIMInlineVector<ZIMCurveFoot, 2>;

/// A point of a surface, and its distance from the point that was asked about.
struct ZIMSurfaceFoot {
  ZIMSurParam param;
  ZIMMathPoint point;
  double distance = 0;
};

/// The nearest point within the limits, ends and borders included. Throws for empty limits.
ZIMCurveFoot NearestOnCurve(const ZIMMathPoint& iPoint, const ZIMCurve* iCurve, const ZIMCrvLimits& iLimits);
ZIMSurfaceFoot NearestOnSurface(const ZIMMathPoint& iPoint, const ZIMSurface* iSurface, const ZIMSurLimits& iLimits);

/// The local minimum of the distance that is reached by sliding from iStart. It never jumps across a seam, and costs a
/// few evaluations.
ZIMSurfaceFoot NearestOnSurfaceFrom(const ZIMMathPoint& iPoint, const ZIMSurface* iSurface, const ZIMSurLimits& iLimits,
                                    const ZIMSurParam& iStart);

/// Every foot of a normal, nearest first; there may be none. Where the feet form a continuum (the point is on the
/// axis of a circle), some stand for all.
std::vector<ZIMCurveFoot> NormalFeetOnCurve(const ZIMMathPoint& iPoint, const ZIMCurve* iCurve,
                                            const ZIMCrvLimits& iLimits);
std::vector<ZIMSurfaceFoot> NormalFeetOnSurface(const ZIMMathPoint& iPoint, const ZIMSurface* iSurface,
                                                const ZIMSurLimits& iLimits);

/// The places where the point lies within iTolerance, by increasing parameter: one for each passage, so two at a
/// closing point or on a seam when the limits hold both sides.
ZIMCurveFeet LocateOnCurve(const ZIMMathPoint& iPoint, const ZIMCurve* iCurve, const ZIMCrvLimits& iLimits,
                           double iTolerance);
std::vector<ZIMSurfaceFoot> LocateOnSurface(const ZIMMathPoint& iPoint, const ZIMSurface* iSurface,
                                            const ZIMSurLimits& iLimits, double iTolerance);

/// The same for a point of the p-curve's own surface; the other side of a seam does not count.
ZIMCurveFeet LocateOnPCurve(const ZIMSurParam& iParam, const ZIMPCurve* iCurve, const ZIMCrvLimits& iLimits,
                            double iTolerance);
/// The same, given iPoint, the image of iParam on the p-curve's surface, which the caller has worked out already.
ZIMCurveFeet LocateOnPCurve(const ZIMSurParam& iParam, const ZIMMathPoint& iPoint, const ZIMPCurve* iCurve,
                            const ZIMCrvLimits& iLimits, double iTolerance);

/// For two parameters whose points are within iTolerance: false when a seam lies between them.
bool AreOnSameSideOfSeams(const ZIMSurface* iSurface, const ZIMSurParam& iFirst, const ZIMSurParam& iSecond,
                          double iTolerance);
/// The same, given iFirstPoint, the image of iFirst on the surface, which the caller has worked out already.
bool AreOnSameSideOfSeams(const ZIMSurface* iSurface, const ZIMSurParam& iFirst, const ZIMMathPoint& iFirstPoint,
                          const ZIMSurParam& iSecond, double iTolerance);
