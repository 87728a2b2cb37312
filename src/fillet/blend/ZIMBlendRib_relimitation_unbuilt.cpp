// Operations of the fillet ribbon that are declared but not written yet: relimitation, end contacts and analyses.

#include "base/faults.h"
#include "fillet/blend/ZIMBlendRib.h"

// Relimitation ribbon queries
int ZIMBlendRib::GetSmallestPropagatedRlmRib(const ZIMRawCollint&, const ZIMListPtrZIMRlmRib&) { ZIM_NOT_BUILT(); }

// Sections under a relimitation ribbon

// End contacts
bool ZIMBlendRib::CanExtrapolate(int, ZIMCell*) { ZIM_NOT_BUILT(); }

// Pointed ends and analyses
