#pragma once

#include "base/ZIMList.h"

// Pointer lists of the vertex-blend classes, 1-based; none of them owns its entries unless its holder says so.
ZIM_DECLARE_LIST(ZIMBlendSmoothIntersect);
ZIM_DECLARE_LIST(ZIMBlendSmoothCorner);
ZIM_DECLARE_LIST(ZIMBlendSmoothEdge);
ZIM_DECLARE_LIST(ZIMBlendSmoothSetbackManager);
ZIM_DECLARE_LIST(ZIMBlendSmoothIntersectedRib);
ZIM_DECLARE_LIST(ZIMBlendSmoothContact);
ZIM_DECLARE_LIST(ZIMBlendSmoothVertexContact);
ZIM_DECLARE_LIST(ZIMBlendSmoothIntersectionContact);
ZIM_DECLARE_LIST(ZIMBlendSmoothVertexOnEdgeContact);
ZIM_DECLARE_LIST(ZIMBlendSmoothLink);
ZIM_DECLARE_LIST(ZIMBlendSmoothFreeLink);
ZIM_DECLARE_LIST(ZIMBlendSmoothTransversalLink);
ZIM_DECLARE_LIST(ZIMBlendSmoothSupportLink);
ZIM_DECLARE_LIST(ZIMBlendSmoothTwinLink);
ZIM_DECLARE_LIST(ZIMBlendSmoothTurnBackLink);
ZIM_DECLARE_LIST(ZIMBlendSmoothMagicLink);
ZIM_DECLARE_LIST(ZIMSplineOnShell);
ZIM_DECLARE_LIST(ZIMRibContact);
