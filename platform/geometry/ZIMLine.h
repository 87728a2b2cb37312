/*
 * Declares a curve that evaluates in closed form from two stored values, with the point and the
 * first derivative answered inline and the other overrides only declared.
 */
#pragma once

#include <optional>

#include "geometry/ZIMCurve.h"

/// A straight line. The parameter is the length from its origin, and the maximal limits are infinite.
class ZIMLine final : public ZIMCurve {
 public:
  static constexpr ZIMGeometricType kType = kLineType;

  explicit ZIMLine(ZIMGeoFactory* iFactory) : ZIMCurve(iFactory) {}
  ZIMLine(ZIMGeoFactory* iFactory, const ZIMMathPoint& iOrigin, const ZIMMathVector& iUnitDirection, double iLow,
          double iHigh);

  const ZIMMathPoint& GetOrigin() const { return _Origin; }
  ZIMMathDirection GetDirection() const { return _Direction; }

  ZIMCrvLimits GetMaxLimits() const override;
  ZIMCrvEvalLocal EvalAt(double iValue, int iOrder) const override;
  // With origin (1, 0, 0) and direction (0, 1, 0), the value 3 gives (1, 3, 0). The value is a
  // length only while _Direction has norm 1, since nothing here divides by the norm.
  ZIMMathPoint EvalPointAt(double iValue) const override { return _Origin + _Direction * iValue; }
  // The derivative is the same at any value, which is why the parameter has no name.
  ZIMMathVector EvalFirstAt(double) const override { return _Direction; }
  double GetLength(const ZIMCrvParam& iA, const ZIMCrvParam& iB) const override;
  ZIMMathBox GetBox(const ZIMCrvLimits& iLimits) const override;
  std::optional<ZIMMathLine> GetMathLine() const override;
  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
  void Write(ZIMQRXStream& ioStream) const override;
  void Read(ZIMQRXStream& ioStream) override;

 private:
  bool HasSameDefinition(const ZIMCurve& iOther) const override;

  ZIMMathPoint _Origin;
  ZIMMathVector _Direction;  // unit, and never normalised again
};
