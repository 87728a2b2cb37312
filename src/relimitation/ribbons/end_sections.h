#pragma once

// Small readers of the sections at the ends of relimitation ribbons, and the disposal of the extrapolation edge ribbons
// that those sections own, shared by the completion of the ends.

#include "relimitation/ribbons/ZIMRlmInNuplet.h"
#include "relimitation/ribbons/ZIMRlmOutNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"

/// The extrapolation edge ribbon of a relimitation section at that end of a support, as a relimitation ribbon.
inline ZIMRlmRib* GetExtrapolationRlmRib(const ZIMTopRibNuplet* iSection, int iEnd, int iSupport,
                                         int* oRibEnd = nullptr, short* oKind = nullptr) {
  return iSection ? ToRlmRib(iSection->GetExtrapolationEdgeRibbon(iEnd, iSupport, oRibEnd, oKind)) : nullptr;
}

/// The section forgets the extrapolation edge ribbon of that end (no ribbon, kind kNoOrientation) and needs nothing
/// more there. Answers the ribbon, which is now the caller's with its macro tool.
inline ZIMTopRib* DropExtrapolationEdgeRibbon(ZIMTopRibNuplet* ioSection, int iEnd, int iSupport) {
  ZIMTopRib* ribbon = ioSection->GetExtrapolationEdgeRibbon(iEnd, iSupport);
  ioSection->SetExtrapolationEdgeRibbon(iEnd, iSupport, nullptr, kAtNoEnd, kNoOrientation);
  ioSection->SetRelimState(iEnd, iSupport, ZIMTopRibNuplet::StateOfNuplet::kComplete);
  return ribbon;
}
