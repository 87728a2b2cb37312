// Operations of the fillet ribbon that are declared but not written yet: twists, redundancy, matching, limiting
// elements and other queries.

#include "base/faults.h"
#include "fillet/blend/ZIMBlendRib.h"

// Specification matching
void ZIMBlendRib::UpdateSpecMatchingStatus(int, int) { ZIM_NOT_BUILT(); }
void ZIMBlendRib::UpdateSpecMatchingStatus() { ZIM_NOT_BUILT(); }
void ZIMBlendRib::ShowTrackWithIsotopoMatching() { ZIM_NOT_BUILT(); }
void ZIMBlendRib::UpdateOriginalSA(ZIMBlendRib*) { ZIM_NOT_BUILT(); }

// Limiting elements
int ZIMBlendRib::GetNumberOfLimitingElements() { ZIM_NOT_BUILT(); }
void ZIMBlendRib::GetLimitingElement(int, double, ZIMBody*&, short&, ZIMQRXJournalList*, ZIMListPtrZIMBody*,
                                     ZIMRawCollint*, double*) {
  ZIM_NOT_BUILT();
}
void ZIMBlendRib::GetMLELocation(ZIMListPtrZIMBody*, ZIMRawCollint*) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::CheckALEValidity(int, const ZIMCrvParam&, short) { ZIM_NOT_BUILT(); }

// Other queries
void ZIMBlendRib::GetOppositeSideOfRibbon(int, int, int&, int&) { ZIM_NOT_BUILT(); }
ZIMFace* ZIMBlendRib::GetOtherSupportFace(ZIMFace*, ZIMFace*) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::VertexInsideBoundingBox(ZIMVertex*, double) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::CheckCurvatureAlongTracks(ZIMListPtrZIMEdge*) { ZIM_NOT_BUILT(); }
