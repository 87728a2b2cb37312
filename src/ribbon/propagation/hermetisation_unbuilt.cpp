// Operations that are declared but not written yet.

#include "ribbon/propagation/hermetisation.h"

#include "base/faults.h"

// Every body in this file is ZIM_NOT_BUILT() alone, with no return statement, so the macro itself
// has to end the call. The parameters stay unnamed because nothing reads them.
bool ComputeHermetizationOnCommonSupport(const ZIMRibTrackEnd&, const ZIMRibTrackEnd&, ZIMHermetisationMode) {
  ZIM_NOT_BUILT();
}
bool ComputeHermetizationOnLink(const ZIMRibTrackEnd&, const ZIMRibTrackEnd&, ZIMHermetisationMode) { ZIM_NOT_BUILT(); }
bool ComputeHermetizationVertexEdgeOnCommonSupport(const ZIMRibTrackEnd&, const ZIMRibTrackEnd&, ZIMHermetisationMode,
                                                   int) {
  ZIM_NOT_BUILT();
}
bool ComputeHermetizationVertexEdgeOnLink(const ZIMRibTrackEnd&, const ZIMRibTrackEnd&, ZIMHermetisationMode, int) {
  ZIM_NOT_BUILT();
}
bool UpdatePoecWithParam(ZIMEdgeCurve*, const ZIMCrvParam&, ZIMPointOnEdgeCurve*, ZIMMacroPoint*) { ZIM_NOT_BUILT(); }
// Neither oFoot nor oDistance is assigned here, so the caller's values stay as they were.
bool ZIMTopRibDistanceMin(ZIMGeoFactory*, const ZIMMathPoint&, ZIMCurve*, ZIMCrvParam&, const ZIMCrvLimits*, double*) {
  ZIM_NOT_BUILT();
}
