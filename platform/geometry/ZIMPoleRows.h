#pragma once

#include <vector>

#include "geometry/ZIMSplineData.h"
#include "math/ZIMFunctionRef.h"

class ZIMQRXStream;

/// A B-spline in one variable each of whose poles is a row of homogeneous points: one point for a curve, a whole row of
/// the net for a surface. What changes knots is written once, here, for both.
struct ZIMPoleRows {
  ZIMKnotVector knots{};
  int width = 1;
  std::vector<ZIMWeightedPoint> points{};  ///< Row after row.

  /// The rows of plain poles; no weights means 1. The sizes need not be right: see IsValid.
  static ZIMPoleRows From(const ZIMKnotVector& iKnots, int iWidth, const std::vector<ZIMMathPoint>& iPoles,
                          const std::vector<double>& iWeights);
  /// Refuses rows that are not valid.
  static ZIMPoleRows Read(ZIMQRXStream& ioStream, int iWidth);
  void Write(ZIMQRXStream& ioStream) const;
  static ZIMKnotVector ReadKnots(ZIMQRXStream& ioStream);
  static void WriteKnots(ZIMQRXStream& ioStream, const ZIMKnotVector& iKnots);

  /// A row for each pole of the knots, finite coordinates and positive weights.
  bool IsValid() const;
  bool IsRational() const;
  /// Equal but for rounding.
  bool IsSameAs(const ZIMPoleRows& iOther) const;
  /// All poles coincide.
  bool IsOnePoint() const;
  /// The first and the last row coincide.
  bool IsClosed() const;
  std::vector<ZIMMathPoint> GetPoles() const;
  /// Empty when not rational.
  std::vector<double> GetWeights() const;

  /// Fills degree + 1 rows: the span as a polynomial in the distance from its middle, the constant term first.
  void GetPolynomial(int iSpan, ZIMWeightedPoint* oRows) const;
  /// The same net read the other way; iAcross are the knots along a row.
  ZIMPoleRows Transposed(const ZIMKnotVector& iAcross) const;

  /// Adds a span from an end of the knots to iKnot, which lies beyond it, on the polynomial of the end span. Refuses,
  /// changing nothing, when a weight would not be positive.
  bool AddContinuation(double iKnot);
  /// Adds such spans until the knots hold iTarget, never passing iBound, and as long as iIsRegular(from, to) agrees.
  void ContinueTo(double iTarget, double iBound, ZIMFunctionRef<bool(double, double)> iIsRegular);
  /// Adds spans that meet an end, keeping this spline's end row; the lower degree is raised. Raises when they do not
  /// meet.
  void Append(bool iAtHighEnd, ZIMPoleRows iSpans);
};

/// Turns the iDegree + 1 coefficients of a polynomial in s, which lie iStride apart, into its Bézier poles over
/// s from iFrom to iTo.
void ConvertToBezier(ZIMWeightedPoint* ioCoefficients, int iDegree, int iStride, double iFrom, double iTo);
