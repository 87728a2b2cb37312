#include "geoops/corner/ZIMCornerPtPCrv.h"

#include <cmath>

#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnSurface.h"
#include "geoops/corner/planar_corner_loci.h"

namespace {

using Form = ZIMUVOffset::Form;

/// The place of the point on the surface, when the surface holds it.
std::optional<ZIMSurParam> FindPlaceOn(const ZIMPointOnSurface* iPoint, const ZIMSurface* iSurface, double iTolerance) {
  if (iPoint->GetSurface() == iSurface) return iPoint->GetParam();
  const ZIMMathPoint position = iPoint->GetMathPoint();
  for (const ZIMSurParam& param : iSurface->GetParams(position)) {
    if (iSurface->EvalPoint(param).DistanceTo(position) <= iTolerance) return param;
  }
  return std::nullopt;
}

}  // namespace

ZIMCornerPtPCrv::ZIMCornerPtPCrv(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig,
                                 ZIMPointOnSurface* iPoint, ZIMPCurve* iCurve, short iSide, double iRadius)
    : ZIMPlanarCorner(iFactory, iConfig, iCurve->GetSurface(), std::abs(iRadius), 1),
      _Point(iPoint),
      _Curve(iCurve),
      _Side(iSide < 0 ? -1 : 1) {}

void ZIMCornerPtPCrv::SetLimits(const ZIMCrvLimits& iLimits) { _Limits = iLimits; }

void ZIMCornerPtPCrv::Run() {
  const double tolerance = _Factory->GetResolution();
  const std::optional<ZIMSurParam> point = FindPlaceOn(_Point, _Surface, tolerance);
  std::vector<Solution> found;
  if (!point) {
    SetSolutions(std::move(found), false);
    return;
  }
  const ZIMUVOffset offset(_Curve, _Limits.value_or(_Curve->GetLimits()), _Side, _Radius);
  bool isInfinite = false;
  std::vector<ZIMSurParam> centres;
  std::vector<double> params;
  switch (offset.GetForm()) {
    case Form::kLine:
    case Form::kCircle: {
      // The centres lie on the circle of the radius about the point.
      ZIMLocusMeeting meeting =
          offset.GetForm() == Form::kLine
              ? MeetLineCircle(offset.GetLineCentreOrigin(), offset.GetVelocity(), *point, _Radius, tolerance)
              : MeetCircleCircle(offset.GetCircleCentre(), offset.GetCentreLocusRadius(), *point, _Radius, tolerance);
      if (offset.GetForm() == Form::kCircle && offset.GetCentreLocusRadius() <= tolerance && !meeting.points.empty()) {
        meeting.points.clear();
        meeting.isInfinite = true;
      }
      isInfinite = meeting.isInfinite;
      for (const ZIMSurParam& centre : meeting.points) {
        if (const std::optional<double> param = offset.FindTangencyParam(centre, tolerance)) {
          centres.push_back(centre);
          params.push_back(*param);
        }
      }
      break;
    }
    case Form::kOther:
      for (double root : CrossOffsetWithCircle(offset, *point, _Radius, tolerance)) {
        if (const std::optional<double> param = offset.ClampToLimits(root, tolerance)) {
          centres.push_back(offset.EvalCentre(root));
          params.push_back(*param);
        }
      }
      break;
  }
  for (std::size_t k = 0; k < centres.size(); ++k) {
    found.push_back({centres[k], {*point, offset.EvalPoint(params[k])}, {0, params[k]}});
  }
  SetSolutions(std::move(found), isInfinite);
}

int ZIMCornerPtPCrv::GetInputIndex(const ZIMPCurve* iCurve) const { return iCurve && iCurve == _Curve ? 1 : -1; }

std::unique_ptr<ZIMCornerPtPCrv> ZIMCreateCornerPtPCrv(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig,
                                                       ZIMPointOnSurface* iPoint, ZIMPCurve* iCurve, short iSide,
                                                       double iRadius, ZIMSkillValue iSkill) {
  if (!iFactory || !iPoint || !iCurve || !iCurve->GetSurface()) return nullptr;
  if (std::abs(iRadius) <= iFactory->GetResolution()) return nullptr;
  if (!FindPlaceOn(iPoint, iCurve->GetSurface(), iFactory->GetResolution())) return nullptr;
  return RunIfAsked(std::make_unique<ZIMCornerPtPCrv>(iFactory, iConfig, iPoint, iCurve, iSide, iRadius), iSkill);
}
