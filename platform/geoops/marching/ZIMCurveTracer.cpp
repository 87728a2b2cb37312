#include "geoops/marching/ZIMCurveTracer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "base/fault_injection.h"

namespace {

constexpr int kMaxCorrections = 12;
constexpr int kMaxRoughCorrections = 30;
constexpr int kMaxEventIterations = 50;
/// A step may turn this many times the angle that is aimed at.
constexpr double kTurnAllowance = 1.8;
constexpr double kMaxStepGrowth = 2.5;
/// How far the curve may lie from the cubic through two nodes, relative to their distance.
constexpr double kCubicError = 0.05;

/// The sizes of the commonest systems: a ball on two surfaces (two pairs of parameters and the centre), and the meeting
/// of two surfaces (two pairs of parameters).
constexpr int kBallOnSurfacesSize = 7;
constexpr int kSurfacePairSize = 4;

/// The forward elimination of SolveTwice: leaves the matrix upper triangular, with the right-hand sides alike. Returns
/// the sign of the determinant, 0 at a column without a pivot.
template <int kSize>
[[gnu::always_inline]] inline int EliminateTwice(int iSize, ZIMMarchMatrix& ioMatrix, ZIMMarchVector& ioFirst,
                                                 ZIMMarchVector& ioSecond) {
  const int size = kSize > 0 ? kSize : iSize;
  int sign = 1;
#pragma GCC unroll 9
  for (int column = 0; column < size; ++column) {
    int pivot = column;
#pragma GCC unroll 9
    for (int row = column + 1; row < size; ++row) {
      if (std::abs(ioMatrix[row][column]) > std::abs(ioMatrix[pivot][column])) pivot = row;
    }
    if (!(std::abs(ioMatrix[pivot][column]) > 0)) return 0;
    if (pivot != column) {
      // What lies left of the column is spent.
      std::swap_ranges(ioMatrix[pivot].begin() + column, ioMatrix[pivot].begin() + size,
                       ioMatrix[column].begin() + column);
      std::swap(ioFirst[pivot], ioFirst[column]);
      std::swap(ioSecond[pivot], ioSecond[column]);
      sign = -sign;
    }
    if (ioMatrix[column][column] < 0) sign = -sign;
#pragma GCC unroll 9
    for (int row = column + 1; row < size; ++row) {
      // The systems are sparse, and a zero under the pivot leaves its row as it is. Were the pivot's row not finite,
      // its own line of the solution would not be either, with or without spreading it.
      if (ioMatrix[row][column] == 0) continue;
      const double factor = ioMatrix[row][column] / ioMatrix[column][column];
#pragma GCC unroll 9
      for (int k = column + 1; k < size; ++k) ioMatrix[row][k] -= factor * ioMatrix[column][k];
      ioFirst[row] -= factor * ioFirst[column];
      ioSecond[row] -= factor * ioSecond[column];
    }
  }
  return sign;
}

/// The back substitution of SolveTwice, on the triangle that EliminateTwice leaves. False when a line of either
/// solution is not finite.
template <int kSize>
[[gnu::always_inline]] inline bool SubstituteBackTwice(int iSize, const ZIMMarchMatrix& iMatrix,
                                                       ZIMMarchVector& ioFirst, ZIMMarchVector& ioSecond) {
  const int size = kSize > 0 ? kSize : iSize;
#pragma GCC unroll 9
  for (int row = size - 1; row >= 0; --row) {
#pragma GCC unroll 9
    for (int k = row + 1; k < size; ++k) {
      ioFirst[row] -= iMatrix[row][k] * ioFirst[k];
      ioSecond[row] -= iMatrix[row][k] * ioSecond[k];
    }
    ioFirst[row] /= iMatrix[row][row];
    ioSecond[row] /= iMatrix[row][row];
    if (!std::isfinite(ioFirst[row] + ioSecond[row])) return false;
  }
  return true;
}

/// Solves the square system for two right-hand sides at once, by elimination with partial pivoting. Returns the sign
/// of the determinant: 0 when there is no solution. With a size known to the compiler (kSize > 0, standing for iSize)
/// the loops are unrolled: the same operations in the same order, but each test of a zero or of a pivot has a branch
/// of its own, which the processor predicts from what it did at that very place of the elimination.
template <int kSize>
int SolveTwice(int iSize, ZIMMarchMatrix& ioMatrix, ZIMMarchVector& ioFirst, ZIMMarchVector& ioSecond) {
  const int sign = EliminateTwice<kSize>(iSize, ioMatrix, ioFirst, ioSecond);
  if (sign == 0 || !SubstituteBackTwice<kSize>(iSize, ioMatrix, ioFirst, ioSecond)) return 0;
  return sign;
}

[[gnu::noinline]] int SolvePairTwice(ZIMMarchMatrix& ioMatrix, ZIMMarchVector& ioFirst, ZIMMarchVector& ioSecond) {
  return SolveTwice<kSurfacePairSize>(kSurfacePairSize, ioMatrix, ioFirst, ioSecond);
}

/// One Newton step, with a last equation that keeps the correction normal to a direction.
struct NewtonStep {
  ZIMMarchVector excess{};  ///< to be subtracted from the point
  ZIMMarchVector kernel{};  ///< of the Jacobian, on the side of the direction
  int orientation = 0;
};

NewtonStep SolveStep(int iSize, ZIMMarchMatrix iJacobian, const ZIMMarchVector& iValues,
                     const ZIMMarchVector& iDirection, const ZIMMarchVector& iScale) {
  NewtonStep step;
  const int last = iSize - 1;
  std::copy_n(iValues.begin(), last, step.excess.begin());
  step.kernel[last] = 1;
  for (int k = 0; k < iSize; ++k) iJacobian[last][k] = iDirection[k] * iScale[k] * iScale[k];
  // The ball's system is solved in line; the meeting of two surfaces, as often asked, in a call of its own.
  step.orientation = iSize == kBallOnSurfacesSize
                         ? SolveTwice<kBallOnSurfacesSize>(iSize, iJacobian, step.excess, step.kernel)
                     : iSize == kSurfacePairSize ? SolvePairTwice(iJacobian, step.excess, step.kernel)
                                                 : SolveTwice<0>(iSize, iJacobian, step.excess, step.kernel);
  return step;
}

ZIMMarchVector Axis(int iUnknown) {
  ZIMMarchVector axis{};
  axis[iUnknown] = 1;
  return axis;
}

/// The row, from iFirstRow on, and the column, among those not used, of the largest entry in absolute value: the first
/// of them in the order of the rows, then of the columns.
std::pair<int, int> FindCompletePivot(const ZIMMarchMatrix& iMatrix, int iFirstRow, int iNbRows, int iNbColumns,
                                      const std::array<bool, kMaxMarchUnknowns>& iIsUsed) {
  int pivotRow = iFirstRow, pivotColumn = -1;
  for (int row = iFirstRow; row < iNbRows; ++row) {
    for (int k = 0; k < iNbColumns; ++k) {
      if (!iIsUsed[k] && (pivotColumn < 0 || std::abs(iMatrix[row][k]) > std::abs(iMatrix[pivotRow][pivotColumn]))) {
        pivotRow = row;
        pivotColumn = k;
      }
    }
  }
  return {pivotRow, pivotColumn};
}

}  // namespace

