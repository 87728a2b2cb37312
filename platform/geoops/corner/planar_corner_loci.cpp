/*
 * Describes where the centre of a circle tangent to a p-curve can lie, and finds where two such
 * loci meet. The constructor of ZIMUVOffset recognises lines and circles once and stores their
 * closed form; the Meet functions intersect such loci into points, and FindTangencyParam takes a
 * centre back to a parameter of the curve. CrossOffsets and CrossOffsetWithCircle serve offsets of
 * any form: they sample the offset, pick starts or brackets from the samples, refine them
 * numerically and answer with parameters instead of points. Tolerances are distances in (u, v)
 * throughout, except where a goal is scaled to the function being solved.
 */
#include "geoops/corner/planar_corner_loci.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/ZIMError.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPCurve.h"
#include "math/constants.h"

namespace {

/// Pieces into which each sample interval of a curve is cut again, so that the polyline of its offset follows it.
constexpr int kSubdivisions = 4;
/// Samples of a curve that gives none of its own.
constexpr int kDefaultSamples = 64;
constexpr int kMaxNewtonSteps = 50;
constexpr int kMaxBracketSteps = 200;
/// Of the resolution: how close the Newton brings the two centres.
constexpr double kConvergence = 1e-6;
/// Of a segment's parameter: the slack that lets a crossing at a joint of two segments be seen.
constexpr double kSegmentSlack = 1e-9;
/// Of an offset's parameter range: how far past its limits the Newton may carry a parameter, beside the tolerance.
constexpr double kLimitSlack = 0.1;
/// A determinant of two derivatives, or of two segments, at or below this leaves the step or the crossing unsolved.
constexpr double kSingularDeterminant = 1e-300;
/// The sine of the angle between two unit directions at or below which two lines are parallel.
constexpr double kParallelSine = 1e-12;

// Zero counts as positive, so a caller for which an exact zero matters has to test for it
// separately.
double Sign(double iValue) { return iValue < 0 ? -1 : 1; }

/// The parameters of the crossing of two segments, in [0, 1] with a little slack; nothing when they do not cross.
std::optional<std::array<double, 2>> CrossSegments(const ZIMSurParam& iA0, const ZIMSurParam& iA1,
                                                   const ZIMSurParam& iB0, const ZIMSurParam& iB1) {
  const ZIMMathVector2D a = iA1 - iA0;
  const ZIMMathVector2D b = iB1 - iB0;
  // Solves iA0 + alpha a = iB0 + beta b; crossing both sides with b removes beta, and with a
  // removes alpha. For A from (0, 0) to (2, 0) and B from (1, -1) to (1, 1), det is 4 and both
  // crosses are 2, so alpha and beta are 0.5.
  const double det = Cross(a, b);
  if (std::abs(det) <= kSingularDeterminant) return std::nullopt;
  const ZIMMathVector2D gap = iB0 - iA0;
  const double alpha = Cross(gap, b) / det;
  const double beta = Cross(gap, a) / det;
  if (alpha < -kSegmentSlack || alpha > 1 + kSegmentSlack || beta < -kSegmentSlack || beta > 1 + kSegmentSlack) {
    return std::nullopt;
  }
  return std::array{alpha, beta};
}

// A cheap rejection before the segments are crossed. The comparisons are strict, so boxes that
// merely touch still meet; a horizontal or vertical segment has a flat box and would otherwise be
// lost at a contact.
bool BoxesMeet(const ZIMSurParam& iA0, const ZIMSurParam& iA1, const ZIMSurParam& iB0, const ZIMSurParam& iB1) {
  for (int axis = 0; axis < 2; ++axis) {
    if (std::max(iA0[axis], iA1[axis]) < std::min(iB0[axis], iB1[axis])) return false;
    if (std::max(iB0[axis], iB1[axis]) < std::min(iA0[axis], iA1[axis])) return false;
  }
  return true;
}

/// Converges a crossing of two offsets from a start, keeping each parameter near its limits.
std::array<double, 2> ConvergeCrossing(const ZIMUVOffset& iOffset1, const ZIMUVOffset& iOffset2,
                                       std::array<double, 2> iStart, double iTolerance) {
  const std::array<const ZIMUVOffset*, 2> offsets{&iOffset1, &iOffset2};
  std::array<double, 2> params = iStart;
  double gap = 0;
  for (int step = 0; step < kMaxNewtonSteps; ++step) {
    ZIMMathVector2D derivative1;
    ZIMMathVector2D derivative2;
    const ZIMSurParam centre1 = iOffset1.EvalCentre(params[0], &derivative1);
    const ZIMSurParam centre2 = iOffset2.EvalCentre(params[1], &derivative2);
    const ZIMMathVector2D residual = centre1 - centre2;
    gap = residual.Norm();
    // The test comes before the step, so the parameters returned here are the very ones at which
    // the gap was measured.
    if (gap <= kConvergence * iTolerance) return params;
    // derivative1 d1 - derivative2 d2 = -residual
    const double det = -Cross(derivative1, derivative2);
    // Parallel derivatives give no step. Leaving the loop lets the looser test below decide
    // whether the gap is already small enough.
    if (std::abs(det) <= kSingularDeterminant) break;
    // Cramer's rule on the two columns derivative1 and -derivative2. Both steps are computed from
    // the same residual before either parameter changes.
    const double delta1 = Cross(-residual, -derivative2) / det;
    const double delta2 = Cross(derivative1, -residual) / det;
    params[0] += delta1;
    params[1] += delta2;
    for (int k = 0; k < 2; ++k) {
      const ZIMCrvLimits& limits = offsets[k]->GetLimits();
      // The slack lets a crossing slightly beyond an end converge, while the clamp stops a wild
      // step from running away. With limits 0 to 10 and a tolerance of 0.001, a parameter may move
      // from -1.001 to 11.001, so the answer can lie outside the limits.
      const double slack = kLimitSlack * limits.GetLength() + iTolerance;
      params[k] = std::clamp(params[k], limits.GetLowValue() - slack, limits.GetHighValue() + slack);
    }
  }
  // A tangent meeting converges slowly; within the resolution it is one all the same.
  if (gap <= iTolerance) return params;
  // CrossOffsets does not catch this, so one start that fails ends the whole search and the
  // crossings found before it are not returned.
  throw ZIMGeometricObjectsInternalError("The crossing of two offsets at the corner radius does not converge (gap " +
                                         std::to_string(gap) + ")");
}

/// A root of a function between two parameters where it has opposite signs, neither zero: Newton's steps that stay
/// inside the bracket, which each value narrows, and halvings where a step would leave it. iEvaluate(t, &derivative)
/// gives the value and the derivative.
template <class Function>
double FindRootBetween(const Function& iEvaluate, double iLow, double iHigh, double iLowValue, double iGoal) {
  double low = iLow;
  double high = iHigh;
  double lowValue = iLowValue;
  double param = 0.5 * (low + high);
  for (int step = 0; step < kMaxBracketSteps; ++step) {
    double derivative = 0;
    const double value = iEvaluate(param, &derivative);
    if (std::abs(value) <= iGoal) break;
    // The end whose sign matches the new value is the one replaced, so the root stays between low
    // and high. For t * t - 4 between 0 and 3, the first value, at 1.5, is -1.75, so low becomes
    // 1.5 and Newton proposes about 2.083, which is inside.
    if (Sign(value) == Sign(lowValue)) {
      low = param;
      lowValue = value;
    } else {
      high = param;
    }
    // For a zero derivative, low - 1 is a deliberate miss: it is outside the bracket, so the next
    // line halves instead.
    double next = derivative != 0 ? param - value / derivative : low - 1;
    // Written as a negation so that a step that is not a number also falls back to halving.
    if (!(next > low && next < high)) next = 0.5 * (low + high);
    // The bracket can no longer be narrowed in double precision, so further steps would repeat the
    // same value.
    if (next == param) break;
    param = next;
  }
  return param;
}

}  // namespace

