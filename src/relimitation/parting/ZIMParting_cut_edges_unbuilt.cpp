// Operations that are declared but not written yet: the cut edges of the initial faces.

#include "base/faults.h"
#include "relimitation/parting/ZIMParting.h"

// Each of these members consists of the single statement ZIM_NOT_BUILT() and reads none of its
// arguments, which is why the parameters have no names. The lists and flags passed by reference
// are not touched by the code here, so a caller gets no edges, faces or orientations from them.
// The members that return a list or a bool have no return statement and count on the macro not
// handing control back.
void ZIMParting::GetCutEdgesOfInitialFaceSingle(ZIMFace*, ZIMEdge*, ZIMVertex*, ZIMListPtrZIMEdge&, ZIMRawCollint*,
                                                int) {
  ZIM_NOT_BUILT();
}
void ZIMParting::GetCutEdgesOfInitialFace(ZIMFace*, ZIMListPtrZIMEdge&, ZIMRawCollint&, bool) { ZIM_NOT_BUILT(); }
void ZIMParting::GetAllCutEdgesOfInitialBody(ZIMListPtrZIMEdge&, ZIMRawCollint*) { ZIM_NOT_BUILT(); }
void ZIMParting::GetEdgesPositionVsParting(ZIMFace*, bool&, bool&, ZIMListPtrZIMEdge&, ZIMRawCollint&, ZIMRawCollint*,
                                           int*) {
  ZIM_NOT_BUILT();
}
ZIMListPtrZIMEdge ZIMParting::GetConfusedEdges(ZIMFace*) { ZIM_NOT_BUILT(); }
bool ZIMParting::GetSurroundingCandidatesOfInitialShell(ZIMEdge*, ZIMVertex*, int, ZIMEdge*&, ZIMFace*&, ZIMFace*&,
                                                        int) {
  ZIM_NOT_BUILT();
}
void ZIMParting::GetSupportCandidatesOfInitialShell(ZIMCell*, ZIMListPtrZIMEdge&, ZIMListPtrZIMFace&) {
  ZIM_NOT_BUILT();
}
void ZIMParting::GetDataForExtrSupport(ZIMVertex*, ZIMEdge*, ZIMFace*, ZIMFace*, ZIMListPtrZIMEdge&, ZIMListPtrZIMEdge&,
                                       ZIMListPtrZIMFace*, ZIMListPtrZIMFace*) {
  ZIM_NOT_BUILT();
}
