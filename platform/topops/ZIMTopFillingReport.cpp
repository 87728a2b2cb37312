// What a fill function made.

#include "topops/ZIMTopFillingReport.h"

#include "base/faults.h"

bool ZIMTopFillingReport::IsFaceOffsetable(int, double, ZIMSoftwareConfiguration*) const { ZIM_NOT_BUILT(); }
