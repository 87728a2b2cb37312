/*
 * Turns samples of curves or of surface sections into cubic or quintic splines, and samples a
 * function until such a spline is close enough. Curves in space, curves in (u, v) and rows of
 * section poles all become Nodes, so that one solver and one pole builder serve them. FitRows
 * fills in the derivatives that are missing, and HermiteRows then makes the poles of each node
 * from its derivatives and the distances to its neighbours. AdaptiveSampler chooses the parameters
 * itself and ends in the same FitRows.
 */
#include "geometry/spline_fitting.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "base/ZIMError.h"
#include "geometry/ZIMPoleRows.h"
#include "geometry/ZIMSplineCurve.h"
#include "math/ZIMTolerance.h"

namespace {

constexpr int kCubic = 3;
constexpr int kQuintic = 5;

// Tested before a halving and not after it, so the final number of samples can be somewhat larger.
constexpr std::size_t kMaxSamples = 20000;
// For Hermite spans this bounds the depth of the recursion; for kPoints it bounds the rounds of
// refitting.
constexpr int kMaxHalvings = 30;
/// The error is measured at a few places of a span, and must leave room for what lies between.
constexpr double kSafety = 0.7;
/// An error that changes sign in the middle of a span reaches about this × its slope there × the span.
constexpr double kSlopeShare = 0.15;

/// Samples of any width, as rows of homogeneous points.
struct Nodes {
  // Points per node: 1 for a curve, the number of poles for a surface section. Column c of node i
  // is at i * width + c in each of the point arrays. The derivative arrays may be empty when the
  // order does not need them.
  int width = 1;
  std::vector<double> params{};
  std::vector<ZIMWeightedPoint> points{};
  std::vector<ZIMWeightedPoint> first{};
  std::vector<ZIMWeightedPoint> second{};
};

ZIMWeightedPoint Lift(const ZIMMathPoint& iPoint) { return ZIMWeightedPoint::From(iPoint); }
// A place has weight 1 and a vector weight 0, so a place plus any multiple of a derivative still
// has weight 1.
ZIMWeightedPoint Lift(const ZIMSurParam& iParam) { return {iParam[0], iParam[1], 0, 1}; }
ZIMWeightedPoint Lift(const ZIMMathVector& iVector) { return {iVector[0], iVector[1], iVector[2], 0}; }
ZIMWeightedPoint Lift(const ZIMMathVector2D& iVector) { return {iVector[0], iVector[1], 0, 0}; }

// Derivatives are copied whatever the order is; FitRows overwrites or leaves unread those that it
// does not need.
template <class Sample>
Nodes ToNodes(std::span<const Sample> iSamples) {
  Nodes nodes;
  for (auto* rows : {&nodes.points, &nodes.first, &nodes.second}) rows->reserve(iSamples.size());
  for (const Sample& sample : iSamples) {
    nodes.params.push_back(sample.param);
    nodes.points.push_back(Lift(sample.point));
    nodes.first.push_back(Lift(sample.first));
    nodes.second.push_back(Lift(sample.second));
  }
  return nodes;
}

ZIMSpline3D ToSpline3D(const ZIMPoleRows& iRows) { return {iRows.knots, iRows.GetPoles()}; }

ZIMSpline2D ToSpline2D(const ZIMPoleRows& iRows) {
  ZIMSpline2D spline{iRows.knots};
  spline.poles.reserve(iRows.points.size());
  // Lift gave these poles z = 0 and weight 1, and fitting keeps both, so x and y are taken without
  // a division.
  for (const ZIMWeightedPoint& pole : iRows.points) spline.poles.emplace_back(pole.x, pole.y);
  return spline;
}

/// Sets the derivative at an end to that of the polynomial through the four nearest points, or as many as there are.
void EstimateEndDerivative(Nodes& ioNodes, bool iAtHighEnd) {
  const int size = static_cast<int>(ioNodes.params.size());
  const int count = std::min(size, kCubic + 1);
  // Rank 0 is the end itself and ranks grow inwards. At the high end the distances are negative,
  // which gives the derivative its right sign without a separate case.
  const auto node = [&](int iRank) { return iAtHighEnd ? size - 1 - iRank : iRank; };
  const auto distance = [&](int iRank) { return ioNodes.params[node(iRank)] - ioNodes.params[node(0)]; };
  const int end = node(0) * ioNodes.width;
  std::fill_n(&ioNodes.first[end], ioNodes.width, ZIMWeightedPoint());
  for (int rank = 1; rank < count; ++rank) {
    // The weight of a node is the derivative, at the end, of its Lagrange polynomial. Distances 1,
    // 2, 3 give 3, -3/2 and 1/3. The end's own weight is minus their sum, which is why differences
    // from the end point are added up below. With two nodes this is the slope of the chord.
    double factor = 1 / distance(rank);
    for (int other = 1; other < count; ++other) {
      if (other != rank) factor *= distance(other) / (distance(other) - distance(rank));
    }
    for (int column = 0; column < ioNodes.width; ++column) {
      ioNodes.first[end + column] +=
          (ioNodes.points[node(rank) * ioNodes.width + column] - ioNodes.points[end + column]) * factor;
    }
  }
}

/// Sets the inner derivatives so that the cubic spans join C2: a tridiagonal system with a dominant diagonal.
void SolveInnerDerivatives(Nodes& ioNodes) {
  const int last = static_cast<int>(ioNodes.params.size()) - 1;
  const int width = ioNodes.width;
  // Entry 0 stays zero because the first derivative at node 0 is given, not solved for. Both end
  // derivatives must be set before the call; the inner ones are overwritten. With two nodes
  // neither loop runs.
  std::vector<double> upper(last + 1, 0.0);
  for (int i = 1; i < last; ++i) {
    const double before = ioNodes.params[i] - ioNodes.params[i - 1];
    const double after = ioNodes.params[i + 1] - ioNodes.params[i];
    // Row i reads after * d[i-1] + 2 (before + after) * d[i] + before * d[i+1] = 3 * slopes.
    // Eliminating d[i-1] leaves this pivot. With equal steps of 1 the pivots are 4, then 3.75.
    // Since upper stays below one half for ascending parameters, the pivot cannot vanish.
    const double pivot = 2 * (before + after) - after * upper[i - 1];
    upper[i] = before / pivot;
    for (int at = i * width; at < (i + 1) * width; ++at) {
      const ZIMWeightedPoint slopes = (ioNodes.points[at] - ioNodes.points[at - width]) * (after / before) +
                                      (ioNodes.points[at + width] - ioNodes.points[at]) * (before / after);
      ioNodes.first[at] = (slopes * 3 - ioNodes.first[at - width] * after) * (1 / pivot);
    }
  }
  // Back substitution starts at the last inner row, as the row after it holds the given end
  // derivative. It must run downwards, because each row needs the finished one above it in index.
  for (int at = last * width - 1; at >= width; --at) {
    ioNodes.first[at] = ioNodes.first[at] - ioNodes.first[at + width] * upper[at / width];
  }
}

/// Hermite spans. Each pole is a blossom of the Taylor polynomial at the nearest node.
ZIMPoleRows HermiteRows(const Nodes& iNodes, ZIMKnotVector iKnots) {
  ZIMPoleRows rows{std::move(iKnots), iNodes.width};
  rows.points.reserve(static_cast<std::size_t>(rows.knots.GetNbPoles()) * rows.width);
  const int degree = rows.knots.GetDegree();
  const std::size_t last = iNodes.params.size() - 1;
  for (std::size_t i = 0; i <= last; ++i) {
    // The distance is zero on the side where an end has no neighbour, so the first and the last
    // pole fall on the end points themselves.
    const double back = i == 0 ? 0 : iNodes.params[i - 1] - iNodes.params[i];
    const double ahead = i == last ? 0 : iNodes.params[i + 1] - iNodes.params[i];
    const auto addRow = [&](double iA, double iB) {
      for (std::size_t at = i * rows.width; at < (i + 1) * rows.width; ++at) {
        // The blossom takes the node's parameter for all arguments but two, which are offset by iA
        // and iB. For a cubic with neighbours 3 away on both sides, the poles are the point minus
        // and plus its derivative. For a quintic with neighbours 1 away, the middle pole is the
        // point minus a twentieth of its second derivative.
        ZIMWeightedPoint offset = iNodes.first[at] * ((iA + iB) / degree);
        if (degree == kQuintic) offset += iNodes.second[at] * (iA * iB / (degree * (degree - 1)));
        rows.points.push_back(iNodes.points[at] + offset);
      }
    };
    // Poles go out from low to high parameter, three rows per node here and two for a cubic, to
    // match the multiplicity set in HermiteKnots.
    if (degree == kQuintic) {
      addRow(back, back);
      addRow(back, ahead);
      addRow(ahead, ahead);
    } else {
      addRow(back, 0);
      addRow(ahead, 0);
    }
  }
  return rows;
}

ZIMKnotVector HermiteKnots(const Nodes& iNodes, int iDegree) {
  // Inner knots are double for a cubic and triple for a quintic. The knots alone thus ensure C1 or
  // C2; a cubic through points is C2 only through its solved derivatives.
  return ZIMKnotVector::Clamped(iDegree, iNodes.params, (iDegree + 1) / 2);
}

ZIMPoleRows ClampedRows(Nodes iNodes) {
  // The knots are made before the solver divides by the steps between parameters.
  ZIMKnotVector knots = HermiteKnots(iNodes, kCubic);
  SolveInnerDerivatives(iNodes);
  return HermiteRows(iNodes, std::move(knots));
}

ZIMPoleRows FitRows(Nodes iNodes, ZIMFitOrder iOrder) {
  ZIMKnotVector knots = HermiteKnots(iNodes, iOrder == ZIMFitOrder::kSecondDerivative ? kQuintic : kCubic);
  if (iOrder == ZIMFitOrder::kPoints) {
    // Sections fitted by points bring no derivatives, so the array gets its size here. The ends
    // are estimated before the inner rows are solved from them.
    iNodes.first.resize(iNodes.points.size());
    EstimateEndDerivative(iNodes, false);
    EstimateEndDerivative(iNodes, true);
    SolveInnerDerivatives(iNodes);
  }
  return HermiteRows(iNodes, std::move(knots));
}

template <class Sample>
Sample EvalHermite(const Sample& iA, const Sample& iB, double iParam, ZIMFitOrder iOrder) {
  // The coefficients c1 to c5 of the span as a polynomial in s, which goes from 0 at A to 1 at B.
  using Vector = decltype(iA.first);
  // Negative when B comes before A, which the formulas allow; the two parameters must differ,
  // since the results are divided by it.
  const double step = iB.param - iA.param;
  const Vector chord = iB.point - iA.point;
  Vector c1 = chord, c2, c3, c4, c5;
  if (iOrder != ZIMFitOrder::kPoints) c1 = iA.first * step;
  if (iOrder == ZIMFitOrder::kFirstDerivative) {
    // These two make the span reach B with B's derivative. A chord of 1 with zero derivatives
    // gives c3 = -2 and c2 = 3, the usual 3s² - 2s³.
    c3 = c1 + iB.first * step - chord * 2;
    c2 = chord - c1 - c3;
  } else if (iOrder == ZIMFitOrder::kSecondDerivative) {
    c2 = iA.second * (step * step / 2);
    // What c3 to c5 must still supply at s = 1: c3 + c4 + c5 = point, 3 c3 + 4 c4 + 5 c5 = first,
    // and 3 c3 + 6 c4 + 10 c5 = second, the last being half the second derivative in s.
    const Vector point = chord - c1 - c2;
    const Vector first = iB.first * step - c1 - c2 * 2;
    const Vector second = iB.second * (step * step / 2) - c2;
    c3 = point * 10 - first * 4 + second;
    c4 = first * 7 - point * 15 - second * 2;
    c5 = point * 6 - first * 3 + second;
  }
  const double s = (iParam - iA.param) / step;
  // Derivatives in s are divided by the step once or twice to become derivatives in the parameter.
  return {iParam, iA.point + (c1 + (c2 + (c3 + (c4 + c5 * s) * s) * s) * s) * s,
          (c1 + (c2 * 2 + (c3 * 3 + (c4 * 4 + c5 * (5 * s)) * s) * s) * s) / step,
          (c2 * 2 + (c3 * 6 + (c4 * 12 + c5 * (20 * s)) * s) * s) / (step * step)};
}

/// Gathers the samples of a function from which a spline of a given order stays within a tolerance.
template <class Sample>
class AdaptiveSampler {
 public:
  AdaptiveSampler(const std::function<Sample(double)>& iFunction, double iTolerance, ZIMFitOrder iOrder)
      : _Function(iFunction), _Allowed(kSafety * iTolerance), _Order(iOrder) {}

