// Operations that are declared but not written yet: where a blend section's solution lies, its gaps and its twist.

#include "base/faults.h"
#include "fillet/blend/ZIMBlendNuplet.h"

// Each body here is the macro ZIM_NOT_BUILT() alone, so no argument is read and no output such as
// the bool& or double& is written. The bodies with a result have no return statement, so the macro
// itself must leave the function: falling through to the closing brace would be undefined
// behaviour.
void ZIMBlendNuplet::UpdateLocation() { ZIM_NOT_BUILT(); }
bool ZIMBlendNuplet::PropagLocation(ZIMBlendNuplet*) { ZIM_NOT_BUILT(); }
int ZIMBlendNuplet::GetGlobalSolType() { ZIM_NOT_BUILT(); }
int ZIMBlendNuplet::GetSupportInOrConfused(bool*) { ZIM_NOT_BUILT(); }
int ZIMBlendNuplet::GetGlobalTypeVsParting() { ZIM_NOT_BUILT(); }
bool ZIMBlendNuplet::IsSolOkWithLongPropag(ZIMTopRibNuplet&, int, bool, bool, bool, bool&) { ZIM_NOT_BUILT(); }
bool ZIMBlendNuplet::CheckRadiusLocation() { ZIM_NOT_BUILT(); }

void ZIMBlendNuplet::GetGeoParamFromXParam(ZIMConnect*, ZIMXParam*, ZIMConnectPoint&) { ZIM_NOT_BUILT(); }
void ZIMBlendNuplet::GetXParamFromGeoParam(ZIMConnect*, const ZIMConnectPoint&, ZIMXParam*) { ZIM_NOT_BUILT(); }

bool ZIMBlendNuplet::GetGapMax(int, double&) { ZIM_NOT_BUILT(); }
double ZIMBlendNuplet::GetLocalRadius(int) { ZIM_NOT_BUILT(); }
bool ZIMBlendNuplet::IsTwisted(int*) { ZIM_NOT_BUILT(); }
