/*
 * Finds the nearest points and the other normal feet of a point on a surface within limits.
 * Canonical surfaces are inverted directly, and revolved ones are then followed over their periods
 * in u and v. Other surfaces are sampled once on a cached grid, whose promising nodes or cells
 * start a Newton iteration. FindMinima and FindNearest look for minima through Descend, which
 * refuses steps that lead farther away; FindOtherFeet uses ConvergeOnNormal, which may also settle
 * on a maximum or a saddle.
 */
#include "geoops/distance/ZIMSurfaceRegion.h"

#include <algorithm>
#include <cmath>

#include "base/ZIMError.h"
#include "geometry/ZIMRevolvedSurface.h"
#include "geoops/distance/ZIMCurveStretch.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"

namespace {

constexpr double kRounding = ZIMGetDefaultTolerance().GetProductEpsilon();
// Serves both as the shortest step in (u, v) worth taking and as the slack in distance that
// Descend allows.
constexpr double kFootAccuracy = 1e-10;
constexpr int kLeastGridSteps = 8;
constexpr int kLeastStepsPerSpan = 2;
constexpr int kMaxGridSpans = 48;
constexpr int kMaxNewtonSteps = 50;
constexpr int kMaxStepHalvings = 20;
/// Newton's matrix is trusted while it keeps this part of the first fundamental form.
constexpr double kLeastConvexity = 0.01;
/// A longer step, as a part of the limits, could land in the valley of another minimum.
constexpr double kLongestStepRatio = 0.125;
/// Keeps the equations solvable at a pole.
constexpr double kDamping = 1e-14;

// Puts the breaks between the limits and divides the spans evenly. With no break there is 1 span
// of 8 steps, so 9 values; with 3 breaks there are 4 spans of 2 steps, again 9. With 100 spans the
// stride is 1 + 99 / 48 = 3, which makes 34 groups of 2 steps and 69 values, and some breaks are
// no longer nodes.
std::vector<double> GridValues(double iLow, double iHigh, std::vector<double> iBreaks) {
  iBreaks.insert(iBreaks.begin(), iLow);
  iBreaks.push_back(iHigh);
  const int spans = static_cast<int>(iBreaks.size()) - 1;
  const int stride = 1 + (spans - 1) / kMaxGridSpans;
  const int steps = std::max(kLeastStepsPerSpan, (kLeastGridSteps + spans - 1) / spans);
  std::vector<double> values;
  for (int span = 0; span < spans; span += stride) {
    const double from = iBreaks[span], to = iBreaks[std::min(span + stride, spans)];
    // Each group leaves out its own end, which is the start of the next, so no node comes twice;
    // the high limit is added once, exactly, after the loop.
    for (int step = 0; step < steps; ++step) values.push_back(from + (to - from) * step / steps);
  }
  values.push_back(iHigh);
  return values;
}

/// A symmetric matrix on (u, v).
struct Form {
  double uu, uv, vv;

  double GetDeterminant() const { return uu * vv - uv * uv; }
  // Cramer's rule, with no test of the determinant; Descend and ConvergeOnNormal check that the
  // step is finite before they use it.
  ZIMMathVector2D Solve(const ZIMMathVector2D& iRight) const {
    return ZIMMathVector2D(vv * iRight[0] - uv * iRight[1], uu * iRight[1] - uv * iRight[0]) / GetDeterminant();
  }
};

/// Half the square distance to a point, to the second order.
struct Expansion {
  Expansion(const ZIMSurEvalLocal& iLocal, const ZIMMathPoint& iPoint) {
    const ZIMMathVector offset = iLocal.GetPoint() - iPoint, du = iLocal.GetDerivU(), dv = iLocal.GetDerivV();
    // Proportional to the derivatives, so it follows the scale of the surface. At a pole, where du
    // vanishes, it keeps metric.uu above zero.
    const double damping = kDamping * (du.SquareNorm() + dv.SquareNorm());
    // Minus the gradient of half the square distance; it vanishes where the offset is normal to
    // the surface.
    descent = {-Dot(offset, du), -Dot(offset, dv)};
    metric = {du.SquareNorm() + damping, Dot(du, dv), dv.SquareNorm() + damping};
    // The second derivatives add the effect of curvature to the metric. Far from the surface this
    // part can outweigh the metric and make the matrix indefinite, as near a maximum or a saddle.
    hessian = {metric.uu + Dot(offset, iLocal.GetDerivUU()), metric.uv + Dot(offset, iLocal.GetDerivUV()),
               metric.vv + Dot(offset, iLocal.GetDerivVV())};
  }

