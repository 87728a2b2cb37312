/*
 * Tests a candidate start point of a parallel against the guide by a chain of rejections: distance
 * first, then the normal plane, then the side. A point reaches the side test only after passing
 * the others, so the divisions by length and speed come after the checks that these are not zero.
 */
#include "geoops/distance/ZIMEuclidianDistanceToolOld.h"

#include <cmath>

#include "geometry/ZIMCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMTolerance.h"

ZIMEuclidianDistanceToolOld::ZIMEuclidianDistanceToolOld(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig,
                                                         short iSide, ZIMCompositeLaw* iLaw)
    : ZIMDistanceTool(iSide, iLaw), _Factory(iFactory), _Config(iConfig) {}

std::unique_ptr<ZIMDistanceTool> ZIMEuclidianDistanceToolOld::DuplicateTool() const {
  return std::make_unique<ZIMEuclidianDistanceToolOld>(_Factory, _Config, GetSide(), GetLaw());
}

int ZIMEuclidianDistanceToolOld::ValidateInitSide(ZIMCurve* iCurve, const ZIMCrvParam& iParam, ZIMSurface* iSurface,
                                                  const ZIMSurParam& iSurParam, double iDistance,
                                                  double* oSigned) const {
  if (!iCurve || !iSurface) return -1;
  const double resolution = _Factory ? _Factory->GetResolution() : ZIMGetDefaultTolerance().GetResolution();
  // Cleared before the tests, so a rejection that comes before the side is measured leaves 0 here;
  // a return of -1 leaves the caller's value untouched.
  if (oSigned) *oSigned = 0;

  const ZIMCrvEvalLocal onCurve = iCurve->EvalAt(iParam.GetValue(), 1);
  const ZIMMathVector spoke = iSurface->EvalPoint(iSurParam) - onCurve.point;
  const double length = spoke.Norm();
  // A distance of 0 asks for the curve's own point, which has no side.
  if (std::abs(iDistance) < resolution) return length <= resolution ? 1 : 0;
  if (std::abs(length - std::abs(iDistance)) >= resolution) return 0;
  const double speed = onCurve.first.Norm();
  if (speed * length <= 0) return 0;
  const ZIMMathVector tangent = onCurve.first / speed;
  // Divided by the length, this is the cosine of the angle between spoke and tangent, so the limit
  // here is on an angle and does not grow with the distance.
  if (std::abs(Dot(spoke, tangent)) / length >= resolution) return 0;

  const std::optional<ZIMMathDirection> normal = iSurface->EvalNormal(iSurParam);
  if (!normal) return 0;
  // With normal (0,0,1), tangent (1,0,0), spoke (0,5,0) and tool side +1, a distance of 5 gives +5
  // and is accepted, while -5 gives -5 and is refused.
  const double side = Dot(Cross(normal->AsVector(), tangent), spoke) * GetSide() * (iDistance < 0 ? -1 : 1);
  if (oSigned) *oSigned = side;
  return std::abs(side) >= resolution && side > 0 ? 1 : 0;
}
