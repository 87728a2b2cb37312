// Widening the working limits of a surface.

#include <cmath>

#include "base/faults.h"
#include "geometry/ZIMSurLimits.h"
#include "geometry/ZIMSurParam.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMTolerance.h"
#include "ribbon/utilities/surface_limits.h"

namespace {

/// One coordinate of the limits to widen. On a closed surface a parameter on a seam does not move the bound at that
/// seam, which would otherwise open the limits to the whole period; it is only told whether it lies beyond the bound.
struct BoundsOnAxis {
  double low;
  double high;

  bool Widen(double iValue, bool iIsClosed, double iSeamLow, double iSeamHigh, double iResolution, int* oCrossed) {
    const bool onLowSeam = iIsClosed && std::abs(iValue - iSeamLow) < iResolution;
    const bool onHighSeam = iIsClosed && std::abs(iValue - iSeamHigh) < iResolution;
    if (oCrossed && ((onLowSeam && low > iValue + iResolution) || (onHighSeam && iValue > high + iResolution))) {
      *oCrossed = 1;
    }
    bool moved = false;
    if (!onLowSeam && low > iValue) {
      low = iValue;
      moved = true;
    }
    if (!onHighSeam && high < iValue) {
      high = iValue;
      moved = true;
    }
    return moved;
  }
};

}  // namespace

bool ExtendSurLimitsToParam(const ZIMSurParam* iParam, int* oCrossed, const ZIMSurLimits* iReference,
                            const ZIMSurLimits* iAdmissible, ZIMSurface* iSurface, ZIMSurLimits* ioLimits) {
  ZIM_RETURN_IF_NULL(iParam && iReference && iAdmissible && iSurface && ioLimits, false);
  if (oCrossed) *oCrossed = 0;
  if (!iAdmissible->IsContaining(*iParam) || iReference->IsContaining(*iParam)) return false;

  const ZIMSurLimits surfaceLimits = iSurface->GetLimits();
  const double resolution = ZIMGetTolerance(iSurface->GetFactory()).GetResolution();
  BoundsOnAxis u{ioLimits->GetLowU(), ioLimits->GetHighU()};
  BoundsOnAxis v{ioLimits->GetLowV(), ioLimits->GetHighV()};
  const bool movedU = u.Widen(iParam->GetParamU(), iSurface->IsClosedInU(), surfaceLimits.GetLowU(),
                              surfaceLimits.GetHighU(), resolution, oCrossed);
  const bool movedV = v.Widen(iParam->GetParamV(), iSurface->IsClosedInV(), surfaceLimits.GetLowV(),
                              surfaceLimits.GetHighV(), resolution, oCrossed);
  ioLimits->SetExtremities(u.low, v.low, u.high, v.high);
  return movedU || movedV;
}
