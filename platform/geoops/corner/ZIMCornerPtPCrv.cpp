#include "geoops/corner/ZIMCornerPtPCrv.h"

#include <cmath>
#include <optional>
#include <vector>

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

/// The centres of the circles of the radius through the point and tangent to the curve, with their places of
/// tangency on it.
struct Centres {
  std::vector<ZIMSurParam> centres;
  std::vector<double> params;
};

/// Where the locus of centres is a line or a circle, its meetings with the circle of the radius about the point that
/// touch the curve; whether there are infinitely many (the locus is that circle, or shrinks to the point).
bool FindCentresOnAnalyticLocus(const ZIMUVOffset& iOffset, const ZIMSurParam& iPoint, double iRadius,
                                double iTolerance, Centres& ioCentres) {
  ZIMLocusMeeting meeting =
      iOffset.GetForm() == Form::kLine
          ? MeetLineCircle(iOffset.GetLineCentreOrigin(), iOffset.GetVelocity(), iPoint, iRadius, iTolerance)
          : MeetCircleCircle(iOffset.GetCircleCentre(), iOffset.GetCentreLocusRadius(), iPoint, iRadius, iTolerance);
  if (iOffset.GetForm() == Form::kCircle && iOffset.GetCentreLocusRadius() <= iTolerance && !meeting.points.empty()) {
    meeting.points.clear();
    meeting.isInfinite = true;
  }
  for (const ZIMSurParam& centre : meeting.points) {
    if (const std::optional<double> param = iOffset.FindTangencyParam(centre, iTolerance)) {
      ioCentres.centres.push_back(centre);
      ioCentres.params.push_back(*param);
    }
  }
  return meeting.isInfinite;
}

/// Elsewhere, the crossings of the offset with the circle of the radius about the point, within the curve's limits.
void FindCentresOnOffset(const ZIMUVOffset& iOffset, const ZIMSurParam& iPoint, double iRadius, double iTolerance,
                         Centres& ioCentres) {
  for (double root : CrossOffsetWithCircle(iOffset, iPoint, iRadius, iTolerance)) {
    if (const std::optional<double> param = iOffset.ClampToLimits(root, iTolerance)) {
      ioCentres.centres.push_back(iOffset.EvalCentre(root));
      ioCentres.params.push_back(*param);
    }
  }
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
  // The centres lie on the circle of the radius about the point.
  Centres centres;
  bool isInfinite = false;
  if (offset.GetForm() == Form::kOther)
    FindCentresOnOffset(offset, *point, _Radius, tolerance, centres);
  else
    isInfinite = FindCentresOnAnalyticLocus(offset, *point, _Radius, tolerance, centres);
  for (std::size_t k = 0; k < centres.centres.size(); ++k) {
    found.push_back({centres.centres[k], {*point, offset.EvalPoint(centres.params[k])}, {0, centres.params[k]}});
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
