#pragma once

// Whether consecutive sections meet.

#include "ribbon/propagation/propagation_types.h"
#include "topology/topology_types.h"

/// Whether two sections meet, by the given sides, on every support (or every rolling one) but the skipped ones. A gap
/// is accepted when the gaps and errors around it explain it; oRecord then describes it, and is null otherwise.
/// oGaps gets the gap on each support compared. The ribbon is null for sections that are not in one yet.
bool ZIMTopRibCheckContinuity(ZIMTopRib* iRibbon, ZIMTopRibNuplet* iFirst, int iFirstSide, ZIMTopRibNuplet* iSecond,
                              int iSecondSide, ZIMJointRecord& oRecord, const ZIMRawCollint* iSkipped,
                              bool iRollingOnly, ZIMRawColldouble* oGaps);

/// The sharpness (1 sharp, 2 smooth; 0 for a null argument) of the passage from one cell to another at a vertex.
/// Cells that meet at an angle still count as smooth when no sharp edge of the body ends at the vertex.
short ZIMTopRibEvalSharpness(ZIMSoftwareConfiguration* iConfig, ZIMCell* iFirst, ZIMVertex* iVertex, ZIMCell* iSecond,
                             ZIMBody* iBody, int* oOrientation);
