// Operations that are declared but not written yet: lying on the partings, types of ribbons, collisions.

#include "base/faults.h"
#include "relimitation/parting/ZIMParting.h"

// Bodies with a return type hold no return statement, so they rely on ZIM_NOT_BUILT() not coming
// back; a body that replaces one must return a value on each path.
int ZIMParting::IsLyingOnParting(ZIMVertex*, ZIMListPtrZIMFace&, ZIMEdge*&, ZIMVertex*&) { ZIM_NOT_BUILT(); }
int ZIMParting::IsLyingOnParting(ZIMEdge*, ZIMVertex*, ZIMVertex*, int&) { ZIM_NOT_BUILT(); }
void ZIMParting::GetPartingTypesForWire(const ZIMListPtrZIMEdge&, const ZIMRawCollint&, ZIMRawCollint&) {
  ZIM_NOT_BUILT();
}
// ZIMRlmExtrVertexIterator::TurnsConvexAcrossCutEdge asks this only for a non-null edge; on false
// it drops that candidate and searches beyond the next edge.
bool ZIMParting::EdgeIsInOrUnknown(ZIMEdge*) { ZIM_NOT_BUILT(); }
void ZIMParting::UpdateSA(ZIMTopPropagationEdge*, ZIMListPtrZIMEdge*) { ZIM_NOT_BUILT(); }
void ZIMParting::UpdatePartingTypesOfNuplets(ZIMTopRib*, int, bool*) { ZIM_NOT_BUILT(); }
void ZIMParting::UpdatePartingTypesOfNuplets(const ZIMListPtrZIMTopRibNuplet&, int) { ZIM_NOT_BUILT(); }
void ZIMParting::UpdatePartingTypesOfNuplets(ZIMTopRibNuplet*, int, int&, const ZIMListPtrZIMTopRibNuplet&, int&, int,
                                             bool*, ZIMListPtrZIMGeometry*) {
  ZIM_NOT_BUILT();
}
ZIMRawCollint ZIMParting::GetPartingTypesOfNuplets(int, int, int, ZIMTopRib*) { ZIM_NOT_BUILT(); }
