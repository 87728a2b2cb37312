/*
 * Turns the circles that a derived run has found into an ordered list without duplicates, and
 * builds points and circles from the current one. SetSolutions fills the cursor; the two getters
 * then read its current entry, so a caller must step onto one with Next before either gives
 * geometry.
 */
#include "geoops/corner/ZIMPlanarCorner.h"

#include <algorithm>
#include <cmath>

#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPointOnSurface.h"
#include "math/constants.h"

ZIMPointOnSurface* ZIMPlanarCorner::GetTangencyPoint(const ZIMPCurve* iCurve) const {
  const int input = GetInputIndex(iCurve);
  if (input < 0 || !_Solutions.HasCurrent()) return nullptr;
  return _Factory->CreatePointOnSurface(_Surface, _Solutions.Current().tangencies[input]);
}

ZIMPCircle* ZIMPlanarCorner::GetCircle() const {
  if (!_Solutions.HasCurrent()) return nullptr;
  const Solution& solution = _Solutions.Current();
  const ZIMMathVector2D toFirst = solution.tangencies[0] - solution.centre;
  const ZIMMathVector2D toSecond = solution.tangencies[1] - solution.centre;
  const double turn = toFirst.GetSignedAngleTo(toSecond);
  // The angle times the radius is the arc length, which can be compared with the resolution: a
  // turn of 0.0001 at radius 5 is an arc of 0.0005.
  if (std::abs(turn) * _Radius <= _Factory->GetResolution()) {
    // A null arc stands for the whole circle from its tangency point.
    double start = ZIMAngleOfDirection(toFirst.GetY(), toFirst.GetX());
    if (start < 0) start += ZIM2PI;
    return _Factory->CreatePCircle(_Radius, solution.centre, start, start + ZIM2PI, _Surface);
  }
  // Counter-clockwise from the tangency point where the shorter arc starts.
  const ZIMMathVector2D& from = turn >= 0 ? toFirst : toSecond;
  // With the first tangency at 90 degrees and the second at 0, the turn is -90, so the arc starts
  // at the second and runs from 0 to 90.
  double start = ZIMAngleOfDirection(from.GetY(), from.GetX());
  if (start < 0) start += ZIM2PI;
  return _Factory->CreatePCircle(_Radius, solution.centre, start, start + std::abs(turn), _Surface);
}

void ZIMPlanarCorner::SetSolutions(std::vector<Solution> iFound, bool iHasInfiniteSolutions) {
  const double resolution = _Factory->GetResolution();
  std::ranges::stable_sort(iFound, [this](const Solution& iA, const Solution& iB) {
    return iA.params[_OrderingInput] < iB.params[_OrderingInput];
  });
  std::vector<Solution> kept;
  for (const Solution& solution : iFound) {
    if (!_KeepNullArcs && solution.tangencies[0].DistanceTo(solution.tangencies[1]) <= resolution) continue;
    // The radius is shared, so equal centres mean equal circles; after the sort, the one of lowest
    // ordering parameter stays.
    const bool isKnown = std::ranges::any_of(
        kept, [&](const Solution& iKept) { return iKept.centre.DistanceTo(solution.centre) <= resolution; });
    if (!isKnown) kept.push_back(solution);
  }
  _HasInfiniteSolutions = iHasInfiniteSolutions;
  _Solutions.Assign(std::move(kept));
}
