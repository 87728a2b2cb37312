/*
 * Supplies the behaviour that surface classes share on top of their own evaluation and maximal
 * limits: changing the current limits, testing closure, finding normals, comparing places and
 * geometries, and making isoparametric curves. Closure, normals and distinctness are found
 * numerically, from sampled points or first derivatives. SetLimits and Extend consult GetMaxLimits
 * before they store new limits, then report the change to ZIMShapeEdits. Several defaults answer
 * nothing, and a class with a closed form overrides them.
 */
#include "geometry/ZIMSurface.h"

#include <cmath>
#include <cstdint>

#include "base/ZIMError.h"
#include "geometry/ZIMCircle.h"
#include "geometry/ZIMDerivedSurface.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMNurbsSurface.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMQRXStream.h"
#include "geometry/ZIMRevolvedSurface.h"
#include "geometry/shape_edits.h"
#include "geometry/shape_numerics.h"
#include "geometry/shape_streaming.h"
#include "math/constants.h"

namespace {

// Both count steps, not places: closure is tested at 5 places along the borders, and a path is
// measured by at most 8 chords.
constexpr int kClosureSamples = 4;
constexpr int kPathSamples = 8;
/// The share of the way to the middle of the limits at which the normal at a pole is taken.
constexpr double kPoleRetreat = 1e-7;

/// Whether the two borders across a direction (0 is u) coincide, with some surface between them.
bool AreBordersConfused(const ZIMSurface& iSurface, int iDirection) {
  const ZIMSurLimits limits = iSurface.GetLimits();
  bool hasExtent = false;
  for (int step = 0; step <= kClosureSamples; ++step) {
    const double across = ValueAtStep(0, 1, step, kClosureSamples);
    const auto pointAt = [&](double iAlong) {
      return iSurface.EvalPoint(iDirection == 0 ? ZIMSurParam(iAlong, across, limits)
                                                : ZIMSurParam(across, iAlong, limits));
    };
    const ZIMMathPoint start = pointAt(0);
    // Written as a negated comparison so that a NaN distance counts as open.
    if (!(start.DistanceTo(pointAt(1)) <= kShapeResolution)) return false;
    // One sample with extent is enough: where the borders run into a pole the middle point
    // coincides with them too, though the surface is closed. A surface that collapses at every
    // sample is not called closed.
    hasExtent = hasExtent || start.DistanceTo(pointAt(0.5)) > kShapeResolution;
  }
  return hasExtent;
}

// The cross product and the sum of squares both scale with the square of length, so the test does
// not depend on the size of the model. Perpendicular derivatives of length 2 compare 4 with 8 ×
// kShapeRounding. Two zero derivatives compare 0 with 0 and give no normal, as does a NaN.
std::optional<ZIMMathDirection> RegularNormal(const ZIMSurEvalLocal& iLocal) {
  const ZIMMathVector normal = Cross(iLocal.GetDerivU(), iLocal.GetDerivV());
  const double size = iLocal.GetDerivU().SquareNorm() + iLocal.GetDerivV().SquareNorm();
  if (!(normal.Norm() > kShapeRounding * size)) return std::nullopt;
  return ZIMMathDirection(normal);
}

/// Where a border shrinks to a point: the normal just inside, provided that it is the same from every side.
std::optional<ZIMMathDirection> NormalAtPole(const ZIMSurface& iSurface, const ZIMSurParam& iParam,
                                             const ZIMSurEvalLocal& iLocal) {
  const ZIMSurLimits limits = iSurface.GetLimits();
  const ZIMSurParam middle(0.5, 0.5, limits);
  // The shorter derivative belongs to the coordinate along which the border has shrunk; moving
  // along it would stay at the pole, so the retreat is made along the other.
  const bool collapsesInU = iLocal.GetDerivU().SquareNorm() < iLocal.GetDerivV().SquareNorm();
  // Ratio 0 leaves a coordinate where it is. With the pole at v = 1 and the middle at v = 0, the
  // place inside is at v = 1 - 1e-7.
  const ZIMSurParam inside(collapsesInU ? 0 : kPoleRetreat, collapsesInU ? kPoleRetreat : 0, iParam, middle);
  const std::optional<ZIMMathDirection> normal = RegularNormal(iSurface.Eval(inside, 1));
  if (!normal) return std::nullopt;

  const ZIMMathPoint pole = iLocal.GetPoint();
  for (const ZIMSurParam& corner : {limits.GetLow(), middle, limits.GetHigh()}) {
    const ZIMSurParam beside = collapsesInU ? ZIMSurParam(corner[0], inside[1]) : ZIMSurParam(inside[0], corner[1]);
    const ZIMSurEvalLocal local = iSurface.Eval(beside, 1);
    const std::optional<ZIMMathDirection> other = RegularNormal(local);
    // A sample away from the pole is not on the shrunken border, and one without a normal has
    // nothing to compare; neither counts against the result.
    if (!other || local.GetPoint().DistanceTo(pole) > kShapeResolution) continue;
    // At the tip of a cone the normals differ from side to side, so there is none to return.
    if (other->GetAngleTo(*normal) > ZIMGetDefaultTolerance().GetAngularResolution()) return std::nullopt;
  }
  return normal;
}

/// The angles on iCircle, an isoparametric curve, of its stretch from iStart to iEnd.
ZIMMathInterval AnglesOnIsoCircle(const ZIMSurface& iSurface, const ZIMMathCircle& iCircle, int iVarying,
                                  const ZIMSurParam& iStart, const ZIMSurParam& iEnd) {
  if (iSurface.GetCanonicalSurface()) {
    // On a canonical surface the angle is proportional to the parameter and is 0 where the
    // parameter is 0. The rate is speed over radius: with speed 1 and radius 5 it is 0.2, so
    // parameters 0 to 10 give angles 0 to 2.
    const double rate = iSurface.Eval(iStart, 1).GetDeriv(1 - iVarying, iVarying).Norm() / iCircle.GetRadius();
    return {rate * iStart[iVarying], rate * iEnd[iVarying]};
  }
  const ZIMMathPlane& plane = iCircle.GetPlane();
  const ZIMMathVector toStart = iSurface.EvalPoint(iStart) - plane.GetOrigin();
  const ZIMMathVector toEnd = iSurface.EvalPoint(iEnd) - plane.GetOrigin();
  const double start =
      ZIMAngleOfDirection(Dot(toStart, plane.GetSecondDirection()), Dot(toStart, plane.GetFirstDirection()));
  // The end is the start plus the sweep about the normal; an angle worked out for the end alone
  // could come out a turn apart from the start.
  return {start, start + toStart.GetAngleTo(toEnd, plane.GetNormal())};
}

}  // namespace

