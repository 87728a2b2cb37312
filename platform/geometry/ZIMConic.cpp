/*
 * Makes, evaluates, bounds, compares and streams circles and ellipses through one shared body of
 * code. Creation multiplies angles by the major radius to get parameters, and evaluation and boxes
 * divide by it again, so creation and reading both check the radii. The circle relies on its two
 * radii being equal to measure length by subtraction.
 */
#include "geometry/ZIMConic.h"

#include "geometry/ZIMCircle.h"
#include "geometry/ZIMEllipse.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/angle_table.h"
#include "geometry/shape_streaming.h"

ZIM_STREAMABLE(ZIMCircle);
ZIM_STREAMABLE(ZIMEllipse);

namespace {

// The slack admits a minor radius that rounding has pushed just above the major one; a clearly
// larger one is refused, not swapped.
bool AreUsableRadii(double iMajor, double iMinor) {
  return IsUsableLength(iMajor) && IsUsableLength(iMinor) && iMinor <= iMajor + kShapeRounding;
}

template <class Conic>
Conic* CreateConic(ZIMGeoFactory& ioFactory, double iMajor, double iMinor, const ZIMMathPlane& iPlane,
                   double iStartAngle, double iEndAngle) {
  const ZIMFrame frame = ZIMFrame::From(iPlane);
  const std::optional<ZIMMathInterval> turn = TurnAround(iMajor * iStartAngle, iMajor * iEndAngle, iMajor * ZIM2PI);
  // Nothing is made in the factory until every check has passed, so a refusal leaves no object
  // behind.
  if (!AreUsableRadii(iMajor, iMinor) || !frame.IsValid() || !turn) return nullptr;
  Conic* conic =
      ioFactory.Make<Conic>(ZIMConic::Definition{frame, iMajor, iMinor, ZIMCrvLimits(turn->low, turn->high)});
  // The constructor has set the range to the whole turn, and this narrows it to the part asked
  // for. With radius 2 and angles 0 to π, the range is 0 to 2π within a turn 4π long.
  conic->SetLimits(ZIMCrvLimits(iMajor * iStartAngle, iMajor * iEndAngle));
  return conic;
}

}  // namespace

ZIMCircle* ZIMGeoFactory::CreateCircle(double iRadius, const ZIMMathPlane& iPlane, double iStartAngle,
                                       double iEndAngle) {
  return CreateConic<ZIMCircle>(*this, iRadius, iRadius, iPlane, iStartAngle, iEndAngle);
}

ZIMEllipse* ZIMGeoFactory::CreateEllipse(double iMajorRadius, double iMinorRadius, const ZIMMathPlane& iPlane,
                                         double iStartAngle, double iEndAngle) {
  return CreateConic<ZIMEllipse>(*this, iMajorRadius, iMinorRadius, iPlane, iStartAngle, iEndAngle);
}

ZIMConic::ZIMConic(ZIMGeoFactory* iFactory) : ZIMCurve(iFactory), _Angles(ZIMGetAngleTable(iFactory)) {}

ZIMConic::ZIMConic(ZIMGeoFactory* iFactory, const Definition& iDefinition)
    : ZIMCurve(iFactory),
      _Frame(iDefinition.frame),
      _MajorRadius(iDefinition.majorRadius),
      _MinorRadius(iDefinition.minorRadius),
      _Turn(iDefinition.turn),
      _Angles(ZIMGetAngleTable(iFactory)) {
  SetRange(_Turn.GetLowValue(), _Turn.GetHighValue());
}

ZIMCrvLimits ZIMConic::GetMaxLimits() const { return CreateLimits(_Turn.GetLowValue(), _Turn.GetHighValue()); }

ZIMCrvEvalLocal ZIMConic::EvalAt(double iValue, int iOrder) const {
  const double angle = iValue / _MajorRadius;
  const auto [cosine, sine] = _Angles ? _Angles->Of(angle) : ZIMCosSinOf(angle);
  const ZIMMathVector radial = _Frame.x * (_MajorRadius * cosine) + _Frame.y * (_MinorRadius * sine);
  ZIMCrvEvalLocal local{_Frame.origin + radial};
  if (iOrder < 1) return local;
  local.first = _Frame.y * (_MinorRadius / _MajorRadius * cosine) - _Frame.x * sine;
  if (iOrder < 2) return local;
  // Differentiating twice gives the radial vector times this factor, so the higher derivatives
  // reuse the lower ones. On a circle of radius 2 it is -0.25, and the second derivative has
  // length 0.5.
  const double bend = -1 / (_MajorRadius * _MajorRadius);
  local.second = radial * bend;
  if (iOrder > 2) local.third = local.first * bend;
  return local;
}