// Any side that is not negative becomes +1, and the sign of the radius is dropped, so the side
// alone decides the direction of the offset.
ZIMUVOffset::ZIMUVOffset(const ZIMPCurve* iCurve, const ZIMCrvLimits& iLimits, short iSide, double iRadius)
    : _Curve(iCurve), _Limits(iLimits), _Side(iSide < 0 ? -1 : 1), _Radius(std::abs(iRadius)) {
  if (iCurve->IsATypeOf(kPLineType)) {
    // Evaluated at parameter 0, not at a limit, so that the place at t is simply the origin plus t
    // times the velocity. A line with a null velocity stays kOther, which keeps FindTangencyParam
    // from dividing by zero.
    const ZIMPCrvEvalLocal local = iCurve->EvalUVAt(0, 1);
    if (local.first.SquareNorm() > 0) {
      _Form = Form::kLine;
      _Origin = local.param;
      _Velocity = local.first;
    }
  } else if (iCurve->IsATypeOf(kPCircleType)) {
    const auto* circle = static_cast<const ZIMPCircle*>(iCurve);
    const ZIMPCrvEvalLocal local = iCurve->EvalUVAt(0, 1);
    const ZIMMathVector2D radial = local.param - circle->GetCenter();
    const double radius = circle->GetRadius();
    if (radius > 0) {
      _Form = Form::kCircle;
      _Centre = circle->GetCenter();
      _PhaseAtZero = ZIMAngleOfDirection(radial.GetY(), radial.GetX());
      // The signed angle turned per unit of parameter, negative for a clockwise circle. With
      // radial (2, 0) and derivative (0, 2), it is 4 / 4 = 1.
      _Rate = Cross(radial, local.first) / (radius * radius);
      // The left normal of a counter-clockwise circle points to its centre.
      _SignedLocusRadius = radius - Sign(_Rate) * _Side * _Radius;
    }
  }
}

