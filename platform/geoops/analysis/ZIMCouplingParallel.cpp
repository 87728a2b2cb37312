/*
 * Decides whether a stretch of an edge curve lies at the parallel distance from one of several
 * guides, and hands out that stretch as a bridge. The setters collect guides, edge limits, gap and
 * distance law; `Run` then samples the stretch and puts each sample through `IsOnParallel`, the
 * test that `DecideGoodPOEC` also applies to a single point. One sample that fits no guide ends
 * the run uncoupled. The results are meaningful only after a run that coupled, and the bridge's
 * end points are created when first asked for.
 */
#include "geoops/analysis/ZIMCouplingParallel.h"

#include <algorithm>
#include <cmath>

#include "base/ZIMError.h"
#include "geometry/ZIMCompositeLaw.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geoops/analysis/curve_sampling.h"
#include "geoops/connect/ZIMParallelConnectTool.h"
#include "geoops/distance/ZIMDistanceTool.h"
#include "geoops/distance/nearest_point.h"

namespace {

// Goes by the position in space, so the point need not be known to the curve. It searches the
// maximum limits, since the point may lie outside the current ones.
ZIMCrvParam ParamOn(const ZIMCurve* iCurve, const ZIMPointOnEdgeCurve* iPoint) {
  return NearestOnCurve(iPoint->GetMathPoint(), iCurve, iCurve->GetMaxLimits()).param;
}

}  // namespace

ZIMCouplingParallel::ZIMCouplingParallel(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration*, ZIMCurve* iGuideA,
                                         ZIMPointOnEdgeCurve* iPointA, ZIMCurve* iGuideB, ZIMPointOnEdgeCurve* iPointB,
                                         ZIMEdgeCurve* iEdgeCurve, ZIMPointOnEdgeCurve* iEdgePointA, ZIMPCurve*,
                                         ZIMPointOnEdgeCurve* iEdgePointB, ZIMPCurve*, short, bool)
    : _Factory(iFactory), _EdgeCurve(iEdgeCurve), _EdgePoints{iEdgePointA, iEdgePointB} {
  if (!iGuideA || !iGuideB || !iEdgeCurve)
    throw ZIMGeometricObjectsInternalError("A coupling of parallels needs two guides and an edge curve.");
  // The order matters: `SetInputLimitsInfo` fills the guides by index, A before B.
  _Guides = {{iGuideA, iGuideA->GetLimits()}, {iGuideB, iGuideB->GetLimits()}};
  // The parallels end and start at the edge points; the guide pieces end and start at the guide points.
  if (iPointA) _Guides[0].limits = ZIMCrvLimits(iGuideA->GetLimits().GetLow(), ParamOn(iGuideA, iPointA));
  if (iPointB) _Guides[1].limits = ZIMCrvLimits(ParamOn(iGuideB, iPointB), iGuideB->GetLimits().GetHigh());
  // With only one edge point the stretch stays empty, and `Run` falls back on the edge limits.
  if (iEdgePointA && iEdgePointB)
    _Stretch = ZIMCrvLimits(ParamOn(iEdgeCurve, iEdgePointA), ParamOn(iEdgeCurve, iEdgePointB));
}

ZIMCouplingParallel::ZIMCouplingParallel(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration*, ZIMCurve* iGuide)
    : _Factory(iFactory) {
  if (!iGuide) throw ZIMGeometricObjectsInternalError("A coupling of parallels needs a guide.");
  _Guides = {{iGuide, iGuide->GetLimits()}};
}

void ZIMCouplingParallel::SetInputLimitsInfo(ZIMPointOnEdgeCurve* iStart, ZIMPointOnEdgeCurve* iEnd, short iOrientation,
                                             double iExtension) {
  // Calls beyond the number of guides known so far are ignored. A call without points still uses
  // up its guide: it sets orientation and extension and keeps the limits.
  if (_NbLimitsGiven >= static_cast<int>(_Guides.size())) return;
  Guide& guide = _Guides[_NbLimitsGiven++];
  guide.orientation = iOrientation < 0 ? -1 : 1;
  guide.extension = std::max(iExtension, 0.0);
  if (iStart && iEnd) guide.limits = ZIMCrvLimits(ParamOn(guide.curve, iStart), ParamOn(guide.curve, iEnd));
}

void ZIMCouplingParallel::SetEdgeLimits(ZIMEdgeCurve* iEdgeCurve, ZIMPointOnEdgeCurve* iLow,
                                        ZIMPointOnEdgeCurve* iHigh) {
  if (!iEdgeCurve) return;
  // Replaces the edge curve given at construction; with the constructor for one guide, this is
  // where it comes from.
  _EdgeCurve = iEdgeCurve;
  _EdgeLimits =
      iLow && iHigh ? ZIMCrvLimits(ParamOn(iEdgeCurve, iLow), ParamOn(iEdgeCurve, iHigh)) : iEdgeCurve->GetLimits();
}