  std::optional<ZIMPoleRows> Fit(std::span<const double> iNodes) {
    // Equal neighbours and NaN are refused too, as neither is strictly less.
    if (iNodes.size() < 2 || std::ranges::adjacent_find(iNodes, std::not_fn(std::less())) != iNodes.end()) {
      throw ZIMGeometricObjectsInternalError("The nodes of an approximation must ascend.");
    }
    if (_Order == ZIMFitOrder::kPoints) return FitPoints(iNodes);
    // AddHermiteSpans starts each span at the last sample stored, so the first one must be there
    // before the loop.
    _Samples = {Evaluate(iNodes.front())};
    for (double node : iNodes.subspan(1)) {
      if (!AddHermiteSpans(Evaluate(node), 0)) return std::nullopt;
    }
    return FitRows(ToNodes<Sample>(_Samples), _Order);
  }

 private:
  Sample Evaluate(double iParam) const {
    Sample sample = _Function(iParam);
    // The function need not set the parameter; whatever it left there is replaced.
    sample.param = iParam;
    return sample;
  }

  bool CanHalve(double iFrom, double iTo, int iHalvings) const {
    // The limit on length keeps a midpoint from falling together with an end of its span.
    return iHalvings < kMaxHalvings && _Samples.size() < kMaxSamples &&
           iTo - iFrom > ZIMGetDefaultTolerance().GetProductEpsilon();
  }

