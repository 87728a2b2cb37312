#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/ZIMCurve.h"
#include "geometry/ZIMPoleRows.h"
#include "math/ZIMMathInterval.h"
#include "math/constants.h"

/// A spline curve as a plain value, outside any factory. Each span is kept as a polynomial, so that an evaluation is
/// one search and one Horner scheme; beyond the knots the end spans go on.
class ZIMSplineCurve {
 public:
  /// To be assigned before any use.
  ZIMSplineCurve() = default;
  /// These raise on bad data. A spline in (u, v) is laid in the plane z = 0.
  explicit ZIMSplineCurve(ZIMPoleRows iRows);
  explicit ZIMSplineCurve(const ZIMSpline3D& iData) : ZIMSplineCurve(ToRows(iData)) {}
  explicit ZIMSplineCurve(const ZIMSpline2D& iData) : ZIMSplineCurve(ToRows(iData)) {}
  static ZIMPoleRows ToRows(const ZIMSpline3D& iData);
  static ZIMPoleRows ToRows(const ZIMSpline2D& iData);

  const ZIMPoleRows& GetRows() const { return _Rows; }
  const ZIMKnotVector& GetKnots() const { return _Rows.knots; }
  bool IsRational() const { return _IsRational; }

  ZIMCrvEvalLocal Eval(double iValue, int iOrder) const;
  /// The point that Eval gives at order 0, by the same operations, without room for derivatives.
  ZIMMathPoint EvalPoint(double iValue) const;
  ZIMMathBox GetBox(double iLow, double iHigh) const;

  /// Continues the end spans towards the range, stopping short of a fold. The knots may pass the range, but not
  /// iBounds. A closed spline stays as it is.
  void Grow(double iLow, double iHigh, const ZIMMathInterval& iBounds = {-ZIMMathInfinite, ZIMMathInfinite});
  void Append(bool iAtHighEnd, ZIMPoleRows iSpans);
  /// Moves the point of iMoved to iTarget, by a displacement that falls evenly to nothing at iFixed.
  void Deform(double iMoved, const ZIMMathPoint& iTarget, double iFixed);

 private:
  void Prepare();
  /// The box of a span over part of it, measured from its middle: worked out when first asked, since the same parts
  /// are asked again and again.
  ZIMMathBox GetSpanBox(int iSpan, const ZIMMathInterval& iPart) const;

  ZIMPoleRows _Rows;
  std::vector<ZIMWeightedPoint> _Polynomials;  // degree + 1 coefficients for each span
  bool _IsRational = false;
  /// The span of the last evaluation; forgotten when the knots change.
  mutable ZIMKnotVector::SpanPlace _LastSpan{};
  /// Over the whole spans, by span; empty until a box is asked.
  mutable std::vector<std::optional<ZIMMathBox>> _WholeSpanBoxes;
  /// A span, the exact bits of the ends of its part, and the box there.
  struct PartBox {
    std::size_t span = 0;
    std::array<std::uint64_t, 2> ends{};
    ZIMMathBox box;
    bool isSet = false;
  };
  /// Over other parts, each in the slot that its span and ends hash to; empty until a box is asked.
  mutable std::vector<PartBox> _PartBoxes;
};