void ZIMSurface::SetLimits(const ZIMSurLimits& iLimits) {
  ZIMSurLimits limits;
  limits.SetToIntersection(iLimits, GetMaxLimits());
  if (limits.IsEmpty()) throw ZIMGeometricObjectsInternalError("The new limits lie outside the surface.");
  // Checked after clipping and before storing: a request that only widens passes on a frozen
  // surface, and a raise leaves the old limits in place.
  if (!limits.IsContaining(_Limits, kShapeRounding)) RequireModifiable("narrowing the limits of a surface");
  _Limits = limits;
  ZIMShapeEdits::Note(this, ZIMShapeEdits::Kind::kRelinked);
}

void ZIMSurface::SetURange(double iLow, double iHigh) {
  const ZIMSurLimits limits = GetLimits();
  SetLimits({iLow, limits.GetLowV(), iHigh, limits.GetHighV()});
}

bool ZIMSurface::Extend(const ZIMSurLimits& iLimits) {
  if (iLimits.IsEmpty()) return false;
  const ZIMSurLimits maxBefore = GetMaxLimits();
  // Growth is asked for only when the request passes the maximal limits by more than rounding.
  const bool grows = !maxBefore.IsContaining(iLimits, kShapeRounding);
  if (grows) GrowMaxLimits(iLimits);
  const ZIMSurLimits reach = GetMaxLimits();
  const ZIMSurLimits before = _Limits;
  // Clamping to what was reached keeps the current limits inside the maximal ones, and adding
  // never shrinks them. With current limits 0 to 5 and maximal limits fixed at 0 to 10, a request
  // for -3 to 20 gives 0 to 10 and returns false.
  _Limits.AddInside(reach.Clamp(iLimits.GetLow()));
  _Limits.AddInside(reach.Clamp(iLimits.GetHigh()));
  // Growing keeps every point within the old maximal limits; wider current limits are a relinking all the same. A
  // surface whose limits stay as they were, as a closed turn does when asked past it, has changed in nothing, unless it
  // is one that may gain spans.
  constexpr ZIMKindSet kSpanned = ZIMKindBit(kNurbsSurfaceType) | ZIMKindBit(kTabulatedCylinderType);
  // Compares the maximal limits themselves, since GrowMaxLimits may fall short or, as by default,
  // do nothing.
  if (reach != maxBefore && IsOfAnyKind(kSpanned)) {
    ZIMShapeEdits::NoteSpansGained(this);
  } else if (reach != maxBefore) {
    ZIMShapeEdits::NoteGrown(this);
  } else if ((grows && IsOfAnyKind(kSpanned)) || _Limits != before) {
    ZIMShapeEdits::Note(this, ZIMShapeEdits::Kind::kRelinked);
  }
  return reach.IsContaining(iLimits, kShapeRounding);
}

