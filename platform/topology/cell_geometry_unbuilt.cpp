// Operations that are declared but not written yet.

#include "topology/cell_geometry.h"

#include "base/faults.h"

int CheckVtxIsopar(const ZIMEdge*, const ZIMFace*) { ZIM_NOT_BUILT(); }