ZIMSurParam ZIMUVOffset::EvalPoint(double iParam) const { return _Curve->EvalUVAt(iParam, 0).param; }

ZIMSurParam ZIMUVOffset::EvalCentre(double iParam, ZIMMathVector2D* oDerivative) const {
  // The second derivative is requested only when the derivative of the centre is wanted, since the
  // place alone needs just the tangent.
  const ZIMPCrvEvalLocal local = _Curve->EvalUVAt(iParam, oDerivative ? 2 : 1);
  const double speed = local.first.Norm();
  const ZIMMathVector2D tangent = local.first.Normalized();
  const double offset = _Side * _Radius;
  // On a counter-clockwise circle of radius 5 with an offset of 2 to the left, at (5, 0) the first
  // derivative is (0, 5) and the second (-5, 0). The correction is (0, -2), giving (0, 3), the
  // speed on a circle of radius 3. At a null speed the correction is left out, as it would divide
  // by zero.
  if (oDerivative) {
    // The normal turns with the part of the second derivative across the tangent.
    const ZIMMathVector2D across = local.second - tangent * Dot(local.second, tangent);
    *oDerivative = speed > 0 ? local.first + across.TurnedLeft() * (offset / speed) : local.first;
  }
  return local.param + tangent.TurnedLeft() * offset;
}

std::vector<double> ZIMUVOffset::GetSamples() const {
  std::vector<double> coarse = _Curve->GetSampleValues(_Limits);
  // Fewer than two values make no interval, so an even spread over the limits replaces them.
  if (coarse.size() < 2) {
    coarse.clear();
    for (int k = 0; k <= kDefaultSamples; ++k) {
      coarse.push_back(ZIMCrvParam(double(k) / kDefaultSamples, _Limits).GetValue());
    }
  }
  std::vector<double> samples;
  samples.reserve(coarse.size() * kSubdivisions);
  // Each interval contributes its start and inner cuts but not its end, which the next interval
  // supplies; the last value is added after the loop. The 65 default values thus become 64 * 4 + 1
  // = 257 samples.
  for (std::size_t k = 0; k + 1 < coarse.size(); ++k) {
    for (int piece = 0; piece < kSubdivisions; ++piece) {
      samples.push_back(coarse[k] + (coarse[k + 1] - coarse[k]) * piece / kSubdivisions);
    }
  }
  samples.push_back(coarse.back());
  return samples;
}

