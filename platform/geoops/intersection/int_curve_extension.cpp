#include "geoops/intersection/int_curve_extension.h"

#include <algorithm>
#include <cmath>

#include "base/ZIMError.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPNurbs.h"
#include "geoops/intersection/surfaces/ZIMSurSurMarcher.h"
#include "geoops/intersection/surfaces/tolerances.h"
#include "math/roots.h"

namespace {

/// A stretch is looked at in this many places for where it leaves a box.
constexpr int kNbExitSamples = 64;

/// One end of an intersection curve that is being extended.
class IntCurveEnd {
 public:
  IntCurveEnd(ZIMIntCurve& ioCurve, const std::array<ZIMPCurve*, 2>& iPCurves, bool iHighEnd,
              const std::array<ZIMSurLimits, 2>& iBoxes)
      : _Curve(ioCurve),
        _PCurves(iPCurves),
        _Sense(iHighEnd ? 1 : -1),
        _Pair({iPCurves[0]->GetSurface(), iPCurves[1]->GetSurface()}, iBoxes) {}

  void Extend(double iLength) {
    const double start = GetEnd(_Curve.GetLimits());
    ZIMMathBox region(_Curve.EvalPoint(start), _Curve.EvalPoint(start));
    region.Inflate(iLength);
    _Pair.ShrinkTo(region);
    if (_Pair.IsEmpty() || GetExcess(start) > kSurSurResolution) return;

    const bool isFitted = _PCurves[0]->IsATypeOf(kPNurbsType) && _PCurves[1]->IsATypeOf(kPNurbsType);
    if (isFitted) AppendSpans(start, iLength);
    const double end = FindExit(start, FindAtLength(start, iLength));
    if (_Sense * (end - start) > 0) _Curve.Extend(_Curve.CreateLimits(start, end));
    // Appended spans may go farther than was asked: they stay in reserve.
    const ZIMCrvLimits limits = _Curve.GetLimits();
    if (_Sense * (GetEnd(limits) - end) > 0 && _Curve.IsModifiable()) {
      _Curve.SetLimits(_Curve.CreateLimits(_Sense > 0 ? limits.GetLowValue() : limits.GetHighValue(), end));
    }
  }

 private:
  double GetEnd(const ZIMCrvLimits& iLimits) const {
    return _Sense > 0 ? iLimits.GetHighValue() : iLimits.GetLowValue();
  }

  ZIMArcSample Sample(double iParam) const {
    const ZIMPCrvEvalLocal a = _PCurves[0]->EvalUVAt(iParam, 1), b = _PCurves[1]->EvalUVAt(iParam, 1);
    return {iParam, MakePairPoint(a.param, b.param), {a.first[0], a.first[1], b.first[0], b.first[1]}};
  }

  /// Marches on from the end of the splines, until they reach iLength beyond iStart.
  void AppendSpans(double iStart, double iLength) {
    const ZIMCrvLimits whole = _PCurves[0]->GetMaxLimits();
    const double tip = GetEnd(whole);
    if (std::abs(GetEnd(_PCurves[1]->GetMaxLimits()) - tip) > kSurSurRounding) return;
    const double missing = iLength - _Curve.GetLength(_Curve.CreateParam(iStart), _Curve.CreateParam(tip));
    const ZIMArcSample from = Sample(tip), otherTip = Sample(whole.GetLowValue() + whole.GetHighValue() - tip);
    if (missing <= kSurSurRounding) return;
    if (ZIMCurveTracer(_Pair, _Pair.GetPlainSettings()).Distance(from.point, otherTip.point) <= kSurSurResolution)
      return;

    // The other end is a given point, so that a loop stops when it is whole.
    const std::array<std::optional<ZIMPairPoint>, 1> stops{otherTip.point};
    std::optional<ZIMSurSurArc> arc;
    try {
      arc =
          ZIMSurSurMarcher(_Pair, stops).FollowFor(from.point, ZIMCurveTracer::Moved({}, from.first, _Sense), missing);
    } catch (const ZIMError&) {
      return;
    }
    if (!arc) return ContinueSpans(tip, missing);
    if (_Sense < 0) arc = arc->Reversed();
    const double shift = tip - (_Sense > 0 ? arc->samples.front() : arc->samples.back()).param;
    for (ZIMArcSample& sample : arc->samples) sample.param += shift;
    (_Sense > 0 ? arc->samples.front() : arc->samples.back()).param = tip;
    for (int i = 0; i < 2; ++i) static_cast<ZIMPNurbs*>(_PCurves[i])->Append(_Sense > 0, arc->FitOn(i));
  }

