#pragma once

#include "geometry/ZIMCrvLimits.h"
#include "math/ZIMMathPoint.h"
#include "topology/topology_types.h"

/// Small services that drafts and ribbons share.
class DraftUtilities {
 public:
  /// A new body on the same edges; null unless they form one wire.
  static ZIMBody* CreateSingleWireFromEdges(ZIMGeoFactory* iFactory, const ZIMListPtrZIMEdge& iEdges);

  /// The crossing of the curve with the surface, within its current limits, that is nearest the point.
  static bool FindSingleIntersectionCrvSur(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig,
                                           const ZIMCurve* iCurve, const ZIMSurface* iSurface,
                                           const ZIMMathPoint& iNear, const ZIMCrvLimits& iLimits, double iTolerance,
                                           ZIMCrvParam& oParam);
};
