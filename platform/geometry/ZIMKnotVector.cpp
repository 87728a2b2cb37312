/*
 * Checks the knots of a clamped B-spline and expands them into a flat sequence in which each is
 * repeated by its multiplicity. The first pole of a span, its basis polynomials and the abscissas
 * of poles are all read from that sequence, so it must agree with the distinct knots and
 * multiplicities.
 */
#include "geometry/ZIMKnotVector.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "base/ZIMError.h"
#include "geometry/shape_numerics.h"

ZIMKnotVector::ZIMKnotVector(int iDegree, std::vector<double> iKnots, std::vector<int> iMultiplicities)
    : _Degree(iDegree), _Knots(std::move(iKnots)), _Multiplicities(std::move(iMultiplicities)) {
  if (!IsValid(_Degree, _Knots, _Multiplicities)) {
    throw ZIMGeometricObjectsInternalError("The knots of a spline must ascend and be clamped for its degree.");
  }
  _Flat.reserve(std::accumulate(_Multiplicities.begin(), _Multiplicities.end(), std::size_t{0}));
  _FirstPoles.reserve(_Knots.size());
  for (std::size_t i = 0; i < _Knots.size(); ++i) {
    _Flat.insert(_Flat.end(), _Multiplicities[i], _Knots[i]);
    // For degree 2, knots 0, 1, 2 and multiplicities 3, 1, 3, the flat size grows to 3, 4, 7 and
    // gives 0, 1, 4. The last entry belongs to no span and equals the number of poles.
    _FirstPoles.push_back(static_cast<int>(_Flat.size()) - _Degree - 1);
  }
}

ZIMKnotVector ZIMKnotVector::Clamped(int iDegree, std::vector<double> iKnots, int iInnerMultiplicity) {
  std::vector<int> multiplicities(iKnots.size(), iInnerMultiplicity);
  // An empty list has no front to set; it goes on to the constructor, which raises.
  if (!iKnots.empty()) multiplicities.front() = multiplicities.back() = iDegree + 1;
  return {iDegree, std::move(iKnots), std::move(multiplicities)};
}

bool ZIMKnotVector::IsValid(int iDegree, const std::vector<double>& iKnots, const std::vector<int>& iMultiplicities) {
  if (iDegree < 1 || iDegree > kMaxDegree || iKnots.size() < 2 || iKnots.size() != iMultiplicities.size()) return false;
  for (std::size_t i = 0; i < iKnots.size(); ++i) {
    const bool isEnd = i == 0 || i + 1 == iKnots.size();
    const int count = iMultiplicities[i];
    if (!IsBounded(iKnots[i]) || (isEnd ? count != iDegree + 1 : count < 1 || count > iDegree)) return false;
    // Descending knots give a negative difference and fail here too.
    if (i > 0 && iKnots[i] - iKnots[i - 1] < ZIMGetDefaultTolerance().GetNumericEpsilon()) return false;
  }
  return true;
}

namespace {

/// ZIMKnotVector::GetSpanBasis from the knots about the span; a Degree above 0 is iDegree, known to the compiler.
template <int Degree>
void FillSpanBasis(const double* iKnot, double iMiddle, int iDegree, ZIMKnotVector::SpanBasis& oBasis) {
  const int top = Degree > 0 ? Degree : iDegree;
  for (int power = 0; power <= top; ++power) std::fill_n(oBasis[power].begin(), top + 1, 0.0);
  oBasis[0][0] = 1;
#pragma GCC unroll 4
  for (int degree = 1; degree <= top; ++degree) {
#pragma GCC unroll 4
    // Downwards, so that function i still has its value of the lower degree when it is split; the
    // share from i - 1 arrives afterwards.
    for (int i = degree - 1; i >= 0; --i) {
      const double left = iKnot[i + 1 - degree];
      // The two knots enclose the span, so their difference is at least its width and cannot be
      // zero.
      const double slope = 1 / (iKnot[i + 1] - left);
      const double atMiddle = (iMiddle - left) * slope;
#pragma GCC unroll 4
      // Highest power first, as each reads the next lower one before that is changed. For degree 1
      // over [0, 1] the result is 0.5 - x and 0.5 + x, with x measured from the middle.
      for (int power = degree; power >= 0; --power) {
        const double share = atMiddle * oBasis[power][i] + (power > 0 ? slope * oBasis[power - 1][i] : 0);
        oBasis[power][i + 1] += share;
        oBasis[power][i] -= share;
      }
    }
  }
}

}  // namespace

void ZIMKnotVector::GetSpanBasis(int iSpan, SpanBasis& oBasis) const {
  // The Cox-de Boor recurrence, carried out on polynomials: each function hands a share to the next.
  const double* knot = &_Flat[_FirstPoles[iSpan] + _Degree];  // the span lies between knot[0] and knot[1]
  const double middle = GetSpanMiddle(iSpan);
  switch (_Degree) {
    case 1: return FillSpanBasis<1>(knot, middle, _Degree, oBasis);
    case 2: return FillSpanBasis<2>(knot, middle, _Degree, oBasis);
    case 3: return FillSpanBasis<3>(knot, middle, _Degree, oBasis);
    default: return FillSpanBasis<0>(knot, middle, _Degree, oBasis);
  }
}

double ZIMKnotVector::GetPoleAbscissa(int iPole) const {
  // With flat knots 0, 0, 0, 1, 2, 2, 2 and degree 2, pole 1 takes the mean of 0 and 1, which is
  // 0.5.
  const auto first = _Flat.begin() + iPole + 1;
  return std::accumulate(first, first + _Degree, 0.0) / _Degree;
}

std::vector<double> ZIMKnotVector::GetBreaks(double iLow, double iHigh) const {
  // The end knots are left out of the search. The second search starts where the first stopped, so
  // reversed values give an empty list.
  const auto first = std::upper_bound(_Knots.begin() + 1, _Knots.end() - 1, iLow);
  return {first, std::lower_bound(first, _Knots.end() - 1, iHigh)};
}
