/*
 * Turns a line or a circle about an axis to make cylinders, cones, spheres and tori, and
 * evaluates, inverts, bounds, copies and streams them. The factory methods all pass through
 * CreateRevolved, which checks the shape, works out how far it may extend, makes the surface and
 * then narrows it to the range asked for. Both parameters are lengths, so angles are multiplied by
 * a radius on the way in and divided by it before evaluation. Define alone sets the cached sines,
 * side and memos, for new and for reread surfaces alike, and it resets the current limits.
 * Narrower limits must therefore be set after it.
 */
#include "geometry/ZIMRevolvedSurface.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <tuple>
#include <utility>

#include "geometry/ZIMCone.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMSphere.h"
#include "geometry/ZIMTorus.h"
#include "geometry/shape_edits.h"
#include "geometry/shape_streaming.h"
#include "math/constants.h"

// Each line registers a creator during static initialisation. The creator only makes a blank
// object; its values come from Read below.
ZIM_STREAMABLE(ZIMCylinder);
ZIM_STREAMABLE(ZIMCone);
ZIM_STREAMABLE(ZIMSphere);
ZIM_STREAMABLE(ZIMTorus);

namespace {

using Meridian = ZIMRevolvedSurface::Meridian;

// Keeps a cone's half angle short of a right angle, where the turned line would sweep a flat disc
// and its height would no longer change with v.
constexpr double kAngleEpsilon = ZIMGetDefaultTolerance().GetAngleEpsilon();

// Unused values must be exactly 0, because HasCircularMeridian and GetPeriodV tell the kinds apart
// by them. A cone may lean either way: with a negative half angle it narrows as v grows.
bool IsMeridianOf(ZIMGeometricType iType, const Meridian& iMeridian) {
  const double lean = std::abs(iMeridian.halfAngle);
  const bool hasRadius = iType == kSphereType ? iMeridian.radius == 0 : IsUsableLength(iMeridian.radius);
  // The lower bound matters as well: the apex is found by dividing by the sine or tangent of this
  // angle.
  const bool hasLean = iType == kConeType ? lean > kShapeRounding && lean < ZIMPIBY2 - kAngleEpsilon : lean == 0;
  const bool isCurved = iType == kSphereType || iType == kTorusType;
  return hasRadius && hasLean && (isCurved ? IsUsableLength(iMeridian.circleRadius) : iMeridian.circleRadius == 0);
}

/// The maximal range of v on a cylinder or a cone created over iRange; nothing when that passes the apex.
std::optional<ZIMMathInterval> ReachAlongRuling(const Meridian& iMeridian, const ZIMMathInterval& iRange) {
  // The negated comparison refuses a reversed range and a NaN length along with one that is too
  // short.
  if (!IsBounded(iRange.low) || !IsBounded(iRange.high) || !(iRange.GetLength() > kShapeEpsilon)) return std::nullopt;
  if (iMeridian.halfAngle == 0) return ZIMMathInterval{-kShapeInfinite, kShapeInfinite};

  // Measured in the direction in which the cone widens.
  const double widening = iMeridian.halfAngle > 0 ? 1 : -1;
  // Solves radius + v sin(halfAngle) = 0. With radius 1 and half angle π/6 the apex is at v = -2.
  // With -π/6 it is at v = 2, which is again -2 in the widening direction.
  const double apex = -iMeridian.radius / std::sin(std::abs(iMeridian.halfAngle));
  const double narrowEnd = widening > 0 ? iRange.low : -iRange.high;
  if (narrowEnd < apex - kShapeResolution) return std::nullopt;
  // The range stops kShapeResolution short of the apex, unless iRange itself begins closer, in
  // which case its own end is kept. An end that overshoots the apex by no more than the resolution
  // is moved onto it.
  const double stop = std::clamp(narrowEnd, apex, apex + kShapeResolution);
  if (widening > 0) return ZIMMathInterval{std::max(stop, -kShapeInfinite), kShapeInfinite};
  return ZIMMathInterval{-kShapeInfinite, std::min(-stop, kShapeInfinite)};
}

/// The maximal range of v on a sphere or a torus created over iRange: one turn, or the arc between two crossings of the
/// axis that holds the middle of the range.
std::optional<ZIMMathInterval> ReachAlongCircle(const Meridian& iMeridian, const ZIMMathInterval& iRange) {
  // v is an arc length, so dividing by this radius gives the angle on the circle, with 0 at the
  // point farthest out.
  const double radius = iMeridian.circleRadius;
  const std::optional<ZIMMathInterval> turn = TurnAround(iRange.low, iRange.high, ZIM2PI * radius);
  // With the centre farther out than the circle's radius, the circle never meets the axis and the
  // whole turn is usable.
  if (!turn || iMeridian.radius > radius) return turn;

  const double middle = iRange.GetMiddle() / radius;
  // The angle at which the circle meets the axis. A sphere has radius 0, which gives π/2, the
  // poles. With radius 1 and circle radius 2 it is 2π/3: the outer arc spans ±2π/3 about 0, the
  // inner one ±π/3 about π.
  const double outerHalf = std::acos(-iMeridian.radius / radius);
  const bool isOuter = std::abs(std::remainder(middle, ZIM2PI)) <= outerHalf;
  // Takes the arc's centre in the turn where the caller's range lies. A middle of 2π + 0.5 gives a
  // centre of 2π, not 0, so the result still overlaps iRange.
  const double center = middle - std::remainder(isOuter ? middle : middle - ZIMPI, ZIM2PI);
  const double half = isOuter ? outerHalf : ZIMPI - outerHalf;
  return ZIMMathInterval{(center - half) * radius, (center + half) * radius};
}

// Answers null for a bad sense, frame, meridian or range, before anything is made in the factory.
template <class Surface>
Surface* CreateRevolved(ZIMGeoFactory& ioFactory, const ZIMMathAxis& iAxes, short iSense, const Meridian& iMeridian,
                        const ZIMMathInterval& iAngles, const ZIMMathInterval& iRangeV) {
  const ZIMFrame frame = ZIMFrame::From(iAxes, iSense);
  if (std::abs(iSense) != 1 || !frame.IsValid() || !IsMeridianOf(Surface::kType, iMeridian)) return nullptr;
  // u is the arc length on the circle of this radius. A torus with radii 3 and 1 has scale 4, so a
  // quarter turn is 2π long in u.
  const double scale = iMeridian.radius + iMeridian.circleRadius;
  const std::optional<ZIMMathInterval> u = TurnAround(scale * iAngles.low, scale * iAngles.high, scale * ZIM2PI);
  const std::optional<ZIMMathInterval> v =
      iMeridian.circleRadius > 0 ? ReachAlongCircle(iMeridian, iRangeV) : ReachAlongRuling(iMeridian, iRangeV);
  // Only an overlap of positive length is needed: a range on a torus may stick out past the point
  // where the circle crosses the axis.
  if (!u || !v || !(std::max(v->low, iRangeV.low) < std::min(v->high, iRangeV.high))) return nullptr;

  // The limits are given as low u, low v, high u, high v.
  Surface* surface =
      ioFactory.Make<Surface>(ZIMRevolvedSurface::Definition{frame, iMeridian, {u->low, v->low, u->high, v->high}});
  // Must follow the construction, which sets the current limits to the maximal ones.
  surface->SetLimits({scale * iAngles.low, iRangeV.low, scale * iAngles.high, iRangeV.high});
  return surface;
}

/// Gives each parameter that lies on a side of the limits a twin on the opposite side; the low one comes first.
void AddSeamTwins(const ZIMSurLimits& iLimits, int iCoordinate, std::vector<ZIMSurParam>& ioParams) {
  const double low = iLimits.GetLow()[iCoordinate];
  const double high = iLimits.GetHigh()[iCoordinate];
  // The first entry can speak for all: entries added by an earlier pass differ only in the other
  // coordinate.
  const double value = ioParams.front()[iCoordinate];
  const bool isAtLow = value - low <= kShapeResolution;
  if (!isAtLow && high - value > kShapeResolution) return;

  // The list is rebuilt for both sides, so a second pass doubles the first. A corner (0, 0) of a
  // torus with periods U and V becomes (0, 0), (0, V) after the v pass, then (0, 0), (0, V), (U,
  // 0), (U, V).
  const std::vector<ZIMSurParam> single = std::exchange(ioParams, {});
  for (double twin : {isAtLow ? value : low, isAtLow ? high : value}) {
    for (const ZIMSurParam& param : single) {
      ioParams.push_back(iCoordinate == 0 ? ZIMSurParam(twin, param[1]) : ZIMSurParam(param[0], twin));
    }
  }
}

}  // namespace