ZIMMarchSettings::ZIMMarchSettings() {
  low.fill(-std::numeric_limits<double>::infinity());
  high.fill(std::numeric_limits<double>::infinity());
  scale.fill(1);
}

std::optional<ZIMMarchNode> ZIMMarchObserver::FindSingularEnd(const ZIMMarchNode&, double) { return std::nullopt; }

ZIMMarchObserver::Verdict ZIMMarchObserver::Review(const ZIMMarchNode&, ZIMMarchNode&) { return Verdict::kAccept; }

ZIMCurveTracer::ZIMCurveTracer(const ZIMMarchSystem& iSystem, const ZIMMarchSettings& iSettings)
    : _System(iSystem), _Settings(iSettings), _Size(iSystem.GetNbUnknowns()) {}

ZIMMarchPath ZIMCurveTracer::Trace(const ZIMMarchNode& iStart, double iFirstStep, ZIMMarchObserver* iObserver,
                                   const std::optional<ZIMMarchNode>& iSecond) const {
  using Verdict = ZIMMarchObserver::Verdict;
  ZIMMarchObserver passive;
  ZIMMarchObserver& observer = iObserver ? *iObserver : passive;
  ZIMMarchPath path;
  path.nodes.reserve(32);
  path.nodes.push_back(iStart);

  double step = std::clamp(iFirstStep, _Settings.minStep, _Settings.maxStep);
  for (int trial = 0; trial < _Settings.maxTrials && step >= _Settings.minStep; ++trial) {
    const ZIMMarchNode from = path.nodes.back();
    const std::optional<ZIMMarchNode> singular = observer.FindSingularEnd(from, step);
    std::optional<ZIMMarchNode> to = singular;
    if (!to && trial == 0) to = iSecond;
    if (!to) {
      step = LimitOvershoot(from, step);
      to = Step(path, step);
    }
    if (to) StopAtExcursion(from, *to);
    if (to && _Settings.detectClosure && path.nodes.size() > 2 && Dot(to->tangent, iStart.tangent) > 0 &&
        Locate(from, *to, iStart.point, _Settings.margin)) {
      to = iStart;
    }
    const Verdict verdict = to ? observer.Review(from, *to) : Verdict::kShorten;
    if (verdict == Verdict::kShorten) {
      step /= 2;
      continue;
    }
    if (!IsInside(to->point)) {
      EndOnSide(*to, path);
      return path;
    }
    path.nodes.push_back(*to);
    const bool closed = path.nodes.size() > 2 && to->point == iStart.point;
    if (closed || verdict == Verdict::kStop || (singular && to->point == singular->point)) {
      path.end = closed ? ZIMMarchEnd::kClosed : ZIMMarchEnd::kStopped;
      return path;
    }
    step = GetNextStep(from, *to, step);
  }
  return path;
}

