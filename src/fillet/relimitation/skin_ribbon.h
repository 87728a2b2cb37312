#pragma once

// The fillet ribbon whose skin a relimitation ribbon trims.

#include "relimitation/ribbons/ZIMRlmRib.h"

/// The fillet ribbon that the relimitation ribbon relimits; null for null, for none and for a ribbon of another kind.
inline ZIMBlendRib* SkinRibOf(const ZIMRlmRib* iRib) { return iRib ? ToBlendRib(iRib->GetRibToRelimit()) : nullptr; }
