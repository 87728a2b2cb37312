#pragma once

// What the ball systems share: the foot of a point on a curve input, for those that follow a guide or a spine, the
// normal of a surface input and how it turns, the rows of the contact inputs and the first centres guessed round an
// edge, for all; the radii guessed for a ball of a given chord, for those of a chord.

#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "geometry/ZIMSurface.h"
#include "geoops/connect/ZIMConnectInput.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"

/// Below it a length, a rate or a radius is too small to divide by, and the ball systems give up the point.
inline constexpr double kLeastDivisor = ZIMGetDefaultTolerance().GetNumericEpsilon();

/// The foot of iPoint on the curve of a curve input, within the input's limits: Newton on (P - C(w)) . C'(w) from
/// iStart when it lies within them, else from the nearest of a few evenly spread samples. A step that would leave the
/// limits stops at their end.
double FindFootOnCurveInput(const ZIMConnectInput& iCurve, const ZIMMathPoint& iPoint, std::optional<double> iStart);

/// The normal of a surface input at a point of it.
struct ZIMInputNormal {
  /// |dS/du x dS/dv|.
  double area;
  /// On the ball's side.
  ZIMMathVector normal;
  /// The rates of dS/du x dS/dv along u and v, less their parts along the normal: times the orientation over the area
  /// they are the rates of the normal.
  std::array<ZIMMathVector, 2> turns;
};

/// From the point and derivatives of the surface to the second order. False where it has no normal, or one out of reach
/// of the numbers. Always inline: the ball systems ask it at every step of Newton's method.
[[gnu::always_inline]] inline bool EvalInputNormal(const ZIMConnectInput& iInput, const ZIMSurEvalLocal& iLocal,
                                                   ZIMInputNormal& oNormal) {
  const ZIMMathVector u = iLocal.GetDerivU(), v = iLocal.GetDerivV(), uv = iLocal.GetDerivUV();
  const ZIMMathVector product = Cross(u, v);
  oNormal.area = product.Norm();
  if (!(oNormal.area > kLeastDivisor) || !std::isfinite(oNormal.area)) return false;
  const ZIMMathVector& normal = oNormal.normal = iInput.GetOrientation() * product / oNormal.area;
  const auto turn = [&](const ZIMMathVector& iRate) { return iRate - Dot(iRate, normal) * normal; };
  oNormal.turns = {turn(Cross(iLocal.GetDerivUU(), v) + Cross(u, uv)),
                   turn(Cross(uv, v) + Cross(u, iLocal.GetDerivVV()))};
  return true;
}

/// Fills the rows of the contact inputs, from row 0: each input's rows follow those of the inputs before it, one more
/// than it has parameters. iOnSurface or iOnEdge, called with the input and its first row, fills them as the input lies
/// on a surface or along an edge, and tells whether they are defined at the point. Returns the row after the last, or
/// nothing at the first input whose rows are not defined. Inline: Newton's method asks it at every step.
template <class OnSurface, class OnEdge>
[[gnu::always_inline]] inline std::optional<int> EvaluateContactRows(std::span<const ZIMConnectInput> iContacts,
                                                                     const OnSurface& iOnSurface,
                                                                     const OnEdge& iOnEdge) {
  int row = 0;
  for (const ZIMConnectInput& input : iContacts) {
    const bool isDefined = input.GetSurface() ? iOnSurface(input, row) : iOnEdge(input, row);
    if (!isDefined) return std::nullopt;
    row += input.GetNbParams() + 1;
  }
  return row;
}

/// Appends the centres of balls of radius iRadius spread evenly round the tangent of an edge at a point.
void AddCentersRoundEdge(const ZIMConnectInput::Local& iLocal, double iRadius, std::vector<ZIMMathPoint>& ioCenters);

/// The angles between the normals at the contacts for which a guess of a chordal ball places the centre: each gives a
/// radius.
inline constexpr double kChordalGuessAngles[] = {ZIMPI / 6, ZIMPI / 3, ZIMPI / 2, 2 * ZIMPI / 3, 5 * ZIMPI / 6};

/// The radius of the arc whose chord is iChord and that turns by iAngle.
inline double RadiusOfArc(double iChord, double iAngle) { return iChord / (2 * std::sin(iAngle / 2)); }