std::optional<double> ZIMUVOffset::ClampToLimits(double iParam, double iTolerance) const {
  if (_Limits.IsContaining(ZIMCrvParam(iParam))) return iParam;
  const double end = iParam < _Limits.GetLowValue() ? _Limits.GetLowValue() : _Limits.GetHighValue();
  // Compared as a distance in (u, v), because the same parameter step covers different lengths on
  // different curves. On a line of speed 10 with limits 0 to 1 and a tolerance of 0.01, 1.0005 is
  // 0.005 away and becomes 1, while 1.002 is 0.02 away and is refused. The curve is evaluated
  // beyond its limits here.
  if (EvalPoint(iParam).DistanceTo(EvalPoint(end)) <= iTolerance) return end;
  return std::nullopt;
}

std::optional<double> ZIMUVOffset::FindTangencyParam(const ZIMSurParam& iCentre, double iTolerance) const {
  switch (_Form) {
    // Projects the centre on the line; dividing by the squared speed gives a parameter, not a
    // length. With the origin at (0, 0) and velocity (2, 0), a centre at (6, 1) gives 12 / 4 = 3.
    case Form::kLine: return ClampToLimits(Dot(iCentre - _Origin, _Velocity) / _Velocity.SquareNorm(), iTolerance);
    case Form::kCircle: {
      // At the circle's own centre every point of the circle is equally near, and the direction
      // used below would be meaningless.
      if (std::abs(_SignedLocusRadius) <= iTolerance) return std::nullopt;
      // A negative locus radius means that the corner radius exceeds the circle's on its inner
      // side, which puts the centre opposite its tangency point. For radius 5 and corner radius 8,
      // the point (5, 0) has its centre at (-3, 0), so the direction is reversed to find the point
      // again.
      const ZIMMathVector2D toward = (iCentre - _Centre) * Sign(_SignedLocusRadius);
      const double angle = ZIMAngleOfDirection(toward.GetY(), toward.GetX());
      const double period = ZIM2PI / std::abs(_Rate);
      const double first = (angle - _PhaseAtZero) / _Rate;
      // Picks the last turn at or below the low limit, then tries it and the two after it: the
      // first may be within tolerance of the low limit, the next may lie inside. With a rate of 1,
      // first at 0.5 and limits 7 to 14, turns is 1 and the candidates start with 6.783 and
      // 13.066; the second is taken.
      const double turns = std::floor((_Limits.GetLowValue() - first) / period);
      for (int k = 0; k < 3; ++k) {
        if (std::optional<double> param = ClampToLimits(first + (turns + k) * period, iTolerance)) return param;
      }
      return std::nullopt;
    }
    case Form::kOther: return std::nullopt;
  }
  return std::nullopt;
}

ZIMLocusMeeting MeetLineLine(const ZIMSurParam& iOrigin1, const ZIMMathVector2D& iDirection1,
                             const ZIMSurParam& iOrigin2, const ZIMMathVector2D& iDirection2, double iTolerance) {
  const ZIMMathVector2D a = iDirection1.Normalized();
  const ZIMMathVector2D b = iDirection2.Normalized();
  const double det = Cross(a, b);
  ZIMLocusMeeting meeting;
  // Both directions are unit vectors, so det is the sine of their angle and the threshold does not
  // depend on their original lengths.
  if (std::abs(det) <= kParallelSine) {
    // For parallel lines this cross is their distance apart: within the tolerance they are one
    // line, otherwise they have no meeting.
    meeting.isInfinite = std::abs(Cross(a, iOrigin2 - iOrigin1)) <= iTolerance;
    return meeting;
  }
  // The length along the first line to the crossing. From (0, 0) along (1, 0), against a line
  // through (3, -2) along (0, 1), it is 3 / 1, so the point is (3, 0).
  meeting.points.push_back(iOrigin1 + a * (Cross(iOrigin2 - iOrigin1, b) / det));
  return meeting;
}

