// Operations that are declared but not written yet: the list, the connexions, the loops and the sewing complement.

#include "base/faults.h"
#include "relimitation/loop/ZIMBlendRlm.h"
#include "relimitation/loop/ZIMTopReorderedRibMgr.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/intersection/ZIMSelfIntersect.h"
