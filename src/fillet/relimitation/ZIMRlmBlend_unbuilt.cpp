// Operations that are declared but not written yet: the fillet relimitation's life, context and hooks.

#include "fillet/relimitation/ZIMRlmBlend.h"

#include "base/faults.h"
#include "fillet/relimitation/ZIMLocalSelection.h"
#include "fillet/vertex_blend/ZIMBlendSmoothIntersect.h"
#include "relimitation/operator/ZIMPlanarRibMaker.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/intersection/ZIMSelfIntersect.h"

// Gives the relimitation's lifecycle, its configuration and body accessors and its ribbon
// connection hooks bodies that consist solely of ZIM_NOT_BUILT(). Parameters are unnamed, so no
// argument is read and no output reference is written here. The one value that travels further is
// iRelimitSkin, which the constructor hands to the ZIMBlendRlm base together with a null first
// argument before its own body is entered.
ZIMRlmBlend::ZIMRlmBlend(bool iRelimitSkin, ZIMBlendTopOp*) : ZIMBlendRlm(nullptr, iRelimitSkin) { ZIM_NOT_BUILT(); }
ZIMRlmBlend::~ZIMRlmBlend() { ZIM_NOT_BUILT(); }
void ZIMRlmBlend::Clean() { ZIM_NOT_BUILT(); }

// ValidateContactOnSupport, ChooseUpperLinkCell and RecordCreatedInEdges all call this, two of
// them to get the version level that selects their branches.
ZIMSoftwareConfiguration* ZIMRlmBlend::GetSoftwareConfiguration() const { ZIM_NOT_BUILT(); }
ZIMBody* ZIMRlmBlend::GetCreationBody() const { ZIM_NOT_BUILT(); }

bool ZIMRlmBlend::CheckIfAnotherRibIsToActivate(int, int) { ZIM_NOT_BUILT(); }
// The unique_ptr return type makes the caller the owner of the result, and destroying it needs the
// complete ZIMSelfIntersect type.
std::unique_ptr<ZIMSelfIntersect> ZIMRlmBlend::CreateSelfIntersect() { ZIM_NOT_BUILT(); }
ZIMRlmRib* ZIMRlmBlend::GetNextRib(int, ZIMRlmRib*, bool, bool) { ZIM_NOT_BUILT(); }
bool ZIMRlmBlend::HasCompatibleNumScar(ZIMRlmRib*, ZIMRlmRib*) { ZIM_NOT_BUILT(); }
int ZIMRlmBlend::CanBeConnected(ZIMRlmRib*, ZIMRlmNuplet*, int, ZIMRlmRib*, ZIMRlmNuplet*, int, bool) {
  ZIM_NOT_BUILT();
}
int ZIMRlmBlend::CanBeConnected(ZIMRlmRib*, ZIMRlmRib*) { ZIM_NOT_BUILT(); }
bool ZIMRlmBlend::CheckIfClosed(int&) { ZIM_NOT_BUILT(); }
bool ZIMRlmBlend::SkinCanBeExtrapolated(ZIMRlmRib*, int) { ZIM_NOT_BUILT(); }
bool ZIMRlmBlend::ShouldBeExtrapolatedInThisDirection(ZIMRlmRib*, int, ZIMRlmRib*, int) { ZIM_NOT_BUILT(); }
void ZIMRlmBlend::UpdateCuttingsAndMerge() { ZIM_NOT_BUILT(); }
bool ZIMRlmBlend::ConnectRibWithRib(ZIMTopRib*, int&, int, ZIMTopRib*, int&, int, ZIMTopRibNupletConnexion*, bool) {
  ZIM_NOT_BUILT();
}
void ZIMRlmBlend::UnsetPropagationOnConnectedRibbons(int, ZIMRlmRib*, int, ZIMRlmRib*) { ZIM_NOT_BUILT(); }
bool ZIMRlmBlend::NewNotchesActivated(ZIMRlmRib*) { ZIM_NOT_BUILT(); }
void ZIMRlmBlend::UpdateTouchFlagsOnShells() { ZIM_NOT_BUILT(); }
void ZIMRlmBlend::CheckForUnpropag() { ZIM_NOT_BUILT(); }
void ZIMRlmBlend::CheckForUnpropagByRib(const ZIMListPtrZIMRlmRib&, const ZIMListPtrZIMRlmRib&) { ZIM_NOT_BUILT(); }
