// Operations that are declared but not written yet.

#include "fillet/blend/ZIMBlendRib.h"

#include "base/faults.h"

ZIMEdgeRibbon* ZIMBlendRib::GetSA(int) const { ZIM_NOT_BUILT(); }
ZIMFace* ZIMBlendRib::GetOtherSupportFace(ZIMFace*, ZIMFace*) { ZIM_NOT_BUILT(); }
