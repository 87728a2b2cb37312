// Operations that are declared but not written yet.

#include "fillet/operator/ZIMCoveredBumper.h"

#include "base/faults.h"

ZIMCoveredBumper::ZIMCoveredBumper(ZIMEdge*, const ZIMListPtrZIMFace*) { ZIM_NOT_BUILT(); }
ZIMCoveredBumper::~ZIMCoveredBumper() = default;