// With no lean, v is simply the height along the axis, so iLowV and iHighV go in unscaled.
ZIMCylinder* ZIMGeoFactory::CreateCylinder(const ZIMMathAxis& iAxes, double iRadius, double iLowV, double iHighV,
                                           double iStartAngle, double iEndAngle, short iSense) {
  return CreateRevolved<ZIMCylinder>(*this, iAxes, iSense, {iRadius, 0, 0}, {iStartAngle, iEndAngle}, {iLowV, iHighV});
}

// iRadius is the radius at v = 0, and v runs along the slanted line rather than the axis: at half
// angle π/3, v = 2 rises by only 1. A range that passes the apex gives null.
ZIMCone* ZIMGeoFactory::CreateCone(const ZIMMathAxis& iAxes, double iRadius, double iHalfAngle, double iLowV,
                                   double iHighV, double iStartAngle, double iEndAngle, short iSense) {
  return CreateRevolved<ZIMCone>(*this, iAxes, iSense, {iRadius, iHalfAngle, 0}, {iStartAngle, iEndAngle},
                                 {iLowV, iHighV});
}

// Makes the full sphere, from pole to pole. For radius 2, u runs from 0 to 4π and v from -π to π.
ZIMSphere* ZIMGeoFactory::CreateSphere(const ZIMMathAxis& iAxes, double iRadius, short iSense) {
  return CreateRevolved<ZIMSphere>(*this, iAxes, iSense, {0, 0, iRadius}, {0, ZIM2PI},
                                   {-ZIMPIBY2 * iRadius, ZIMPIBY2 * iRadius});
}

