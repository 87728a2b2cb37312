// Operations that are declared but not written yet.

#include "relimitation/ribbons/ZIMRlmUtil.h"

#include "base/faults.h"
#include "relimitation/ribbons/ZIMRlmRib.h"

// Each body in this group goes straight to ZIM_NOT_BUILT(): the parameters have no names, so no
// argument is read and no output reference is filled. A caller therefore gets no supports,
// directions or sort order from here.
void ZIMRlmUtil::CreateRelimitationSupports(ZIMVertex*, ZIMEdge*, ZIMEdge*, ZIMExtrapolationCandidates&,
                                            std::vector<ZIMMathDirection>&, std::unique_ptr<ZIMTopRibSupCand>&) {
  ZIM_NOT_BUILT();
}
void ZIMRlmUtil::ComputePropagationDirection(ZIMVertex*, ZIMFace*, int&, ZIMTopSharpness&, ZIMEdge*, int&) {
  ZIM_NOT_BUILT();
}
void ZIMRlmUtil::CheckIfVertexAndCommonEdgeCanBeUsed(ZIMVertex*, ZIMFace*, ZIMEdge*, const ZIMRlmFaceData*, ZIMEdge*&) {
  ZIM_NOT_BUILT();
}
void ZIMRlmUtil::SortRelimitationSupports(ZIMVertex*, ZIMEdge*, const ZIMRlmFacesData&, ZIMListPtrZIMFace,
                                          ZIMExtrapolationCandidates&, std::vector<ZIMMathDirection>&,
                                          std::unique_ptr<ZIMTopRibSupCand>&) {
  ZIM_NOT_BUILT();
}
// No return statement follows the macro here or in the bool functions below, so it must not hand
// control back; if it did, running off the end of a value-returning function would be undefined
// behaviour.
int ZIMRlmUtil::BestChoiceOfSupports(ZIMSoftwareConfiguration*, ZIMVertex*, const ZIMMathVector&, ZIMFace*,
                                     const ZIMMathVector&, ZIMFace*, const ZIMMathVector&) {
  ZIM_NOT_BUILT();
}
// ZIMRlmUtil_surroundings.cpp defines this member with the same parameter types, so one program
// can link only one of the two definitions.
void ZIMRlmUtil::GetSurroundingCandidates(ZIMSoftwareConfiguration*, ZIMVertex*, ZIMFace*, ZIMEdge*, ZIMFace*, ZIMEdge*,
                                          ZIMRlmFacesData&, ZIMListPtrZIMFace&, ZIMRawCollint&) {
  ZIM_NOT_BUILT();
}
bool ZIMRlmUtil::UpdateNewRelimSupports(NewSupports&, ZIMFace*, ZIMTopSharpness, ZIMEdge*, ZIMVertex*,
                                        const ZIMRlmFaceData*, bool) {
  ZIM_NOT_BUILT();
}
bool ZIMRlmUtil::IsNotGoodForRelimitation(ZIMFace*, ZIMFace*, const ZIMListPtrZIMFace&) { ZIM_NOT_BUILT(); }
bool ZIMRlmUtil::ComputePropagationDirectionWithoutCommonEdge(ZIMVertex*, ZIMEdge*, ZIMEdge*, ZIMEdge*, ZIMFace*, bool,
                                                              NewSupports&) {
  ZIM_NOT_BUILT();
}
