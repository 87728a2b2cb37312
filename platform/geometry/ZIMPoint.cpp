// The simple points: by coordinates, on a surface and on a curve.

#include <cmath>

#include "geometry/ZIMCartesianPoint.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPointOnCurve.h"
#include "geometry/ZIMPointOnSurface.h"
#include "geometry/ZIMQRXStream.h"
#include "geometry/ZIMSurface.h"

ZIM_STREAMABLE(ZIMCartesianPoint);
ZIM_STREAMABLE(ZIMPointOnSurface);
ZIM_STREAMABLE(ZIMPointOnCurve);

ZIMCartesianPoint* ZIMGeoFactory::CreateCartesianPoint(const ZIMMathPoint& iPosition) {
  // Infinite or NaN coordinates give null instead of a point.
  return iPosition.IsFinite() ? Make<ZIMCartesianPoint>(iPosition) : nullptr;
}

ZIMMathPoint ZIMCartesianPoint::GetMathPoint() const { return _Position; }

// The position is held by value and links to no other geometry, so the images are not needed.
ZIMGeometry* ZIMCartesianPoint::Duplicate(const ZIMImages&) const {
  return GetFactory()->Make<ZIMCartesianPoint>(_Position);
}

void ZIMCartesianPoint::Write(ZIMQRXStream& ioStream) const { ioStream.PutPoint(_Position); }

void ZIMCartesianPoint::Read(ZIMQRXStream& ioStream) { _Position = ioStream.TakePoint(); }

ZIMPointOnSurface* ZIMGeoFactory::CreatePointOnSurface(ZIMSurface* iSurface, const ZIMSurParam& iParam) {
  // One test covers both: an infinite or NaN parameter makes the sum infinite or NaN, even for
  // opposite infinities. Finite values whose sum overflows, such as 1e308 and 1e308, are refused
  // too. Whether the place lies within the surface's limits is not checked here.
  if (!iSurface || !std::isfinite(iParam.GetParamU() + iParam.GetParamV())) return nullptr;
  return Make<ZIMPointOnSurface>(iSurface, iParam);
}

// Evaluated at each call and not stored, so the point follows its surface when that changes shape.
ZIMMathPoint ZIMPointOnSurface::GetMathPoint() const { return _Surface->EvalPoint(_Param); }

void ZIMPointOnSurface::VisitUsed(const ZIMGeometryVisitor& iVisit) const { iVisit(_Surface); }

ZIMGeometry* ZIMPointOnSurface::Duplicate(const ZIMImages& iImages) const {
  // The copy lies on the image of the surface, at the same (u, v).
  return GetFactory()->Make<ZIMPointOnSurface>(iImages(_Surface), _Param);
}

void ZIMPointOnSurface::Write(ZIMQRXStream& ioStream) const {
  ioStream.WriteLink(_Surface);
  ioStream.PutDouble(_Param.GetParamU());
  ioStream.PutDouble(_Param.GetParamV());
}

void ZIMPointOnSurface::Read(ZIMQRXStream& ioStream) {
  _Surface = ioStream.ReadLink<ZIMSurface>();
  // The braces fix the order, u before v, as written; a plain function call would not guarantee
  // it.
  _Param = ZIMSurParam{ioStream.TakeDouble(), ioStream.TakeDouble()};
}

ZIMPointOnCurve* ZIMGeoFactory::CreatePointOnCurve(ZIMCurve* iCurve, const ZIMCrvParam& iParam) {
  // The null test comes first and guards the rest. The value is not compared with the curve's
  // limits here.
  return iCurve && std::isfinite(iParam.GetValue()) ? Make<ZIMPointOnCurve>(iCurve, iParam.GetValue()) : nullptr;
}

// The point keeps a bare number, and the curve makes a parameter of its own from it on request.
ZIMCrvParam ZIMPointOnCurve::GetParam() const { return _Curve->CreateParam(_Value); }

ZIMMathPoint ZIMPointOnCurve::GetMathPoint() const { return _Curve->EvalPoint(_Value); }

// Reports the curve as used by this point, the one link it holds.
void ZIMPointOnCurve::VisitUsed(const ZIMGeometryVisitor& iVisit) const { iVisit(_Curve); }

ZIMGeometry* ZIMPointOnCurve::Duplicate(const ZIMImages& iImages) const {
  return GetFactory()->Make<ZIMPointOnCurve>(iImages(_Curve), _Value);
}

void ZIMPointOnCurve::Write(ZIMQRXStream& ioStream) const {
  ioStream.WriteLink(_Curve);
  ioStream.PutDouble(_Value);
}

// The link comes before the value, in the same order as in Write; the two must change together.
void ZIMPointOnCurve::Read(ZIMQRXStream& ioStream) {
  _Curve = ioStream.ReadLink<ZIMCurve>();
  _Value = ioStream.TakeDouble();
}
