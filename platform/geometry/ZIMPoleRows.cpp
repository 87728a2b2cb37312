/*
 * Builds, checks, streams and extends B-splines whose poles are rows of homogeneous points.
 * Extension works through Bézier spans: GetPolynomial expands a span about its middle,
 * ConvertToBezier turns the coefficients into poles over a chosen range, and Join attaches the
 * result to an end. ContinueTo decides how long the added spans are and has AddContinuation make
 * them, while Append first brings the weights and degrees of two splines into line. Points lie row
 * after row, so row indices are multiplied by width.
 */
#include "geometry/ZIMPoleRows.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "base/ZIMError.h"
#include "geometry/shape_streaming.h"

namespace {

// Bounds the attempts of ContinueTo, the failed ones included.
constexpr int kMaxContinuations = 64;
constexpr double kSpanGrowth = 2;
/// A continuation that meets an obstacle halves its spans down to this share of the end span.
constexpr double kLeastSpanShare = 1.0 / 16;
constexpr int kCoordinates = 4;

std::span<const ZIMWeightedPoint> EndRow(const ZIMPoleRows& iRows, bool iAtHighEnd) {
  const std::span<const ZIMWeightedPoint> points(iRows.points);
  return iAtHighEnd ? points.last(iRows.width) : points.first(iRows.width);
}

// Compares positions and leaves weights out; rows of different length are not within any distance.
bool AreRowsWithin(std::span<const ZIMWeightedPoint> iA, std::span<const ZIMWeightedPoint> iB, double iDistance) {
  return std::ranges::equal(iA, iB, [iDistance](const ZIMWeightedPoint& iP, const ZIMWeightedPoint& iQ) {
    return iP.GetPoint().DistanceTo(iQ.GetPoint()) <= iDistance;
  });
}

/// The polynomial of a span as one Bézier span, of the same or a higher degree, over any range.
ZIMPoleRows BezierOf(const ZIMPoleRows& iRows, int iSpan, int iDegree, double iFrom, double iTo) {
  ZIMPoleRows bezier{ZIMKnotVector::Clamped(iDegree, {iFrom, iTo}), iRows.width};
  // GetPolynomial fills just the rows of the spline's own degree. When iDegree is higher, the rows
  // left over stand for the missing higher coefficients.
  bezier.points.resize((iDegree + 1) * iRows.width);
  iRows.GetPolynomial(iSpan, bezier.points.data());
  const double middle = iRows.knots.GetSpanMiddle(iSpan);
  for (int column = 0; column < iRows.width; ++column) {
    // The coefficients are in the distance from the span's middle, so the range is shifted to
    // match. For a span from 2 to 4 continued over 4 to 6, the middle is 3 and the range becomes 1
    // to 3.
    ConvertToBezier(&bezier.points[column], iDegree, iRows.width, iFrom - middle, iTo - middle);
  }
  return bezier;
}

/// Joins spans of the same degree to an end, whose knot and row stand for theirs.
void Join(ZIMPoleRows& ioRows, bool iAtHighEnd, const ZIMPoleRows& iSpans) {
  const int degree = ioRows.knots.GetDegree();
  // The old end knot becomes an inner one of multiplicity degree, which makes the spline pass
  // through the shared row. Two cubic spans of 4 rows each thus join into 7 rows, not 8.
  std::vector<double> knots = ioRows.knots.GetKnots();
  std::vector<int> multiplicities = ioRows.knots.GetMultiplicities();
  (iAtHighEnd ? multiplicities.back() : multiplicities.front()) = degree;
  // iShared is how many leading or trailing items of the added spans repeat the end they meet: one
  // knot, one multiplicity, or one row of points.
  const auto add = [iAtHighEnd](auto& ioOwn, const auto& iMore, int iShared) {
    if (iAtHighEnd) {
      ioOwn.insert(ioOwn.end(), iMore.begin() + iShared, iMore.end());
    } else {
      ioOwn.insert(ioOwn.begin(), iMore.begin(), iMore.end() - iShared);
    }
  };
  add(knots, iSpans.knots.GetKnots(), 1);
  add(multiplicities, iSpans.knots.GetMultiplicities(), 1);
  ioRows.knots = ZIMKnotVector(degree, std::move(knots), std::move(multiplicities));
  add(ioRows.points, iSpans.points, ioRows.width);
}

ZIMPoleRows WithDegree(const ZIMPoleRows& iRows, int iDegree) {
  if (iRows.knots.GetDegree() == iDegree) return iRows;
  const std::vector<double>& knots = iRows.knots.GetKnots();
  // Each span is converted on its own, so the inner knots get the full multiplicity iDegree.
  // Neighbouring spans share a row, which is skipped from the second span on: two spans raised to
  // degree 3 give 4 + 3 = 7 rows.
  ZIMPoleRows raised{ZIMKnotVector::Clamped(iDegree, knots, iDegree), iRows.width};
  for (int span = 0; span < iRows.knots.GetNbSpans(); ++span) {
    const ZIMPoleRows bezier = BezierOf(iRows, span, iDegree, knots[span], knots[span + 1]);
    raised.points.insert(raised.points.end(), bezier.points.begin() + (span == 0 ? 0 : iRows.width),
                         bezier.points.end());
  }
  return raised;
}

}  // namespace

