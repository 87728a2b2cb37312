#include "math/ZIMMathFunctionX.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "base/ZIMError.h"
#include "math/ZIMMathSetOfPointsND.h"
#include "math/roots.h"

namespace {

/// The number of cells of the grid that brackets extrema and roots.
constexpr int kGridCells = 64;
constexpr double kMachineEpsilon = std::numeric_limits<double>::epsilon();

/// A difference step for the argument, relative to its size.
double DifferenceStep(double iT, double iRelative) { return iRelative * std::max(1.0, std::abs(iT)); }
/// The relative steps of the central differences: each order differences the one below, whose rounding grows, so it
/// takes a longer step.
constexpr double kFirstDerivStep = 1e-6;
constexpr double kSecondDerivStep = 1e-4;
constexpr double kThirdDerivStep = 1e-3;
/// Two roots are one when nearer than this share of the interval searched, or than this many times the accuracy.
constexpr double kRootMergeShare = 1e-9;
constexpr double kRootMergeAccuracies = 16;

/// The samples of a function on a regular grid over an interval.
struct Grid {
  std::vector<double> x;
  std::vector<double> y;

  Grid(const ZIMMathFunctionX& iFunction, ZIMMathInterval iInterval) {
    x.resize(kGridCells + 1);
    y.resize(kGridCells + 1);
    for (int k = 0; k <= kGridCells; ++k) {
      x[k] = k == kGridCells ? iInterval.high : iInterval.low + iInterval.GetLength() * k / kGridCells;
      y[k] = iFunction.Eval(x[k]);
    }
  }
  int Size() const { return static_cast<int>(x.size()); }
};

/// The argument accuracy of the searches on an interval.
double ArgumentTolerance(ZIMMathInterval iInterval) {
  return 4 * kMachineEpsilon * std::max({1.0, std::abs(iInterval.low), std::abs(iInterval.high)});
}

/// The least value of a sampled function: each sample that is lower than its neighbours brackets a minimum, which is
/// then converged on between them.
double LeastValue(ZIMFunctionRef<double(double)> iFunction, const std::vector<double>& iX,
                  const std::vector<double>& iY, double iTolerance) {
  const int last = static_cast<int>(iX.size()) - 1;
  double least = std::min(iY.front(), iY.back());
  for (int k = 0; k <= last; ++k) {
    const bool belowLeft = k == 0 || iY[k] <= iY[k - 1];
    const bool belowRight = k == last || iY[k] <= iY[k + 1];
    if (!belowLeft || !belowRight) continue;
    const ZIMMinimum minimum = FindMinimum(iFunction, iX[std::max(k - 1, 0)], iX[std::min(k + 1, last)], iTolerance);
    least = std::min({least, iY[k], minimum.value});
  }
  return least;
}

/// Collects roots on the grid, then sorts them and merges those that are one.
class RootCollector {
 public:
  RootCollector(const ZIMMathFunctionX& iFunction, ZIMMathInterval iInterval, double iTolerance)
      : _Function(iFunction),
        _Interval(iInterval),
        _Tolerance(iTolerance),
        _Grid(iFunction, iInterval),
        _Accuracy(ArgumentTolerance(iInterval)) {}

  std::vector<double> Run() {
    for (int k = 0; k < _Grid.Size();) k = TakeRunOfSmallValues(k);
    for (int k = 0; k + 1 < _Grid.Size(); ++k) TakeCrossing(k);
    for (int k = 0; k < _Grid.Size(); ++k) TakeTouching(k);
    std::sort(_Roots.begin(), _Roots.end());
    std::vector<double> merged;
    for (double root : _Roots) {
      if (merged.empty() || root - merged.back() > MergeDistance()) merged.push_back(root);
    }
    return merged;
  }

 private:
  bool IsSmall(int iK) const { return std::abs(_Grid.y[iK]) <= _Tolerance; }
  double MergeDistance() const {
    return std::max(_Interval.GetLength() * kRootMergeShare, kRootMergeAccuracies * _Accuracy);
  }
  double Absolute(double iT) const { return std::abs(_Function.Eval(iT)); }

  /// A run of samples within the tolerance: one sample is a single root, more are a stretch of zeros.
  int TakeRunOfSmallValues(int iK) {
    if (!IsSmall(iK)) return iK + 1;
    int end = iK;
    while (end + 1 < _Grid.Size() && IsSmall(end + 1)) ++end;
    if (end == iK) {
      _Roots.push_back(RefineSingle(iK));
    } else {
      _Roots.push_back(iK == 0 ? _Grid.x[0] : EdgeOfStretch(iK - 1, iK));
      _Roots.push_back(end + 1 == _Grid.Size() ? _Grid.x[end] : EdgeOfStretch(end + 1, end));
    }
    return end + 1;
  }

  /// Where |f| comes down to the tolerance, between a sample outside the stretch and one inside it.
  double EdgeOfStretch(int iOutside, int iInside) const {
    const auto excess = [&](double iT) { return Absolute(iT) - _Tolerance; };
    return FindRoot(excess, _Grid.x[iOutside], _Grid.x[iInside], _Accuracy).value_or(_Grid.x[iInside]);
  }

