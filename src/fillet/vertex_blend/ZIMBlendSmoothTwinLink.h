#pragma once

#include "fillet/vertex_blend/ZIMBlendSmoothSupportLink.h"

/// The link between two twin intersection contacts, where two relimitation ribbons of the corner cross at one vertex.
/// It lays no track: each BuildTrack makes, at each end, a vertex-on-edge contact at the shared vertex on the blend
/// edge of this corner that owns the end, registers it with the driver and answers 0.
///
/// Throws when an end is owned by none or by several blend edges of the corner.
class ZIMBlendSmoothTwinLink : public ZIMBlendSmoothSupportLink {
 public:
  ZIM_POOLED_ALLOCATION(ZIMBlendSmoothTwinLink);

  ZIMBlendSmoothTwinLink(ZIMBlendSmoothCorner* iCorner, ZIMBlendSmoothIntersectionContact* iFirst,
                         ZIMBlendSmoothIntersectionContact* iSecond);

  int BuildTrack() override;
};