ZIMPoleRows ZIMPoleRows::From(const ZIMKnotVector& iKnots, int iWidth, const std::vector<ZIMMathPoint>& iPoles,
                              const std::vector<double>& iWeights) {
  ZIMPoleRows rows{iKnots, iWidth};
  // A weight count that does not match the poles gives rows without points, not a partly filled
  // net.
  if (!iWeights.empty() && iWeights.size() != iPoles.size()) return rows;
  rows.points.reserve(iPoles.size());
  for (std::size_t i = 0; i < iPoles.size(); ++i) {
    rows.points.push_back(ZIMWeightedPoint::From(iPoles[i], iWeights.empty() ? 1 : iWeights[i]));
  }
  return rows;
}

ZIMKnotVector ZIMPoleRows::ReadKnots(ZIMQRXStream& ioStream) {
  const int degree = ioStream.TakeInt(1, ZIMKnotVector::kMaxDegree);
  std::vector<double> knots = ioStream.TakeDoubles();
  // The number of multiplicities is not in the stream; it follows from the number of knots, so the
  // knots have to be read first.
  std::vector<int> multiplicities(knots.size());
  for (int& multiplicity : multiplicities) multiplicity = ioStream.TakeInt();
  return {degree, std::move(knots), std::move(multiplicities)};
}

void ZIMPoleRows::WriteKnots(ZIMQRXStream& ioStream, const ZIMKnotVector& iKnots) {
  ioStream.PutInt(iKnots.GetDegree());
  ioStream.PutDoubles(iKnots.GetKnots());
  for (int multiplicity : iKnots.GetMultiplicities()) ioStream.PutInt(multiplicity);
}

ZIMPoleRows ZIMPoleRows::Read(ZIMQRXStream& ioStream, int iWidth) {
  ZIMPoleRows rows{ReadKnots(ioStream), iWidth};
  const std::vector<double> values = ioStream.TakeDoubles();
  ZIMQRXStream::Require(values.size() % kCoordinates == 0);
  for (std::size_t i = 0; i < values.size(); i += kCoordinates) {
    rows.points.push_back({values[i], values[i + 1], values[i + 2], values[i + 3]});
  }
  ZIMQRXStream::Require(rows.IsValid());
  return rows;
}

void ZIMPoleRows::Write(ZIMQRXStream& ioStream) const {
  WriteKnots(ioStream, knots);
  std::vector<double> values;
  values.reserve(kCoordinates * points.size());
  for (const ZIMWeightedPoint& point : points) values.insert(values.end(), {point.x, point.y, point.z, point.w});
  ioStream.PutDoubles(values);
}