bool ZIMSurface::IsClosedInU() const { return AreBordersConfused(*this, 0); }

bool ZIMSurface::IsClosedInV() const { return AreBordersConfused(*this, 1); }

std::optional<ZIMMathDirection> ZIMSurface::EvalNormal(const ZIMSurParam& iParam) const {
  const ZIMSurEvalLocal local = Eval(iParam, 1);
  const std::optional<ZIMMathDirection> normal = RegularNormal(local);
  // The pole search costs further evaluations, so it runs only where the plain cross product
  // fails.
  return normal ? normal : NormalAtPole(*this, iParam, local);
}

std::vector<ZIMSurParam> ZIMSurface::GetParams(const ZIMMathPoint&) const { return {}; }

std::optional<ZIMSurParam> ZIMSurface::InvertNear(const ZIMMathPoint&, const ZIMSurParam&) const {
  return std::nullopt;
}

ZIMMathPoint ZIMSurface::EvalPoint(const ZIMSurParam& iParam) const {
  // Each of these gives its point by the operations of its evaluation, which would also fill the derivatives' room.
  const ZIMSurface* basic = ZIMEvaluatingSurface(this);
  // EvalPoint is not virtual, so the shortcuts are chosen by kind. Any shortcut must agree with
  // EvalAt to the last bit; other kinds take a full evaluation at order 0.
  if (basic->IsOfAnyKind(ZIMRevolvedSurface::kKinds))
    return static_cast<const ZIMRevolvedSurface*>(basic)->EvalPointAt(iParam[0], iParam[1]);
  if (const ZIMPlane* plane = ZIMCast<ZIMPlane>(basic)) return plane->EvalPointAt(iParam[0], iParam[1]);
  if (const ZIMNurbsSurface* spline = ZIMCast<ZIMNurbsSurface>(basic)) return spline->EvalPointAt(iParam[0], iParam[1]);
  return Eval(iParam, 0).GetPoint();
}

bool ZIMSurface::AreDistinct(const ZIMSurParam& iA, const ZIMSurParam& iB) const {
  // From a place to itself every step of the path lands on that place to the bit, and the path has no length; but for
  // a negative zero, which the interpolation turns positive.
  const auto isOwnStep = [](double iFrom, double iTo) {
    // Infinite coordinates are left out because interpolating between equal infinities gives NaN.
    return ZIMIsSameBits(iFrom, iTo) && std::isfinite(iFrom) && !(iFrom == 0 && std::signbit(iFrom));
  };
  if (isOwnStep(iA[0], iB[0]) && isOwnStep(iA[1], iB[1])) return false;
  double length = 0;
  ZIMMathPoint previous = EvalPoint(iA);
  for (int step = 1; step <= kPathSamples && length <= kShapeResolution; ++step) {
    const double ratio = ValueAtStep(0, 1, step, kPathSamples);
    const ZIMMathPoint point = EvalPoint(ZIMSurParam(ratio, ratio, iA, iB));
    // Chords are summed, as the ends alone would miss a loop: a full turn on a circle of radius 1
    // ends where it began, yet its first chord is already about 0.77 long. The loop stops once the
    // sum passes the resolution.
    length += point.DistanceTo(previous);
    previous = point;
  }
  return length > kShapeResolution;
}

