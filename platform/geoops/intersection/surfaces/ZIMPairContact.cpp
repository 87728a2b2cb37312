/*
 * Describes how two nearly parallel surfaces lie against each other around a pair of places, and
 * uses that to find tangency and to settle given points on the intersection. The constructor reads
 * both surfaces as second-order heights over the first one's tangent plane and derives the gap,
 * its slope and its principal curvatures, which the queries then combine. Where it leaves early,
 * at a pole or a steep crossing, these keep their defaults, so IsShallow must be checked first.
 * The searches build a fresh contact at each new point.
 */
#include "geoops/intersection/surfaces/ZIMPairContact.h"

#include <algorithm>
#include <cmath>

#include "geoops/intersection/surfaces/tolerances.h"

namespace {

// Bounds the sine between the normals, at about 53 degrees, but in GetStray it bounds a cosine, at
// about 37 degrees.
constexpr double kShallowSine = 0.8;
constexpr int kMaxParallelIterations = 24;
/// A curvature is always negligible below the first, and the ripple of a fitted surface is this part of its own.
constexpr double kLeastCurvature = 1e-6;
constexpr double kRippleRatio = 2e-3;
constexpr double kClearOfRipple = 10;
/// A given point may move this many times its gap, as it does at a crossing of half a degree.
constexpr double kMaxMovePerGap = 1 / ZIMHalfDegree;

/// The curvature that is negligible beside another.
double GetRipple(double iCurvature) {
  return std::clamp(kRippleRatio * std::abs(iCurvature), kLeastCurvature,
                    ZIMGetDefaultTolerance().GetCurvatureTolerance());
}

double GetNorm(const ZIMQuadraticForm& iForm) {
  return std::sqrt(iForm.xx * iForm.xx + 2 * iForm.xy * iForm.xy + iForm.yy * iForm.yy);
}

/// Slides a solution along its curve onto the side of the box that it is beyond.
ZIMPairPoint SlideIntoBox(const ZIMCurveTracer& iTracer, ZIMPairPoint iPoint, double iReach) {
  const ZIMMarchSettings& box = iTracer.GetSettings();
  // Each parameter is treated once, from the point reached so far. The result may still lie
  // outside when a correction fails or goes beyond iReach.
  for (int k = 0; k < ZIMSurfacePair::kNbUnknowns && !iTracer.IsInside(iPoint); ++k) {
    ZIMPairPoint onSide = iPoint;
    onSide[k] = std::clamp(iPoint[k], box.low[k], box.high[k]);
    if (iTracer.Distance(onSide, iPoint) <= box.margin) continue;
    const std::optional<ZIMMarchNode> node = iTracer.CorrectHolding(onSide, k);
    if (node && iTracer.Distance(node->point, iPoint) <= iReach) iPoint = node->point;
  }
  return iPoint;
}

}  // namespace