// The v angles are scaled here by the minor radius, the u angles in CreateRevolved by the sum of
// both radii. When the major radius is the smaller, the middle of the v range decides between the
// outer and the inner part.
ZIMTorus* ZIMGeoFactory::CreateTorus(const ZIMMathAxis& iAxes, double iMajorRadius, double iMinorRadius,
                                     double iStartAngleU, double iEndAngleU, double iStartAngleV, double iEndAngleV,
                                     short iSense) {
  return CreateRevolved<ZIMTorus>(*this, iAxes, iSense, {iMajorRadius, 0, iMinorRadius}, {iStartAngleU, iEndAngleU},
                                  {iMinorRadius * iStartAngleV, iMinorRadius * iEndAngleV});
}

// No result can have read a surface before it is made, and a reshaping that its making told of would reach no moment
// (its tag is later than theirs): it would only send every later question about an older moment the longer way.
ZIMRevolvedSurface::ZIMRevolvedSurface(ZIMGeoFactory* iFactory, const Definition& iDefinition) : ZIMSurface(iFactory) {
  Define(iDefinition);
}

// Read comes through here, so filling a blank object counts as a reshaping. The note is made while
// the old definition is still in place.
void ZIMRevolvedSurface::SetDefinition(const Definition& iDefinition) {
  ZIMShapeEdits::Note(this, ZIMShapeEdits::Kind::kReshaped);
  Define(iDefinition);
}

void ZIMRevolvedSurface::Define(const Definition& iDefinition) {
  _Frame = iDefinition.frame;
  _Meridian = iDefinition.meridian;
  // Drops any narrower current limits; CreateRevolved, Read and the Duplicate methods restore
  // theirs afterwards.
  _Limits = _MaxLimits = iDefinition.maxLimits;
  _SinHalfAngle = std::sin(_Meridian.halfAngle);
  _CosHalfAngle = std::cos(_Meridian.halfAngle);
  for (int axis = 0; axis < 3; ++axis) _Radials[axis] = ZIMSinusoid::Of(_Frame.x[axis], _Frame.y[axis]);
  ZIMAngleTable* const angles = ZIMGetAngleTable(GetFactory());
  for (ZIMAngleMemo* memo : {&_Around, &_Along, &_BoxAround, &_BoxAlong}) memo->Share(angles);
  // Must come last, since GetRadiusAt uses the meridian and the _Along memo. One sample in the
  // middle is enough because the maximal range does not cross the axis. With radius 1 and circle
  // radius 2, the inner part has its middle at angle π, where the radius is -1.
  _AxisSide = HasCircularMeridian() && GetRadiusAt(ZIMSurParam(0.5, 0.5, _MaxLimits)[1]) < 0 ? -1 : 1;
}

