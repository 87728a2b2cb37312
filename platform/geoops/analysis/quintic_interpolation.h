#pragma once

#include <array>

#include "geoops/ZIMSkillValue.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"

class ZIMCurve;
class ZIMGeoFactory;

/// The quintic on [0, 1] through two points, made in the factory. The derivatives are optional pairs; iImposed is a
/// mask per point: 1 imposes the first derivative there, 2 the second.
ZIMCurve* OldDeprecatedZIMCreateCrvQuinticInterpolation(ZIMGeoFactory* iFactory,
                                                        const std::array<ZIMMathPoint, 2>& iPoints,
                                                        const std::array<ZIMMathVector, 2>* iFirstDerivatives,
                                                        const std::array<ZIMMathVector, 2>* iSecondDerivatives,
                                                        std::array<int, 2> iImposed, ZIMSkillValue iSkill);
