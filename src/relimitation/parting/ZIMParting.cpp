/*
 * Gives a group of parting queries and operations bodies that consist of ZIM_NOT_BUILT alone, so
 * their own text touches no table of the object, and those that return a value rely on the macro
 * not letting control through.
 */
#include "relimitation/parting/ZIMParting.h"

#include "base/faults.h"

int ZIMParting::IntersectWithInitialShell(bool) { ZIM_NOT_BUILT(); }

bool ZIMParting::IsPartingFace(ZIMFace*, int*) { ZIM_NOT_BUILT(); }

int ZIMParting::GetPartingFaceType(ZIMFace*) { ZIM_NOT_BUILT(); }

ZIMShell* ZIMParting::GetPartingShell(ZIMFace*, int*) { ZIM_NOT_BUILT(); }

bool ZIMParting::IsCrossPartingOnBoundary(int) { ZIM_NOT_BUILT(); }

short ZIMParting::GetRelativeOrientation(int, ZIMFace*) { ZIM_NOT_BUILT(); }

ZIMFace* ZIMParting::GetOutPartingFace(ZIMFace*, ZIMEdge*, ZIMShell**, bool) { ZIM_NOT_BUILT(); }

bool ZIMParting::IsCuttingEdge(ZIMEdge*, ZIMCell**, short*) { ZIM_NOT_BUILT(); }

void ZIMParting::GetCuttingEdges(ZIMFace*, ZIMListPtrZIMEdge&, ZIMRawCollint*, ZIMRawCollint*) { ZIM_NOT_BUILT(); }

void ZIMParting::GetSupportCandidatesOfInitialShell(ZIMCell*, ZIMListPtrZIMEdge&, ZIMListPtrZIMFace&) {
  ZIM_NOT_BUILT();
}

ZIMRawCollint ZIMParting::GetPartingTypesOfNuplets(int, int, int, ZIMTopRib*) { ZIM_NOT_BUILT(); }

// Overload for a whole ribbon; the ones taking a section list or a single section are separate
// functions, so a change here does not reach them.
void ZIMParting::UpdatePartingTypesOfNuplets(ZIMTopRib*, int, bool*) { ZIM_NOT_BUILT(); }

void ZIMParting::GetEdgesPositionVsParting(ZIMFace*, bool&, bool&, ZIMListPtrZIMEdge&, ZIMRawCollint&, ZIMRawCollint*,
                                           int*) {
  ZIM_NOT_BUILT();
}