  ZIMMathVector2D descent;
  Form metric{}, hessian{};
};

/// Newton's step downhill, along the border where it would lead out of the limits.
ZIMMathVector2D StepWithin(const Expansion& iAt, const ZIMSurParam& iParam, const ZIMSurLimits& iLimits) {
  const auto leaves = [&](const ZIMMathVector2D& iStep, int iAxis) {
    return iStep[iAxis] < 0 ? iParam[iAxis] <= iLimits.GetLow()[iAxis] : iParam[iAxis] >= iLimits.GetHigh()[iAxis];
  };
  // Without enough convexity Newton's step could climb, so the metric replaces the hessian: being
  // positive, it gives a step that goes downhill to first order.
  const bool isConvex =
      iAt.hessian.uu > 0 && iAt.hessian.GetDeterminant() > kLeastConvexity * iAt.metric.GetDeterminant();
  const ZIMMathVector2D free = (isConvex ? iAt.hessian : iAt.metric).Solve(iAt.descent);
  if (!leaves(free, 0) && !leaves(free, 1)) return free;
  const auto slope = [](double iHessian, double iMetric) {
    return iHessian > kLeastConvexity * iMetric ? iHessian : iMetric;
  };
  // At a border the coupled step no longer holds, so each axis gets its own step from its own
  // slope and curvature, with the same fallback to the metric.
  ZIMMathVector2D step(iAt.descent[0] / slope(iAt.hessian.uu, iAt.metric.uu),
                       iAt.descent[1] / slope(iAt.hessian.vv, iAt.metric.vv));
  for (int axis : {0, 1}) {
    if (leaves(step, axis)) step[axis] = 0;
  }
  // Both axes can survive when the free step leaves but the separate ones do not. If the free step
  // is (-1, 2) at the low u limit and the separate one is (0.3, 1), u is dropped and the point
  // moves by (0, 1) along the border.
  if (step[0] != 0 && step[1] != 0) step[leaves(free, 0) ? 0 : 1] = 0;
  return step;
}

/// Whether that coordinate of the slopes may vanish in the cell of the grid whose last corner is node iNode: the
/// slopes at its four corners are not all of one sign, within rounding.
bool MayVanishInCell(const std::vector<ZIMMathVector2D>& iSlopes, std::size_t iNode, std::size_t iColumns, int iAxis) {
  const auto [least, most] = std::minmax({iSlopes[iNode][iAxis], iSlopes[iNode - 1][iAxis],
                                          iSlopes[iNode - iColumns][iAxis], iSlopes[iNode - iColumns - 1][iAxis]});
  // Corner slopes from -2 to 3 may hide a zero, while slopes from 1 to 4 rule the cell out. The
  // rounding keeps cells where a corner slope is itself zero.
  return least <= kRounding && most >= -kRounding;
}

/// Whether the node of a grid of iNbRows by iNbColumns is within iFarthest of the point and no farther than any of its
/// four neighbours, within rounding, by the squares of their distances.
bool IsSampledMinimum(const std::vector<double>& iSquares, std::size_t iNbRows, std::size_t iNbColumns,
                      std::size_t iRow, std::size_t iColumn, double iFarthest) {
  const std::size_t node = iRow * iNbColumns + iColumn;
  const double square = iSquares[node] - kRounding;  // all the nodes of a pole are equally near
  // A node on the border is compared only with the neighbours it has, so a minimum on the limits
  // is found too.
  return !(square > iFarthest * iFarthest || (iRow > 0 && iSquares[node - iNbColumns] < square) ||
           (iRow + 1 < iNbRows && iSquares[node + iNbColumns] < square) ||
           (iColumn > 0 && iSquares[node - 1] < square) || (iColumn + 1 < iNbColumns && iSquares[node + 1] < square));
}

}  // namespace

ZIMSurfaceRegion::ZIMSurfaceRegion(const ZIMSurface* iSurface, const ZIMSurLimits& iLimits)
    : _Surface(iSurface), _Limits(iLimits) {
  // Refused at construction, so the other methods can rely on a surface and on limits that hold at
  // least one point.
  if (!iSurface || iLimits.IsEmpty()) {
    throw ZIMGeometricObjectsInternalError("A surface is searched within empty limits.");
  }
  _Canonical = iSurface->GetCanonicalSurface();
  // Stays null for a canonical surface that is not revolved; the methods below test the two
  // pointers to choose their path.
  if (_Canonical) _Revolved = ZIMRevolvedSurface::From(_Canonical);
}

