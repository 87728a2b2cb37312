#pragma once

#include <optional>

#include "geometry/ZIMPCurve.h"
#include "geometry/shape_numerics.h"

/// A circle in (u, v). Unless it was given limits and a sense, it turns counter-clockwise and its parameter is
/// radius × angle. The maximal limits are one turn, centred on the range created.
class ZIMPCircle final : public ZIMPCurve {
 public:
  static constexpr ZIMGeometricType kType = kPCircleType;

  /// The counter-clockwise angle at the parameter t is phase + rate × t.
  struct Definition {
    ZIMSurParam center{};
    double radius = 1;
    double phase = 0;
    double rate = 1;
    ZIMCrvLimits turn{};
  };

  explicit ZIMPCircle(ZIMGeoFactory* iFactory) : ZIMPCurve(iFactory) {}
  ZIMPCircle(ZIMGeoFactory* iFactory, ZIMSurface* iSurface, const Definition& iDefinition);

  double GetRadius() const { return _Circle.radius; }
  ZIMSurParam GetCenter() const { return _Circle.center; }
  /// The counter-clockwise angle at the parameter 0, and its change per unit of parameter.
  double GetPhase() const { return _Circle.phase; }
  double GetRate() const { return _Circle.rate; }
  /// +1 when it turns counter-clockwise, else -1.
  short GetSense() const { return _Circle.rate > 0 ? 1 : -1; }
  /// The angles of the current limits, measured in its own sense, so that the start is the smaller.
  double GetStartAngle() const { return GetSense() * AngleAt(GetStartLimit().GetValue()); }
  double GetEndAngle() const { return GetSense() * AngleAt(GetEndLimit().GetValue()); }

  ZIMCrvLimits GetMaxLimits() const override;
  ZIMPCrvEvalLocal EvalUVAt(double iValue, int iOrder) const override;
  /// On a plane itself, GetBoxOnPlane; on another frozen surface, the box is taken from one kept for a p-circle of the
  /// same definition and stretch there.
  ZIMMathBox GetBox(const ZIMCrvLimits& iLimits) const override;
  /// On a plane itself, the exact box of the stretch, in closed form, within the box of pieces; none on another
  /// surface.
  std::optional<ZIMMathBox> GetBoxOnPlane(const ZIMCrvLimits& iLimits) const;
  ZIMSurLimits GetUVBox(const ZIMCrvLimits& iLimits) const override;
  ZIMPCurve* CreateCopyOn(ZIMSurface* iSurface) const override;
  std::optional<ZIMMathCircle> GetMathCircle() const override;
  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
  void Write(ZIMQRXStream& ioStream) const override;
  void Read(ZIMQRXStream& ioStream) override;

 private:
  double AngleAt(double iValue) const { return _Circle.phase + _Circle.rate * iValue; }
  bool HasSameDefinition(const ZIMCurve& iOther) const override;
  /// Takes the definition, and what is worked out from it once.
  void SetDefinition(const Definition& iDefinition);

  Definition _Circle;
  /// u and v about the centre, as sinusoids of the angle.
  ZIMSinusoid _AlongU{};
  ZIMSinusoid _AlongV{};
  /// Points and boxes are mostly asked at a few angles by turns: the ends of an arc, or two places on it.
  mutable ZIMAngleMemo _Angles;
  mutable ZIMAngleMemo _BoxEnds;
  /// On a plane itself, the circle in space, worked out once: the plane's frame and the definition do not change.
  mutable std::optional<ZIMMathCircle> _CircleOnPlane;
};
