#include "relimitation/ribbons/ZIMRlmMacroTool.h"

#include "base/faults.h"

void ZIMRlmMacroTool::SwitchToLoopExtension(ZIMTopRibSupport*, ZIMListPtrZIMTopRibSupport&, int, ZIMCell*,
                                            ZIMEdgeCurve*, const ZIMCrvLimits*) {
  ZIM_NOT_BUILT();
}
