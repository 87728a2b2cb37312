// Operations that are declared but not written yet: the untwisting of fillet ribbons.

#include "base/faults.h"
#include "fillet/untwist/ZIMTopRibUnTwist.h"
