/*
 * Turns an intersection arc into curves of the factory, and can interpolate, cut, reverse or
 * restart it before that. An arc is a row of samples with rising parameters, each holding the
 * places on both surfaces and their derivatives; interpolation and fitting treat the surfaces
 * separately by way of On. CreateCurve fits a spline on each surface or, for an exact arc, lets
 * ExactPCurveMaker choose the p-curves, and then joins the two.
 */
#include "geoops/intersection/surfaces/ZIMSurSurArc.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/ZIMError.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPImage.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPNurbs.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMScopedGeometry.h"
#include "geoops/intersection/surfaces/tolerances.h"

namespace {

/// Makes the p-curves of an exact arc: a line or a circle in (u, v) where it is one, else the image of the conic.
class ExactPCurveMaker {
 public:
  // The arc must be exact and have samples. It is held by reference, so it has to outlive the
  // maker.
  ExactPCurveMaker(ZIMGeoFactory* iFactory, const ZIMSurSurArc& iArc)
      : _Factory(iFactory),
        _Arc(iArc),
        _Curve(*iArc.exact),
        _Limits(iArc.samples.front().param, iArc.samples.back().param) {}

  ZIMPCurve* Make(ZIMSurface* iSurface, int iIndex) {
    const ZIMSurParam start = GetSurParam(_Arc.samples.front().point, iIndex);
    const ZIMSurParam end = GetSurParam(_Arc.samples.back().point, iIndex);
    const ZIMSurParam inside = GetSurParam(_Arc.samples[_Arc.samples.size() / 2].point, iIndex);
    if (_Curve.IsLine()) return _Factory->CreatePLine(start, end, iSurface, _Limits);
    if (_Curve.IsCircle()) {
      const ZIMSurface* basic = iSurface->GetBasicSurface();
      if (basic->IsATypeOf(kPlaneType)) return MakeCircle(iSurface, *static_cast<const ZIMPlane*>(basic));
      if (IsIsoCircle(*basic, ZIMIsoDirection::kConstantV, inside)) {
        // Both ends take the constant parameter of the middle sample, so the line is exactly
        // isoparametric even if the end samples differ slightly.
        return _Factory->CreatePLine({start[0], inside[1]}, {end[0], inside[1]}, iSurface, _Limits);
      }
      if (IsIsoCircle(*basic, ZIMIsoDirection::kConstantU, inside)) {
        return _Factory->CreatePLine({inside[0], start[1]}, {inside[0], end[1]}, iSurface, _Limits);
      }
    }
    if (!_SpaceCurve) _SpaceCurve = ZIMScopedGeometry(_Curve.CreateConic(_Factory, _Limits));
    return _Factory->CreatePImage(_SpaceCurve, iSurface, ZIMSurParam(0.5, 0.5, GetUVBox(iIndex)));
  }

 private:
  ZIMPCurve* MakeCircle(ZIMSurface* iSurface, const ZIMPlane& iPlane) const {
    const ZIMFrame& frame = iPlane.GetFrame();
    const short sense = Dot(_Curve.GetNormal(), Cross(frame.x, frame.y)) > 0 ? 1 : -1;
    // The phase is the angle of the circle's parameter 0, counted in its own turning sense: with
    // sense -1 and first along frame.y it is a quarter turn backwards.
    const double phase = ZIMAngleOfDirection(sense * Dot(_Curve.first, frame.y), Dot(_Curve.first, frame.x));
    return _Factory->CreatePCircle(_Curve.major, iPlane.Project(_Curve.origin),
                                   phase + _Limits.GetLowValue() / _Curve.major,
                                   phase + _Limits.GetHighValue() / _Curve.major, iSurface, _Limits, sense);
  }

  bool IsIsoCircle(const ZIMSurface& iSurface, ZIMIsoDirection iDirection, const ZIMSurParam& iParam) const {
    const std::optional<ZIMMathCircle> circle = iSurface.GetIsoCircle(iDirection, iParam);
    if (!circle) return false;
    // The tilt is how far the rim leans out of the other plane: a sine of 1e-6 at radius 100 gives
    // 1e-4. The radius is not compared, as the isoparametric circle is the one through a place of
    // the arc.
    const double tilt = Cross(circle->GetPlane().GetNormal(), _Curve.GetNormal()).Norm() * _Curve.major;
    // A circle of tangency may stand off the surface by the tangency gap.
    const double tolerance = _Arc.signature == 0 ? 2 * kSurSurTangencyGap : kSurSurAccuracy;
    return circle->GetCenter().DistanceTo(_Curve.origin) + tilt <= tolerance;
  }

  ZIMSurLimits GetUVBox(int iIndex) const {
    ZIMSurLimits box;
    for (const ZIMArcSample& sample : _Arc.samples) box.AddInside(GetSurParam(sample.point, iIndex));
    return box;
  }

