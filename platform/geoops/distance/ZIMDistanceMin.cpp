/*
 * Finds the minimum distance from a point to a curve or a surface, or between two curves, by
 * handing the search to NearestOnCurve, the NearestOnSurface functions or ClosestApproach. Limits
 * and a start parameter are stored by the setters and take effect at the next Run. Each Run
 * replaces the stored result, and the getters read it through Require, which throws when there is
 * none; HasResult tells beforehand.
 */
#include "geoops/distance/ZIMDistanceMin.h"

#include "base/ZIMError.h"
#include "base/fault_injection.h"
#include "geometry/ZIMGeoFactory.h"
#include "geoops/search_limits.h"

namespace {

template <class Result>
const Result& Require(const std::optional<Result>& iResult) {
  // The reference points into the caller's optional, so it holds until the next Run resets that.
  if (!iResult) throw ZIMGeometricObjectsInternalError("The minimum distance has no result.");
  return *iResult;
}

}  // namespace

template <class Foot, class Limits>
double ZIMPointDistanceMin<Foot, Limits>::GetDistance() const {
  return Require(_Result).distance;
}

template <class Foot, class Limits>
decltype(Foot::param) ZIMPointDistanceMin<Foot, Limits>::GetParam() const {
  return Require(_Result).param;
}

// The two getters are defined here and not in the header, so other files can link to them just for
// the types instantiated here. A new kind of foot needs its own line.
template class ZIMPointDistanceMin<ZIMCurveFoot, ZIMCrvLimits>;
template class ZIMPointDistanceMin<ZIMSurfaceFoot, ZIMSurLimits>;

void ZIMDistanceMinPtCrv::Run() {
  ZIM_FAULT_POINT(ZIMFaultKind::kGeometric);
  // Cleared before the limits are looked at, so that empty ones do not leave the result of an
  // earlier run.
  _Result.reset();
  // Without limits of its own, the search goes beyond a trimmed curve: one cut to 0 to 1 with
  // maximal limits 0 to 5 may have its foot at 4.
  const ZIMCrvLimits limits = _Limits ? GetSearchLimits(_Curve, _Limits) : _Curve->GetMaxLimits();
  if (!limits.IsEmpty()) _Result = NearestOnCurve(_Point, _Curve, limits);
}

ZIMPointOnCurve* ZIMDistanceMinPtCrv::GetPointOnCurve() const {
  return _Curve->GetFactory()->CreatePointOnCurve(_Curve, GetParam());
}

void ZIMDistanceMinPtSur::Run() {
  ZIM_FAULT_POINT(ZIMFaultKind::kGeometric);
  _Result.reset();
  const ZIMSurLimits limits = GetSearchLimits(_Surface, _Limits);
  if (limits.IsEmpty()) return;
  // The start parameter stays set, so later runs of the same object are local too.
  _Result = _Init ? NearestOnSurfaceFrom(_Point, _Surface, limits, *_Init) : NearestOnSurface(_Point, _Surface, limits);
}

void ZIMDistanceMinCrvCrv::SetLimits(const ZIMCrvLimits& iLimits1, const ZIMCrvLimits& iLimits2) {
  _Limits1 = iLimits1;
  _Limits2 = iLimits2;
}

void ZIMDistanceMinCrvCrv::Run() {
  ZIM_FAULT_POINT(ZIMFaultKind::kGeometric);
  _Result.reset();
  const ZIMCrvLimits limits1 = GetSearchLimits(_Curve1, _Limits1), limits2 = GetSearchLimits(_Curve2, _Limits2);
  if (!limits1.IsEmpty() && !limits2.IsEmpty()) _Result = ClosestApproach(_Curve1, limits1, _Curve2, limits2);
}

double ZIMDistanceMinCrvCrv::GetDistance() const { return Require(_Result).distance; }

ZIMCrvParam ZIMDistanceMinCrvCrv::GetParam(const ZIMCurve* iCurve) const {
  // Comes before the result is read, so a foreign curve throws this error even when there has been
  // no run.
  if (iCurve != _Curve1 && iCurve != _Curve2) {
    throw ZIMGeometricObjectsInternalError("The curve is not an operand of the minimum distance.");
  }
  // If both operands are the same curve, the first parameter is the one returned.
  return iCurve == _Curve1 ? Require(_Result).param1 : Require(_Result).param2;
}

ZIMPointOnCurve* ZIMDistanceMinCrvCrv::GetPointOnCurve(ZIMCurve* iCurve) const {
  // The point is made by the factory of the first curve, whichever operand it lies on. GetParam
  // throws before a point is created.
  return _Curve1->GetFactory()->CreatePointOnCurve(iCurve, GetParam(iCurve));
}

std::unique_ptr<ZIMDistanceMinPtCrv> ZIMCreateDistanceMin(ZIMGeoFactory*, const ZIMSoftwareConfiguration*,
                                                          const ZIMMathPoint& iPoint, ZIMCurve* iCurve,
                                                          ZIMSkillValue iSkill) {
  // The factory and the configuration are not read, so the null configuration that
  // CreateDistanceMin passes makes no difference.
  return iCurve ? RunIfAsked(std::make_unique<ZIMDistanceMinPtCrv>(iPoint, iCurve), iSkill) : nullptr;
}

std::unique_ptr<ZIMDistanceMinPtSur> ZIMCreateDistanceMin(ZIMGeoFactory*, const ZIMSoftwareConfiguration*,
                                                          const ZIMMathPoint& iPoint, ZIMSurface* iSurface,
                                                          ZIMSkillValue iSkill) {
  return iSurface ? RunIfAsked(std::make_unique<ZIMDistanceMinPtSur>(iPoint, iSurface), iSkill) : nullptr;
}

std::unique_ptr<ZIMDistanceMinCrvCrv> ZIMCreateDistanceMin(ZIMGeoFactory*, const ZIMSoftwareConfiguration*,
                                                           ZIMCurve* iCurve1, ZIMCurve* iCurve2, ZIMSkillValue iSkill) {
  return iCurve1 && iCurve2 ? RunIfAsked(std::make_unique<ZIMDistanceMinCrvCrv>(iCurve1, iCurve2), iSkill) : nullptr;
}
