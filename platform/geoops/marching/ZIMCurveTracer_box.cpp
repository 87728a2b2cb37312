// How a traced curve meets the sides of its box.

#include <algorithm>
#include <cmath>

#include "geoops/marching/ZIMCurveTracer.h"
#include "math/roots.h"

namespace {

/// A step towards a side goes this much farther than the side, so that it crosses it.
constexpr double kOvershoot = 1.2;
/// The nearness of a side shortens a step to no less than this part of it.
constexpr double kLeastStepPart = 0.2;
/// An extreme nearer than this ratio to an end of its step counts as that end.
constexpr double kEndRatio = 0.02;
/// The part of the margin within which a point is on a side rather than inside it.
constexpr double kOnSidePart = 1e-4;
constexpr double kBracketRatio = 0.05;

/// The extremes of a cubic, by the sign of the root of the discriminant that gives them.
constexpr int kMaximum = 1;
constexpr int kMinimum = -1;

/// One unknown along the cubic of a step, measured outwards from a side.
struct Cubic {
  double start, leaving, square, cube;

  Cubic(double iStart, double iEnd, double iLeaving, double iArriving)
      : start(iStart),
        leaving(iLeaving),
        square(3 * (iEnd - iStart) - 2 * iLeaving - iArriving),
        cube(iLeaving + iArriving - 2 * (iEnd - iStart)) {}

  double At(double t) const { return start + t * (leaving + t * (square + t * cube)); }

  /// The ratio of the local kMaximum or kMinimum, if the step holds it.
  std::optional<double> FindExtreme(int iKind) const {
    const double discriminant = square * square - 3 * cube * leaving;
    if (discriminant <= 0) return std::nullopt;
    const double t = leaving / (iKind * std::sqrt(discriminant) - square);
    return t > 0 && t < 1 ? std::optional(t) : std::nullopt;
  }
};

}  // namespace

double ZIMCurveTracer::GetExcess(const ZIMMarchVector& iPoint, Side iSide) const {
  const int k = iSide.unknown;
  return (iSide.isHigh ? iPoint[k] - _Settings.high[k] : _Settings.low[k] - iPoint[k]) * _Settings.scale[k];
}

bool ZIMCurveTracer::IsInside(const ZIMMarchVector& iPoint) const {
  for (int k = 0; k < _Size; ++k) {
    if (std::max(GetExcess(iPoint, {k, false}), GetExcess(iPoint, {k, true})) > _Settings.margin) return false;
  }
  return true;
}

double ZIMCurveTracer::LimitOvershoot(const ZIMMarchNode& iFrom, double iStep) const {
  double step = iStep;
  for (int k = 0; k < _Size; ++k) {
    const double speed = std::abs(iFrom.tangent[k]) * _Settings.scale[k];
    const double room = kOvershoot * (2 * _Settings.margin - GetExcess(iFrom.point, {k, iFrom.tangent[k] > 0}));
    if (room < speed * step) step = room / speed;
  }
  return std::max(step, kLeastStepPart * iStep);
}

void ZIMCurveTracer::StopAtExcursion(const ZIMMarchNode& iFrom, ZIMMarchNode& ioTo) const {
  // The length of the step, the same for every side until one of them moves the step's end.
  std::optional<double> length;
  for (int index = 0; index < 2 * _Size; ++index) {
    const Side side{index / 2, index % 2 == 1};
    const int k = side.unknown;
    const double start = GetExcess(iFrom.point, side), end = GetExcess(ioTo.point, side);
    if (!std::isfinite(start) || end > _Settings.margin) continue;
    if (!length) length = Distance(iFrom.point, ioTo.point);
    const double factor = (side.isHigh ? 1 : -1) * _Settings.scale[k] * *length;
    const Cubic cubic(start, end, factor * iFrom.tangent[k], factor * ioTo.tangent[k]);
    const std::optional<double> top = cubic.FindExtreme(kMaximum);
    if (!top || *top < kEndRatio || *top > 1 - kEndRatio || cubic.At(*top) < _Settings.margin / 2) continue;
    if (const std::optional<ZIMMarchNode> node = Refine(iFrom, ioTo, *top)) {
      ioTo = *node;
      length.reset();
    }
  }
}

