// Operations that are declared but not written yet: the tool that the variable fillet macro tool hands out.

#include "base/faults.h"
#include "fillet/variants/FilVarMacroTool.h"

// The tools of the variable fillet, which it hands out, come with that fillet.
ZIMTopRibTool* FilVarMacroTool::GetTool(const ZIMListPtrZIMTopRibSupport&) { ZIM_NOT_BUILT(); }