  /// Hermite spans do not feel one another, so each is halved on its own.
  bool AddHermiteSpans(const Sample& iEnd, int iHalvings) {
    const double start = _Samples.back().param;
    const Sample middle = Evaluate((start + iEnd.param) / 2);
    const Sample guess = EvalHermite(_Samples.back(), iEnd, middle.param, _Order);
    // A span 2 wide whose slope in the middle is off by 0.01 adds 0.003 to the error, even if the
    // points there agree. The middle sample serves the test only and is not kept when the span is
    // accepted.
    const double error =
        (guess.point - middle.point).Norm() + kSlopeShare * (iEnd.param - start) * (guess.first - middle.first).Norm();
    if (error <= _Allowed) {
      _Samples.push_back(iEnd);
      return true;
    }
    // A NaN or infinite error gives up at once instead of halving. The lower half must come first:
    // it leaves the middle as the last sample, where the upper half starts.
    return std::isfinite(error) && CanHalve(start, iEnd.param, iHalvings) && AddHermiteSpans(middle, iHalvings + 1) &&
           AddHermiteSpans(iEnd, iHalvings + 1);
  }

  bool IsSpanWithinTolerance(const ZIMSplineCurve& iSpline, double iFrom, double iTo) const {
    return std::ranges::all_of(std::array{1.0 / 3, 2.0 / 3}, [&](double iRatio) {
      const double param = std::lerp(iFrom, iTo, iRatio);
      // Lift brings both kinds of sample to the same point type. A NaN distance fails the
      // comparison, so the span counts as too far off.
      return iSpline.Eval(param, 0).point.DistanceTo(Lift(Evaluate(param).point).GetPoint()) <= _Allowed;
    });
  }