  /// The root nearest to a sample within the tolerance: a crossing if the sign changes next to it, else the minimum of
  /// the absolute value about it.
  double RefineSingle(int iK) const {
    if (_Grid.y[iK] == 0) return _Grid.x[iK];
    for (int side : {-1, 1}) {
      const int other = iK + side;
      if (other < 0 || other >= _Grid.Size() || _Grid.y[other] * _Grid.y[iK] >= 0) continue;
      const auto root = FindRoot([&](double iT) { return _Function.Eval(iT); }, _Grid.x[std::min(iK, other)],
                                 _Grid.x[std::max(iK, other)], _Accuracy);
      if (root) return *root;
    }
    const int low = std::max(iK - 1, 0), high = std::min(iK + 1, _Grid.Size() - 1);
    const ZIMMinimum minimum =
        FindMinimum([&](double iT) { return Absolute(iT); }, _Grid.x[low], _Grid.x[high], _Accuracy);
    return minimum.value <= Absolute(_Grid.x[iK]) ? minimum.argument : _Grid.x[iK];
  }

  /// A change of sign between two samples that are both beyond the tolerance.
  void TakeCrossing(int iK) {
    if (IsSmall(iK) || IsSmall(iK + 1) || _Grid.y[iK] * _Grid.y[iK + 1] >= 0) return;
    const auto root = FindRoot([&](double iT) { return _Function.Eval(iT); }, _Grid.x[iK], _Grid.y[iK], _Grid.x[iK + 1],
                               _Grid.y[iK + 1], _Accuracy);
    if (root) _Roots.push_back(*root);
  }

  /// A sample beyond the tolerance where |f| is lower than at its neighbours, without a change of sign about it: the
  /// function may touch zero between the samples.
  void TakeTouching(int iK) {
    const int last = _Grid.Size() - 1;
    if (IsSmall(iK)) return;
    const int low = std::max(iK - 1, 0), high = std::min(iK + 1, last);
    for (int k = low; k <= high; ++k) {
      if (std::abs(_Grid.y[k]) < std::abs(_Grid.y[iK]) || _Grid.y[k] * _Grid.y[iK] <= 0) return;
    }
    const ZIMMinimum minimum =
        FindMinimum([&](double iT) { return Absolute(iT); }, _Grid.x[low], _Grid.x[high], _Accuracy);
    if (minimum.value <= _Tolerance) _Roots.push_back(minimum.argument);
  }

  const ZIMMathFunctionX& _Function;
  ZIMMathInterval _Interval;
  double _Tolerance;
  Grid _Grid;
  double _Accuracy;
  std::vector<double> _Roots;
};

}  // namespace

double ZIMMathFunctionX::EvalFirstDeriv(double iT) const {
  const double h = DifferenceStep(iT, kFirstDerivStep);
  return (Eval(iT + h) - Eval(iT - h)) / (2 * h);
}

double ZIMMathFunctionX::EvalSecondDeriv(double iT) const {
  const double h = DifferenceStep(iT, kSecondDerivStep);
  return (EvalFirstDeriv(iT + h) - EvalFirstDeriv(iT - h)) / (2 * h);
}

double ZIMMathFunctionX::EvalThirdDeriv(double iT) const {
  const double h = DifferenceStep(iT, kThirdDerivStep);
  return (EvalSecondDeriv(iT + h) - EvalSecondDeriv(iT - h)) / (2 * h);
}

double ZIMMathFunctionX::EvalAt(double iT, int iOrder) const {
  switch (iOrder) {
    case 0: return Eval(iT);
    case 1: return EvalFirstDeriv(iT);
    case 2: return EvalSecondDeriv(iT);
    case 3: return EvalThirdDeriv(iT);
    default: throw ZIMGeometricObjectsInternalError("A function is evaluated beyond its third derivative");
  }
}

bool ZIMMathFunctionX::IsAKindOf(std::string_view iName) const { return iName == "ZIMMathFunctionX" || iName == IsA(); }

ZIMMathInterval ZIMMathFunctionX::GetRange(ZIMMathInterval iInterval) const {
  if (iInterval.low > iInterval.high) std::swap(iInterval.low, iInterval.high);
  if (iInterval.low == iInterval.high) return {Eval(iInterval.low), Eval(iInterval.low)};
  const Grid grid(*this, iInterval);
  const double accuracy = ArgumentTolerance(iInterval);
  const double least = LeastValue([&](double iT) { return Eval(iT); }, grid.x, grid.y, accuracy);
  std::vector<double> negated(grid.y.size());
  std::transform(grid.y.begin(), grid.y.end(), negated.begin(), [](double iY) { return -iY; });
  const double greatest = -LeastValue([&](double iT) { return -Eval(iT); }, grid.x, negated, accuracy);
  return {least, greatest};
}

bool ZIMMathFunctionX::Solve(ZIMMathInterval iInterval, ZIMMathSetOfPointsND& oRoots, double iTolerance) const {
  if (!(iInterval.low <= iInterval.high)) return false;
  if (iInterval.low == iInterval.high) {
    if (std::abs(Eval(iInterval.low)) <= iTolerance) oRoots.Add(std::span<const double>(&iInterval.low, 1));
    return true;
  }
  for (double root : RootCollector(*this, iInterval, std::max(iTolerance, 0.0)).Run()) {
    oRoots.Add(std::span<const double>(&root, 1));
  }
  return true;
}
