// Operations that are declared but not written yet.

#include "base/faults.h"
#include "relimitation/loop/ZIMComplFace.h"
