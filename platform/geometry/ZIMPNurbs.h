#pragma once

#include <vector>

#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMSplineCurve.h"

/// A spline in the (u, v) of a surface. Its maximal limits are its knot range; extension continues its end spans, as
/// far as the maximal limits of the surface.
class ZIMPNurbs final : public ZIMPCurve {
 public:
  static constexpr ZIMGeometricType kType = kPNurbsType;

  explicit ZIMPNurbs(ZIMGeoFactory* iFactory) : ZIMPCurve(iFactory) {}
  /// The spline lies in the plane z = 0.
  ZIMPNurbs(ZIMGeoFactory* iFactory, ZIMSurface* iSurface, ZIMSplineCurve iSpline);

  const ZIMKnotVector& GetKnotVector() const { return _Spline.GetKnots(); }
  bool IsRational() const { return _Spline.IsRational(); }

  /// Adds spans that start, or end, at that end of the maximal limits, and widens the current limits over them. No old
  /// point moves: the new spans take up any small gap. Raises when they do not meet the curve. Legal when frozen.
  void Append(bool iAtHighEnd, const ZIMSpline2D& iSpans);
  /// Moves the point of iMoved to iTarget, by a displacement that falls evenly to nothing at iFixed, and refreshes the
  /// edge curves above. Raises when the curve is frozen.
  void Deform(const ZIMCrvParam& iMoved, const ZIMSurParam& iTarget, const ZIMCrvParam& iFixed);

  ZIMCrvLimits GetMaxLimits() const override;
  ZIMPCrvEvalLocal EvalUVAt(double iValue, int iOrder) const override;
  ZIMSurLimits GetUVBox(const ZIMCrvLimits& iLimits) const override;
  ZIMPCurve* CreateCopyOn(ZIMSurface* iSurface) const override;
  std::vector<double> GetUVBreaks(const ZIMCrvLimits& iLimits) const override;
  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
  void Write(ZIMQRXStream& ioStream) const override;
  void Read(ZIMQRXStream& ioStream) override;

 private:
  void GrowMaxLimits(double iLow, double iHigh) override;
  bool HasSameDefinition(const ZIMCurve& iOther) const override;

  ZIMSplineCurve _Spline;
};