const ZIMSurfaceRegion::Grid& ZIMSurfaceRegion::GetGrid() const {
  // Built at the first request and kept, as the surface and the limits stay the same. An empty
  // list of points means not yet built.
  if (!_Grid.points.empty()) return _Grid;
  _Grid.u = GridValues(_Limits.GetLowU(), _Limits.GetHighU(), _Surface->GetBreaksU(_Limits));
  _Grid.v = GridValues(_Limits.GetLowV(), _Limits.GetHighV(), _Surface->GetBreaksV(_Limits));
  const std::size_t columns = _Grid.v.size();
  _Grid.points.reserve(_Grid.u.size() * columns);
  double square = 0;
  for (std::size_t i = 0; i < _Grid.u.size(); ++i) {
    for (std::size_t j = 0; j < columns; ++j) {
      const ZIMMathPoint point = _Surface->EvalPoint({_Grid.u[i], _Grid.v[j]});
      // Points are stored row by row, node (i, j) at i * columns + j, so this is the neighbour in
      // the previous row and back() the one in the same row. Squares are compared so that one root
      // is enough at the end.
      if (i > 0) square = std::max(square, point.SquareDistanceTo(_Grid.points[(i - 1) * columns + j]));
      if (j > 0) square = std::max(square, point.SquareDistanceTo(_Grid.points.back()));
      _Grid.points.push_back(point);
    }
  }
  _Grid.longestStep = std::sqrt(square);
  return _Grid;
}

ZIMSurfaceFoot ZIMSurfaceRegion::FootAt(const ZIMMathPoint& iPoint, const ZIMSurParam& iParam) const {
  const ZIMMathPoint point = _Surface->EvalPoint(iParam);
  return {iParam, point, point.DistanceTo(iPoint)};
}

// The length of the meridian circle, since v is measured along it. It is 0 for a straight
// meridian, which callers test before they look for turns.
double ZIMSurfaceRegion::GetMeridianPeriod() const { return ZIM2PI * _Revolved->GetMeridian().circleRadius; }

double ZIMSurfaceRegion::InvertOnMeridian(const ZIMMathPoint& iPoint, double iU, double iNear) const {
  const double radius = _Revolved->GetMeridian().circleRadius;
  if (radius == 0) {
    const ZIMSurEvalLocal local = _Revolved->EvalAt(iU, 0, 1);
    // On a straight meridian, v is the projection of the point on its direction, counted from v =
    // 0; iNear plays no part.
    return Dot(iPoint - local.GetPoint(), local.GetDerivV());
  }
  const ZIMSurEvalLocal local = _Revolved->EvalAt(iU, iNear, 2);
  const ZIMMathVector offset = iPoint - local.GetPoint();
  const double forwards = Dot(offset, local.GetDerivV());
  // Together with forwards, this gives the point as seen from the centre of the circle. With
  // radius 2 and a point 3 ahead of the centre along the tangent and 0 outwards, the angle is a
  // quarter turn and v grows by 2 * pi / 2, about 3.14.
  const double outwards = radius - radius * Dot(offset, local.GetDerivVV());
  // At the centre every v is equally near and the angle is undefined, so the given v is kept.
  return std::abs(forwards) + std::abs(outwards) <= kRounding
             ? iNear
             : iNear + radius * ZIMAngleOfDirection(forwards, outwards);
}

ZIMSurfaceFoot ZIMSurfaceRegion::Descend(const ZIMMathPoint& iPoint, const ZIMSurParam& iStart) const {
  ZIMSurParam param = iStart;
  ZIMSurEvalLocal local = _Surface->Eval(param, 2);
  // An eighth of the limits on each axis. The added rounding avoids a division by zero when the
  // limits have no size in one direction.
  const ZIMMathVector2D longest = kLongestStepRatio * ZIMMathVector2D(_Limits.GetSizeU(), _Limits.GetSizeV()) +
                                  ZIMMathVector2D(kRounding, kRounding);
  for (int count = 0; count < kMaxNewtonSteps; ++count) {
    ZIMMathVector2D step = StepWithin(Expansion(local, iPoint), param, _Limits);
    if (!step.IsFinite() || step.Norm() <= kFootAccuracy) break;
    // Both coordinates shrink by the same factor, which keeps the direction: with a longest step
    // of (1, 1), a step of (4, 1) becomes (1, 0.25).
    step /= std::max({1.0, std::abs(step[0]) / longest[0], std::abs(step[1]) / longest[1]});
    const double allowed = local.GetPoint().DistanceTo(iPoint) + kFootAccuracy;
    int halvings = 0;
    for (; halvings < kMaxStepHalvings; ++halvings, step /= 2) {
      const ZIMSurEvalLocal reached = _Surface->Eval(_Limits.Clamp(param + step), 2);
      // Written as a negation so that a distance that is not a number is refused as well.
      if (!(reached.GetPoint().DistanceTo(iPoint) <= allowed)) continue;
      param = _Limits.Clamp(param + step);
      local = reached;
      break;
    }
    // No shortened step was accepted, so the last point reached is the answer.
    if (halvings == kMaxStepHalvings) break;
  }
  return {param, local.GetPoint(), local.GetPoint().DistanceTo(iPoint)};
}

