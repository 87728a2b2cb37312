#pragma once

#include "base/ZIMList.h"

// The duplication flags, one per support, that the variable and face-face fillet macro tools hand to the ribbon
// model's Set. A flag of 0 keeps a support of the creation body on its own domain; with 1 its domain is copied into
// the creation body like one of another body. Each list has four entries and never changes; a macro tool with fewer
// supports uses the first ones.

/// 1, 0, 1, 0: the skin may be copied, never the chain or the spine.
const ZIMRawCollint& VariableFilletSupportFlags();
/// 0, 1, 0, 1.
const ZIMRawCollint& HoldCurveSupportFlags();
/// 0, 1, 0, 1: only the second face set may be copied.
const ZIMRawCollint& TwoDistanceSupportFlags();
/// 0, 1, 0, 1: only the second face set may be copied.
const ZIMRawCollint& FaceFaceSupportFlags();