bool ZIMSurface::HasSameGeometry(const ZIMSurface* iOther) const {
  if (!iOther) return false;
  const ZIMSurface* own = GetBasicSurface();
  const ZIMSurface* other = iOther->GetBasicSurface();
  // The types are compared first because HasSameDefinition expects a surface of the same class.
  return own == other || (own->GetGeometricType() == other->GetGeometricType() && own->HasSameDefinition(*other));
}

std::optional<ZIMMathCircle> ZIMSurface::GetIsoCircle(ZIMIsoDirection, const ZIMSurParam&) const {
  return std::nullopt;
}

std::optional<ZIMMathLine> ZIMSurface::GetIsoLine(ZIMIsoDirection, const ZIMSurParam&) const { return std::nullopt; }

ZIMCurve* ZIMSurface::CreateIsoCurve(ZIMIsoDirection iDirection, const ZIMSurParam& iParam) const {
  if (iDirection != ZIMIsoDirection::kConstantU && iDirection != ZIMIsoDirection::kConstantV) return nullptr;
  if (!IsBounded(iParam[0]) || !IsBounded(iParam[1])) return nullptr;
  const int varying = iDirection == ZIMIsoDirection::kConstantU ? 1 : 0;
  // Keeps the constant coordinate of iParam and takes the varying one from a corner, so the curve
  // runs from the low limit to the high one.
  const auto abreastOf = [&](const ZIMSurParam& iCorner) {
    return varying == 0 ? ZIMSurParam(iCorner[0], iParam[1]) : ZIMSurParam(iParam[0], iCorner[1]);
  };
  const ZIMSurParam start = abreastOf(GetLimits().GetLow());
  const ZIMSurParam end = abreastOf(GetLimits().GetHigh());

  if (const std::optional<ZIMMathLine> line = GetIsoLine(iDirection, iParam)) {
    // The varying coordinate serves directly as the line's parameter, as GetIsoLine promises.
    return GetFactory()->Make<ZIMLine>(line->GetOrigin(), line->GetDirection(), start[varying], end[varying]);
  }
  if (const std::optional<ZIMMathCircle> circle = GetIsoCircle(iDirection, iParam)) {
    const ZIMMathInterval angles = AnglesOnIsoCircle(*this, *circle, varying, start, end);
    return GetFactory()->CreateCircle(circle->GetRadius(), circle->GetPlane(), angles.low, angles.high);
  }
  // Reached when neither exact form exists, which is the case with the defaults of GetIsoLine and
  // GetIsoCircle.
  return GetFactory()->CreatePLine(start, end, const_cast<ZIMSurface*>(this));
}

std::vector<double> ZIMSurface::GetBreaksU(const ZIMSurLimits&) const { return {}; }

std::vector<double> ZIMSurface::GetBreaksV(const ZIMSurLimits&) const { return {}; }

void ZIMSurface::WriteLimits(ZIMQRXStream& ioStream) const { WriteSurLimits(ioStream, _Limits); }

void ZIMSurface::ReadLimits(ZIMQRXStream& ioStream) {
  _Limits = ReadSurLimits(ioStream);
  ZIMQRXStream::Require(GetMaxLimits().IsContaining(_Limits, kShapeEpsilon));
}

// With this default, Extend can widen the current limits only up to the fixed maximal ones.
void ZIMSurface::GrowMaxLimits(const ZIMSurLimits&) {}

// Unless a class overrides this, two separate basic surfaces never count as the same geometry.
bool ZIMSurface::HasSameDefinition(const ZIMSurface&) const { return false; }

bool NormalOnSurface(const ZIMSurface* iSurface, const ZIMSurParam& iParam, ZIMMathDirection& oNormal) {
  // A null surface is treated as one without a normal.
  const std::optional<ZIMMathDirection> normal = iSurface ? iSurface->EvalNormal(iParam) : std::nullopt;
  if (normal) oNormal = *normal;
  return normal.has_value();
}
