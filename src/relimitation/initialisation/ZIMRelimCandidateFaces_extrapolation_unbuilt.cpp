// Operations that are declared but not written yet: extrapolation vertices and draft faces.

#include "base/faults.h"
#include "relimitation/initialisation/ZIMRelimCandidateFaces.h"

// Gives the extrapolation and draft face operations bodies that consist of ZIM_NOT_BUILT() alone,
// so no argument is read and no output is set. The bodies with a result have no return statement
// of their own and rely on the macro not to fall through.
bool ZIMRelimCandidateFaces::GetExtrapolationVertices(short, ZIMFace*, std::vector<ExtrapolationChain>&, bool) const {
  ZIM_NOT_BUILT();
}
bool ZIMRelimCandidateFaces::GetFirstExtrapolationVertices(short, ZIMFace*, ZIMVertex*&, ZIMVertex*&,
                                                           ExtrapolationChain*) const {
  ZIM_NOT_BUILT();
}
// These three signatures match the working definitions of the same methods, and a program may link
// only one definition of each.
bool ZIMRelimCandidateFaces::GetAdjCandFaceAtVertex(ZIMVertex*, ZIMEdge*, const ZIMListPtrZIMEdge&,
                                                    const ZIMListPtrZIMFace&, ChainEnd&) const {
  ZIM_NOT_BUILT();
}

void ZIMRelimCandidateFaces::AddInitFaceOfDraftFace(ZIMFace*) { ZIM_NOT_BUILT(); }
void ZIMRelimCandidateFaces::AddHighDraftFace(ZIMFace*) { ZIM_NOT_BUILT(); }
void ZIMRelimCandidateFaces::AddLowDraftFace(ZIMFace*) { ZIM_NOT_BUILT(); }
void ZIMRelimCandidateFaces::ActivateDraftFacesIndexes(ZIMRlmRib*, bool) { ZIM_NOT_BUILT(); }
void ZIMRelimCandidateFaces::ActivateDraftFacesIndexes(ZIMBlendRlm*) { ZIM_NOT_BUILT(); }
bool ZIMRelimCandidateFaces::IsDraftFaceSeen(ZIMFace*) const { ZIM_NOT_BUILT(); }
bool ZIMRelimCandidateFaces::GetPreciseIndex(ZIMRlmNuplet*, int&, int&) const { ZIM_NOT_BUILT(); }
bool ZIMRelimCandidateFaces::CheckIfGoodCombination(ZIMFace*, ZIMFace*, ZIMFace*) const { ZIM_NOT_BUILT(); }
ZIMEdge* ZIMRelimCandidateFaces::GetUniqueBorderEdge(ZIMFace*, ZIMFace*) const { ZIM_NOT_BUILT(); }
