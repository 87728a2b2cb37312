#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/ZIMFrame.h"
#include "geometry/ZIMSurface.h"
#include "geometry/shape_numerics.h"
#include "math/ZIMMathAxis.h"

/// What the cylinder, the cone, the sphere and the torus share: a line or a circle turned about an axis. With a the
/// angle u / GetAngleScale(), the point is origin + radius(v) (cos a x + sin a y) + height(v) z in the surface's frame.
/// It is not a kind of its own: reach it with ZIMRevolvedSurface::From.
class ZIMRevolvedSurface : public ZIMSurface {
 public:
  /// The curve that is turned, in a half plane through the axis; v is its arc length. A line passes through
  /// (radius, 0) at v = 0, leaning by halfAngle from the axis. A circle has its centre there, and starts outwards.
  struct Meridian {
    double radius = 1;
    double halfAngle = 0;
    double circleRadius = 0;  ///< 0 for a line.
  };
  struct Definition {
    ZIMFrame frame{};
    Meridian meridian{};
    ZIMSurLimits maxLimits{};
  };

  /// The kinds of the four: a surface of revolution is one of them itself, where ZIMCast would answer for any surface.
  static constexpr ZIMKindSet kKinds =
      ZIMKindBit(kCylinderType) | ZIMKindBit(kConeType) | ZIMKindBit(kSphereType) | ZIMKindBit(kTorusType);

  /// The basic surface of iSurface if it is one of the four, else null.
  static const ZIMRevolvedSurface* From(const ZIMSurface* iSurface);

  /// The axis system given at creation; the third direction is the axis.
  ZIMMathAxis GetAxes() const;
  /// +1 when u turns from the first direction of the axes towards the second, else -1.
  short GetSense() const { return _Frame.GetSense(); }
  /// The bits of all that its points, derivatives, inversions, periods and closure are worked out from: its kind,
  /// frame, meridian, and current and maximal limits. Two surfaces with the same give the same answers, to the last
  /// bit.
  using DefinitionBits = std::array<std::uint64_t, 27>;
  DefinitionBits GetDefinitionBits() const;
  /// The axes with the sense taken in: u always turns from x towards y.
  const ZIMFrame& GetFrame() const { return _Frame; }
  const Meridian& GetMeridian() const { return _Meridian; }
  /// u is this length × the angle about the axis.
  double GetAngleScale() const { return _Meridian.radius + _Meridian.circleRadius; }
  /// The distance from the axis at v, negative beyond the axis; and the height along it.
  double GetRadiusAt(double iV) const { return EvalMeridian(iV).radius; }
  double GetHeightAt(double iV) const { return EvalMeridian(iV).height; }
  /// The unit direction from the axis towards the meridian at u, as the evaluation takes it, to the last bit.
  ZIMMathVector GetRadialAt(double iU) const { return RadialAt(iU); }

  ZIMSurLimits GetMaxLimits() const override { return _MaxLimits; }
  bool IsClosedInU() const override;
  bool IsClosedInV() const override;
  double GetPeriodU() const override;
  double GetPeriodV() const override;
  ZIMSurEvalLocal EvalAt(double iU, double iV, int iOrder) const override;
  /// The derivatives of EvalAt of total order up to iOrder, 3 at most, each handed to iTake(i, j, derivative) as it is
  /// worked out; EvalAt is made of them, and a caller that wants a few takes them without the room for all ten.
  template <class Take>
  void EvalDerivs(double iU, double iV, int iOrder, const Take& iTake) const;
  /// The point of EvalAt alone, to the last bit, without the derivatives.
  ZIMMathPoint EvalPointAt(double iU, double iV) const;
  std::optional<ZIMMathDirection> EvalNormal(const ZIMSurParam& iParam) const override;
  std::vector<ZIMSurParam> GetParams(const ZIMMathPoint& iPoint) const override;
  std::optional<ZIMSurParam> InvertNear(const ZIMMathPoint& iPoint, const ZIMSurParam& iNear) const override;
  ZIMSurface* GetCanonicalSurface() const override { return GetBasicSurface(); }
  ZIMIsoDirection GetCircularDirections() const override;
  std::optional<ZIMMathCircle> GetIsoCircle(ZIMIsoDirection iDirection, const ZIMSurParam& iParam) const override;
  std::optional<ZIMMathLine> GetIsoLine(ZIMIsoDirection iDirection, const ZIMSurParam& iParam) const override;
  ZIMMathBox GetBox(const ZIMSurLimits& iLimits) const override;
  void Write(ZIMQRXStream& ioStream) const override;
  void Read(ZIMQRXStream& ioStream) override;

