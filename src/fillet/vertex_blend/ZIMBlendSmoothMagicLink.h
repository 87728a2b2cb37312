#pragma once

#include "fillet/vertex_blend/ZIMBlendSmoothLink.h"
#include "ribbon/utilities/ZIMSplineOnShell.h"

/// A link that the corner may hold but that never builds: BuildTrack answers 1 and WillNeverBuildAnyContact true.
/// Nothing in the library makes one.
class ZIMBlendSmoothMagicLink : public ZIMBlendSmoothLink {
 public:
  ZIM_POOLED_ALLOCATION(ZIMBlendSmoothMagicLink);

  ZIMBlendSmoothMagicLink(ZIMBlendSmoothCorner* iCorner, ZIMBlendSmoothContact* iFirst, ZIMBlendSmoothContact* iSecond);

  int BuildTrack() override;
  bool WillNeverBuildAnyContact(ZIMBlendSmoothContact* iEnd) override;

 private:
  ZIMSplineOnShell _Spline;
};
