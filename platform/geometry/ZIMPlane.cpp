/*
 * Gives a plane its parameters through a frame: a point is the origin plus u times x plus v times
 * y, and projecting on x and y inverts that exactly, without iteration. The factory functions
 * check their input and return null for what cannot define a plane; those that take points or a
 * normal end in the one that builds the frame. A new plane starts with its maximal limits as its
 * current ones, while copying and streaming carry the current limits along.
 */
#include "geometry/ZIMPlane.h"

#include "geometry/ZIMGeoFactory.h"
#include "geometry/shape_streaming.h"

ZIM_STREAMABLE(ZIMPlane);

ZIMPlane* ZIMGeoFactory::CreatePlane(const ZIMMathPlane& iPlane) {
  const ZIMFrame frame = ZIMFrame::From(iPlane);
  return frame.IsValid() ? Make<ZIMPlane>(frame) : nullptr;
}

ZIMPlane* ZIMGeoFactory::CreatePlane(const ZIMMathPoint& iOrigin, const ZIMMathVector& iNormal) {
  // A normal too short to give a reliable direction is refused before the plane is built from it.
  if (!IsBounded(iOrigin) || !iNormal.IsFinite() || iNormal.Norm() <= ZIMGetTolerance(this).GetNumericEpsilon())
    return nullptr;
  return CreatePlane(ZIMMathPlane(iOrigin, iNormal));
}

ZIMPlane* ZIMGeoFactory::CreatePlane(const ZIMMathPoint& iOrigin, const ZIMMathPoint& iAlongU,
                                     const ZIMMathPoint& iThird) {
  const ZIMMathVector first = iAlongU - iOrigin;
  const ZIMMathVector second = iThird - iOrigin;
  if (!IsBounded(iOrigin) || !IsUsableLength(first.Norm()) || !IsUsableLength(second.Norm())) return nullptr;
  // Three points almost in a line pass the length tests but give nearly parallel directions, which
  // fix no normal.
  if (first.IsParallel(second, 2 * ZIMGetTolerance(this).GetAngleEpsilon())) return nullptr;
  return CreatePlane(ZIMMathPlane(iOrigin, first, second));
}

ZIMPlane::ZIMPlane(ZIMGeoFactory* iFactory, const ZIMFrame& iFrame) : ZIMSurface(iFactory), _Frame(iFrame) {
  // The class is final, so this virtual call from the constructor reaches the override below.
  _Limits = GetMaxLimits();
}

ZIMSurLimits ZIMPlane::GetMaxLimits() const {
  return {-kShapeInfinite, -kShapeInfinite, kShapeInfinite, kShapeInfinite};
}

ZIMSurEvalLocal ZIMPlane::EvalAt(double iU, double iV, int iOrder) const {
  ZIMSurEvalLocal local;
  local.SetDeriv(0, 0, OffsetAt(iU, iV));
  // The first derivatives are the same everywhere, and higher ones are left as the new local sets
  // them, whatever iOrder asks for.
  if (iOrder > 0) {
    local.SetDeriv(1, 0, _Frame.x);
    local.SetDeriv(0, 1, _Frame.y);
  }
  return local;
}

std::optional<ZIMMathDirection> ZIMPlane::EvalNormal(const ZIMSurParam&) const { return GetNormal(); }

// There is one answer for any point, even off the plane: its foot. The distance is not tested, so
// a caller who needs the point to lie on the plane must check that.
std::vector<ZIMSurParam> ZIMPlane::GetParams(const ZIMMathPoint& iPoint) const { return {Project(iPoint)}; }

std::optional<ZIMSurParam> ZIMPlane::InvertNear(const ZIMMathPoint& iPoint, const ZIMSurParam&) const {
  return Project(iPoint);
}

std::optional<ZIMMathLine> ZIMPlane::GetIsoLine(ZIMIsoDirection iDirection, const ZIMSurParam& iParam) const {
  // The line starts at v = 0 and runs along y, so the distance along it is v itself; the other
  // direction does the same with u.
  if (iDirection == ZIMIsoDirection::kConstantU) return ZIMMathLine(EvalPoint({iParam[0], 0}), _Frame.y);
  if (iDirection == ZIMIsoDirection::kConstantV) return ZIMMathLine(EvalPoint({0, iParam[1]}), _Frame.x);
  return std::nullopt;
}

ZIMMathBox ZIMPlane::GetBox(const ZIMSurLimits& iLimits) const {
  ZIMMathBox box;
  if (iLimits.IsEmpty()) return box;
  // The four corners are enough, since the position is linear in u and in v.
  for (double u : {iLimits.GetLowU(), iLimits.GetHighU()}) {
    for (double v : {iLimits.GetLowV(), iLimits.GetHighV()}) box.AddInside(_Frame.origin + _Frame.x * u + _Frame.y * v);
  }
  return box;
}

ZIMGeometry* ZIMPlane::Duplicate(const ZIMImages&) const {
  return WithSameLimits(GetFactory()->Make<ZIMPlane>(_Frame));
}

void ZIMPlane::Write(ZIMQRXStream& ioStream) const {
  _Frame.Write(ioStream);
  WriteLimits(ioStream);
}

void ZIMPlane::Read(ZIMQRXStream& ioStream) {
  _Frame = ZIMFrame::Read(ioStream);
  // Checked before the limits are read: a frame whose sense is not positive is not accepted from a
  // stream.
  ZIMQRXStream::Require(_Frame.GetSense() > 0);
  ReadLimits(ioStream);
}

bool ZIMPlane::HasSameDefinition(const ZIMSurface& iOther) const {
  // Compares the frames alone, so planes with different current limits can match. The cast needs
  // iOther to be a ZIMPlane.
  return _Frame.IsSameAs(static_cast<const ZIMPlane&>(iOther)._Frame);
}
