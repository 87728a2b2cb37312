// Operations of the fillet ribbon that are declared but not written yet: twists, redundancy, matching, limiting
// elements and other queries.

#include "base/faults.h"
#include "fillet/blend/ZIMBlendRib.h"

// Twists
void ZIMBlendRib::SetTwistedPart(int, int, int) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::CheckIfTwisted() { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::IsNextTwisted(int, int, int*, int) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::IsTwistChecked() { ZIM_NOT_BUILT(); }
void ZIMBlendRib::CreateTwistedTrack(ZIMListPtrZIMDomain&) { ZIM_NOT_BUILT(); }
void ZIMBlendRib::MarkTwistedNuplet(ZIMListPtrZIMFace&, ZIMListPtrZIMFace&) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::UnTwist(ZIMShell*, ZIMQRXJournalList*, ZIMRlmBlend*, ZIMRawCollPV*) { ZIM_NOT_BUILT(); }
std::optional<ZIMTopOpInError> ZIMBlendRib::GetConnectedError(ZIMListPtrZIMQRXDiagnosis&, ZIMShell*, ZIMGeoFactory*,
                                                              ZIMQRXJournalList*) {
  ZIM_NOT_BUILT();
}

// Redundancy
bool ZIMBlendRib::IsPartiallyRedundantWith(ZIMBlendRib*) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::IsEntirelyRedundant() { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::NoRedundancy() { ZIM_NOT_BUILT(); }
void ZIMBlendRib::CleanPartialRedundancy(ZIMBlendRib*) { ZIM_NOT_BUILT(); }
void ZIMBlendRib::UpdateSpecmatchingInfoFromRedundantRib(ZIMBlendRib*) { ZIM_NOT_BUILT(); }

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
bool ZIMBlendRib::HasOneShiftedTrackIn(int*, int*) { ZIM_NOT_BUILT(); }
ZIMConnectPiece* ZIMBlendRib::SameConnectPiece(int, int&) { ZIM_NOT_BUILT(); }
void ZIMBlendRib::GetOppositeSideOfRibbon(int, int, int&, int&) { ZIM_NOT_BUILT(); }
ZIMFace* ZIMBlendRib::GetOtherSupportFace(ZIMFace*, ZIMFace*) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::ShouldContinueOnSkin() const { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::VertexInsideBoundingBox(ZIMVertex*, double) { ZIM_NOT_BUILT(); }
bool ZIMBlendRib::CheckCurvatureAlongTracks(ZIMListPtrZIMEdge*) { ZIM_NOT_BUILT(); }