// The cast relies on a canonical surface being either a plane or one of these four. A further
// canonical kind would have to be excluded here too.
const ZIMRevolvedSurface* ZIMRevolvedSurface::From(const ZIMSurface* iSurface) {
  const ZIMSurface* canonical = iSurface ? iSurface->GetCanonicalSurface() : nullptr;
  return canonical && !canonical->IsATypeOf(kPlaneType) ? static_cast<const ZIMRevolvedSurface*>(canonical) : nullptr;
}

// The frame's y already has the sense in it; multiplying by the sense again undoes that.
ZIMMathAxis ZIMRevolvedSurface::GetAxes() const { return {_Frame.origin, _Frame.x, _Frame.y * GetSense()}; }

ZIMRevolvedSurface::DefinitionBits ZIMRevolvedSurface::GetDefinitionBits() const {
  const double values[] = {
      _Frame.origin[0],      _Frame.origin[1],      _Frame.origin[2],  _Frame.x[0],          _Frame.x[1],
      _Frame.x[2],           _Frame.y[0],           _Frame.y[1],       _Frame.y[2],          _Frame.z[0],
      _Frame.z[1],           _Frame.z[2],           _Meridian.radius,  _Meridian.halfAngle,  _Meridian.circleRadius,
      _SinHalfAngle,         _CosHalfAngle,         _AxisSide,         _MaxLimits.GetLowU(), _MaxLimits.GetLowV(),
      _MaxLimits.GetHighU(), _MaxLimits.GetHighV(), _Limits.GetLowU(), _Limits.GetLowV(),    _Limits.GetHighU(),
      _Limits.GetHighV()};
  DefinitionBits bits{};
  bits[0] = static_cast<std::uint64_t>(GetGeometricType());
  // Ties the list to the array size: 26 numbers and the kind make 27. A new value that evaluation
  // depends on must be added in both places.
  static_assert(std::size(values) + 1 == std::tuple_size_v<DefinitionBits>);
  for (std::size_t i = 0; i < std::size(values); ++i) bits[i + 1] = std::bit_cast<std::uint64_t>(values[i]);
  return bits;
}

// Judged by the current limits, so a full cylinder trimmed to half a turn is no longer closed.
bool ZIMRevolvedSurface::IsClosedInU() const { return IsOneTurn(_Limits.GetSizeU(), GetPeriodU()); }

// The period is tested first because 0 means that v does not repeat.
bool ZIMRevolvedSurface::IsClosedInV() const { return GetPeriodV() > 0 && IsOneTurn(_Limits.GetSizeV(), GetPeriodV()); }

double ZIMRevolvedSurface::GetPeriodU() const { return ZIM2PI * GetAngleScale(); }

// Zero for a sphere, whose radius is 0, and for the straight meridians, whose circleRadius is 0.
double ZIMRevolvedSurface::GetPeriodV() const { return _Meridian.radius > 0 ? ZIM2PI * _Meridian.circleRadius : 0; }

ZIMSurEvalLocal ZIMRevolvedSurface::EvalAt(double iU, double iV, int iOrder) const {
  ZIMSurEvalLocal local;
  EvalDerivs(iU, iV, iOrder, [&local](int i, int j, const ZIMMathVector& iDeriv) { local.SetDeriv(i, j, iDeriv); });
  return local;
}

ZIMMathPoint ZIMRevolvedSurface::EvalPointAt(double iU, double iV) const {
  // As ZIMSurEvalLocal::GetPoint gives it.
  return ZIMMathPoint() + OffsetOf(RadialAt(iU), EvalMeridian(iV));
}

