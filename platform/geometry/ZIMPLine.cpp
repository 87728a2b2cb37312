#include "geometry/ZIMPLine.h"

#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geometry/kept_spans.h"
#include "geometry/shape_streaming.h"

ZIM_STREAMABLE(ZIMPLine);

namespace {

/// From start to end, with a coordinate that moves by rounding only held constant; nothing when degenerate.
std::optional<ZIMMathVector2D> ChordOf(const ZIMSurParam& iStart, const ZIMSurParam& iEnd) {
  ZIMMathVector2D chord = iEnd - iStart;
  for (int coordinate : {0, 1}) {
    if (!IsBounded(iStart[coordinate]) || !IsBounded(iEnd[coordinate])) return std::nullopt;
    if (std::abs(chord[coordinate]) <= kShapeRounding) chord[coordinate] = 0;
  }
  return chord == ZIMMathVector2D() ? std::nullopt : std::optional(chord);
}

/// The surfaces of revolution whose meridians are lines, and those whose meridians are circles.
constexpr ZIMKindSet kRuledRevolvedKinds = ZIMKindBit(kCylinderType) | ZIMKindBit(kConeType);
constexpr ZIMKindSet kRoundRevolvedKinds = ZIMKindBit(kSphereType) | ZIMKindBit(kTorusType);

bool RunsAlongRuling(ZIMIsoDirection iDirection, const ZIMSurface& iBasic) {
  return iDirection == ZIMIsoDirection::kConstantU && iBasic.IsOfAnyKind(kRuledRevolvedKinds);
}

}  // namespace

ZIMPLine* ZIMGeoFactory::CreatePLine(const ZIMSurParam& iStart, const ZIMSurParam& iEnd, ZIMSurface* iSurface) {
  const std::optional<ZIMMathVector2D> chord = ChordOf(iStart, iEnd);
  if (!iSurface || !chord) return nullptr;
  const ZIMMathVector2D direction = chord->Normalized();
  const double low = Dot(iStart - ZIMSurParam(), direction);
  const double high = Dot(iEnd - ZIMSurParam(), direction);
  if (!IsBounded(low) || !IsBounded(high) || !(low < high)) return nullptr;
  return Make<ZIMPLine>(iSurface, iStart - direction * low, direction, low, high);
}

ZIMPLine* ZIMGeoFactory::CreatePLine(const ZIMSurParam& iStart, const ZIMSurParam& iEnd, ZIMSurface* iSurface,
                                     const ZIMCrvLimits& iLimits) {
  const std::optional<ZIMMathVector2D> chord = ChordOf(iStart, iEnd);
  const double low = iLimits.GetLowValue();
  const double high = iLimits.GetHighValue();
  if (!iSurface || !chord || !(iLimits.GetLength() > kShapeRounding) || !IsBounded(low) || !IsBounded(high))
    return nullptr;
  const ZIMMathVector2D velocity = *chord / (high - low);
  return Make<ZIMPLine>(iSurface, iStart - velocity * low, velocity, low, high);
}

ZIMPLine::ZIMPLine(ZIMGeoFactory* iFactory, ZIMSurface* iSurface, const ZIMSurParam& iOrigin,
                   const ZIMMathVector2D& iVelocity, double iLow, double iHigh)
    : ZIMPCurve(iFactory, iSurface), _Origin(iOrigin), _Velocity(iVelocity), _Created(iLow, iHigh) {
  SetRange(iLow, iHigh);
}

ZIMIsoDirection ZIMPLine::GetIsoDirection() const {
  if (_Velocity[0] == 0) return ZIMIsoDirection::kConstantU;
  return _Velocity[1] == 0 ? ZIMIsoDirection::kConstantV : ZIMIsoDirection::kNotIso;
}

ZIMCrvLimits ZIMPLine::GetMaxLimits() const {
  const ZIMSurLimits domain = _Surface->GetMaxLimits();
  double low = -kShapeInfinite;
  double high = kShapeInfinite;
  for (int coordinate : {0, 1}) {
    if (_Velocity[coordinate] == 0) continue;
    const double atLow = (domain.GetLow()[coordinate] - _Origin[coordinate]) / _Velocity[coordinate];
    const double atHigh = (domain.GetHigh()[coordinate] - _Origin[coordinate]) / _Velocity[coordinate];
    low = std::max(low, std::min(atLow, atHigh));
    high = std::min(high, std::max(atLow, atHigh));
  }
  ZIMCrvLimits limits = CreateLimits(_Created.GetLowValue(), _Created.GetHighValue());
  if (low <= high) limits.AddInside(CreateLimits(low, high));
  return limits;
}

