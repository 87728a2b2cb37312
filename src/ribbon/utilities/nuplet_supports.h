#pragma once

#include "ribbon/model/ribbon_types.h"

/// Whether two sections have equivalent supports, but for the ignored one (0: none). False for a null section.
bool NupletSupportsAreIdentical(const ZIMTopRibNuplet* iFirst, const ZIMTopRibNuplet* iSecond, bool iLoose = false,
                                int iIgnoredSupport = 0);
