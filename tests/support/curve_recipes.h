/*
 * A recipe holds a segment or an arc in local coordinates, and Create maps it through a placement
 * before asking the factory for the curve. Segment leaves the radius at 0, and that zero is what
 * Create uses to tell the two kinds apart.
 */
#pragma once

// Lines and arcs in any placement, as analytic curves or exact NURBS copies.

#include <cmath>
#include <vector>

#include "geometry/ZIMCircle.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMKnotVector.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMNurbsCurve.h"
#include "math/ZIMMathAxis.h"
#include "math/constants.h"

/// A segment or an arc, before it is placed.
struct CurveRecipe {
  static CurveRecipe Segment(const ZIMMathPoint& iFrom, const ZIMMathPoint& iTo) { return {iFrom, iTo}; }
  /// The angles are in degrees, from x towards iSecond.
  static CurveRecipe Arc(const ZIMMathPoint& iCenter, double iRadius, double iStart = 0, double iEnd = 360,
                         const ZIMMathVector& iSecond = {0, 1, 0}) {
    return {iCenter, {}, iRadius, iStart * ZIMDegreeToRadian, iEnd * ZIMDegreeToRadian, iSecond};
  }

  ZIMCurve* Create(ZIMGeoFactory& ioFactory, const ZIMMathAxis& iPlacement = {}, bool iAsNurbs = false) const {
    const ZIMMathPoint origin = iPlacement.ToWorld(from);
    if (radius == 0) {
      if (!iAsNurbs) return ioFactory.CreateLine(origin, iPlacement.ToWorld(to));
      const ZIMMathVector chord = iPlacement.ToWorld(to - from);
      // The middle pole sits at 0.4 of the chord instead of 0.5, so the copy stays straight but
      // its parameter is not proportional to length: halfway through the knots the point is at
      // 0.45 of the chord.
      return ioFactory.CreateNurbsCurve(ZIMKnotVector::Clamped(2, {0, chord.Norm()}),
                                        {origin, origin + 0.4 * chord, origin + chord});
    }
    const ZIMMathPlane plane(origin, iPlacement.GetFirstDirection(), iPlacement.ToWorld(second));
    if (!iAsNurbs) return ioFactory.CreateCircle(radius, plane, start, end);
    // Each span covers at most 2 radians, which keeps the cosine used as a weight well above zero.
    // A full turn gives 4 spans of 90 degrees, hence 9 poles, the odd ones weighing cos 45 =
    // 0.707. The end must exceed the start, or there is no span to divide by.
    const int count = static_cast<int>(std::ceil((end - start) / 2));
    const double half = (end - start) / count / 2;
    std::vector<ZIMMathPoint> poles;
    std::vector<double> weights, knots;
    for (int k = 0; k <= 2 * count; ++k) {
      const double angle = start + k * half, weight = k % 2 == 0 ? 1 : std::cos(half);
      poles.push_back(plane.EvalPoint(radius / weight * std::cos(angle), radius / weight * std::sin(angle)));
      weights.push_back(weight);
      if (k % 2 == 0) knots.push_back(radius * angle);
    }
    return ioFactory.CreateNurbsCurve(ZIMKnotVector::Clamped(2, knots, 2), poles, weights);
  }

  ZIMMathPoint from{};  ///< The centre of an arc.
  ZIMMathPoint to{};
  double radius = 0;
  double start = 0;
  double end = 0;
  ZIMMathVector second{};
};
