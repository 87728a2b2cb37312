// Operations that are declared but not written yet: the relimitation sections of a blend section.

#include "base/faults.h"
#include "fillet/blend/ZIMBlendNuplet.h"

bool ZIMBlendNuplet::CreateNupletOfRlm(int, int, short, int, ZIMTopRibUnTwist*, int, ZIMRlmMacroTool*, int,
                                       ZIMListPtrZIMTopRibNuplet&, ZIMListPtrZIMCell&) {
  ZIM_NOT_BUILT();
}
