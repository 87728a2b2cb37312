// Operations that are declared but not written yet.

#include "base/faults.h"
#include "topology/ZIMSmartBodyDuplicator.h"