void ZIMCurveTracer::EndOnSide(ZIMMarchNode iOutside, ZIMMarchPath& ioPath) const {
  ioPath.end = ZIMMarchEnd::kSide;
  // Each side that is passed moves the end back, so the one met first has the last word.
  for (int pass = 0; pass < _Size && !IsInside(iOutside.point); ++pass) {
    Side side{0, false};
    for (int index = 1; index < 2 * _Size; ++index) {
      const Side other{index / 2, index % 2 == 1};
      if (GetExcess(iOutside.point, other) > GetExcess(iOutside.point, side)) side = other;
    }
    ioPath.sideUnknown = side.unknown;
    ioPath.sideIsHigh = side.isHigh;

    std::optional<ZIMMarchNode> exit = FindExit(ioPath.nodes.back(), iOutside, side);
    // Nodes in the margin were kept in case the curve came back: the crossing lies before them.
    while (!exit && ioPath.nodes.size() > 1 &&
           GetExcess(ioPath.nodes.back().point, side) > kOnSidePart * _Settings.margin) {
      iOutside = ioPath.nodes.back();
      ioPath.nodes.pop_back();
      exit = FindExit(ioPath.nodes.back(), iOutside, side);
    }
    if (!exit) return;
    iOutside = *exit;
  }
  ioPath.nodes.push_back(iOutside);
}

std::optional<ZIMMarchNode> ZIMCurveTracer::FindExit(const ZIMMarchNode& iFrom, const ZIMMarchNode& iTo,
                                                     Side iSide) const {
  const int k = iSide.unknown;
  const double length = Distance(iFrom.point, iTo.point);
  const double factor = (iSide.isHigh ? 1 : -1) * _Settings.scale[k] * length;
  const Cubic cubic(GetExcess(iFrom.point, iSide), GetExcess(iTo.point, iSide), factor * iFrom.tangent[k],
                    factor * iTo.tangent[k]);

  // The crossing is sought after the last place that is truly inside.
  double insideRatio = 0;
  std::optional<ZIMMarchNode> inside;
  if (const std::optional<double> deepest = cubic.FindExtreme(kMinimum); deepest && cubic.At(*deepest) < 0) {
    inside = Refine(iFrom, iTo, *deepest);
    if (inside && GetExcess(inside->point, iSide) < -_Settings.margin / 10) insideRatio = *deepest;
  }
  if (insideRatio == 0) {
    if (cubic.start >= -kOnSidePart * _Settings.margin) return std::nullopt;
    inside = iFrom;
  }

  const double ratio = FindRoot([&](double iRatio) { return cubic.At(iRatio); }, insideRatio, 1).value_or(1);
  ZIMMarchNode guess = Interpolate(iFrom, iTo, ratio);
  guess.point[k] = iSide.isHigh ? _Settings.high[k] : _Settings.low[k];
  std::optional<ZIMMarchNode> exit = CorrectHolding(guess.point, k);
  if (exit && !iSide.isHigh) exit = Reversed(*exit);
  if (exit && Distance(exit->point, guess.point) < kEndRatio * length && GetTurn(*exit, guess) < _Settings.turn) {
    return exit;
  }
  exit = FindEvent(*inside, iTo, [&](const ZIMMarchNode& iNode) { return GetExcess(iNode.point, iSide); });
  if (exit) return exit;
  return CrossSingularSide(iFrom, iTo, ratio, guess, iSide);
}

// The system is singular on this side, as at a pole: a short cubic across it stands in for Newton.
ZIMMarchNode ZIMCurveTracer::CrossSingularSide(const ZIMMarchNode& iFrom, const ZIMMarchNode& iTo, double iRatio,
                                               ZIMMarchNode iGuess, Side iSide) const {
  const ZIMMarchNode before = Refine(iFrom, iTo, std::max(iRatio - kBracketRatio, 0.0)).value_or(iFrom);
  const ZIMMarchNode after = Refine(iFrom, iTo, std::min(iRatio + kBracketRatio, 1.0)).value_or(iTo);
  const auto getExcess = [&](double iAt) { return GetExcess(Interpolate(before, after, iAt).point, iSide); };
  if (const std::optional<double> root = FindRoot(getExcess, 0, 1)) iGuess = Interpolate(before, after, *root);
  iGuess.orientation = 0;
  return iGuess;
}