// This is the cross product of the u and v derivatives without the factor for the radius, so it
// still holds at a sphere's poles, where the u derivative vanishes.
std::optional<ZIMMathDirection> ZIMRevolvedSurface::EvalNormal(const ZIMSurParam& iParam) const {
  const MeridianPoint at = EvalMeridian(iParam[1]);
  const bool isOnAxis = std::abs(at.radius) <= kShapeRounding;
  // At a cone's apex, or where a torus meets its axis, the normal has no single direction.
  if (isOnAxis && !IsATypeOf(kSphereType)) return std::nullopt;
  // A negative radius reverses the u derivative and with it the normal. Near a pole the sign of
  // the radius is mere rounding and is ignored.
  const double side = isOnAxis || at.radius > 0 ? GetSense() : -GetSense();
  return ZIMMathDirection((RadialAt(iParam[0]) * at.heightRate - _Frame.z * at.radiusRate) * side);
}

std::optional<ZIMSurParam> ZIMRevolvedSurface::InvertNear(const ZIMMathPoint& iPoint, const ZIMSurParam& iNear) const {
  const ZIMMathVector offset = iPoint - _Frame.origin;
  // On the inner part of a torus, points lie opposite to their radial direction. Flipping x and y
  // recovers the angle that evaluation uses.
  const double x = _AxisSide * Dot(offset, _Frame.x);
  const double y = _AxisSide * Dot(offset, _Frame.y);
  const double distance = std::sqrt(x * x + y * y);
  const double scale = GetAngleScale();
  // On the axis every u fits equally well, so the caller's value is kept.
  const double u =
      distance <= kShapeRounding ? iNear[0] : scale * ZIMTurnNear(ZIMAngleOfDirection(y, x), iNear[0] / scale);

  // Together with height, the point's position in the meridian's half plane, measured from
  // (radius, 0).
  const double outwards = _AxisSide * distance - _Meridian.radius;
  const double height = Dot(offset, _Frame.z);
  // Projects onto the unit direction of the line. For a cylinder of radius 2 and a point at
  // distance 3 and height 5, v is 5.
  if (!HasCircularMeridian()) return ZIMSurParam(u, outwards * _SinHalfAngle + height * _CosHalfAngle);
  // At the centre of the circle every v is equally near.
  if (std::max(std::abs(outwards), std::abs(height)) <= kShapeRounding) return ZIMSurParam(u, iNear[1]);
  const double angle = ZIMAngleOfDirection(height, outwards);
  const double radius = _Meridian.circleRadius;
  // A sphere needs no choice of turn: outwards is then a distance, never negative, so the angle
  // stays between the poles.
  return ZIMSurParam(u, radius * (GetPeriodV() > 0 ? ZIMTurnNear(angle, iNear[1] / radius) : angle));
}

std::vector<ZIMSurParam> ZIMRevolvedSurface::GetParams(const ZIMMathPoint& iPoint) const {
  // InvertNear returns a value on each of its paths here, so it is dereferenced directly. The
  // middle of the maximal limits serves as the hint, to pick the turn that lies within them.
  const ZIMSurParam foot = _MaxLimits.Clamp(*InvertNear(iPoint, ZIMSurParam(0.5, 0.5, _MaxLimits)));
  // InvertNear gives a foot for points off the surface too; evaluating it again tells the two
  // apart. A NaN distance is refused as well.
  if (!(EvalPoint(foot).DistanceTo(iPoint) <= kShapeResolution)) return {};
  std::vector<ZIMSurParam> params{foot};
  if (IsClosedInV()) AddSeamTwins(_MaxLimits, 1, params);
  if (IsClosedInU()) AddSeamTwins(_MaxLimits, 0, params);
  return params;
}

ZIMIsoDirection ZIMRevolvedSurface::GetCircularDirections() const {
  return HasCircularMeridian() ? ZIMIsoDirection::kBothIso : ZIMIsoDirection::kConstantV;
}

