// Operations that are declared but not written yet: the verdicts on ribbon ends.

#include "base/faults.h"
#include "relimitation/loop/ZIMBlendRlm.h"