  /// A new point changes all spans of a C2 cubic, so it is fitted anew after each round of halving.
  std::optional<ZIMPoleRows> FitPoints(std::span<const double> iNodes) {
    // The samples are appended, so a sampler serves one fit by points.
    for (double node : iNodes) _Samples.push_back(Evaluate(node));
    for (int round = 0;; ++round) {
      ZIMPoleRows rows = FitRows(ToNodes<Sample>(_Samples), _Order);
      if (!rows.IsValid()) return std::nullopt;
      const ZIMSplineCurve spline(rows);
      std::vector<Sample> finer{_Samples.front()};
      for (std::size_t i = 1; i < _Samples.size(); ++i) {
        const double from = _Samples[i - 1].param;
        const double to = _Samples[i].param;
        if (!IsSpanWithinTolerance(spline, from, to)) {
          // The round stands for the depth of halving, as a span is split at most once in a round.
          // One span that cannot be split fails the whole fit.
          if (!CanHalve(from, to, round)) return std::nullopt;
          finer.push_back(Evaluate((from + to) / 2));
        }
        finer.push_back(_Samples[i]);
      }
      // Nothing was added, so every span passed and these rows already belong to the current
      // samples.
      if (finer.size() == _Samples.size()) return rows;
      _Samples = std::move(finer);
    }
  }