ZIMLocusMeeting MeetLineCircle(const ZIMSurParam& iOrigin, const ZIMMathVector2D& iDirection,
                               const ZIMSurParam& iCentre, double iRadius, double iTolerance) {
  const ZIMMathVector2D a = iDirection.Normalized();
  const ZIMSurParam foot = iOrigin + a * Dot(iCentre - iOrigin, a);
  const double height = foot.DistanceTo(iCentre);
  ZIMLocusMeeting meeting;
  if (height > iRadius + iTolerance) return meeting;
  // A near tangency gives one point, not two almost equal ones. It also leaves only heights below
  // the radius for the square root that follows. A null radius ends here too, when the line passes
  // through the centre within the tolerance.
  if (std::abs(height - iRadius) <= iTolerance) {
    meeting.points.push_back(foot);
    return meeting;
  }
  // Half the chord: for radius 5 and height 3 it is 4, on either side of the foot.
  const double half = std::sqrt(iRadius * iRadius - height * height);
  meeting.points.push_back(foot + a * half);
  meeting.points.push_back(foot - a * half);
  return meeting;
}

ZIMLocusMeeting MeetCircleCircle(const ZIMSurParam& iCentre1, double iRadius1, const ZIMSurParam& iCentre2,
                                 double iRadius2, double iTolerance) {
  const ZIMMathVector2D between = iCentre2 - iCentre1;
  const double distance = between.Norm();
  ZIMLocusMeeting meeting;
  // Concentric loci are settled first, because the code below divides by the distance. Different
  // radii never meet, equal ones overlap, and two that are both null share a single point.
  if (distance <= iTolerance) {
    if (std::abs(iRadius1 - iRadius2) > iTolerance) return meeting;
    if (iRadius1 <= iTolerance) {
      meeting.points.push_back(iCentre1);
    } else {
      meeting.isInfinite = true;
    }
    return meeting;
  }
  // The circles are too far apart, or one lies inside the other without reaching it.
  if (distance > iRadius1 + iRadius2 + iTolerance || distance < std::abs(iRadius1 - iRadius2) - iTolerance) {
    return meeting;
  }
  const ZIMMathVector2D axis = between / distance;
  // The signed distance from the first centre to the chord through both crossings, from
  // subtracting the two circle equations. With radii 5 and 5 and a distance of 6 it is 3, and the
  // crossings lie 4 to each side of the axis. It is negative when the chord is behind the first
  // centre: radii 3 and 5 at a distance of 2 give -3.
  const double along = (distance * distance + iRadius1 * iRadius1 - iRadius2 * iRadius2) / (2 * distance);
  const double squareHeight = iRadius1 * iRadius1 - along * along;
  const bool isTangent = std::abs(distance - iRadius1 - iRadius2) <= iTolerance ||
                         std::abs(distance - std::abs(iRadius1 - iRadius2)) <= iTolerance;
  if (isTangent || squareHeight <= 0) {
    // The clamp keeps the point on the first circle when the loci miss each other within the
    // tolerance: radii 5 and 5 at a distance of 10.001 give 5.0005, which becomes 5.
    meeting.points.push_back(iCentre1 + axis * std::clamp(along, -iRadius1, iRadius1));
    return meeting;
  }
  const double height = std::sqrt(squareHeight);
  meeting.points.push_back(iCentre1 + axis * along + axis.TurnedLeft() * height);
  meeting.points.push_back(iCentre1 + axis * along - axis.TurnedLeft() * height);
  return meeting;
}

