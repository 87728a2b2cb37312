// Operations that are declared but not written yet: the set-up against the initial shell.

#include "base/faults.h"
#include "relimitation/parting/ZIMParting.h"

void ZIMParting::SetInitialData(ZIMBody*, ZIMShell*, bool) { ZIM_NOT_BUILT(); }
int ZIMParting::IntersectWithInitialShell(bool) { ZIM_NOT_BUILT(); }
void ZIMParting::DisconnectParting() { ZIM_NOT_BUILT(); }
void ZIMParting::DisconnectInitialEdges() { ZIM_NOT_BUILT(); }
void ZIMParting::SmartDuplicatePartingFaces(int, const ZIMListPtrZIMFace*, ZIMQRXJournalList*) { ZIM_NOT_BUILT(); }
void ZIMParting::SetInitialData(int, ZIMBody*, ZIMShell*) { ZIM_NOT_BUILT(); }
int ZIMParting::IntersectWithInitialShell(int, bool) { ZIM_NOT_BUILT(); }
void ZIMParting::SaveIntersectionScar(const ZIMListPtrZIMEdge&) { ZIM_NOT_BUILT(); }
void ZIMParting::DisconnectParting(int) { ZIM_NOT_BUILT(); }
void ZIMParting::UpdateCutPartingFaces(int) { ZIM_NOT_BUILT(); }
void ZIMParting::UpdateCutPartingFacesOnBoundary(int) { ZIM_NOT_BUILT(); }
void ZIMParting::UpdateCutPartingFaces() { ZIM_NOT_BUILT(); }
void ZIMParting::InsertFaces(const ZIMListPtrZIMFace&, int, int) { ZIM_NOT_BUILT(); }
void ZIMParting::UpdateCuttingEdges() { ZIM_NOT_BUILT(); }
