/*
 * Tests a curve through its bounding box alone; emptiness comes first, so an empty box gives false
 * even for a null curve.
 */
#include "geoops/intersection/box_tests.h"

#include "geometry/ZIMCurve.h"

bool ZIMIsBoxIntersecting(const ZIMCurve* iCurve, const ZIMCrvLimits& iLimits, const ZIMMathBox& iBox, double iMargin) {
  if (iBox.IsEmpty()) return false;
  if (!iCurve) return true;
  ZIMMathBox box = iCurve->GetBox(iLimits);
  box.Inflate(iMargin);
  return box.IsIntersecting(iBox);
}