  // Held by reference, so the function must outlive the sampler.
  const std::function<Sample(double)>& _Function;
  double _Allowed;
  ZIMFitOrder _Order;
  std::vector<Sample> _Samples;
};

}  // namespace

ZIMSpline3D FitSpline(std::span<const ZIMSample3D> iSamples, ZIMFitOrder iOrder) {
  return ToSpline3D(FitRows(ToNodes(iSamples), iOrder));
}

ZIMSpline2D FitSpline(std::span<const ZIMSample2D> iSamples, ZIMFitOrder iOrder) {
  return ToSpline2D(FitRows(ToNodes(iSamples), iOrder));
}

ZIMSpline3D FitClampedCubic(std::span<const ZIMSample3D> iSamples) {
  // Only the first and last samples' derivatives count; the inner ones are solved anew.
  return ToSpline3D(ClampedRows(ToNodes(iSamples)));
}

ZIMSample3D EvalHermiteSpan(const ZIMSample3D& iA, const ZIMSample3D& iB, double iParam, ZIMFitOrder iOrder) {
  return EvalHermite(iA, iB, iParam, iOrder);
}

ZIMSample2D EvalHermiteSpan(const ZIMSample2D& iA, const ZIMSample2D& iB, double iParam, ZIMFitOrder iOrder) {
  return EvalHermite(iA, iB, iParam, iOrder);
}

std::optional<ZIMSpline3D> ApproximateCurve(const std::function<ZIMSample3D(double)>& iFunction,
                                            std::span<const double> iNodes, double iTolerance, ZIMFitOrder iOrder) {
  const std::optional<ZIMPoleRows> rows = AdaptiveSampler<ZIMSample3D>(iFunction, iTolerance, iOrder).Fit(iNodes);
  return rows ? std::optional(ToSpline3D(*rows)) : std::nullopt;
}

std::optional<ZIMSpline2D> ApproximatePCurve(const std::function<ZIMSample2D(double)>& iFunction,
                                             std::span<const double> iNodes, double iTolerance, ZIMFitOrder iOrder) {
  const std::optional<ZIMPoleRows> rows = AdaptiveSampler<ZIMSample2D>(iFunction, iTolerance, iOrder).Fit(iNodes);
  return rows ? std::optional(ToSpline2D(*rows)) : std::nullopt;
}

ZIMSplineSurfaceData FitSurface(std::span<const ZIMSectionSample> iSections, const ZIMKnotVector& iAcross,
                                ZIMFitOrder iOrder) {
  // Each section is one row, and each column of poles is fitted along u independently of the
  // others.
  Nodes nodes{iAcross.GetNbPoles()};
  const auto addRow = [&nodes](const std::vector<ZIMWeightedPoint>& iRow, std::vector<ZIMWeightedPoint>& ioRows) {
    // A row of another length would shift all later rows against their columns.
    if (std::ssize(iRow) != nodes.width)
      throw ZIMGeometricObjectsInternalError("A section does not have the poles of its knots.");
    ioRows.insert(ioRows.end(), iRow.begin(), iRow.end());
  };
  for (const ZIMSectionSample& section : iSections) {
    nodes.params.push_back(section.param);
    addRow(section.poles, nodes.points);
    // These comparisons rely on the values of ZIMFitOrder rising with the number of derivatives.
    if (iOrder >= ZIMFitOrder::kFirstDerivative) addRow(section.first, nodes.first);
    if (iOrder >= ZIMFitOrder::kSecondDerivative) addRow(section.second, nodes.second);
  }
  const ZIMPoleRows rows = FitRows(std::move(nodes), iOrder);
  return {rows.knots, iAcross, rows.GetPoles(), rows.GetWeights()};
}
