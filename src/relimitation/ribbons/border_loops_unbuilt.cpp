// Operations that are declared but not written yet.

#include "relimitation/ribbons/border_loops.h"

#include "base/faults.h"

// All four bodies consist of ZIM_NOT_BUILT() alone and use no argument. border_loops.cpp defines
// the same four signatures, so a program can link one of the two files but not both.
ZIMLoop* GetLoop(ZIMBody*, ZIMCell*, ZIMFace*) { ZIM_NOT_BUILT(); }
bool GetIntermediateEdges(ZIMSoftwareConfiguration*, ZIMBody*, ZIMFace*, ZIMVertex*, ZIMCell*, ZIMLoop*, short,
                          ZIMVertex*, ZIMListPtrZIMEdge&, ZIMRawCollint&) {
  ZIM_NOT_BUILT();
}
ZIMVertex* GetIntermidiateVertex(ZIMBody*, ZIMEdge*, ZIMVertex*) { ZIM_NOT_BUILT(); }
bool MergedInNewSupport(ZIMSoftwareConfiguration*, ZIMBody*, ZIMBody*, ZIMVertex*, ZIMVertex*, ZIMCell*, ZIMLoop*,
                        short, ZIMFace*, ZIMFace*, ZIMListPtrZIMEdge&, ZIMRawCollint&) {
  ZIM_NOT_BUILT();
}