std::vector<std::array<double, 2>> CrossOffsets(const ZIMUVOffset& iOffset1, const ZIMUVOffset& iOffset2,
                                                double iTolerance) {
  const std::vector<double> samples1 = iOffset1.GetSamples();
  const std::vector<double> samples2 = iOffset2.GetSamples();
  std::vector<ZIMSurParam> polyline1;
  std::vector<ZIMSurParam> polyline2;
  for (double param : samples1) polyline1.push_back(iOffset1.EvalCentre(param));
  for (double param : samples2) polyline2.push_back(iOffset2.EvalCentre(param));

  std::vector<std::array<double, 2>> crossings;
  for (std::size_t i = 0; i + 1 < polyline1.size(); ++i) {
    for (std::size_t j = 0; j + 1 < polyline2.size(); ++j) {
      if (!BoxesMeet(polyline1[i], polyline1[i + 1], polyline2[j], polyline2[j + 1])) continue;
      const std::optional<std::array<double, 2>> ratios =
          CrossSegments(polyline1[i], polyline1[i + 1], polyline2[j], polyline2[j + 1]);
      if (!ratios) continue;
      // The ratios along the two chords are carried over to the parameters as a first guess: 0.4
      // between samples 2.0 and 2.5 starts at 2.2.
      const std::array start{samples1[i] + (*ratios)[0] * (samples1[i + 1] - samples1[i]),
                             samples2[j] + (*ratios)[1] * (samples2[j + 1] - samples2[j])};
      const std::array<double, 2> crossing = ConvergeCrossing(iOffset1, iOffset2, start, iTolerance);
      // The slack at the joints can show one crossing to neighbouring segments, and separate
      // starts can converge to the same place. The centres are compared rather than the
      // parameters, so the tolerance keeps its meaning as a length.
      const bool isKnown = std::ranges::any_of(crossings, [&](const std::array<double, 2>& iKnown) {
        return iOffset1.EvalCentre(iKnown[0]).DistanceTo(iOffset1.EvalCentre(crossing[0])) <= iTolerance;
      });
      if (!isKnown) crossings.push_back(crossing);
    }
  }
  return crossings;
}

std::vector<double> CrossOffsetWithCircle(const ZIMUVOffset& iOffset, const ZIMSurParam& iPoint, double iRadius,
                                          double iTolerance) {
  // f(t) = |centre(t) - point|^2 - radius^2, and its derivative.
  const auto evaluate = [&](double iParam, double* oDerivative) {
    ZIMMathVector2D derivative;
    const ZIMMathVector2D gap = iOffset.EvalCentre(iParam, &derivative) - iPoint;
    if (oDerivative) *oDerivative = 2 * Dot(gap, derivative);
    return gap.SquareNorm() - iRadius * iRadius;
  };
  const std::vector<double> samples = iOffset.GetSamples();
  std::vector<double> values;
  for (double param : samples) values.push_back(evaluate(param, nullptr));

  std::vector<double> roots;
  // Near a root the function is about twice the radius times the error in distance, hence the
  // factor of the radius. For radius 10 and tolerance 0.001 the goal is 1e-8, a distance error of
  // about 5e-10. The tolerance as a lower bound keeps the goal above zero for a null radius.
  const double goal = kConvergence * iTolerance * std::max(iRadius, iTolerance);
  for (std::size_t k = 0; k + 1 < samples.size(); ++k) {
    if (values[k] == 0 && k > 0) continue;  // found as the end of the interval before
    if (values[k] != 0 && Sign(values[k]) == Sign(values[k + 1]) && values[k + 1] != 0) continue;
    // Only the first sample can be zero here, since the later ones were passed over above. Exact
    // zeros are taken as they are, which leaves FindRootBetween the strictly opposite signs it
    // requires.
    if (values[k] == 0) {
      roots.push_back(samples[k]);
    } else if (values[k + 1] == 0) {
      roots.push_back(samples[k + 1]);
    } else {
      roots.push_back(FindRootBetween(evaluate, samples[k], samples[k + 1], values[k], goal));
    }
  }
  return roots;
}
