#pragma once

#include "ribbon/model/ZIMTopRibMacroTool.h"

/// What the ribbons of one relimitation share.
class ZIMRlmMacroTool : public ZIMTopRibMacroTool {
 public:
  /// Moves a support that runs off its face at that cell onto a complementary face. The list gets that support, then
  /// new ones, which are the caller's, for further faces.
  void SwitchToLoopExtension(ZIMTopRibSupport* ioSupport, ZIMListPtrZIMTopRibSupport& oSupports, int iSupport,
                             ZIMCell* iCell, ZIMEdgeCurve* iCurve, const ZIMCrvLimits* iLimits);
};
