#pragma once

// The sections of a fillet ribbon are blend sections: every section that a ZIMBlendRib holds was made by its blend
// macro tool, so the ribbon's own source files take them as such without a check.

#include "fillet/blend/ZIMBlendNuplet.h"
#include "ribbon/propagation/ZIMTopRib.h"

/// The section iNuplet of a fillet ribbon as the blend section that it is; null for null.
inline ZIMBlendNuplet* AsBlend(ZIMTopRibNuplet* iNuplet) { return static_cast<ZIMBlendNuplet*>(iNuplet); }
/// The section at that index of a ribbon, as a blend section; null when the ribbon has no such index or the section is
/// no blend section.
inline ZIMBlendNuplet* BlendSectionAt(const ZIMTopRib& iRib, int iIndex) {
  return iRib.HasIndex(iIndex) ? ToBlendNuplet(iRib.GetNuplet(iIndex)) : nullptr;
}
