// Operations that are declared but not written yet: the single form and the queries.

#include "base/faults.h"
#include "relimitation/loop/ZIMLoopExtension.h"