ZIMPairContact::ZIMPairContact(const ZIMSurfacePair& iPair, const ZIMPairPoint& iPoint) : _Point(iPoint) {
  const std::array<ZIMSurEvalLocal, 2> locals{iPair.Eval(iPoint, 0, 2), iPair.Eval(iPoint, 1, 2)};
  std::array<ZIMMathVector, 2> normals;
  for (int i = 0; i < 2; ++i) {
    const ZIMMathVector du = locals[i].GetDerivU(), dv = locals[i].GetDerivV();
    normals[i] = Cross(du, dv);
    const double area = normals[i].Norm();
    // The negated comparison also catches NaN. Returning here leaves the sine at 1, so a pole is
    // not shallow.
    if (!(area > ZIMGetDefaultTolerance().GetRelativeEpsilon() * (du.SquareNorm() + dv.SquareNorm()))) return;
    normals[i] /= area;
  }
  _Sine = Cross(normals[0], normals[1]).Norm();
  _IsShallow = _Sine < kShallowSine;
  if (!_IsShallow) return;

  _Alignment = Dot(normals[0], normals[1]) > 0 ? 1 : -1;
  const ZIMMathVector first = locals[0].GetDerivU().Normalized();
  const std::array<ZIMMathVector, 3>& frame = _Frame = {first, Cross(normals[0], first), normals[0]};
  _Heights = {ReadHeight(locals[0], frame), ReadHeight(locals[1], frame)};

  const ZIMMathVector between = locals[0].GetPoint() - locals[1].GetPoint();
  const ZIMQuadraticForm &upper = _Heights[0].curvature, &lower = _Heights[1].curvature;
  _Offset = {Dot(between, frame[0]), Dot(between, frame[1])};
  // The first surface has height and slope 0 at its own point in this frame. The second surface's
  // picture, taken at _Offset, therefore gives the gap, and its slope with the sign reversed is
  // the slope of the gap.
  _Gap = Dot(between, frame[2]) - Dot(_Heights[1].slope + 0.5 * (lower * _Offset), _Offset);
  _Slope = -(_Heights[1].slope + lower * _Offset);

  const double xx = upper.xx - lower.xx, xy = upper.xy - lower.xy, yy = upper.yy - lower.yy;
  // The spread takes the sign of the mean, so that _Strong gets the greater absolute value: xx =
  // -3, yy = 1 and xy = 0 give mean -1, spread -2, strong -3 and weak 1.
  const double mean = (xx + yy) / 2, spread = std::copysign(std::sqrt((xx - mean) * (xx - mean) + xy * xy), mean);
  _Strong = mean + spread;
  _Weak = mean - spread;
  // Both columns of the form less _Weak lie along the strong direction; the one with the greater
  // diagonal entry is longer and suffers less from rounding.
  const bool nearerToX = std::abs(xx - _Weak) >= std::abs(yy - _Weak);
  _StrongDirection = (nearerToX ? ZIMMathVector2D(xx - _Weak, xy) : ZIMMathVector2D(xy, yy - _Weak)).Normalized();
}

ZIMPairContact::Height ZIMPairContact::ReadHeight(const ZIMSurEvalLocal& iLocal,
                                                  const std::array<ZIMMathVector, 3>& iFrame) {
  const auto flat = [&](const ZIMMathVector& iVector) {
    return ZIMMathVector2D(Dot(iVector, iFrame[0]), Dot(iVector, iFrame[1]));
  };
  Height height;
  height.alongU = flat(iLocal.GetDerivU());
  height.alongV = flat(iLocal.GetDerivV());
  const double area = Cross(height.alongU, height.alongV);
  // The gradients invert the moves: toU has product 1 with alongU and 0 with alongV. The area does
  // not vanish, since poles have been turned away and a shallow contact keeps the cosine of the
  // normals above 0.6.
  const ZIMMathVector2D a = height.toU = -height.alongV.TurnedLeft() / area;
  const ZIMMathVector2D b = height.toV = height.alongU.TurnedLeft() / area;
  height.slope = Dot(iLocal.GetDerivU(), iFrame[2]) * a + Dot(iLocal.GetDerivV(), iFrame[2]) * b;

  const auto rise = [&](const ZIMMathVector& iSecond) {
    // A second derivative also has a part within the plane; the height that the slope gives for
    // that part is not curvature and is taken off.
    return Dot(iSecond, iFrame[2]) - Dot(height.slope, flat(iSecond));
  };
  const double uu = rise(iLocal.GetDerivUU()), uv = rise(iLocal.GetDerivUV()), vv = rise(iLocal.GetDerivVV());
  const auto entry = [&](int i, int j) {
    return uu * a[i] * a[j] + uv * (a[i] * b[j] + a[j] * b[i]) + vv * b[i] * b[j];
  };
  height.curvature = {entry(0, 0), entry(0, 1), entry(1, 1)};
  height.origin = iLocal.GetPoint();
  return height;
}

bool ZIMPairContact::IsTangent() const {
  if (!_IsShallow || _Sine > ZIMHalfDegree) return false;
  // A move of slope / curvature levels the gap and changes it by slope² / (2 × curvature). Slope
  // 0.001 at curvature 1 means 5e-7, to be compared with the tangency gap.
  return _Slope.SquareNorm() <= 2 * kSurSurTangencyGap * std::max(std::abs(_Strong), kLeastCurvature);
}

double ZIMPairContact::GetSurfaceCurvature() const {
  return std::max(GetNorm(_Heights[0].curvature), GetNorm(_Heights[1].curvature));
}

