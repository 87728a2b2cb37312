#pragma once

#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"
#include "math/roots.h"

class ZIMAngleTable;
class ZIMCrvLimits;
class ZIMCurve;
class ZIMGeoFactory;

/// A whole line, circle or ellipse in which two analytic surfaces meet. The parameter is the length along a line, and
/// the major radius × the angle on a conic.
struct ZIMExactCurve {
  ZIMMathPoint origin;
  /// Unit vectors: the direction of a line; the major and minor directions of a conic.
  ZIMMathVector first, second;
  /// 0 for a line.
  double major = 0, minor = 0;
  /// The surfaces are tangent along it.
  bool isTangent = false;

  static ZIMExactCurve Line(const ZIMMathPoint& iOrigin, const ZIMMathVector& iDirection, bool iIsTangent = false);
  /// From its centre and two half axes at a right angle, in either order.
  static ZIMExactCurve Conic(const ZIMMathPoint& iCenter, const ZIMMathVector& iAxis, const ZIMMathVector& iOtherAxis,
                             bool iIsTangent = false);

  bool IsLine() const { return major == 0; }
  bool IsCircle() const { return major > 0 && major == minor; }
  /// 0 for a line.
  double GetPeriod() const;
  ZIMMathVector GetNormal() const { return Cross(first, second); }

  /// The cosine and sine of a conic's angle come from the table when there is one: a conic is clipped again and again
  /// at the same places.
  ZIMMathPoint EvalPoint(double iParam, ZIMAngleTable* iAngles = nullptr) const;
  ZIMMathVector EvalDeriv(double iParam) const;
  /// The parameter of a point on or near it; on a conic, within half a period of 0.
  double GetParam(const ZIMMathPoint& iPoint) const;
  /// Where it crosses a plane, in any order; none when it lies in the plane or only touches it.
  ZIMRoots CrossPlane(const ZIMMathPoint& iPoint, const ZIMMathVector& iNormal) const;
  /// It has at -t the point that this one has at t.
  ZIMExactCurve Reversed() const;

  /// The circle or the ellipse as a curve of the factory, with the same parameter.
  ZIMCurve* CreateConic(ZIMGeoFactory* iFactory, const ZIMCrvLimits& iLimits) const;
};
