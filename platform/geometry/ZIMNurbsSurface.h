#pragma once

#include <vector>

#include "geometry/ZIMSplineSurface.h"
#include "geometry/ZIMSurface.h"

/// A spline surface, rational or not. Its maximal limits are its knot ranges; extension continues its end spans, so a
/// rational arc goes on along its circle.
class ZIMNurbsSurface final : public ZIMSurface {
 public:
  static constexpr ZIMGeometricType kType = kNurbsSurfaceType;

  explicit ZIMNurbsSurface(ZIMGeoFactory* iFactory) : ZIMSurface(iFactory) {}
  ZIMNurbsSurface(ZIMGeoFactory* iFactory, ZIMSplineSurface iSpline);

  const ZIMKnotVector& GetKnotVectorU() const { return _Spline.GetKnotsU(); }
  const ZIMKnotVector& GetKnotVectorV() const { return _Spline.GetKnotsV(); }
  bool IsRational() const { return _Spline.IsRational(); }
  /// The knots, poles and weights as they are now.
  ZIMSplineSurfaceData GetDefinition() const { return _Spline.GetDefinition(); }

  /// Adds spans in u that start, or end, at that end of the maximal limits, and widens the current limits over them.
  /// Their knots in v are those of the surface, or those that it had before it was extended in v. No old point moves.
  /// Raises when they do not meet the surface. Legal when frozen.
  void Append(bool iAtHighEnd, const ZIMSplineSurfaceData& iSpans);

  ZIMSurLimits GetMaxLimits() const override;
  ZIMSurEvalLocal EvalAt(double iU, double iV, int iOrder) const override;
  /// The point of EvalAt at order 0, without working out the derivatives.
  ZIMMathPoint EvalPointAt(double iU, double iV) const { return _Spline.EvalPoint(iU, iV); }
  ZIMMathBox GetBox(const ZIMSurLimits& iLimits) const override;
  std::vector<double> GetBreaksU(const ZIMSurLimits& iLimits) const override;
  std::vector<double> GetBreaksV(const ZIMSurLimits& iLimits) const override;
  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
  void Write(ZIMQRXStream& ioStream) const override;
  void Read(ZIMQRXStream& ioStream) override;

 private:
  void GrowMaxLimits(const ZIMSurLimits& iLimits) override;
  bool HasSameDefinition(const ZIMSurface& iOther) const override;

  ZIMSplineSurface _Spline;
};