std::optional<ZIMMarchNode> ZIMCurveTracer::Step(const ZIMMarchPath& iPath, double iStep) const {
  const ZIMMarchNode& from = iPath.nodes.back();
  ZIMMarchVector guess = Moved(from.point, from.tangent, iStep);
  if (iPath.nodes.size() > 1) {
    // Bend the prediction as the last step bent.
    const ZIMMarchNode& before = iPath.nodes[iPath.nodes.size() - 2];
    const double length = std::max(Distance(before.point, from.point), iStep / kMaxStepGrowth);
    guess = Moved(guess, Moved(from.tangent, before.tangent, -1), iStep * iStep / (2 * length));
  }
  const std::optional<ZIMMarchNode> to = Correct(guess, from.tangent);
  return to && IsSoundStep(from, *to) ? to : std::nullopt;
}

bool ZIMCurveTracer::IsSoundStep(const ZIMMarchNode& iFrom, const ZIMMarchNode& iTo) const {
  if (_Settings.keepOrientation && iFrom.orientation * iTo.orientation < 0) return false;
  if (GetTurn(iFrom, iTo) > kTurnAllowance * _Settings.turn) return false;
  // On a smooth arc the chord halves the angle of the tangents; it does not after a jump to a neighbouring curve.
  const ZIMMarchVector chord = Normalized(Moved(iTo.point, iFrom.point, -1));
  return Distance(chord, Normalized(Moved(iFrom.tangent, iTo.tangent, 1))) < _Settings.turn / 2;
}

double ZIMCurveTracer::GetTurn(const ZIMMarchNode& iFrom, const ZIMMarchNode& iTo) const {
  return Distance(iFrom.tangent, iTo.tangent);
}

double ZIMCurveTracer::GetNextStep(const ZIMMarchNode& iFrom, const ZIMMarchNode& iTo, double iStep) const {
  const double longest = std::min(kMaxStepGrowth * iStep, _Settings.maxStep);
  const double aim = _Settings.turn * Distance(iFrom.point, iTo.point);
  const double turn = GetTurn(iFrom, iTo);
  return aim < turn * longest ? std::max(aim / turn, iStep / 2) : longest;
}

std::optional<ZIMMarchNode> ZIMCurveTracer::Converge(const ZIMMarchVector& iGuess) const {
  if (ZIM_FAULT_ANSWER()) return std::nullopt;
  ZIMMarchVector point = iGuess, values{};
  ZIMMarchMatrix jacobian{};
  std::optional<ZIMMarchVector> tangent;
  for (int iteration = 0; iteration < kMaxRoughCorrections; ++iteration) {
    if (!_System.Evaluate(point, values, jacobian)) return std::nullopt;
    if (!tangent) tangent = ChooseFirstTangent(jacobian, values);
    if (!tangent) return std::nullopt;
    const NewtonStep step = SolveStep(_Size, jacobian, values, *tangent, _Settings.scale);
    if (step.orientation == 0) return std::nullopt;
    tangent = Moved({}, Normalized(step.kernel), step.orientation);
    const ZIMMarchVector excess = Moved(step.excess, *tangent, -Dot(step.excess, *tangent));
    const double size = std::sqrt(Dot(excess, excess));
    point = Moved(point, excess, size > _Settings.maxStep ? -_Settings.maxStep / size : -1);
    if (size <= _Settings.tolerance) return ZIMMarchNode{point, *tangent, 1};
  }
  return std::nullopt;
}

