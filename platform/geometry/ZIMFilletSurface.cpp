/*
 * Creates, evaluates, copies and streams fillet surfaces on top of ZIMDerivedSurface. The radius
 * is either stored or, when absent, measured from the cross-section at the parameter asked for.
 * GetRadius then goes through GetIsoCircle, which leaves canonical surfaces to the base class and
 * otherwise fits a circle through three evaluated points.
 */
#include "geometry/ZIMFilletSurface.h"

#include <utility>

#include "base/fault_injection.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/shape_streaming.h"

ZIM_STREAMABLE(ZIMFilletSurface);

namespace {

/// The circle that runs through three points in their order, with its first direction towards the first.
std::optional<ZIMMathCircle> CircleThrough(const ZIMMathPoint& iA, const ZIMMathPoint& iB, const ZIMMathPoint& iC) {
  const ZIMMathVector toB = iB - iA;
  const ZIMMathVector toC = iC - iA;
  const ZIMMathVector normal = Cross(toB, toC);
  // The second test is relative to the size of the chord, so it refuses collinear points at any
  // scale. Written as a negated comparison, it refuses NaN too.
  if (!IsUsableLength(toB.Norm()) || !(normal.Norm() > kShapeRounding * toB.SquareNorm())) return std::nullopt;
  // The vector from A to the circumcentre. For A (0,0,0), B (1,1,0) and C (2,0,0), the normal is
  // (0,0,-2) and the result (8,0,0) / 8 = (1,0,0), so the radius is 1.
  const ZIMMathVector toCenter =
      Cross(toC * toB.SquareNorm() - toB * toC.SquareNorm(), normal) / (2 * normal.SquareNorm());
  const ZIMMathVector first = -toCenter.Normalized();
  // The second direction is normal × first, which makes angles grow from A through B to C.
  return ZIMMathCircle({iA + toCenter, first, Cross(normal.Normalized(), first)}, toCenter.Norm());
}

}  // namespace

ZIMFilletSurface* ZIMGeoFactory::CreateFilletSurface(ZIMSurface* iBasic, std::vector<ZIMSurfaceSupport> iSupports,
                                                     std::optional<double> iRadius) {
  if (ZIM_FAULT_ANSWER()) return nullptr;
  if (!ZIMDerivedSurface::CanBeBuiltOn(iBasic, iSupports) || (iRadius && !IsUsableLength(*iRadius))) return nullptr;
  return Make<ZIMFilletSurface>(iBasic, std::move(iSupports), iRadius);
}

ZIMFilletSurface::ZIMFilletSurface(ZIMGeoFactory* iFactory, ZIMSurface* iBasic,
                                   std::vector<ZIMSurfaceSupport> iSupports, std::optional<double> iRadius)
    : ZIMDerivedSurface(iFactory, iBasic, std::move(iSupports)), _Radius(iRadius) {}

ZIMIsoDirection ZIMFilletSurface::GetFilletTangencyIsoParam() const {
  // Tests the basic surface, since the type of this object is the fillet's own.
  return GetBasicSurface()->IsATypeOf(kCylinderType) ? ZIMIsoDirection::kConstantV : ZIMIsoDirection::kConstantU;
}

double ZIMFilletSurface::GetRadius() const { return GetRadius(ZIMSurParam(0.5, 0.5, GetLimits())); }

double ZIMFilletSurface::GetRadius(const ZIMSurParam& iParam) const {
  if (_Radius) return *_Radius;
  const std::optional<ZIMMathCircle> section = GetIsoCircle(GetFilletTangencyIsoParam(), iParam);
  return section ? section->GetRadius() : 0;
}

ZIMIsoDirection ZIMFilletSurface::GetCircularDirections() const {
  return GetCanonicalSurface() ? ZIMDerivedSurface::GetCircularDirections() : ZIMIsoDirection::kConstantU;
}

std::optional<ZIMMathCircle> ZIMFilletSurface::GetIsoCircle(ZIMIsoDirection iDirection,
                                                            const ZIMSurParam& iParam) const {
  // Only the cross-section of a surface with no canonical form needs the fit below.
  if (GetCanonicalSurface() || iDirection != ZIMIsoDirection::kConstantU)
    return ZIMDerivedSurface::GetIsoCircle(iDirection, iParam);
  // Only the u of iParam counts: the ratio picks v across the whole limits, so limits of 2 to 6
  // give v = 2, 4 and 6.
  const auto pointAt = [&](double iRatio) { return EvalPoint({iParam[0], ZIMSurParam(0, iRatio, GetLimits())[1]}); };
  return CircleThrough(pointAt(0), pointAt(0.5), pointAt(1));
}

ZIMGeometry* ZIMFilletSurface::Duplicate(const ZIMImages& iImages) const {
  // The copy refers to the images of the basic surface and supports, and keeps an absent radius
  // absent.
  return GetFactory()->Make<ZIMFilletSurface>(iImages(GetBasicSurface()), GetSupportImages(iImages), _Radius);
}

void ZIMFilletSurface::Write(ZIMQRXStream& ioStream) const {
  ZIMDerivedSurface::Write(ioStream);
  // A 0 in the record stands for a variable fillet; Read turns it back into an absent radius.
  ioStream.PutDouble(_Radius.value_or(0));
}

void ZIMFilletSurface::Read(ZIMQRXStream& ioStream) {
  ZIMDerivedSurface::Read(ioStream);
  const double radius = ioStream.TakeDouble();
  ZIMQRXStream::Require(radius == 0 || IsUsableLength(radius));
  if (radius != 0) _Radius = radius;
}