  /// Between surfaces that coincide or only face each other there is nothing to march on: the splines go on as they
  /// are.
  void ContinueSpans(double iTip, double iLength) {
    const ZIMArcSample tip = Sample(iTip);
    if (!ZIMPairContact(_Pair, tip.point).IsTangent()) return;
    const double speed = _Pair.GetVelocity(tip.point, tip.first, 0).Norm();
    const double end = FindExit(iTip, iTip + _Sense * std::min(iLength / speed, _Curve.GetMaxLimits().GetLength()));
    for (ZIMPCurve* pcurve : _PCurves) pcurve->Extend(pcurve->CreateLimits(iTip, end));
  }

  /// The parameter at that length from iStart, as far as both p-curves are defined.
  double FindAtLength(double iStart, double iLength) const {
    double room = 2 * ZIMGetDefaultTolerance().GetModelSize();
    for (const ZIMPCurve* pcurve : _PCurves) {
      // The limits of a line only follow those of its surface, which the boxes stand for.
      if (!pcurve->IsATypeOf(kPLineType)) room = std::min(room, _Sense * (GetEnd(pcurve->GetMaxLimits()) - iStart));
    }
    if (_Curve.GetMathLine() || _Curve.GetMathCircle()) {
      return iStart + _Sense * std::min(room, iLength / _Curve.EvalAt(iStart, 1).first.Norm());
    }
    const auto getShortfall = [&](double iParam) {
      return iLength - _Curve.GetLength(_Curve.CreateParam(iStart), _Curve.CreateParam(iParam));
    };
    const double farthest = iStart + _Sense * std::max(room, 0.0);
    return FindRoot(getShortfall, iStart, farthest, kSurSurRounding).value_or(farthest);
  }

  /// How far the curve is outside the boxes; negative inside.
  double GetExcess(double iParam) const {
    double excess = -ZIMMathInfinite;
    for (int i = 0; i < 2; ++i) {
      const ZIMSurParam param = _PCurves[i]->EvalSurParam(iParam);
      const ZIMMathVector2D below = _Pair.GetBox(i).GetLow() - param, above = param - _Pair.GetBox(i).GetHigh();
      excess = std::max({excess, below[0], below[1], above[0], above[1]});
    }
    return excess;
  }

  /// Where the curve first leaves a box on its way between two parameters, or else the second.
  double FindExit(double iFrom, double iTo) const {
    const double level = std::max(GetExcess(iFrom), 0.0) + kSurSurRounding;
    double inside = iFrom;
    for (int k = 1; k <= kNbExitSamples; ++k) {
      const double param = std::lerp(iFrom, iTo, 1.0 * k / kNbExitSamples), excess = GetExcess(param);
      if (excess <= level) inside = param;
      if (excess <= kSurSurResolution) continue;
      return FindRoot([&](double iParam) { return GetExcess(iParam) - level; }, inside, param).value_or(inside);
    }
    return iTo;
  }

  ZIMIntCurve& _Curve;
  std::array<ZIMPCurve*, 2> _PCurves;
  int _Sense;
  ZIMSurfacePair _Pair;
};

std::array<ZIMPCurve*, 2> GetPCurvePair(const ZIMIntCurve* iCurve) {
  const std::vector<ZIMPCurve*> pcurves = iCurve ? iCurve->GetPCurves() : std::vector<ZIMPCurve*>();
  if (pcurves.size() < 2) throw ZIMGeometricObjectsInternalError("An intersection curve has two p-curves");
  return {pcurves[0], pcurves[1]};
}

}  // namespace

ZIMCrvParam ExtendIntCurve(ZIMIntCurve* ioCurve, bool iHighEnd, double iLength, const ZIMSurLimits& iOn1,
                           const ZIMSurLimits& iOn2) {
  const std::array<ZIMPCurve*, 2> pcurves = GetPCurvePair(ioCurve);
  if (iLength > 0) IntCurveEnd(*ioCurve, pcurves, iHighEnd, {iOn1, iOn2}).Extend(iLength);
  return iHighEnd ? ioCurve->GetEndLimit() : ioCurve->GetStartLimit();
}

ZIMCrvParam ExtendIntCurve(ZIMIntCurve* ioCurve, bool iHighEnd, double iLength) {
  const std::array<ZIMPCurve*, 2> pcurves = GetPCurvePair(ioCurve);
  return ExtendIntCurve(ioCurve, iHighEnd, iLength, pcurves[0]->GetSurface()->GetMaxLimits(),
                        pcurves[1]->GetSurface()->GetMaxLimits());
}
