// Operations that are declared but not written yet.

#include "base/faults.h"
#include "fillet/vertex_blend/ZIMBlendVertex.h"

ZIMBlendVertexSpec::~ZIMBlendVertexSpec() = default;
ZIMEdge* ZIMBlendVertexSpec::GetEdge() const { ZIM_NOT_BUILT(); }
void ZIMBlendVertexSpec::AttachSA(ZIMSoftwareConfiguration*, ZIMTopPropagationEdge*,
                                  ZIMListPtrZIMDynFilletBlendVertexSpec&) {
  ZIM_NOT_BUILT();
}
ZIMEdge* ZIMBlendVertexSpec::RetrieveStartEdge(ZIMSoftwareConfiguration*, int&, ZIMTopPropagationEdge*,
                                               ZIMListPtrZIMDynFilletBlendVertexSpec&) {
  ZIM_NOT_BUILT();
}

// Each specification is held by a unique_ptr in _Specs, so the default destructor deletes them
// all, and a plain pointer to one of them must not be used after its vertex blend is gone. The
// body named by the diagnosis is a plain pointer and is left alone, so its holder still has to
// release it.
ZIMBlendVertex::~ZIMBlendVertex() = default;
void ZIMBlendVertex::SetCornerMode(CornerMode) { ZIM_NOT_BUILT(); }
void ZIMBlendVertex::SetMultiConvexityMode(bool) { ZIM_NOT_BUILT(); }
void ZIMBlendVertex::SetTangentCorrectionMode(bool) { ZIM_NOT_BUILT(); }
int ZIMBlendVertex::GetSpecNumber() const { ZIM_NOT_BUILT(); }
ZIMBlendVertexSpec* ZIMBlendVertex::GetSpec(int) const { ZIM_NOT_BUILT(); }
ZIMShell* ZIMBlendVertex::FindShell(ZIMBody*) const { ZIM_NOT_BUILT(); }
ZIMVertex* ZIMBlendVertex::RetrieveCommonVertex(ZIMListPtrZIMEdge*, ZIMListPtrZIMEdge*) const { ZIM_NOT_BUILT(); }
