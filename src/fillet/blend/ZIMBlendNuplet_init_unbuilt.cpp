// Operations that are declared but not written yet: the blend section's start and exit data.

#include "base/faults.h"
#include "fillet/blend/ZIMBlendNuplet.h"

// Each member here hands control straight to ZIM_NOT_BUILT() and names none of its parameters, so
// no argument is read by the bodies themselves.
bool ZIMBlendNuplet::ComputeInitAndExitData(int) { ZIM_NOT_BUILT(); }
bool ZIMBlendNuplet::ReportInit(int, const ZIMSupContacts&, ZIMXParam*) { ZIM_NOT_BUILT(); }
void ZIMBlendNuplet::SetSmoothLimitingOnConnect(int) { ZIM_NOT_BUILT(); }
bool ZIMBlendNuplet::SetInitDataOnConnect(ZIMConnect*, bool&, bool&) { ZIM_NOT_BUILT(); }
void ZIMBlendNuplet::GetContactParam(int, int, ZIMConnectPoint&, int&) const { ZIM_NOT_BUILT(); }
// With no return statement, this relies on the macro not letting control reach the closing brace,
// which would be undefined behaviour in a function returning a value.
int ZIMBlendNuplet::WasStoppedByABumper(int) { ZIM_NOT_BUILT(); }
bool ZIMBlendNuplet::IncludeContact(int, int, ZIMSupContacts&, double) { ZIM_NOT_BUILT(); }
bool ZIMBlendNuplet::HasNewCandidates(int, int) { ZIM_NOT_BUILT(); }
void ZIMBlendNuplet::UnLockSuppCand(int, int) { ZIM_NOT_BUILT(); }
// The body assigns nothing through its pointers and references.
void ZIMBlendNuplet::GetNextBorderContact(int, int, ZIMRawCollPV*, int*, int*, bool, int, int&, ZIMSupContact&) {
  ZIM_NOT_BUILT();
}
ZIMCell* ZIMBlendNuplet::GetNewLinkCellFromVertex(const ZIMSupContact&) { ZIM_NOT_BUILT(); }
