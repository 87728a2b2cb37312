// Operations that are declared but not written yet: the run of the relimitation.

#include "base/faults.h"
#include "relimitation/loop/ZIMBlendRlm.h"
