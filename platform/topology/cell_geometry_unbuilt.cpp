// Operations that are declared but not written yet.

#include "topology/cell_geometry.h"

#include "base/faults.h"

int CheckVtxIsopar(const ZIMEdge*, const ZIMFace*) { ZIM_NOT_BUILT(); }
int IsCovered(const ZIMSoftwareConfiguration*, const ZIMVertex*, const ZIMFace*, const ZIMMathVector&,
              const ZIMMathPoint&) {
  ZIM_NOT_BUILT();
}