bool ZIMPoleRows::IsValid() const {
  // The weight is tested before GetPoint, which has to divide by it to leave homogeneous
  // coordinates.
  return width > 0 && points.size() == static_cast<std::size_t>(knots.GetNbPoles()) * width &&
         std::ranges::all_of(points, [](const ZIMWeightedPoint& iPoint) {
           return iPoint.w > kShapeRounding && IsBounded(iPoint.w) && IsBounded(iPoint.GetPoint());
         });
}

bool ZIMPoleRows::IsRational() const {
  return std::ranges::any_of(points, [](const ZIMWeightedPoint& iPoint) { return iPoint.w != 1; });
}

bool ZIMPoleRows::IsSameAs(const ZIMPoleRows& iOther) const {
  // Weights are compared as they stand, so two nets that differ by a common weight factor are not
  // the same here, though their shape is.
  return knots == iOther.knots && AreRowsWithin(points, iOther.points, kShapeRounding) &&
         std::ranges::equal(points, iOther.points, IsSameNumber, &ZIMWeightedPoint::w, &ZIMWeightedPoint::w);
}

bool ZIMPoleRows::IsOnePoint() const {
  return std::ranges::all_of(points, [this](const ZIMWeightedPoint& iPoint) {
    return iPoint.GetPoint().DistanceTo(points.front().GetPoint()) <= kShapeRounding;
  });
}

bool ZIMPoleRows::IsClosed() const {
  // The middle row tells a closed net from a collapsed one, whose first and last rows coincide as
  // well. With 7 poles it is row 3; with 2 poles it is the last row, so such a net does not count
  // as closed.
  const std::span<const ZIMWeightedPoint> inner = std::span(points).subspan(knots.GetNbPoles() / 2 * width, width);
  return AreRowsWithin(EndRow(*this, false), EndRow(*this, true), kShapeResolution) &&
         !AreRowsWithin(EndRow(*this, false), inner, kShapeResolution);
}

std::vector<ZIMMathPoint> ZIMPoleRows::GetPoles() const {
  std::vector<ZIMMathPoint> poles(points.size());
  std::ranges::transform(points, poles.begin(), &ZIMWeightedPoint::GetPoint);
  return poles;
}

std::vector<double> ZIMPoleRows::GetWeights() const {
  // From reads an empty list as weights of 1, so the result can be passed back to it.
  if (!IsRational()) return {};
  std::vector<double> weights(points.size());
  std::ranges::transform(points, weights.begin(), &ZIMWeightedPoint::w);
  return weights;
}

namespace {

/// ZIMPoleRows::GetPolynomial from the basis of the span; a Degree above 0 is iDegree, known to the compiler.
template <int Degree>
void SumBasis(const ZIMKnotVector::SpanBasis& iBasis, const ZIMWeightedPoint* iFirst, int iDegree, int iWidth,
              ZIMWeightedPoint* oRows) {
  const int degree = Degree > 0 ? Degree : iDegree;
  // Working on differences keeps what is constant exactly so, and loses nothing far from the origin.
  for (int power = 0; power <= degree; ++power) {
    // The basis functions of a span sum to 1, so the first row enters once, in the constant term,
    // and the others as differences from it. For higher powers the basis coefficients sum to 0 and
    // the first row drops out, hence the loop from 1.
    for (int column = 0; column < iWidth; ++column) {
      ZIMWeightedPoint sum;
#pragma GCC unroll 4
      for (int i = 1; i <= degree; ++i) sum += (iFirst[i * iWidth + column] - iFirst[column]) * iBasis[power][i];
      oRows[power * iWidth + column] = power == 0 ? sum + iFirst[column] : sum;
    }
  }
}

}  // namespace

