#pragma once

#include <vector>

#include "geometry/ZIMCurve.h"
#include "geometry/ZIMSplineCurve.h"

/// A spline in space, rational or not. Its maximal limits are its knot range; extension continues its end spans.
class ZIMNurbsCurve final : public ZIMCurve {
 public:
  static constexpr ZIMGeometricType kType = kNurbsCurveType;

  explicit ZIMNurbsCurve(ZIMGeoFactory* iFactory) : ZIMCurve(iFactory) {}
  ZIMNurbsCurve(ZIMGeoFactory* iFactory, ZIMSplineCurve iSpline);

  const ZIMKnotVector& GetKnotVector() const { return _Spline.GetKnots(); }
  bool IsRational() const { return _Spline.IsRational(); }
  /// The knots, poles and weights as they are now.
  ZIMSpline3D GetDefinition() const;

  /// Adds spans that start, or end, at that end of the maximal limits, and widens the current limits over them. No old
  /// point moves: the new spans take up any small gap. Raises when they do not meet the curve. Legal when frozen.
  void Append(bool iAtHighEnd, const ZIMSpline3D& iSpans);
  /// Moves the point of iMoved to iTarget, by a displacement that falls evenly to nothing at iFixed, and refreshes the
  /// edge curves above. Raises when the curve is frozen.
  void Deform(const ZIMCrvParam& iMoved, const ZIMMathPoint& iTarget, const ZIMCrvParam& iFixed);

  ZIMCrvLimits GetMaxLimits() const override;
  ZIMCrvEvalLocal EvalAt(double iValue, int iOrder) const override;
  ZIMMathBox GetBox(const ZIMCrvLimits& iLimits) const override;
  std::vector<double> GetBreaks(const ZIMCrvLimits& iLimits) const override;
  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
  void Write(ZIMQRXStream& ioStream) const override;
  void Read(ZIMQRXStream& ioStream) override;

 private:
  void GrowMaxLimits(double iLow, double iHigh) override;
  bool HasSameDefinition(const ZIMCurve& iOther) const override;

  ZIMSplineCurve _Spline;
};