  ZIMGeoFactory* _Factory;
  const ZIMSurSurArc& _Arc;
  const ZIMExactCurve& _Curve;
  ZIMCrvLimits _Limits;
  // Its removal waits for that of the p-curves that use it.
  ZIMScopedGeometry<ZIMCurve> _SpaceCurve;
};

}  // namespace

ZIMSample2D ZIMArcSample::On(int iSurface) const {
  const int u = 2 * iSurface, v = u + 1;
  return {param, {point[u], point[v]}, {first[u], first[v]}, {second[u], second[v]}};
}

ZIMArcSample InterpolateArc(const ZIMArcSample& iFrom, const ZIMArcSample& iTo, double iParam, ZIMFitOrder iOrder) {
  const ZIMSample2D a = EvalHermiteSpan(iFrom.On(0), iTo.On(0), iParam, iOrder);
  const ZIMSample2D b = EvalHermiteSpan(iFrom.On(1), iTo.On(1), iParam, iOrder);
  return {iParam,
          MakePairPoint(a.point, b.point),
          {a.first[0], a.first[1], b.first[0], b.first[1]},
          {a.second[0], a.second[1], b.second[0], b.second[1]}};
}

ZIMArcSample ZIMSurSurArc::EvalAt(double iParam) const {
  // Searching only the inner samples keeps both neighbours valid, so a parameter beyond an end
  // uses the end span. The arc needs two samples or more. With parameters 0, 1 and 2, a request
  // for 1 takes the span from 1 to 2.
  const auto after = std::ranges::upper_bound(samples.begin() + 1, samples.end() - 1, iParam, {}, &ZIMArcSample::param);
  return InterpolateArc(*(after - 1), *after, iParam, order);
}

ZIMSurSurArc ZIMSurSurArc::Extract(int iFirst, int iLast) const {
  const int sense = iLast > iFirst ? 1 : -1;
  const bool isWhole = std::abs(iLast - iFirst) + 1 == static_cast<int>(samples.size());
  ZIMSurSurArc part{{}, exact, order, sense * signature, isClosed && isWhole};
  if (exact && sense < 0) part.exact = exact->Reversed();
  // A fitted curve starts at 0; an exact one keeps the parameter of its carrier.
  const double origin = exact ? 0 : samples[iFirst].param;
  part.samples.reserve(std::abs(iLast - iFirst) + 1);
  for (int k = iFirst; k != iLast + sense; k += sense) {
    ZIMArcSample& sample = part.samples.emplace_back(samples[k]);
    // Going from sample 2 back to 0 over parameters 3, 4, 6 gives 0, 2, 3 on a fitted arc and -6,
    // -4, -3 on an exact one, which matches the reversed carrier.
    sample.param = sense * (sample.param - origin);
    // First derivatives change sign with the direction; second ones do not.
    sample.first = ZIMCurveTracer::Moved({}, sample.first, sense);
  }
  return part;
}

// The arc must be closed, its last sample repeating the first. The repeat is dropped, the samples
// before the new start move on by a period, and a new repeat is added: parameters 0, 1, 2, 3
// started at sample 1 become 1, 2, 3, 4.
void ZIMSurSurArc::StartAt(int iSample) {
  const double period = GetLength();
  samples.pop_back();
  iSample %= static_cast<int>(samples.size());
  for (int k = 0; k < iSample; ++k) samples[k].param += period;
  std::ranges::rotate(samples, samples.begin() + iSample);
  samples.push_back(samples.front());
  samples.back().param += period;
}

ZIMSpline2D ZIMSurSurArc::FitOn(int iSurface) const {
  std::vector<ZIMSample2D> onSurface;
  onSurface.reserve(samples.size());
  for (const ZIMArcSample& sample : samples) onSurface.push_back(sample.On(iSurface));
  return FitSpline(onSurface, order);
}

ZIMIntCurve* ZIMSurSurArc::CreateCurve(ZIMGeoFactory* iFactory, const std::array<ZIMSurface*, 2>& iSurfaces) const {
  // Declared before the p-curves, so that it is destroyed after them, together with the space
  // curve they may use.
  std::optional<ExactPCurveMaker> maker;
  if (exact) maker.emplace(iFactory, *this);
  std::array<ZIMScopedGeometry<ZIMPCurve>, 2> pcurves;
  for (int i = 0; i < 2; ++i) {
    if (maker) {
      pcurves[i] = ZIMScopedGeometry(maker->Make(iSurfaces[i], i));
    } else {
      const ZIMSpline2D spline = FitOn(i);
      pcurves[i] = ZIMScopedGeometry<ZIMPCurve>(iFactory->CreatePNurbs(iSurfaces[i], spline.knots, spline.poles));
    }
    if (!pcurves[i]) throw ZIMGeometricObjectsInternalError("An intersection curve has no p-curve on its surface");
  }
  // Keep is called only once both p-curves exist; until then their holders keep them, also when
  // the second one fails.
  return iFactory->CreateIntCurve(pcurves[0].Keep(), pcurves[1].Keep());
}