ZIMMathBox ZIMConic::GetBox(const ZIMCrvLimits& iLimits) const {
  if (iLimits.IsEmpty()) return {};
  ZIMMathPoint low = _Frame.origin;
  ZIMMathPoint high = _Frame.origin;
  const ZIMAngleSpan span(iLimits.GetLowValue() / _MajorRadius, iLimits.GetHighValue() / _MajorRadius);
  for (int axis = 0; axis < 3; ++axis) {
    // The ends alone would not bound an arc: half a turn from the first direction starts and ends
    // at 0 along the second, yet reaches the minor radius between.
    const ZIMMathInterval range = SinusoidRange(_MajorRadius * _Frame.x[axis], _MinorRadius * _Frame.y[axis], span);
    low[axis] += range.low;
    high[axis] += range.high;
  }
  return {low, high};
}

std::optional<ZIMMathCircle> ZIMConic::GetMathCircle() const {
  if (_MajorRadius != _MinorRadius) return std::nullopt;
  return ZIMMathCircle(GetPlane(), _MajorRadius);
}

void ZIMConic::Write(ZIMQRXStream& ioStream) const {
  _Frame.Write(ioStream);
  ioStream.PutDouble(_MajorRadius);
  ioStream.PutDouble(_MinorRadius);
  WriteCrvLimits(ioStream, _Turn);
  WriteRange(ioStream);
}

void ZIMConic::Read(ZIMQRXStream& ioStream) {
  _Frame = ZIMFrame::Read(ioStream);
  _MajorRadius = ioStream.TakeDouble();
  _MinorRadius = ioStream.TakeDouble();
  _Turn = ReadCrvLimits(ioStream);
  // The turn must have the length that the major radius gives it, 4π for radius 2.
  ZIMQRXStream::Require(AreUsableRadii(_MajorRadius, _MinorRadius) &&
                        IsOneTurn(_Turn.GetLength(), ZIM2PI * _MajorRadius));
  ReadRange(ioStream);
}

bool ZIMConic::HasSamePointsAs(const ZIMConic& iOther) const {
  // Reversing a direction maps the conic onto itself, so either sign will do. A zero component
  // satisfies both flags. Range and turn are not compared.
  bool sameX = true, oppositeX = true, sameY = true, oppositeY = true, sameCentre = true;
  for (int axis = 0; axis < 3; ++axis) {
    sameCentre = sameCentre && _Frame.origin[axis] == iOther._Frame.origin[axis];
    sameX = sameX && _Frame.x[axis] == iOther._Frame.x[axis];
    oppositeX = oppositeX && _Frame.x[axis] == -iOther._Frame.x[axis];
    sameY = sameY && _Frame.y[axis] == iOther._Frame.y[axis];
    oppositeY = oppositeY && _Frame.y[axis] == -iOther._Frame.y[axis];
  }
  return GetGeometricType() == iOther.GetGeometricType() && sameCentre && (sameX || oppositeX) &&
         (sameY || oppositeY) && _MajorRadius == iOther._MajorRadius && _MinorRadius == iOther._MinorRadius;
}

bool ZIMConic::HasSameDefinition(const ZIMCurve& iOther) const {
  // The cast is unchecked, so the caller must pass a conic.
  const auto& other = static_cast<const ZIMConic&>(iOther);
  return _Frame.IsSameAs(other._Frame) && IsSameNumber(_MajorRadius, other._MajorRadius) &&
         IsSameNumber(_MinorRadius, other._MinorRadius);
}

double ZIMCircle::GetLength(const ZIMCrvParam& iA, const ZIMCrvParam& iB) const { return std::abs(iB - iA); }

ZIMGeometry* ZIMCircle::Duplicate(const ZIMImages&) const {
  // A new conic starts with its whole turn as range, so the range is carried over separately.
  return WithSameRange(GetFactory()->Make<ZIMCircle>(GetDefinition()));
}

void ZIMCircle::Read(ZIMQRXStream& ioStream) {
  ZIMConic::Read(ioStream);
  // Exact, without the slack that the base allows, since the length takes the parameter for arc
  // length.
  ZIMQRXStream::Require(GetMajorRadius() == GetMinorRadius());
}

ZIMGeometry* ZIMEllipse::Duplicate(const ZIMImages&) const {
  return WithSameRange(GetFactory()->Make<ZIMEllipse>(GetDefinition()));
}