std::optional<ZIMMarchNode> ZIMCurveTracer::Correct(const ZIMMarchVector& iGuess,
                                                    const ZIMMarchVector& iDirection) const {
  ZIMMarchVector point = iGuess, values{};
  ZIMMarchMatrix jacobian{};
  double previous = std::numeric_limits<double>::infinity();
  for (int iteration = 0; iteration < kMaxCorrections; ++iteration) {
    if (!_System.Evaluate(point, values, jacobian)) return std::nullopt;
    const NewtonStep step = SolveStep(_Size, jacobian, values, iDirection, _Settings.scale);
    if (step.orientation == 0) return std::nullopt;
    const double size = std::sqrt(Dot(step.excess, step.excess));
    if (iteration > 1 && size > previous) return std::nullopt;
    point = Moved(point, step.excess, -1);
    if (size <= _Settings.tolerance) return ZIMMarchNode{point, Normalized(step.kernel), step.orientation};
    previous = size;
  }
  return std::nullopt;
}

std::optional<ZIMMarchVector> ZIMCurveTracer::ChooseFirstTangent(const ZIMMarchMatrix& iJacobian,
                                                                 const ZIMMarchVector& iValues) const {
  // The axis that the curve follows most closely gives the shortest kernel, and the best conditioned.
  std::optional<ZIMMarchVector> tangent;
  double shortest = std::numeric_limits<double>::infinity();
  for (int unknown = 0; unknown < _Size; ++unknown) {
    const NewtonStep step = SolveStep(_Size, iJacobian, iValues, Normalized(Axis(unknown)), _Settings.scale);
    if (step.orientation == 0 || Dot(step.kernel, step.kernel) >= shortest) continue;
    shortest = Dot(step.kernel, step.kernel);
    tangent = step.kernel;
  }
  return tangent;
}

std::optional<ZIMMarchNode> ZIMCurveTracer::CorrectHolding(const ZIMMarchVector& iGuess, int iUnknown) const {
  std::optional<ZIMMarchNode> node = Correct(iGuess, Axis(iUnknown));
  if (node) node->point[iUnknown] = iGuess[iUnknown];
  return node;
}

bool ZIMCurveTracer::HasSingleTangent(const ZIMMarchVector& iPoint) const {
  ZIMMarchVector values{};
  ZIMMarchMatrix jacobian{};
  if (!_System.Evaluate(iPoint, values, jacobian)) return false;
  // Elimination with complete pivoting, on the Jacobian in the metric.
  const int rows = _Size - 1;
  double largest = 0;
  for (int row = 0; row < rows; ++row) {
    for (int k = 0; k < _Size; ++k) {
      jacobian[row][k] /= _Settings.scale[k];
      largest = std::max(largest, std::abs(jacobian[row][k]));
    }
  }
  std::array<bool, kMaxMarchUnknowns> isUsed{};
  for (int column = 0; column < rows; ++column) {
    const auto [pivotRow, pivotColumn] = FindCompletePivot(jacobian, column, rows, _Size, isUsed);
    const double pivot = jacobian[pivotRow][pivotColumn];
    // Solutions that a whole step along this pivot's direction moves by less than the tolerance are not told apart.
    if (!(std::abs(pivot) * _Settings.maxStep > _Settings.tolerance * largest)) return false;
    std::swap(jacobian[pivotRow], jacobian[column]);
    isUsed[pivotColumn] = true;
    for (int row = column + 1; row < rows; ++row) {
      const double factor = jacobian[row][pivotColumn] / pivot;
      for (int k = 0; k < _Size; ++k) jacobian[row][k] -= factor * jacobian[column][k];
    }
  }
  return true;
}

ZIMMarchNode ZIMCurveTracer::Interpolate(const ZIMMarchNode& iFrom, const ZIMMarchNode& iTo, double iRatio) const {
  const double length = Distance(iFrom.point, iTo.point), t = iRatio, s = 1 - t;
  ZIMMarchNode node;
  for (int k = 0; k < _Size; ++k) {
    const double chord = iTo.point[k] - iFrom.point[k];
    const double leaving = length * iFrom.tangent[k], arriving = length * iTo.tangent[k];
    node.point[k] = iFrom.point[k] + t * t * (3 - 2 * t) * chord + t * s * (s * leaving - t * arriving);
    node.tangent[k] = 6 * t * s * chord + s * (1 - 3 * t) * leaving + t * (3 * t - 2) * arriving;
  }
  node.tangent = length > 0 ? Normalized(node.tangent) : iFrom.tangent;
  node.orientation = iFrom.orientation != 0 ? iFrom.orientation : iTo.orientation;
  return node;
}

