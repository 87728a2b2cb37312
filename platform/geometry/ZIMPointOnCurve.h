/*
 * Declares a point held as a curve pointer and one number. Position, copying and streaming are
 * virtual, so a derived point can keep parameters of its own and share just the curve.
 */
#pragma once

#include "geometry/ZIMCrvParam.h"
#include "geometry/ZIMPoint.h"

class ZIMCurve;

/// A point given by its parameter on a curve.
class ZIMPointOnCurve : public ZIMPoint {
 public:
  static constexpr ZIMGeometricType kType = kPointOnCurveType;

  explicit ZIMPointOnCurve(ZIMGeoFactory* iFactory, ZIMCurve* iCurve = nullptr, double iValue = 0)
      : ZIMPoint(iFactory), _Curve(iCurve), _Value(iValue) {}

  ZIMCurve* GetCurve() const { return _Curve; }
  /// The parameter on GetCurve.
  virtual ZIMCrvParam GetParam() const;

  ZIMMathPoint GetMathPoint() const override;
  void VisitUsed(const ZIMGeometryVisitor& iVisit) const override;
  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
  void Write(ZIMQRXStream& ioStream) const override;
  void Read(ZIMQRXStream& ioStream) override;

 protected:
  // Null after construction from the factory alone, until Read fills it.
  ZIMCurve* _Curve;

 private:
  double _Value;
};
