// Operations that are declared but not written yet: the untwisting of fillet ribbons.

#include "base/faults.h"
#include "fillet/untwist/ZIMTopRibUnTwist.h"

ZIMTopRibUnTwist::ZIMTopRibUnTwist(ZIMBlendRib* iRib, short iSideToKeep) : _Rib(iRib), _SideToKeep(iSideToKeep) {
  ZIM_NOT_BUILT();
}
ZIMTopRibUnTwist::~ZIMTopRibUnTwist() = default;
void ZIMTopRibUnTwist::AddTwistedPart(int, int, int) { ZIM_NOT_BUILT(); }
void ZIMTopRibUnTwist::Update() { ZIM_NOT_BUILT(); }
int ZIMTopRibUnTwist::IsNupletInTwist(int, int*) { ZIM_NOT_BUILT(); }
void ZIMTopRibUnTwist::GetTwistKindAndContact(int, int&, ZIMSupContact*&) { ZIM_NOT_BUILT(); }
void ZIMTopRibUnTwist::CollectTwistedTracks(ZIMListPtrZIMDomain&) { ZIM_NOT_BUILT(); }
void ZIMTopRibUnTwist::CollectTwistedTracksOfRib(ZIMBlendRib*, ZIMListPtrZIMDomain&) { ZIM_NOT_BUILT(); }
void ZIMTopRibUnTwist::ProcessTwists(ZIMShell*, ZIMFillFunction, bool, ZIMQRXJournalList*, bool) { ZIM_NOT_BUILT(); }
bool ZIMTopRibUnTwist::DisconnectAndSelect(ZIMQRXJournalList*, ZIMRlmBlend*, ZIMRawCollPV*) { ZIM_NOT_BUILT(); }
bool ZIMTopRibUnTwist::IsFillFunctionUsed() { ZIM_NOT_BUILT(); }
bool ZIMTopRibUnTwist::RemoveFailedUntwistAtEnd(int, int, ZIMQRXJournalList*) { ZIM_NOT_BUILT(); }
int ZIMTopRibUnTwist::GetFillEdgesForRlm(int, int, int, ZIMListPtrZIMEdge&, ZIMListPtrZIMCell&, ZIMListPtrZIMFace&,
                                         ZIMRawCollint&, ZIMListPtrZIMTopRibSupport&) {
  ZIM_NOT_BUILT();
}

bool ZIMTopRibUnTwistVFill::ExportRibByFill(ZIMBlendRib*, int, int, ZIMBody*, ZIMShell*, ZIMFillFunction,
                                            ZIMQRXJournalList*, ZIMQRXJournalList*, bool, bool,
                                            const std::vector<double>*, ZIMListPtrZIMEdge*, ZIMListPtrZIMFace*, int*) {
  ZIM_NOT_BUILT();
}
