#pragma once

#include <array>
#include <vector>

/// The knots of a B-spline: clamped, never periodic. Spans and poles count from 0.
class ZIMKnotVector {
 public:
  static constexpr int kMaxDegree = 11;
  /// [k][i]: the coefficient of the k-th power in the i-th basis function of a span.
  using SpanBasis = std::array<std::array<double, kMaxDegree + 1>, kMaxDegree + 1>;

  /// One span of degree 1 over [0, 1].
  ZIMKnotVector() : ZIMKnotVector(1, {0, 1}, {2, 2}) {}
  /// Distinct ascending knots, of multiplicity degree + 1 at the ends and 1 to degree inside. Raises on other data.
  ZIMKnotVector(int iDegree, std::vector<double> iKnots, std::vector<int> iMultiplicities);
  /// Every inner knot has that multiplicity.
  static ZIMKnotVector Clamped(int iDegree, std::vector<double> iKnots, int iInnerMultiplicity = 1);
  /// Whether the constructor would take this data.
  static bool IsValid(int iDegree, const std::vector<double>& iKnots, const std::vector<int>& iMultiplicities);

  int GetDegree() const { return _Degree; }
  const std::vector<double>& GetKnots() const { return _Knots; }
  const std::vector<int>& GetMultiplicities() const { return _Multiplicities; }
  int GetNbPoles() const { return static_cast<int>(_Flat.size()) - _Degree - 1; }
  int GetNbSpans() const { return static_cast<int>(_Knots.size()) - 1; }
  double GetLow() const { return _Knots.front(); }
  double GetHigh() const { return _Knots.back(); }

  /// The span that holds a value: the later one at a knot, an end span beyond the range.
  int FindSpan(double iValue) const {
    int first = 0;
    for (int count = GetNbSpans(); count > 1; count -= count / 2) {
      if (_Knots[first + count / 2] <= iValue) first += count / 2;
    }
    return first;
  }
  double GetSpanMiddle(int iSpan) const { return 0.5 * (_Knots[iSpan] + _Knots[iSpan + 1]); }
  /// A span found, the values that it holds (an end span holds all those beyond the knots) and its middle as
  /// GetSpanMiddle gives it; it holds nothing until it is set.
  struct SpanPlace {
    int span = 0;
    double low = 0;
    double high = -1;
    double middle = 0;
  };
  /// The first of the degree + 1 poles that act on a span.
  int GetFirstPole(int iSpan) const { return _FirstPoles[iSpan]; }
  /// The basis functions of those poles, as polynomials in the distance from the span's middle.
  void GetSpanBasis(int iSpan, SpanBasis& oBasis) const;
  /// The parameter with which a pole is associated: the mean of its knots.
  double GetPoleAbscissa(int iPole) const;
  /// The inner knots strictly between two values.
  std::vector<double> GetBreaks(double iLow, double iHigh) const;

  bool operator==(const ZIMKnotVector&) const = default;

 private:
  int _Degree;
  std::vector<double> _Knots;
  std::vector<int> _Multiplicities;
  std::vector<double> _Flat;  // each knot as often as its multiplicity
  std::vector<int> _FirstPoles;
};