 protected:
  explicit ZIMRevolvedSurface(ZIMGeoFactory* iFactory) : ZIMSurface(iFactory) {}
  ZIMRevolvedSurface(ZIMGeoFactory* iFactory, const Definition& iDefinition);

  Definition GetDefinition() const { return {_Frame, _Meridian, _MaxLimits}; }

 private:
  /// A place on the meridian, and the unit tangent there.
  struct MeridianPoint {
    double radius, height;
    double radiusRate, heightRate;
  };

  /// Tells of the reshaping, then takes the definition.
  void SetDefinition(const Definition& iDefinition);
  /// Takes the definition, telling of no reshaping: a surface being made changes nothing that was read before it.
  void Define(const Definition& iDefinition);
  bool HasCircularMeridian() const { return _Meridian.circleRadius > 0; }
  MeridianPoint EvalMeridian(double iV) const {
    if (!HasCircularMeridian())
      return {_Meridian.radius + iV * _SinHalfAngle, iV * _CosHalfAngle, _SinHalfAngle, _CosHalfAngle};
    const auto [cosine, sine] = _Along.Of(iV / _Meridian.circleRadius);
    return {_Meridian.radius + _Meridian.circleRadius * cosine, _Meridian.circleRadius * sine, -sine, cosine};
  }
  /// Where the point lies from the origin, along the radial direction at its angle and at a place on the meridian.
  ZIMMathVector OffsetOf(const ZIMMathVector& iRadial, const MeridianPoint& iAt) const {
    return _Frame.origin.AsVector() + iRadial * iAt.radius + _Frame.z * iAt.height;
  }
  ZIMMathVector RadialAt(double iU) const {
    const auto [cosine, sine] = _Around.Of(iU / GetAngleScale());
    return _Frame.x * cosine + _Frame.y * sine;
  }
  bool HasSameDefinition(const ZIMSurface& iOther) const override;

  ZIMFrame _Frame;
  Meridian _Meridian;
  ZIMSurLimits _MaxLimits;
  double _SinHalfAngle = 0;
  double _CosHalfAngle = 1;
  double _AxisSide = 1;  // -1 on the inner part of a torus that crosses its axis, where the radius is negative
  // The last angles around the axis and along the meridian, with their cosines and sines: the surface is evaluated
  // again and again along its parallels or meridians. They hang on nothing but the angle. The factory serves one
  // thread at a time.
  mutable ZIMAngleMemo _Around;
  mutable ZIMAngleMemo _Along;
  // A coordinate of the radial direction, as the angle around the axis turns: the box follows it.
  std::array<ZIMSinusoid, 3> _Radials{};
  // The ends of the ranges of the last boxes: a curve's box is made of the boxes of its pieces, end to end.
  mutable ZIMAngleMemo _BoxAround;
  mutable ZIMAngleMemo _BoxAlong;
};

template <class Take>
[[gnu::always_inline]] inline void ZIMRevolvedSurface::EvalDerivs(double iU, double iV, int iOrder,
                                                                  const Take& iTake) const {
  const auto [cosine, sine] = _Around.Of(iU / GetAngleScale());
  const ZIMMathVector radial = _Frame.x * cosine + _Frame.y * sine;
  const MeridianPoint at = EvalMeridian(iV);
  iTake(0, 0, OffsetOf(radial, at));
  if (iOrder < 1) return;

  const double turnRate = 1 / GetAngleScale();
  const ZIMMathVector radialRate = (_Frame.y * cosine - _Frame.x * sine) * turnRate;
  const ZIMMathVector derivU = radialRate * at.radius;
  const ZIMMathVector derivV = radial * at.radiusRate + _Frame.z * at.heightRate;
  iTake(1, 0, derivU);
  iTake(0, 1, derivV);
  if (iOrder < 2) return;

  const double turnBend = -turnRate * turnRate;
  const double curvature = HasCircularMeridian() ? 1 / _Meridian.circleRadius : 0;
  const double radiusBend = -curvature * at.heightRate;
  iTake(2, 0, radial * (turnBend * at.radius));
  iTake(1, 1, radialRate * at.radiusRate);
  iTake(0, 2, radial * radiusBend + _Frame.z * (curvature * at.radiusRate));
  if (iOrder < 3) return;

  iTake(3, 0, derivU * turnBend);
  iTake(2, 1, radial * (turnBend * at.radiusRate));
  iTake(1, 2, radialRate * radiusBend);
  iTake(0, 3, derivV * (-curvature * curvature));
}