ZIMSurfaceFoot ZIMSurfaceRegion::Slide(const ZIMMathPoint& iPoint, const ZIMSurParam& iStart) const {
  const ZIMSurParam start = _Limits.Clamp(iStart);
  if (!_Canonical) return Descend(iPoint, start);
  const ZIMSurParam foot = *_Canonical->InvertNear(iPoint, start);
  const ZIMSurParam clamped = _Limits.Clamp(foot);
  // When the limits cut off u, the v found for the free foot belongs to another meridian, so it is
  // solved again on the border one. If u was not cut, clamping v is enough.
  if (!_Revolved || clamped[0] == foot[0]) return FootAt(iPoint, clamped);
  return FootAt(iPoint, _Limits.Clamp({clamped[0], InvertOnMeridian(iPoint, clamped[0], start[1])}));
}

std::vector<ZIMSurfaceFoot> ZIMSurfaceRegion::FindSampledMinima(const ZIMMathPoint& iPoint, double iReach) const {
  const Grid& grid = GetGrid();
  const std::size_t rows = grid.u.size(), columns = grid.v.size();
  std::vector<double> squares;
  squares.reserve(grid.points.size());
  for (const ZIMMathPoint& point : grid.points) squares.push_back(point.SquareDistanceTo(iPoint));
  // A minimum within reach may lie between nodes that are a little out of reach, hence the margin:
  // with a reach of 5 and a longest step of 1, nodes up to 7 away are tried. The cap matters
  // because FindNearest passes the largest double, whose square would overflow.
  const double farthest = std::min(iReach, ZIMMathInfinite) + 2 * grid.longestStep;

  std::vector<ZIMSurfaceFoot> feet;
  for (std::size_t i = 0; i < rows; ++i) {
    for (std::size_t j = 0; j < columns; ++j) {
      if (!IsSampledMinimum(squares, rows, columns, i, j, farthest)) continue;
      const ZIMSurfaceFoot foot = Descend(iPoint, {grid.u[i], grid.v[j]});
      // The reach is tested again on the converged foot because the nodes were let in with a
      // margin. Neighbouring starts may give the same foot twice.
      if (foot.distance <= iReach) feet.push_back(foot);
    }
  }
  return feet;
}

std::vector<ZIMSurfaceFoot> ZIMSurfaceRegion::FindMinima(const ZIMMathPoint& iPoint, double iReach) const {
  if (!_Canonical) return FindSampledMinima(iPoint, iReach);
  std::vector<ZIMSurfaceFoot> feet;
  const auto add = [&](const ZIMSurParam& iParam) {
    const ZIMSurfaceFoot foot = FootAt(iPoint, _Limits.Clamp(iParam));
    if (foot.distance <= iReach) feet.push_back(foot);
  };
  const ZIMSurParam middle(0.5, 0.5, _Limits);
  const ZIMSurParam foot = *_Canonical->InvertNear(iPoint, middle);
  if (!_Revolved) {
    add(foot);
    return feet;
  }
  // The nearest meridian is the same for every parallel.
  VisitClampedTurns(foot[0], _Revolved->GetPeriodU(), _Limits.GetLowU(), _Limits.GetHighU(), [&](double iU) {
    // Solved again for each u, since the turns of u may be clamped to different meridians.
    const double v = InvertOnMeridian(iPoint, iU, middle[1]);
    if (GetMeridianPeriod() == 0) return add({iU, v});
    VisitClampedTurns(v, GetMeridianPeriod(), _Limits.GetLowV(), _Limits.GetHighV(), [&](double iV) { add({iU, iV}); });
  });
  return feet;
}

