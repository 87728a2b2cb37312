// Operations that are declared but not written yet: closing the loops and trimming the skin.

#include "base/faults.h"
#include "relimitation/loop/ZIMBlendRlm.h"