std::optional<ZIMMarchNode> ZIMCurveTracer::Refine(const ZIMMarchNode& iFrom, const ZIMMarchNode& iTo,
                                                   double iRatio) const {
  const ZIMMarchNode guess = Interpolate(iFrom, iTo, iRatio);
  const std::optional<ZIMMarchNode> node = Correct(guess.point, guess.tangent);
  const double reach = kCubicError * Distance(iFrom.point, iTo.point) + _Settings.margin;
  return node && Distance(node->point, guess.point) <= reach ? node : std::nullopt;
}

std::optional<ZIMMarchNode> ZIMCurveTracer::FindEvent(const ZIMMarchNode& iFrom, const ZIMMarchNode& iTo,
                                                      const std::function<double(const ZIMMarchNode&)>& iEvent) const {
  // False position; halving the value of an end that stays makes both ends close in.
  double older = 0, newer = 1, olderValue = iEvent(iFrom), newerValue = iEvent(iTo);
  if (olderValue == 0) return iFrom;
  if (newerValue == 0) return iTo;
  if (!(olderValue * newerValue < 0)) return std::nullopt;
  const double length = Distance(iFrom.point, iTo.point);
  for (int iteration = 0; iteration < kMaxEventIterations; ++iteration) {
    const double ratio = (older * newerValue - newer * olderValue) / (newerValue - olderValue);
    const std::optional<ZIMMarchNode> node = Refine(iFrom, iTo, ratio);
    if (!node) return std::nullopt;
    const double value = iEvent(*node);
    const double move = std::abs(ratio - newer) * length;
    if (value == 0 || (iteration > 0 && move <= _Settings.tolerance / 100)) return node;
    if (value * newerValue < 0) {
      older = newer;
      olderValue = newerValue;
    } else {
      olderValue /= 2;
    }
    newer = ratio;
    newerValue = value;
  }
  return std::nullopt;
}

std::optional<ZIMMarchNode> ZIMCurveTracer::Locate(const ZIMMarchNode& iFrom, const ZIMMarchNode& iTo,
                                                   const ZIMMarchVector& iPoint, double iTolerance) const {
  // Consecutive steps share the plane that parts them, so a point belongs to exactly one.
  const double past = Dot(Moved(iPoint, iFrom.point, -1), iFrom.tangent);
  const double ahead = Dot(Moved(iTo.point, iPoint, -1), iTo.tangent);
  if (past <= _Settings.tolerance || ahead < -_Settings.tolerance) return std::nullopt;
  const double length = Distance(iFrom.point, iTo.point);
  const ZIMMarchNode near = Interpolate(iFrom, iTo, std::min(1.0, past / (past + ahead)));
  if (Distance(near.point, iPoint) > kCubicError * length + iTolerance) return std::nullopt;

  const ZIMMarchVector abreast = Moved(near.point, near.tangent, Dot(Moved(iPoint, near.point, -1), near.tangent));
  const std::optional<ZIMMarchNode> node = Correct(abreast, near.tangent);
  return node && Distance(node->point, iPoint) <= iTolerance ? node : std::nullopt;
}

double ZIMCurveTracer::Dot(const ZIMMarchVector& iA, const ZIMMarchVector& iB) const {
  double sum = 0;
  for (int k = 0; k < _Size; ++k) sum += iA[k] * iB[k] * _Settings.scale[k] * _Settings.scale[k];
  return sum;
}

double ZIMCurveTracer::Distance(const ZIMMarchVector& iA, const ZIMMarchVector& iB) const {
  const ZIMMarchVector difference = Moved(iA, iB, -1);
  return std::sqrt(Dot(difference, difference));
}

ZIMMarchVector ZIMCurveTracer::Normalized(const ZIMMarchVector& iVector) const {
  const double norm = std::sqrt(Dot(iVector, iVector));
  return norm > 0 ? Moved({}, iVector, 1 / norm) : iVector;
}

ZIMMarchVector ZIMCurveTracer::Moved(const ZIMMarchVector& iPoint, const ZIMMarchVector& iVector, double iFactor) {
  ZIMMarchVector moved;
  for (int k = 0; k < kMaxMarchUnknowns; ++k) moved[k] = iPoint[k] + iFactor * iVector[k];
  return moved;
}

ZIMMarchNode ZIMCurveTracer::Reversed(const ZIMMarchNode& iNode) {
  return {iNode.point, Moved({}, iNode.tangent, -1), -iNode.orientation};
}