ZIMSurfaceFoot ZIMSurfaceRegion::FindNearest(const ZIMMathPoint& iPoint) const {
  const std::vector<ZIMSurfaceFoot> feet = FindMinima(iPoint, ZIMdoubleMax);
  if (feet.empty()) throw ZIMGeometricObjectsInternalError("A point has no nearest point on a surface.");
  const ZIMSurfaceFoot* best = &feet.front();
  for (const ZIMSurfaceFoot& foot : feet) {
    // A foot must be nearer by more than the rounding to win, so among equal ones the first stays
    // and the answer does not depend on noise.
    if (foot.distance < best->distance - kRounding) best = &foot;
  }
  return *best;
}

ZIMSurfaceFoot ZIMSurfaceRegion::ConvergeOnNormal(const ZIMMathPoint& iPoint, ZIMSurParam iParam) const {
  for (int count = 0; count < kMaxNewtonSteps; ++count) {
    const Expansion expansion(_Surface->Eval(iParam, 2), iPoint);
    // Uses the hessian even where it is not convex, because a foot that is not a minimum is wanted
    // too.
    const ZIMMathVector2D step = expansion.hessian.Solve(expansion.descent);
    if (!step.IsFinite()) break;
    const ZIMSurParam before = iParam;
    iParam = _Limits.Clamp(iParam + step);
    if (iParam.DistanceTo(before) <= kFootAccuracy) break;
  }
  // Returned even when the steps ran out or the border held the point, so the result is a
  // candidate and not proof of a normal.
  return FootAt(iPoint, iParam);
}

std::vector<ZIMSurfaceFoot> ZIMSurfaceRegion::FindOtherFeet(const ZIMMathPoint& iPoint) const {
  std::vector<ZIMSurfaceFoot> feet;
  // A canonical surface that is not revolved takes neither branch and gives an empty list.
  if (_Revolved) AddFeetHalfTurnsApart(iPoint, feet);
  if (!_Canonical) AddFeetInGridCells(iPoint, feet);
  return feet;
}

void ZIMSurfaceRegion::AddFeetHalfTurnsApart(const ZIMMathPoint& iPoint, std::vector<ZIMSurfaceFoot>& ioFeet) const {
  // Normals lie in the plane of the axis, so the feet are half turns apart.
  const ZIMSurParam middle(0.5, 0.5, _Limits);
  const double u = (*_Revolved->InvertNear(iPoint, middle))[0];
  // With a period of 2 * pi and u = 1, the opposite meridian at 1 + pi is tried as well; it holds
  // the feet on the far side of the axis.
  VisitClampedTurns(u, _Revolved->GetPeriodU() / 2, _Limits.GetLowU(), _Limits.GetHighU(), [&](double iU) {
    const auto add = [&](double iV) { ioFeet.push_back(FootAt(iPoint, _Limits.Clamp({iU, iV}))); };
    const double v = InvertOnMeridian(iPoint, iU, middle[1]);
    if (GetMeridianPeriod() == 0) return add(v);
    // Half the period again, as a circle has both a nearest and a farthest point along the same
    // normal.
    VisitClampedTurns(v, GetMeridianPeriod() / 2, _Limits.GetLowV(), _Limits.GetHighV(), add);
  });
}

void ZIMSurfaceRegion::AddFeetInGridCells(const ZIMMathPoint& iPoint, std::vector<ZIMSurfaceFoot>& ioFeet) const {
  const Grid& grid = GetGrid();
  std::vector<ZIMMathVector2D> slopes;
  for (double u : grid.u) {
    // Only the descent is read here, which needs first derivatives and no more.
    for (double v : grid.v) slopes.push_back(Expansion(_Surface->EvalAt(u, v, 1), iPoint).descent);
  }
  const std::size_t columns = grid.v.size();
  for (std::size_t i = 1; i < grid.u.size(); ++i) {
    for (std::size_t j = 1; j < columns; ++j) {
      const std::size_t node = i * columns + j;
      // Both slopes must be able to vanish in the same cell, as a foot needs both to be zero at
      // one point. The loops start at 1 because a cell is named by its last corner.
      if (!MayVanishInCell(slopes, node, columns, 0) || !MayVanishInCell(slopes, node, columns, 1)) continue;
      // The middle of the cell is the start, but nothing holds the iteration there: it may end in
      // another cell, and two cells may give the same foot.
      ioFeet.push_back(ConvergeOnNormal(iPoint, {(grid.u[i - 1] + grid.u[i]) / 2, (grid.v[j - 1] + grid.v[j]) / 2}));
    }
  }
}
