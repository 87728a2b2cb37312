#pragma once

#include <vector>

#include "geometry/ZIMGeometry.h"
#include "math/ZIMMathInterval.h"

class ZIMMathFunctionX;

/// A real function of one variable over its bounds, kept in the factory and streamed as geometry. Every law that the
/// factory makes is a ZIMCompositeLaw (see ZIMGeoFactory::CreateCompositeLaw and the other law creations).
///
/// Evaluation never fails: beyond its bounds a law continues its first or its last piece.
class ZIMLaw : public ZIMGeometry {
 public:
  static constexpr ZIMGeometricType kType = kLawType;

  /// A law is a function of one variable.
  int GetDimension() const override { return 1; }

  void GetBounds(double& oLow, double& oHigh) const;
  ZIMMathInterval GetBounds() const { return {GetLow(), GetHigh()}; }
  virtual double GetLow() const = 0;
  virtual double GetHigh() const = 0;

  double Eval(double iT) const { return EvalAt(iT, 0); }
  double EvalFirstDeriv(double iT) const { return EvalAt(iT, 1); }
  /// The value for order 0, else that derivative, up to order 3.
  virtual double EvalAt(double iT, int iOrder) const = 0;

  /// The law as a function, for the solvers. It refers to the law and is valid as long as the law is stored.
  virtual const ZIMMathFunctionX& GetFunction() const = 0;

  /// The least and greatest value over the bounds: exact for constant and linear pieces, converged on for the others.
  void GetValueRange(double& oMin, double& oMax) const;
  /// The same over a part of the bounds.
  virtual ZIMMathInterval GetValueRange(ZIMMathInterval iWithin) const = 0;

  /// Every parameter within the bounds where the law takes the value, ascending: crossings, and places where it comes
  /// within the tolerance of it without crossing; a stretch at that value gives its two ends.
  std::vector<double> Solve(double iValue, double iTolerance) const { return Solve(iValue, iTolerance, GetBounds()); }
  /// The same within a part of the bounds.
  virtual std::vector<double> Solve(double iValue, double iTolerance, ZIMMathInterval iWithin) const = 0;

  /// Multiplies the values by the factor. Raises if the law is frozen. Its pieces are not changed.
  virtual void Scale(double iFactor) = 0;

  /// A new modifiable law of that factory (null: this one) with the same values, and copies of its pieces; pieces that
  /// the law shares stay shared in the copy.
  ZIMLaw* Clone(ZIMGeoFactory* iFactory) const;

  /// Whether the law and all its pieces can be written in a stream. A law of a general function cannot; see
  /// ZIMLawUtilities::Stream.
  virtual bool IsStreamable() const = 0;

 protected:
  using ZIMGeometry::ZIMGeometry;
};