void ZIMCouplingParallel::SetParallelInfo(ZIMDistanceTool* iDistanceTool, ZIMSurface*, ZIMSurface*, double iGap,
                                          ZIMCurve* iGuide, short iGuideOrientation, const ZIMCrvLimits& iGuideLimits,
                                          ZIMSurface*, short, const ZIMSurLimits&, ZIMParallelConnectTool* iLaw) {
  _DistanceTool = iDistanceTool;
  _Gap = std::max(iGap, 0.0);
  _Law = iLaw;
  // A guide that is already listed keeps its own limits and orientation. A new one goes to the
  // end, so it is tried after the others.
  if (iGuide && std::ranges::none_of(_Guides, [&](const Guide& iKnown) { return iKnown.curve == iGuide; })) {
    _Guides.push_back({iGuide, iGuideLimits.IsEmpty() ? iGuide->GetLimits() : iGuideLimits,
                       static_cast<short>(iGuideOrientation < 0 ? -1 : 1)});
  }
}

double ZIMCouplingParallel::GetTolerance() const {
  // A gap that was set wins over that of the edge curve, and without either only the resolution
  // remains. With a set gap of 0 and an edge gap of 0.02, the tolerance is 0.02 plus the
  // resolution.
  const double gap = _Gap > 0 ? _Gap : _EdgeCurve ? _EdgeCurve->GetGap() : 0;
  return gap + _Factory->GetResolution();
}

double ZIMCouplingParallel::GetDistance(const ZIMCrvParam& iParam) const {
  // The section law comes first, but only once it has an evaluated law; otherwise the distance
  // tool's law serves, and having neither throws.
  if (_Law && _Law->GetEvaluatedLaw()) return _Law->EvalDistance(iParam.GetValue());
  const ZIMCompositeLaw* law = _DistanceTool ? _DistanceTool->GetLaw() : nullptr;
  if (!law) throw ZIMGeometricObjectsInternalError("A coupling of parallels needs a distance.");
  double low = 0, high = 0;
  // A law that varies by no more than the resolution counts as constant and gives its middle
  // value: a range from 10 to 10.0002 gives 10.0001, whatever the parameter.
  law->GetValueRange(low, high);
  // Without the section law there is no mapping onto the law's parameter, which matters only when it varies.
  return high - low <= _Factory->GetResolution() ? (low + high) / 2 : law->Eval(iParam.GetValue());
}

bool ZIMCouplingParallel::IsOnParallel(const ZIMMathPoint& iPoint, int& oGuide, ZIMCrvParam& oParam) const {
  const double tolerance = GetTolerance();
  // The first guide that fits wins, so the outputs depend on the order of the list; they stay
  // untouched when none fits.
  for (int index = 0; index < static_cast<int>(_Guides.size()); ++index) {
    const Guide& guide = _Guides[index];
    const ZIMCrvLimits limits(guide.limits.GetLowValue() - guide.extension,
                              guide.limits.GetHighValue() + guide.extension);
    const ZIMCurveFoot foot = NearestOnCurve(iPoint, guide.curve, limits);
    const ZIMCrvEvalLocal local = guide.curve->EvalAt(foot.param.GetValue(), 1);
    const ZIMMathVector spoke = iPoint - local.point;
    const double speed = local.first.Norm();
    // Where the foot is held at an end of the limits, the point can lie past the guide's normal
    // plane. The spoke's part along the tangent measures this: a spoke (3, 4, 0) and a derivative
    // (2, 0, 0) give 6 / 2 = 3. A null derivative has no normal plane, and would divide by zero.
    if (speed <= 0 || std::abs(Dot(spoke, local.first)) / speed > tolerance) continue;
    // Only sizes are compared, so a negative distance fits on either side of the guide.
    if (std::abs(spoke.Norm() - std::abs(GetDistance(foot.param))) > tolerance) continue;
    oGuide = index;
    oParam = foot.param;
    return true;
  }
  return false;
}

// Needs no run, but does need a distance: without a law, `GetDistance` throws.
bool ZIMCouplingParallel::DecideGoodPOEC(ZIMPointOnEdgeCurve* iPoint) {
  if (!iPoint) return false;
  int guide = 0;
  ZIMCrvParam param;
  return IsOnParallel(iPoint->GetMathPoint(), guide, param);
}

