#pragma once

// Where a curve meets another curve or a surface. These functions create nothing in the factory.
//
// Tolerances are lengths in space. Each connected stretch within the tolerance gives one result: an overlap if the two
// run along each other there, else one point, be it a crossing, a tangent contact or an end that touches. The ends of
// an overlap are not given as points. A result at a limit has exactly that limit as its parameter. Results come by
// increasing parameter on the first curve; empty limits give none.

#include <vector>

#include "base/ZIMInlineVector.h"
#include "geoops/operands.h"
#include "math/ZIMMathBox.h"

struct ZIMCurveContact {
  ZIMCrvParam param1;
  ZIMCrvParam param2;
  ZIMMathPoint point;    ///< On the first curve.
  double distance = 0;   ///< What remains between the two curves.
  bool tangent = false;  ///< The tangents are parallel within half a degree.
};

/// start.param1 < end.param1; the second curve may run either way.
struct ZIMCurveOverlap {
  ZIMCurveContact start;
  ZIMCurveContact end;

  ZIMCrvLimits GetLimits1() const { return ZIMCrvLimits(start.param1, end.param1); }
  ZIMCrvLimits GetLimits2() const { return ZIMCrvLimits(start.param2, end.param2); }
  /// +1 when the two curves run the same way, else -1.
  short GetOrientation() const { return start.param2 < end.param2 ? 1 : -1; }
};

/// Two stretches of curves mostly meet at one place, often an end that they share: up to two points lie inside the
/// result, which is mostly read once and dropped.
struct ZIMCurveContacts {
  ZIMInlineVector<ZIMCurveContact, 2> points;
  std::vector<ZIMCurveOverlap> overlaps;
};

/// A contact of any low order shrinks much when the tolerance is divided by this; an overlap hardly does. A stretch
/// within the tolerance no longer than this many tolerances, and not tangent at its middle, is given as one contact: a
/// crossing, not an overlap.
inline constexpr double kContactTightening = 16;
/// Touches whose distances differ by less than this part of the tolerance are as close; two that lie as near each other
/// on both curves are one place.
inline constexpr double kContactNoise = 0.01;

/// Two curves in space. A contact at the closing point of a closed curve is given once; an overlap is cut there.
ZIMCurveContacts IntersectCurves(const ZIMCurve* iCurve1, const ZIMCrvLimits& iLimits1, const ZIMCurve* iCurve2,
                                 const ZIMCrvLimits& iLimits2, double iTolerance);

/// Whether two circles are apart by more than the tolerance all round, so that they have no contact: a lower bound of
/// their distance, from their planes and the offset of their centres, exceeds it with room to spare for rounding.
/// Curves that are not circles, and circles in planes that are not parallel, are not judged: false.
bool AreCirclesApart(const ZIMCurve& iFirst, const ZIMCurve& iSecond, double iTolerance);

/// Two p-curves of one surface: as above, but curves on opposite sides of a seam do not meet.
ZIMCurveContacts IntersectPCurves(const ZIMPCurve* iCurve1, const ZIMCrvLimits& iLimits1, const ZIMPCurve* iCurve2,
                                  const ZIMCrvLimits& iLimits2, double iTolerance);

/// The same, for p-curves whose boxes over those limits are known: iBox1 and iBox2 hold them, and may be larger.
ZIMCurveContacts IntersectPCurves(const ZIMPCurve* iCurve1, const ZIMCrvLimits& iLimits1, const ZIMMathBox& iBox1,
                                  const ZIMPCurve* iCurve2, const ZIMCrvLimits& iLimits2, const ZIMMathBox& iBox2,
                                  double iTolerance);

/// The points where a p-curve meets itself, its closing point apart; param1 < param2.
std::vector<ZIMCurveContact> FindSelfIntersections(const ZIMPCurve* iCurve, const ZIMCrvLimits& iLimits,
                                                   double iTolerance);

struct ZIMCurveSurfaceContact {
  ZIMCrvParam curveParam;
  ZIMSurParam surfaceParam;
  ZIMMathPoint point;    ///< On the curve.
  double distance = 0;   ///< What remains between the curve and the surface.
  bool tangent = false;  ///< The curve is within half a degree of the tangent plane.
};

struct ZIMCurveSurfaceOverlap {
  ZIMCurveSurfaceContact start;
  ZIMCurveSurfaceContact end;
};

struct ZIMCurveSurfaceContacts {
  std::vector<ZIMCurveSurfaceContact> points;
  std::vector<ZIMCurveSurfaceOverlap> overlaps;
};

/// Any curve, an unbounded line included, and a surface. A point on a seam is given once; an overlap is cut there.
ZIMCurveSurfaceContacts IntersectCurveSurface(const ZIMCurve* iCurve, const ZIMCrvLimits& iCurveLimits,
                                              const ZIMSurface* iSurface, const ZIMSurLimits& iSurfaceLimits,
                                              double iTolerance);