ZIMPCrvEvalLocal ZIMPLine::EvalUVAt(double iValue, int iOrder) const {
  return {_Origin + _Velocity * iValue, iOrder > 0 ? _Velocity : ZIMMathVector2D()};
}

ZIMCrvEvalLocal ZIMPLine::EvalAt(double iValue, int iOrder) const {
  const ZIMPlane* plane = ZIMCast<ZIMPlane>(_Surface);
  if (!plane) return ZIMPCurve::EvalAt(iValue, iOrder);
  // The chain rule with the plane's derivatives, worked term by term as for any surface, so that every bit agrees: the
  // plane's higher derivatives and the line's are zeros.
  const ZIMFrame& frame = plane->GetFrame();
  const ZIMPCrvEvalLocal uv = ZIMPLine::EvalUVAt(iValue, iOrder);
  ZIMCrvEvalLocal local{ZIMMathPoint() + (frame.origin.AsVector() + frame.x * uv.param[0] + frame.y * uv.param[1])};
  if (iOrder < 1) return local;
  const auto along = [&frame](const ZIMMathVector2D& iVector) { return frame.x * iVector[0] + frame.y * iVector[1]; };
  const ZIMMathVector zero;
  const double du = uv.first[0];
  const double dv = uv.first[1];
  // Any derivative of the plane of order two or more, differentiated once more along the line.
  const ZIMMathVector rate = zero * du + zero * dv;
  local.first = along(uv.first);
  if (iOrder < 2) return local;
  local.second = rate * du + rate * dv + along(uv.second);
  if (iOrder < 3) return local;
  local.third = rate * (du * du) + rate * (2 * du * dv) + rate * (dv * dv) +
                (rate * uv.second[0] + rate * uv.second[1]) * 3 + along(uv.third);
  return local;
}

ZIMMathPoint ZIMPLine::EvalPointAt(double iValue) const {
  // As EvalAt works the point out, on a plane and through ZIMPCurve::EvalAt elsewhere.
  const ZIMSurParam uv = ZIMPLine::EvalUVAt(iValue, 0).param;
  const ZIMPlane* plane = ZIMCast<ZIMPlane>(_Surface);
  if (!plane) return _Surface->EvalPoint(uv);
  const ZIMFrame& frame = plane->GetFrame();
  return ZIMMathPoint() + (frame.origin.AsVector() + frame.x * uv[0] + frame.y * uv[1]);
}

ZIMMathVector ZIMPLine::EvalFirstAt(double iValue) const {
  // As EvalAt works the first derivative out: on a plane the image of the velocity in the plane's frame.
  const ZIMPlane* plane = ZIMCast<ZIMPlane>(_Surface);
  if (!plane) return ZIMPCurve::EvalAt(iValue, 1).first;
  const ZIMFrame& frame = plane->GetFrame();
  return frame.x * _Velocity[0] + frame.y * _Velocity[1];
}

ZIMSurLimits ZIMPLine::GetUVBox(const ZIMCrvLimits& iLimits) const {
  if (iLimits.IsEmpty()) return {};
  return {EvalSurParam(iLimits.GetLow()), EvalSurParam(iLimits.GetHigh())};
}

bool ZIMPLine::IsKeptSince(ZIMShapeMoment& ioMoment) const {
  if (ZIMShapeEdits::IsReshapedSince(this, ioMoment) || IsSurfaceRelinkedSince(*_Surface, ioMoment)) return false;
  ZIMShapeEdits::Renew(this, ioMoment);
  return true;
}

bool ZIMPLine::IsRuledMeridian() const { return RunsAlongRuling(GetIsoDirection(), *_Surface->GetBasicSurface()); }

