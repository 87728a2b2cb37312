// Operations that are declared but not written yet.

#include "base/faults.h"
#include "fillet/relimitation/ZIMFilSelfIntersect.h"
#include "relimitation/operator/ZIMPlanarRibMaker.h"
#include "relimitation/ribbons/ZIMRlmRib.h"

using Self = ZIMFilSelfIntersect;

// The whole treatment, crossings and confusions

Self::ZIMFilSelfIntersect(ZIMRlmBlend*, ZIMBlendTopOp*)
    : ZIMSelfIntersect((ZIM_NOT_BUILT(), nullptr), nullptr), _BlendTopOp(nullptr), _RlmBlend(nullptr) {}
// Defining the destructor in a source file lets the class own, through unique pointers, types that
// are only declared in its header, since destroying them needs the complete types.
Self::~ZIMFilSelfIntersect() = default;
// The parameters here and below have no names because the bodies do not read them.
int Self::Run(int) { ZIM_NOT_BUILT(); }
bool Self::PrepareIgnoreSharpEdge() { ZIM_NOT_BUILT(); }
void Self::RemoveUselessExitContacts(ZIMCrossingLists&) { ZIM_NOT_BUILT(); }
int Self::ComputeRedondantContactToKeep(const ZIMRawCollint&, ZIMCrossingLists&) { ZIM_NOT_BUILT(); }
bool Self::IsExitContactToKeep(ZIMContactPair*, ZIMRlmRib*, ZIMRlmRib*, int&) { ZIM_NOT_BUILT(); }
void Self::SetConfusionManagement(ZIMIntersectRib&) { ZIM_NOT_BUILT(); }
void Self::CheckConfusionManagement(ZIMIntersectRib&, ZIMListPtrZIMEdge&) { ZIM_NOT_BUILT(); }