ZIMMathVector2D ZIMPairContact::GetSlopeChange(const ZIMMathVector2D& iMove) const {
  return _Heights[0].curvature * iMove - _Heights[1].curvature * iMove;
}

bool ZIMPairContact::IsOsculating() const { return std::abs(_Strong) <= GetRipple(GetSurfaceCurvature()); }

bool ZIMPairContact::HasClearCurvatures() const {
  return std::abs(_Weak) > kClearOfRipple * GetRipple(std::max(std::abs(_Strong), GetSurfaceCurvature()));
}

std::vector<ZIMMathVector2D> ZIMPairContact::GetFlatDirections() const {
  if (IsOsculating()) return {};
  if (std::abs(_Weak) <= GetRipple(_Strong)) return {GetWeakDirection()};
  if (_Weak * _Strong > 0) return {};
  // Solves strong × x² + weak × y² = 0 for y = 1: strong 4 and weak -1 give x = 0.5. The tests
  // above ensure opposite signs and a strong curvature that is not 0.
  const ZIMMathVector2D across = std::sqrt(-_Weak / _Strong) * _StrongDirection;
  return {(GetWeakDirection() + across).Normalized(), (GetWeakDirection() - across).Normalized()};
}

int ZIMPairContact::GetSignature(const ZIMMathVector2D& iDirection) const {
  // Along a flat direction the slope change is perpendicular to it, and the cross product tells on
  // which side the gap rises. Opposite directions give the same signature, as both factors change
  // sign.
  return Cross(GetSlopeChange(iDirection), iDirection) > 0 ? _Alignment : -_Alignment;
}

ZIMMarchVector ZIMPairContact::Lift(const ZIMMathVector2D& iMove) const {
  return {Dot(_Heights[0].toU, iMove), Dot(_Heights[0].toV, iMove), Dot(_Heights[1].toU, iMove),
          Dot(_Heights[1].toV, iMove)};
}

ZIMPairPoint ZIMPairContact::MovedBy(const ZIMMathVector2D& iMove) const {
  ZIMPairPoint point = ZIMCurveTracer::Moved(_Point, Lift(iMove), 1);
  // The second place also makes up the offset, so that it comes under the first even for a zero
  // move.
  point[2] += Dot(_Heights[1].toU, _Offset);
  point[3] += Dot(_Heights[1].toV, _Offset);
  return point;
}

ZIMMathVector2D ZIMPairContact::Flatten(const ZIMMarchVector& iChange) const {
  return iChange[0] * _Heights[0].alongU + iChange[1] * _Heights[0].alongV;
}

std::optional<ZIMContactStray> ZIMPairContact::GetStray(int iSurface, const ZIMMathPoint& iPoint,
                                                        const ZIMMathVector& iNormal) const {
  const double rise = Dot(iNormal, _Frame[2]);
  if (!(std::abs(rise) >= kShallowSine * iNormal.Norm())) return std::nullopt;
  const Height& height = _Heights[iSurface];
  const ZIMMathVector offset = iPoint - height.origin;
  const ZIMMathVector2D move(Dot(offset, _Frame[0]), Dot(offset, _Frame[1]));
  const ZIMMathVector2D slope = -ZIMMathVector2D(Dot(iNormal, _Frame[0]), Dot(iNormal, _Frame[1])) / rise;
  const double heightError = Dot(offset, _Frame[2]) - Dot(height.slope + 0.5 * (height.curvature * move), move);
  // The second surface's own point lies at -_Offset from the first, and the foot is counted from
  // the first.
  const ZIMMathVector2D foot = iSurface == 0 ? move : move - _Offset;
  return ZIMContactStray{std::abs(heightError), heightError, foot,
                         (slope - height.slope - height.curvature * move).Norm(), offset.Norm()};
}

double ZIMPairContact::GetRiseError(int iSurface, const ZIMMathPoint& iPoint) const {
  const Height& height = _Heights[iSurface];
  const ZIMMathVector offset = iPoint - height.origin;
  const ZIMMathVector2D move(Dot(offset, _Frame[0]), Dot(offset, _Frame[1]));
  return Dot(offset, _Frame[2]) - Dot(height.slope + 0.5 * (height.curvature * move), move);
}