std::optional<ZIMMathCircle> ZIMRevolvedSurface::GetIsoCircle(ZIMIsoDirection iDirection,
                                                              const ZIMSurParam& iParam) const {
  if (iDirection == ZIMIsoDirection::kConstantU && HasCircularMeridian()) {
    const ZIMMathVector radial = RadialAt(iParam[0]);
    return ZIMMathCircle({_Frame.origin + radial * _Meridian.radius, radial, _Frame.z}, _Meridian.circleRadius);
  }
  const MeridianPoint at = EvalMeridian(iParam[1]);
  // Parallels that shrink to a point, such as a sphere's poles, have no circle.
  if (iDirection != ZIMIsoDirection::kConstantV || !IsUsableLength(std::abs(at.radius))) return std::nullopt;
  // Turns the circle's axes round where the radius is negative, so that it still starts at the
  // surface's point for u = 0 while its own radius is positive.
  const double side = at.radius > 0 ? 1 : -1;
  return ZIMMathCircle({_Frame.origin + _Frame.z * at.height, _Frame.x * side, _Frame.y * side}, std::abs(at.radius));
}

std::optional<ZIMMathLine> ZIMRevolvedSurface::GetIsoLine(ZIMIsoDirection iDirection, const ZIMSurParam& iParam) const {
  if (iDirection != ZIMIsoDirection::kConstantU || HasCircularMeridian()) return std::nullopt;
  // Evaluated at v = 0 whatever iParam[1] is, so each line starts at the same v; the v derivative
  // has length one.
  const ZIMSurEvalLocal local = EvalAt(iParam[0], 0, 1);
  return ZIMMathLine(local.GetPoint(), local.GetDerivV());
}

ZIMMathBox ZIMRevolvedSurface::GetBox(const ZIMSurLimits& iLimits) const {
  if (iLimits.IsEmpty()) return {};
  // A coordinate is linear in that of the radial direction, so its extremes lie on the meridians where that one has its
  // own: iMeridianRange(iOut, iUp) is the range of iOut × radius + iUp × height along the meridian.
  const ZIMAngleSpan around(iLimits.GetLowU() / GetAngleScale(), iLimits.GetHighU() / GetAngleScale(), _BoxAround);
  const auto boxOver = [&](const auto& iMeridianRange, bool iIsOneMeridian) -> ZIMMathBox {
    // Both corners start at the origin, and the ranges below are offsets from it.
    ZIMMathPoint low = _Frame.origin;
    ZIMMathPoint high = _Frame.origin;
    for (int axis = 0; axis < 3; ++axis) {
      const ZIMMathInterval radial = _Radials[axis].Over(around);
      const ZIMMathInterval first = iMeridianRange(radial.low, _Frame.z[axis]);
      // On one meridian the radial coordinate mostly has one value, and the second range is then the first.
      const bool isOneValue = iIsOneMeridian && ZIMIsSameBits(radial.low, radial.high);
      const ZIMMathInterval second = isOneValue ? first : iMeridianRange(radial.high, _Frame.z[axis]);
      low[axis] += std::min(first.low, second.low);
      high[axis] += std::max(first.high, second.high);
    }
    return {low, high};
  };

  if (!HasCircularMeridian()) {
    return boxOver(
        [&](double iOut, double iUp) -> ZIMMathInterval {
          const double base = iOut * _Meridian.radius;
          // Along a line the coordinate is base + slope × v, so its extremes are at the two ends
          // of v. A negative slope swaps them, hence the minmax.
          const double slope = iOut * _SinHalfAngle + iUp * _CosHalfAngle;
          const auto [low, high] = std::minmax({slope * iLimits.GetLowV(), slope * iLimits.GetHighV()});
          return {base + low, base + high};
        },
        false);
  }
  const double radius = _Meridian.circleRadius;
  const ZIMAngleSpan along(iLimits.GetLowV() / radius, iLimits.GetHighV() / radius, _BoxAlong);
  // Along one parallel a sinusoid mostly takes its value at that angle, without the search of its peak.
  const bool isOneParallel = iLimits.GetLowV() == iLimits.GetHighV();
  return boxOver(
      [&](double iOut, double iUp) -> ZIMMathInterval {
        const double base = iOut * _Meridian.radius;
        // An empty answer falls back to the full range below.
        const std::optional<ZIMMathInterval> atOne =
            isOneParallel ? SinusoidRangeAtOneAngle(iOut * radius, iUp * radius, along) : std::nullopt;
        const ZIMMathInterval range = atOne ? *atOne : SinusoidRange(iOut * radius, iUp * radius, along);
        return {base + range.low, base + range.high};
      },
      iLimits.GetLowU() == iLimits.GetHighU());
}

