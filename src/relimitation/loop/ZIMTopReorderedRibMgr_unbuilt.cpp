// Operations that are declared but not written yet.

#include "relimitation/loop/ZIMTopReorderedRibMgr.h"

#include "base/faults.h"
