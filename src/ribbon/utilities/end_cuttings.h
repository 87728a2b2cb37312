#pragma once

// The cuttings that the ends of sections impose on the faces of their supports.

#include "ribbon/model/ribbon_types.h"

/// Records on the macro tool's operator the cuttings that sections impose on the faces of their supports where they
/// leave them: at one end of one section, when the other is null, or at the joint where iFirst's end iFirstSide meets
/// iSecond's end iSecondSide. Support 0 means all. A null that is reported (a support without body, no cutting cell, no
/// end vertex for an edge cutting, too many faces) ends the whole update, and what was recorded before stays.
void UpdateCutting(ZIMTopRibNuplet* iFirst, int iFirstSide, ZIMTopRibNuplet* iSecond, int iSecondSide,
                   int iSupport = 0);