void ZIMCouplingParallel::Run() {
  _Coupled = false;
  _IsStartCoupled = false;
  if (!_EdgeCurve) return;
  // The stretch between the edge points takes precedence; the edge limits are then only a bound
  // that it must keep within, up to the tolerance.
  const ZIMCrvLimits stretch = _Stretch.IsEmpty() ? _EdgeLimits : _Stretch;
  if (stretch.IsEmpty()) return;
  const double tolerance = GetTolerance();
  if (!_EdgeLimits.IsEmpty() && !_EdgeLimits.IsContaining(stretch, tolerance)) return;

  const std::vector<double> samples = GetDenseSamples(_EdgeCurve, stretch);
  for (std::size_t k = 0; k < samples.size(); ++k) {
    int guide = 0;
    ZIMCrvParam param;
    // Samples may fit different guides, so the bridge can pass from one guide to the next. A
    // failure here can leave the first guide parameter already overwritten, which is why the
    // parameters count only when coupled.
    if (!IsOnParallel(_EdgeCurve->EvalPoint(samples[k]), guide, param)) return;
    // Recorded from the low to the high end of the stretch. With A at 8 and B at 3 the first
    // sample belongs to B, and the swap at the end puts A's parameter first again.
    if (k == 0) _GuideParams[0] = param;
    if (k + 1 == samples.size()) _GuideParams[1] = param;
  }
  _Coupled = true;
  _IsStartCoupled = true;
  // Run against the stretch when it was given from B to A.
  if (!_Stretch.IsEmpty() && _EdgePoints[0] && ParamOn(_EdgeCurve, _EdgePoints[0]).GetValue() > stretch.GetLowValue())
    std::swap(_GuideParams[0], _GuideParams[1]);
}

ZIMEdgeCurve* ZIMCouplingParallel::GetEdgeCurve(ZIMPointOnEdgeCurve*& oStart, ZIMPointOnEdgeCurve*& oEnd) {
  oStart = oEnd = nullptr;
  if (!_Coupled) return nullptr;
  // The points are made once and kept, so repeated calls do not fill the factory with copies.
  if (!_BridgeEnds[0]) {
    const ZIMCrvLimits stretch = _Stretch.IsEmpty() ? _EdgeLimits : _Stretch;
    // Must stay the same test as the one for the swap in `Run`, or the start point would no longer
    // belong to the start guide parameter.
    const bool isReversed =
        !_Stretch.IsEmpty() && _EdgePoints[0] && ParamOn(_EdgeCurve, _EdgePoints[0]).GetValue() > stretch.GetLowValue();
    _BridgeEnds[0] = _Factory->CreatePointOnEdgeCurve(_EdgeCurve, isReversed ? stretch.GetHigh() : stretch.GetLow());
    _BridgeEnds[1] = _Factory->CreatePointOnEdgeCurve(_EdgeCurve, isReversed ? stretch.GetLow() : stretch.GetHigh());
  }
  oStart = _BridgeEnds[0];
  oEnd = _BridgeEnds[1];
  return _EdgeCurve;
}

void SetLimitsInCouplingParallel(ZIMGeoFactory* iFactory, ZIMCurve* iGuideA, ZIMCurve* iGuideB,
                                 ZIMEdgeCurve* iEdgeCurve, ZIMCouplingParallel* ioCoupling,
                                 std::vector<ZIMPointOnEdgeCurve*>& oCreatedPoints) {
  if (!iFactory || !iEdgeCurve || !ioCoupling) return;
  // The stretch of the edge that faces the guides: between the feet of their ends.
  std::vector<double> feet;
  // Either guide may be null. With none there are no feet, and the coupling keeps the limits it
  // had.
  for (const ZIMCurve* guide : {iGuideA, iGuideB}) {
    if (!guide) continue;
    for (const ZIMCrvParam& end : {guide->GetStartLimit(), guide->GetEndLimit()}) {
      feet.push_back(NearestOnCurve(guide->EvalPoint(end), iEdgeCurve, iEdgeCurve->GetLimits()).param.GetValue());
    }
  }
  if (feet.empty()) return;
  // The guides may run in any sense along the edge, so the extremes of all feet count: 2, 7, 4 and
  // 9 give the stretch from 2 to 9.
  const auto [low, high] = std::ranges::minmax(feet);
  ZIMPointOnEdgeCurve* lowPoint = iFactory->CreatePointOnEdgeCurve(iEdgeCurve, iEdgeCurve->CreateParam(low));
  ZIMPointOnEdgeCurve* highPoint = iFactory->CreatePointOnEdgeCurve(iEdgeCurve, iEdgeCurve->CreateParam(high));
  oCreatedPoints.push_back(lowPoint);
  oCreatedPoints.push_back(highPoint);
  // The coupling reads the parameters of the two points here and does not hold on to the points
  // themselves.
  ioCoupling->SetEdgeLimits(iEdgeCurve, lowPoint, highPoint);
}
