// Operations that are declared but not written yet.

#include "base/faults.h"
#include "geoops/analysis/quintic_interpolation.h"

// This has the same signature as the definition that solves for the least bending, so a program
// can link only one of the two.
ZIMCurve* OldDeprecatedZIMCreateCrvQuinticInterpolation(ZIMGeoFactory*, const std::array<ZIMMathPoint, 2>&,
                                                        const std::array<ZIMMathVector, 2>*,
                                                        const std::array<ZIMMathVector, 2>*, std::array<int, 2>,
                                                        ZIMSkillValue) {
  ZIM_NOT_BUILT();
}
