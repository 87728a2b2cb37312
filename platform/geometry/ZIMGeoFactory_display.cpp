// Geometry made for debug displays.

#include <cmath>

#include "geometry/ZIMCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMSurLimits.h"
#include "math/ZIMMathAxis.h"
#include "math/constants.h"

std::vector<ZIMPLine*> ZIMGeoFactory::CreateBoundingOnSurf(ZIMSurface* iSurface, const ZIMSurLimits& iLimits) {
  std::vector<ZIMPLine*> sides;
  if (iLimits.IsEmpty()) return sides;
  const ZIMSurParam corners[] = {{0, 0, iLimits}, {1, 0, iLimits}, {1, 1, iLimits}, {0, 1, iLimits}};
  // Side i joins corner i to the next one round the rectangle, and (3 + 1) % 4 = 0 closes the
  // loop. A side for which CreatePLine gives null is left out, so fewer than four may come back.
  for (int i = 0; i < 4; ++i) {
    if (ZIMPLine* side = CreatePLine(corners[i], corners[(i + 1) % 4], iSurface)) sides.push_back(side);
  }
  return sides;
}

ZIMCone* ZIMGeoFactory::CreateBoundingCone(const ZIMMathPoint& iTip, const ZIMMathDirection& iDirection, double iSize) {
  constexpr double kHalfAngle = 15 * ZIMDegreeToRadian;
  constexpr double kBluntness = 0.01;  // A cone's limits stop short of its apex.
  if (!iTip.IsFinite() || !iDirection.IsFinite() || !std::isfinite(iSize)) return nullptr;
  const ZIMMathAxis axes(ZIMMathPlane(iTip, -iDirection));
  // The blunt end scales with the cone: an iSize of 200 gives 2.
  return CreateCone(axes, kBluntness * iSize, kHalfAngle, 0, iSize, 0, ZIM2PI);
}

ZIMCurve* ZIMGeoFactory::CreateLimitedCopy(const ZIMCurve* iCurve, const ZIMCrvLimits& iLimits) {
  if (!iCurve || !iCurve->GetMaxLimits().IsIntersecting(iLimits)) return nullptr;
  // A plain ZIMImages replaces nothing, so the copy shares the links of the original. It is
  // modifiable even when the original is frozen.
  auto* copy = static_cast<ZIMCurve*>(iCurve->Duplicate(ZIMImages()));
  copy->SetLimits(iLimits);
  return copy;
}