void ZIMPoleRows::GetPolynomial(int iSpan, ZIMWeightedPoint* oRows) const {
  ZIMKnotVector::SpanBasis basis;
  knots.GetSpanBasis(iSpan, basis);
  const int degree = knots.GetDegree();
  // The span depends on degree + 1 consecutive rows, starting at this one.
  const ZIMWeightedPoint* first = &points[static_cast<std::size_t>(knots.GetFirstPole(iSpan)) * width];
  switch (degree) {
    case 1: return SumBasis<1>(basis, first, degree, width, oRows);
    case 2: return SumBasis<2>(basis, first, degree, width, oRows);
    case 3: return SumBasis<3>(basis, first, degree, width, oRows);
    default: return SumBasis<0>(basis, first, degree, width, oRows);
  }
}

ZIMPoleRows ZIMPoleRows::Transposed(const ZIMKnotVector& iAcross) const {
  // The pole count becomes the width and the old width the number of rows. Two rows a b c and d e
  // f come out as a d b e c f.
  ZIMPoleRows other{iAcross, knots.GetNbPoles()};
  other.points.reserve(points.size());
  for (int column = 0; column < width; ++column) {
    for (std::size_t i = column; i < points.size(); i += width) other.points.push_back(points[i]);
  }
  return other;
}

bool ZIMPoleRows::AddContinuation(double iKnot) {
  const bool atHighEnd = iKnot > knots.GetHigh();
  const ZIMPoleRows span = atHighEnd
                               ? BezierOf(*this, knots.GetNbSpans() - 1, knots.GetDegree(), knots.GetHigh(), iKnot)
                               : BezierOf(*this, 0, knots.GetDegree(), iKnot, knots.GetLow());
  // Further out, the polynomial of the weights can fall to zero or below. The span is checked
  // before Join, so a refusal leaves the spline as it was.
  if (!span.IsValid()) return false;
  Join(*this, atHighEnd, span);
  return true;
}

void ZIMPoleRows::ContinueTo(double iTarget, double iBound, ZIMFunctionRef<bool(double, double)> iIsRegular) {
  // A target inside the knots counts as the low end, where the distance still to go is not
  // positive, so the loop below does not run.
  const bool atHighEnd = iTarget > knots.GetHigh();
  const double sense = atHighEnd ? 1 : -1;
  const std::vector<double>& values = knots.GetKnots();
  // Measured once, before spans are added, so the shortest span allowed stays tied to the spline
  // as it was given.
  const double endSpan = atHighEnd ? values.back() - values[values.size() - 2] : values[1] - values[0];

  // A new span is not shorter than the end span unless it must be: a short one would hold the polynomial too coarsely
  // to be continued in its turn.
  double end = atHighEnd ? knots.GetHigh() : knots.GetLow();
  double longest = kSpanGrowth * endSpan;
  for (int count = 0; count < kMaxContinuations && sense * (iTarget - end) > 0; ++count) {
    // With an end span of 1 and a target 5 away, the first step is min(5, 2) = 2, the limit grows
    // to 4, and the second step covers the remaining 3. A target only 0.3 away still gets a step
    // of 1 and is passed.
    const double step = std::min(std::max(sense * (iTarget - end), endSpan), longest);
    // When the step is the whole remaining distance, the target itself is taken, since end + step
    // could miss it by rounding.
    const double wanted = step == sense * (iTarget - end) ? iTarget : end + sense * step;
    const double next = atHighEnd ? std::min(wanted, iBound) : std::max(wanted, iBound);
    // The bound is reached: what is left is too short for a span.
    if (sense * (next - end) <= kShapeRounding) return;
    if (iIsRegular(end, next) && AddContinuation(next)) {
      longest = kSpanGrowth * std::abs(next - end);
      end = next;
    } else {
      // From an end span of 1 and a first try of 2, refusals lead to 1, 1/2 and so on down to
      // 1/16, which is still tried; 1/32 ends the search. Spans added before that stay.
      longest = std::abs(next - end) / 2;
      if (longest < kLeastSpanShare * endSpan) return;
    }
  }
}

