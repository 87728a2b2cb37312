#pragma once

#include <optional>

#include "geometry/ZIMPCurve.h"
#include "geometry/shape_edits.h"

/// A straight line in (u, v). Unless it was given limits, its parameter is (u, v) · d, d being its unit direction, so
/// an increasing isoparametric p-line has the varying coordinate as its parameter. Its maximal limits reach those of
/// the surface.
class ZIMPLine final : public ZIMPCurve {
 public:
  static constexpr ZIMGeometricType kType = kPLineType;

  explicit ZIMPLine(ZIMGeoFactory* iFactory) : ZIMPCurve(iFactory) {}
  /// The line iOrigin + t × iVelocity, made for t from iLow to iHigh.
  ZIMPLine(ZIMGeoFactory* iFactory, ZIMSurface* iSurface, const ZIMSurParam& iOrigin, const ZIMMathVector2D& iVelocity,
           double iLow, double iHigh);

  /// Its definition: the point at 0, the step in (u, v) per unit of parameter, and the limits it was made for.
  const ZIMSurParam& GetOrigin() const { return _Origin; }
  const ZIMMathVector2D& GetVelocity() const { return _Velocity; }
  const ZIMCrvLimits& GetCreatedLimits() const { return _Created; }

  ZIMIsoDirection GetIsoDirection() const;
  bool IsIsoParametric() const { return GetIsoDirection() != ZIMIsoDirection::kNotIso; }
  /// Whether it runs along a meridian of a cylinder or a cone, or of a surface derived from one, and so is straight.
  bool IsRuledMeridian() const;

  ZIMCrvLimits GetMaxLimits() const override;
  ZIMPCrvEvalLocal EvalUVAt(double iValue, int iOrder) const override;
  ZIMCrvEvalLocal EvalAt(double iValue, int iOrder) const override;
  ZIMMathPoint EvalPointAt(double iValue) const override;
  ZIMMathVector EvalFirstAt(double iValue) const override;
  ZIMSurLimits GetUVBox(const ZIMCrvLimits& iLimits) const override;
  ZIMPCurve* CreateCopyOn(ZIMSurface* iSurface) const override;
  std::optional<ZIMMathLine> GetMathLine() const override;
  std::optional<ZIMMathCircle> GetMathCircle() const override;
  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
  void Write(ZIMQRXStream& ioStream) const override;
  void Read(ZIMQRXStream& ioStream) override;

 private:
  bool HasSameDefinition(const ZIMCurve& iOther) const override;

  /// A form worked out through a surface that is not a plane, and the moment when it was.
  template <class T>
  struct KeptForm {
    ZIMShapeMoment moment;
    std::optional<T> form;
  };
  /// Whether a line worked out at that moment still holds: the surface has not been reshaped since, nor given new
  /// limits, which the lines of a tabulated cylinder may read past its former end. The moment then moves to now.
  bool IsKeptSince(ZIMShapeMoment& ioMoment) const;

  ZIMSurParam _Origin;
  ZIMMathVector2D _Velocity;
  ZIMCrvLimits _Created;  // stays within the maximal limits even where it leaves the surface
  // Its image on a plane, which neither it nor its plane can change once both are made.
  mutable std::optional<ZIMMathLine> _LineOnPlane;
  // Its image on another surface, as a line or a circle, while the surface keeps its shape and limits.
  mutable std::optional<KeptForm<ZIMMathLine>> _KeptLine;
  mutable std::optional<KeptForm<ZIMMathCircle>> _KeptCircle;
};
