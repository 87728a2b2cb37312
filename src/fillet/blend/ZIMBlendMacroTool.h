#pragma once

#include "ribbon/model/ZIMTopRibMacroTool.h"

/// The macro tool of a fillet ribbon: a blend surface lies between each two consecutive rolling supports.
class ZIMBlendMacroTool : public ZIMTopRibMacroTool {
 public:
  using ZIMTopRibMacroTool::ZIMTopRibMacroTool;

  /// The number of blend surfaces, one fewer than the rolling supports.
  virtual int GetNbSurface() const;
  /// The two supports that border blend surface iSurface, from 1.
  virtual void GetSurfBrdr(int iSurface, int& oLeft, int& oRight) const;
  /// The blend type of the family: 0 here, other values in the variants.
  virtual int GetBlendType() const;
};
