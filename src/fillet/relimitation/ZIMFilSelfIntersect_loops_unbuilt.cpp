// Operations that are declared but not written yet.

#include "base/faults.h"
#include "fillet/relimitation/ZIMFilSelfIntersect.h"

using Self = ZIMFilSelfIntersect;

// Closed loops

bool Self::SelectRibsForClosedLoops(ZIMListPtrZIMRlmRib&, ZIMListPtrZIMVertex&, ZIMListPtrZIMVertex&,
                                    ZIMListPtrZIMRlmRib&, ZIMListPtrZIMRlmRib&, ZIMRawCollint&) {
  // The macro has to end the call itself, by throwing, aborting or returning a value: no return
  // statement follows it, and running off the end of a bool function is undefined behaviour in
  // C++. The same holds for the int and pointer results below.
  ZIM_NOT_BUILT();
}
// The last four parameters are references to pointers, so they can reseat the caller's own
// variables. They are unnamed here, so this body cannot write to them, and the caller's pointers
// keep the values they had before the call.
bool Self::StepAcrossVertex(ZIMListPtrZIMRlmRib&, ZIMVertex*, bool, int, ZIMRlmRib*, ZIMRlmRib*&, ZIMRlmRib*&,
                            ZIMRlmRib*&, ZIMFace*&) {
  ZIM_NOT_BUILT();
}
bool Self::ChooseClosedLoop(std::vector<ClosedLoop>&) { ZIM_NOT_BUILT(); }
int Self::CompareClosedLoops(const ClosedLoop&, const ClosedLoop&) { ZIM_NOT_BUILT(); }
bool Self::CreateTestVertexOnTrack(short, ZIMTopRibNuplet*, int, ZIMMathVector&, ZIMVertex*&) { ZIM_NOT_BUILT(); }
void Self::CleanTestContacts(ZIMContactPairs&, const ZIMListPtrZIMRlmRib&, const ZIMRawCollint&, const ZIMRawCollint&,
                             ZIMTopologicalOperator*) {
  ZIM_NOT_BUILT();
}

// Open chains

void Self::SelectRibsForOpenLoops(ZIMListPtrZIMRlmRib&, ZIMListPtrZIMVertex&, ZIMListPtrZIMVertex&,
                                  ZIMListPtrZIMRlmRib&, ZIMListPtrZIMRlmRib&, ZIMRawCollint&) {
  // With a void result, running off the end is legal, so the compiler demands nothing of the macro
  // here. The caller's lists stay as they were passed, since the unnamed parameters cannot be
  // reached.
  ZIM_NOT_BUILT();
}
void Self::GetRibCandidatesForOpenLoops(ZIMListPtrZIMRlmRib&, ZIMListPtrZIMVertex&, ZIMListPtrZIMVertex&,
                                        ZIMListPtrZIMRlmRib&, ZIMRawCollint&, int, bool) {
  ZIM_NOT_BUILT();
}
bool Self::GetRibCandidatesOnClosedChain(ZIMListPtrZIMRlmRib&, ZIMListPtrZIMVertex&, ZIMListPtrZIMVertex&,
                                         ZIMListPtrZIMRlmRib&, ZIMRawCollint&) {
  ZIM_NOT_BUILT();
}
bool Self::IsChainOfSAsClosed() { ZIM_NOT_BUILT(); }
bool Self::CheckConnexionsAtVertex(ZIMListPtrZIMRlmRib&, ZIMVertex*, ZIMRlmRib*, const ZIMListPtrZIMRlmRib&) {
  ZIM_NOT_BUILT();
}

// Shared by the selections

ZIMEdgeRibbon* Self::GetSAOfRlmRib(ZIMRlmRib*) const { ZIM_NOT_BUILT(); }
bool Self::IsLookForEdgesActivatedForRlmRib(ZIMRlmRib*) const { ZIM_NOT_BUILT(); }
void Self::GetStartVerticesOfRibs(ZIMListPtrZIMVertex&) const { ZIM_NOT_BUILT(); }
// The int reference is not written here, so it holds whatever the caller put in it.
ZIMRlmRib* Self::FindRibStartingAtVertex(ZIMVertex*, int&) const { ZIM_NOT_BUILT(); }
void Self::RemoveRibsAndKeepVertices(const ZIMRawCollint&, const ZIMListPtrZIMVertex&) { ZIM_NOT_BUILT(); }
void Self::RemoveUselessRibsFromBlendRlm(ZIMListPtrZIMRlmRib&, ZIMListPtrZIMRlmRib&) { ZIM_NOT_BUILT(); }
bool Self::IsSABetweenKeptSAs(ZIMEdgeRibbon*, const ZIMListPtrZIMEdgeRibbon&) const { ZIM_NOT_BUILT(); }