// Read must take the values in this same order. The sines and _AxisSide are not written, because
// Define works them out again.
void ZIMRevolvedSurface::Write(ZIMQRXStream& ioStream) const {
  _Frame.Write(ioStream);
  for (double value : {_Meridian.radius, _Meridian.halfAngle, _Meridian.circleRadius}) ioStream.PutDouble(value);
  WriteSurLimits(ioStream, _MaxLimits);
  WriteLimits(ioStream);
}

void ZIMRevolvedSurface::Read(ZIMQRXStream& ioStream) {
  // The braces matter: an initialiser list is evaluated from left to right, so the three numbers
  // arrive as radius, half angle and circle radius.
  const Definition definition{ZIMFrame::Read(ioStream),
                              {ioStream.TakeDouble(), ioStream.TakeDouble(), ioStream.TakeDouble()},
                              ReadSurLimits(ioStream)};
  // Checked before the definition is taken, because Define already divides by lengths from the
  // meridian.
  ZIMQRXStream::Require(IsMeridianOf(GetGeometricType(), definition.meridian));
  SetDefinition(definition);
  const ZIMMathInterval rangeV{_MaxLimits.GetLowV(), _MaxLimits.GetHighV()};
  // Works out the reach again as at creation. The recorded range must lie within it, give or take
  // kShapeEpsilon.
  const std::optional<ZIMMathInterval> reach =
      HasCircularMeridian() ? ReachAlongCircle(_Meridian, rangeV) : ReachAlongRuling(_Meridian, rangeV);
  ZIMQRXStream::Require(IsOneTurn(_MaxLimits.GetSizeU(), GetPeriodU()) && reach &&
                        reach->Contains(rangeV.low, kShapeEpsilon) && reach->Contains(rangeV.high, kShapeEpsilon));
  // Must come after SetDefinition, which would overwrite the current limits.
  ReadLimits(ioStream);
}

// Limits are not compared, so two pieces of one cylinder match. _AxisSide separates the inner and
// outer parts of a torus with the same radii. The kind is not checked here.
bool ZIMRevolvedSurface::HasSameDefinition(const ZIMSurface& iOther) const {
  const auto& other = static_cast<const ZIMRevolvedSurface&>(iOther);
  return _Frame.IsSameAs(other._Frame) && IsSameNumber(_Meridian.radius, other._Meridian.radius) &&
         IsSameNumber(_Meridian.halfAngle, other._Meridian.halfAngle) &&
         IsSameNumber(_Meridian.circleRadius, other._Meridian.circleRadius) && _AxisSide == other._AxisSide;
}

// With radius 1 and half angle π/4 the apex lies 1 below the origin along z; with -π/4 it lies 1
// above.
ZIMMathPoint ZIMCone::GetApex() const {
  return GetFrame().origin - GetFrame().z * (GetRadius() / std::tan(GetHalfAngle()));
}

// The definition carries only the maximal limits, hence WithSameLimits. The images go unused, as
// the definition refers to no other object.
ZIMGeometry* ZIMCylinder::Duplicate(const ZIMImages&) const {
  return WithSameLimits(GetFactory()->Make<ZIMCylinder>(GetDefinition()));
}

ZIMGeometry* ZIMCone::Duplicate(const ZIMImages&) const {
  return WithSameLimits(GetFactory()->Make<ZIMCone>(GetDefinition()));
}

ZIMGeometry* ZIMSphere::Duplicate(const ZIMImages&) const {
  return WithSameLimits(GetFactory()->Make<ZIMSphere>(GetDefinition()));
}

// The inner or outer part carries over without being copied: Define finds _AxisSide again from the
// same meridian and maximal limits.
ZIMGeometry* ZIMTorus::Duplicate(const ZIMImages&) const {
  return WithSameLimits(GetFactory()->Make<ZIMTorus>(GetDefinition()));
}
