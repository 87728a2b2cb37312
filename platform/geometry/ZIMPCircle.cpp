#include "geometry/ZIMPCircle.h"

#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geometry/shape_streaming.h"

ZIM_STREAMABLE(ZIMPCircle);

ZIMPCircle* ZIMGeoFactory::CreatePCircle(double iRadius, const ZIMSurParam& iCenter, double iStartAngle,
                                         double iEndAngle, ZIMSurface* iSurface) {
  return CreatePCircle(iRadius, iCenter, iStartAngle, iEndAngle, iSurface,
                       ZIMCrvLimits(iRadius * iStartAngle, iRadius * iEndAngle));
}

ZIMPCircle* ZIMGeoFactory::CreatePCircle(double iRadius, const ZIMSurParam& iCenter, double iStartAngle,
                                         double iEndAngle, ZIMSurface* iSurface, const ZIMCrvLimits& iLimits,
                                         short iSense) {
  if (!iSurface || !IsUsableLength(iRadius) || !IsBounded(iCenter[0]) || !IsBounded(iCenter[1])) return nullptr;
  if (!TurnAround(iStartAngle, iEndAngle, ZIM2PI) || iLimits.IsEmpty() || std::abs(iSense) != 1) return nullptr;
  const double rate = (iEndAngle - iStartAngle) / iLimits.GetLength();
  const std::optional<ZIMMathInterval> turn = TurnAround(iLimits.GetLowValue(), iLimits.GetHighValue(), ZIM2PI / rate);
  if (!turn) return nullptr;

  const double phase = iStartAngle - rate * iLimits.GetLowValue();
  ZIMPCircle* circle = Make<ZIMPCircle>(
      iSurface,
      ZIMPCircle::Definition{iCenter, iRadius, iSense * phase, iSense * rate, ZIMCrvLimits(turn->low, turn->high)});
  circle->SetLimits(iLimits);
  return circle;
}

ZIMPCircle::ZIMPCircle(ZIMGeoFactory* iFactory, ZIMSurface* iSurface, const Definition& iDefinition)
    : ZIMPCurve(iFactory, iSurface) {
  SetDefinition(iDefinition);
  SetRange(_Circle.turn.GetLowValue(), _Circle.turn.GetHighValue());
}

void ZIMPCircle::SetDefinition(const Definition& iDefinition) {
  _Circle = iDefinition;
  _AlongU = ZIMSinusoid::Of(_Circle.radius, 0);
  _AlongV = ZIMSinusoid::Of(0, _Circle.radius);
  _Angles = {};
  _BoxEnds = {};
  _CircleOnPlane.reset();
  ZIMAngleTable* const angles = ZIMGetAngleTable(GetFactory());
  _Angles.Share(angles);
  _BoxEnds.Share(angles);
}

ZIMCrvLimits ZIMPCircle::GetMaxLimits() const {
  return CreateLimits(_Circle.turn.GetLowValue(), _Circle.turn.GetHighValue());
}

ZIMPCrvEvalLocal ZIMPCircle::EvalUVAt(double iValue, int iOrder) const {
  const auto [cosine, sine] = _Angles.Of(AngleAt(iValue));
  const ZIMMathVector2D radial(_Circle.radius * cosine, _Circle.radius * sine);
  ZIMPCrvEvalLocal local{_Circle.center + radial};
  if (iOrder > 0) local.first = radial.TurnedLeft() * _Circle.rate;
  if (iOrder > 1) local.second = local.first.TurnedLeft() * _Circle.rate;
  if (iOrder > 2) local.third = local.second.TurnedLeft() * _Circle.rate;
  return local;
}

ZIMSurLimits ZIMPCircle::GetUVBox(const ZIMCrvLimits& iLimits) const {
  if (iLimits.IsEmpty()) return {};
  const auto [from, to] = std::minmax({AngleAt(iLimits.GetLowValue()), AngleAt(iLimits.GetHighValue())});
  const ZIMAngleSpan span(from, to, _BoxEnds);
  const ZIMMathInterval u = _AlongU.Over(span);
  const ZIMMathInterval v = _AlongV.Over(span);
  return {_Circle.center + ZIMMathVector2D(u.low, v.low), _Circle.center + ZIMMathVector2D(u.high, v.high)};
}

std::optional<ZIMMathCircle> ZIMPCircle::GetMathCircle() const {
  if (_CircleOnPlane) return _CircleOnPlane;
  const ZIMPlane* plane = ZIMCast<ZIMPlane>(_Surface->GetBasicSurface());
  if (!plane) return std::nullopt;
  const ZIMFrame& frame = plane->GetFrame();
  const ZIMMathCircle circle({plane->EvalPoint(_Circle.center), frame.x, frame.y * GetSense()}, _Circle.radius);
  if (plane == _Surface) _CircleOnPlane = circle;
  return circle;
}

ZIMPCurve* ZIMPCircle::CreateCopyOn(ZIMSurface* iSurface) const {
  return iSurface ? WithSameRange(GetFactory()->Make<ZIMPCircle>(iSurface, _Circle)) : nullptr;
}

ZIMGeometry* ZIMPCircle::Duplicate(const ZIMImages& iImages) const { return CreateCopyOn(iImages(_Surface)); }

void ZIMPCircle::Write(ZIMQRXStream& ioStream) const {
  ioStream.WriteLink(_Surface);
  WriteSurParam(ioStream, _Circle.center);
  for (double value : {_Circle.radius, _Circle.phase, _Circle.rate}) ioStream.PutDouble(value);
  WriteCrvLimits(ioStream, _Circle.turn);
  WriteRange(ioStream);
}

void ZIMPCircle::Read(ZIMQRXStream& ioStream) {
  _Surface = ioStream.ReadLink<ZIMSurface>();
  SetDefinition({ReadSurParam(ioStream), ReadBounded(ioStream), ReadBounded(ioStream), ReadBounded(ioStream),
                 ReadCrvLimits(ioStream)});
  ZIMQRXStream::Require(IsUsableLength(_Circle.radius) &&
                        IsOneTurn(_Circle.turn.GetLength() * std::abs(_Circle.rate), ZIM2PI));
  ReadRange(ioStream);
}

bool ZIMPCircle::HasSameDefinition(const ZIMCurve& iOther) const {
  const auto& other = static_cast<const ZIMPCircle&>(iOther);
  return _Surface->HasSameGeometry(other._Surface) &&
         _Circle.center.DistanceTo(other._Circle.center) <= kShapeRounding &&
         IsSameNumber(_Circle.radius, other._Circle.radius) && IsSameNumber(_Circle.phase, other._Circle.phase) &&
         IsSameNumber(_Circle.rate, other._Circle.rate);
}