// Three equations in four parameters leave a curve. The offset and the slope are first less
// second, so the second surface's parameters enter the Jacobian with a minus sign. The strong
// direction is held fixed in it.
void ZIMPairContact::GetValleyEquations(ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian) const {
  oValues = {_Offset[0], _Offset[1], -Dot(_Heights[1].slope, _StrongDirection)};
  for (int k = 0; k < ZIMSurfacePair::kNbUnknowns; ++k) {
    const Height& height = _Heights[k / 2];
    const ZIMMathVector2D move = (k < 2 ? 1 : -1) * (k % 2 == 0 ? height.alongU : height.alongV);
    oJacobian[0][k] = move[0];
    oJacobian[1][k] = move[1];
    oJacobian[2][k] = Dot(height.curvature * move, _StrongDirection);
  }
}

bool ZIMValleySystem::Evaluate(const ZIMPairPoint& iPoint, ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian) const {
  const ZIMPairContact contact(_Pair, iPoint);
  if (!contact.IsShallow() || contact.IsOsculating()) return false;
  contact.GetValleyEquations(oValues, oJacobian);
  return true;
}

std::optional<ZIMPairContact> FindParallelContact(const ZIMSurfacePair& iPair, const ZIMPairContact& iStart,
                                                  double iReach) {
  ZIMPairContact contact = iStart;
  ZIMMathVector2D travel;
  for (int iteration = 0; iteration < kMaxParallelIterations && contact.IsShallow(); ++iteration) {
    ZIMMathVector2D move;
    const auto descend = [&](const ZIMMathVector2D& iDirection, double iCurvature) {
      const double slope = Dot(contact.GetSlope(), iDirection);
      // A Newton step along one principal direction: slope 0.02 at curvature 0.5 moves by -0.04. A
      // step of iReach or more is left out, so that along a nearly flat valley the search stays
      // abreast of the start.
      if (std::abs(slope) < iReach * std::abs(iCurvature)) move -= slope / iCurvature * iDirection;
    };
    const double strong = contact.GetStrongCurvature(), weak = contact.GetWeakCurvature();
    if (std::abs(strong) > kLeastCurvature) descend(contact.GetStrongDirection(), strong);
    if (std::abs(weak) > kLeastCurvature) descend(contact.GetWeakDirection(), weak);
    if (move.Norm() + contact.GetOffset().Norm() <= kSurSurRounding) break;
    travel += move;
    if (travel.Norm() > iReach) return std::nullopt;
    contact = ZIMPairContact(iPair, contact.MovedBy(move));
  }
  // The loop can also end by its count or at a steep contact, hence this last test.
  return contact.IsTangent() && contact.GetOffset().Norm() <= kSurSurAccuracy ? std::optional(contact) : std::nullopt;
}

std::optional<ZIMPairPoint> ConvergeGivenPoint(const ZIMSurfacePair& iPair, const ZIMCurveTracer& iTracer,
                                               const ZIMPairPoint& iPoint) {
  const double gap = iPair.GetGap(iPoint);
  if (gap <= kSurSurRounding * kSurSurResolution) return iPoint;

  ZIMPairPoint facing = iPoint;
  // At a tangency the equations of a crossing degenerate, so the pair is only brought face to
  // face. If that leaves the box, the given point is kept.
  if (iPair.MoveUnderOther(facing, 1) && iPair.GetGap(facing) <= kSurSurResolution &&
      ZIMPairContact(iPair, facing).IsTangent()) {
    return iTracer.IsInside(facing) ? facing : iPoint;
  }
  // A gap of 0.001 gives a reach of about 0.115 plus the resolution. The converged point may lie
  // twice that far away, and each slide into the box may add one reach.
  const double reach = kMaxMovePerGap * gap + kSurSurResolution;
  const std::optional<ZIMMarchNode> node = iTracer.Converge(iPoint);
  if (node && iTracer.Distance(node->point, iPoint) <= 2 * reach) return SlideIntoBox(iTracer, node->point, reach);
  return gap <= kSurSurResolution ? std::optional(iPoint) : std::nullopt;
}
