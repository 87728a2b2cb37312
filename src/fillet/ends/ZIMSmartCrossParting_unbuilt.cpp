// Operations of the smart cross-parting end that are declared but not written yet.

#include "base/faults.h"
#include "fillet/ends/ZIMSmartCrossParting.h"
