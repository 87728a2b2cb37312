#pragma once

#include <array>

#include "geoops/ZIMSkillValue.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"

class ZIMCurve;
class ZIMGeoFactory;

/// The bits of the mask of what is imposed at a point of the quintic.
inline constexpr int kFirstDerivativeBit = 1;
inline constexpr int kSecondDerivativeBit = 2;

/// The quintic on [0, 1] through two points, made in the factory. The derivatives are optional pairs; iImposed is a
/// mask per point: kFirstDerivativeBit imposes the first derivative there, kSecondDerivativeBit the second.
ZIMCurve* OldDeprecatedZIMCreateCrvQuinticInterpolation(ZIMGeoFactory* iFactory,
                                                        const std::array<ZIMMathPoint, 2>& iPoints,
                                                        const std::array<ZIMMathVector, 2>* iFirstDerivatives,
                                                        const std::array<ZIMMathVector, 2>* iSecondDerivatives,
                                                        std::array<int, 2> iImposed, ZIMSkillValue iSkill);
