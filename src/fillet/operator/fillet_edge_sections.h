#pragma once

// Questions that the analysis of an edge fillet and the adoption of its ribbons both ask of a section.

#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ribbon_types.h"

/// Whether the section's solution over all its supports is in; false without a section.
inline bool IsSectionIn(ZIMTopRibNuplet* iSection) { return iSection && (iSection->GetGlobalSolType() & kSolIn) != 0; }