std::optional<ZIMMathLine> ZIMPLine::GetMathLine() const {
  if (_LineOnPlane) return _LineOnPlane;
  if (_Surface->IsATypeOf(kPlaneType)) {
    const ZIMCrvEvalLocal local = EvalAt(0, 1);
    return _LineOnPlane = ZIMMathLine(local.point, local.first);
  }
  // On a surface of revolution only the meridians of a cylinder or a cone are straight, whatever its definition.
  const ZIMSurface* basic = _Surface->GetBasicSurface();
  const bool isRuledMeridian = RunsAlongRuling(GetIsoDirection(), *basic);
  if (basic->IsOfAnyKind(kRuledRevolvedKinds | kRoundRevolvedKinds) && !isRuledMeridian) return std::nullopt;
  if (_KeptLine && IsKeptSince(_KeptLine->moment)) return _KeptLine->form;
  KeptForm<ZIMMathLine> kept{ZIMShapeEdits::Now(this), std::nullopt};
  // A cylinder or a cone is made and read only with a straight meridian, which the surfaces derived from it take their
  // iso-lines from: its iso-line there would only tell again that the line is straight.
  const bool isStraight = basic->IsATypeOf(kPlaneType) || isRuledMeridian ||
                          (IsIsoParametric() && _Surface->GetIsoLine(GetIsoDirection(), _Origin));
  if (isStraight) {
    const ZIMCrvEvalLocal local = EvalAt(0, 1);
    kept.form = ZIMMathLine(local.point, local.first);
  }
  _KeptLine = kept;
  return kept.form;
}

std::optional<ZIMMathCircle> ZIMPLine::GetMathCircle() const {
  // The sections of a spline are circles only as far as it was fitted, and are not travelled evenly.
  if (!IsIsoParametric() || !_Surface->GetCanonicalSurface()) return std::nullopt;
  // Nor is a meridian of a cylinder or a cone ever a circle.
  if (GetIsoDirection() == ZIMIsoDirection::kConstantU && _Surface->GetBasicSurface()->IsOfAnyKind(kRuledRevolvedKinds))
    return std::nullopt;
  // The iso-circles of a surface of revolution, and of the surfaces derived from one, are read from its definition
  // alone, which new limits leave as they are: only a reshaping moves the circle.
  if (_KeptCircle && !ZIMShapeEdits::IsReshapedSince(this, _KeptCircle->moment)) {
    ZIMShapeEdits::Renew(this, _KeptCircle->moment);
    return _KeptCircle->form;
  }
  KeptForm<ZIMMathCircle> kept{ZIMShapeEdits::Now(this), _Surface->GetIsoCircle(GetIsoDirection(), _Origin)};
  if (kept.form && !(_Velocity[0] + _Velocity[1] > 0)) {
    const ZIMMathPlane& plane = kept.form->GetPlane();
    kept.form = ZIMMathCircle({plane.GetOrigin(), plane.GetFirstDirection(), -plane.GetSecondDirection()},
                              kept.form->GetRadius());
  }
  _KeptCircle = kept;
  return kept.form;
}

ZIMPCurve* ZIMPLine::CreateCopyOn(ZIMSurface* iSurface) const {
  if (!iSurface) return nullptr;
  ZIMCrvLimits range = _Created;
  range.AddInside(GetLimits());
  return WithSameRange(
      GetFactory()->Make<ZIMPLine>(iSurface, _Origin, _Velocity, range.GetLowValue(), range.GetHighValue()));
}

ZIMGeometry* ZIMPLine::Duplicate(const ZIMImages& iImages) const { return CreateCopyOn(iImages(_Surface)); }

void ZIMPLine::Write(ZIMQRXStream& ioStream) const {
  ioStream.WriteLink(_Surface);
  WriteSurParam(ioStream, _Origin);
  WriteSurParam(ioStream, ZIMSurParam() + _Velocity);
  WriteCrvLimits(ioStream, _Created);
  WriteRange(ioStream);
}

void ZIMPLine::Read(ZIMQRXStream& ioStream) {
  _Surface = ioStream.ReadLink<ZIMSurface>();
  _Origin = ReadSurParam(ioStream);
  _Velocity = ReadSurParam(ioStream) - ZIMSurParam();
  _Created = ReadCrvLimits(ioStream);
  _LineOnPlane.reset();
  _KeptLine.reset();
  _KeptCircle.reset();
  ZIMQRXStream::Require(_Velocity.SquareNorm() > 0);
  ReadRange(ioStream);
}

bool ZIMPLine::HasSameDefinition(const ZIMCurve& iOther) const {
  const auto& other = static_cast<const ZIMPLine&>(iOther);
  return _Surface->HasSameGeometry(other._Surface) && _Origin.DistanceTo(other._Origin) <= kShapeRounding &&
         (_Velocity - other._Velocity).Norm() <= kShapeRounding;
}