void ZIMPoleRows::Append(bool iAtHighEnd, ZIMPoleRows iSpans) {
  const double gap = iAtHighEnd ? iSpans.knots.GetLow() - knots.GetHigh() : iSpans.knots.GetHigh() - knots.GetLow();
  // Validity and width are tested before the end rows are taken, because EndRow relies on there
  // being a full row of points.
  if (!iSpans.IsValid() || iSpans.width != width || std::abs(gap) > kShapeEpsilon ||
      !AreRowsWithin(EndRow(*this, iAtHighEnd), EndRow(iSpans, !iAtHighEnd), ZIMGetDefaultTolerance().GetMaxGap())) {
    throw ZIMGeometricObjectsInternalError("The spans to append do not meet the end of the spline.");
  }
  // Multiplying a homogeneous point by a number moves nothing, so the new spans can be brought to
  // the weight of the row they share. An end weight of 2 against an incoming 0.5 gives a factor of
  // 4.
  const double scale = EndRow(*this, iAtHighEnd).front().w / EndRow(iSpans, !iAtHighEnd).front().w;
  for (ZIMWeightedPoint& point : iSpans.points) point = point * scale;

  const int degree = std::max(knots.GetDegree(), iSpans.knots.GetDegree());
  // Built apart from this spline, which is replaced once the join is complete.
  ZIMPoleRows joined = WithDegree(*this, degree);
  Join(joined, iAtHighEnd, WithDegree(iSpans, degree));
  *this = std::move(joined);
}

namespace {

/// ConvertToBezier on a copy of the coefficients; the low degrees that most splines have are known to the compiler
/// (Degree), the others are not (0).
template <int Degree>
void ConvertOnCopy(ZIMWeightedPoint* ioCoefficients, int iDegree, int iStride, double iFrom, double iTo) {
  const int degree = Degree > 0 ? Degree : iDegree;
  // In the general case the array has room for kMaxDegree, which iDegree must not exceed.
  std::array<ZIMWeightedPoint, (Degree > 0 ? Degree : ZIMKnotVector::kMaxDegree) + 1> at;
  // Move the origin to iFrom, scale the range to 1 and divide by the binomials: what is left are the forward
  // differences of the poles, which are then summed.
  for (int i = 0; i <= degree; ++i) at[i] = ioCoefficients[i * iStride];
#pragma GCC unroll 4
  for (int done = 0; done < degree; ++done) {
#pragma GCC unroll 4
    for (int i = degree - 1; i >= done; --i) at[i] += at[i + 1] * iFrom;
  }
  // The factor for i is the range to the power i over the binomial of degree and i. Take s² from 1
  // to 3: the shift turns 0, 0, 1 into 1, 2, 1; the factors 1 and 4 make that 1, 2, 4; summing
  // gives the poles 1, 3, 9.
  double factor = 1;
#pragma GCC unroll 4
  for (int i = 1; i <= degree; ++i) {
    factor *= (iTo - iFrom) * i / (degree - i + 1);
    at[i] = at[i] * factor;
  }
#pragma GCC unroll 4
  for (int done = 0; done < degree; ++done) {
#pragma GCC unroll 4
    for (int i = degree; i > done; --i) at[i] += at[i - 1];
  }
  for (int i = 0; i <= degree; ++i) ioCoefficients[i * iStride] = at[i];
}

}  // namespace

// The stride lets one column of a net be converted in place, as BezierOf does for each column in
// turn.
void ConvertToBezier(ZIMWeightedPoint* ioCoefficients, int iDegree, int iStride, double iFrom, double iTo) {
  switch (iDegree) {
    case 1: return ConvertOnCopy<1>(ioCoefficients, iDegree, iStride, iFrom, iTo);
    case 2: return ConvertOnCopy<2>(ioCoefficients, iDegree, iStride, iFrom, iTo);
    case 3: return ConvertOnCopy<3>(ioCoefficients, iDegree, iStride, iFrom, iTo);
    default: return ConvertOnCopy<0>(ioCoefficients, iDegree, iStride, iFrom, iTo);
  }
}
