// Operations that are declared but not written yet.

#include "base/faults.h"
#include "fillet/relimitation/ZIMIgnoreSharpEdgeLocalIntersection.h"
#include "relimitation/ribbons/ZIMRlmRib.h"

using Local = ZIMIgnoreSharpEdgeLocalIntersection;

// The selection and the macro tool are stored as plain pointers before the body runs, so both must
// outlive this object. The other members take their in-class defaults: no relimitation,
// orientation 0, neither failed nor switched.
Local::ZIMIgnoreSharpEdgeLocalIntersection(ZIMLocalSelection* iSelection, ZIMRlmMacroTool* iMacroTool)
    : _Selection(iSelection), _RlmMacroTool(iMacroTool) {
  ZIM_NOT_BUILT();
}
// Not written yet: it must release the held tracks.
Local::~ZIMIgnoreSharpEdgeLocalIntersection() = default;
void Local::IntersectTracks(ZIMBlendRlm*) { ZIM_NOT_BUILT(); }
// A stub with a result has no return statement, so it relies on ZIM_NOT_BUILT() not letting
// control reach the closing brace.
bool Local::IsRibRibIntersectionNeeded(ZIMRlmRib*, ZIMRlmRib*) { ZIM_NOT_BUILT(); }
void Local::CreateIntersectionRib(std::vector<std::unique_ptr<ZIMRlmRib>>&, ZIMRawCollint&, ZIMRawCollint&) {
  ZIM_NOT_BUILT();
}
void Local::GetCouples(ZIMListPtrZIMRibContactCouple&) { ZIM_NOT_BUILT(); }
bool Local::IsContactInvalid(ZIMRibContactCouple*) { ZIM_NOT_BUILT(); }
bool Local::IsContactInvalidEnhanced(ZIMRibContactCouple*) { ZIM_NOT_BUILT(); }
// The span has a fixed extent of 2, one record per side, so a caller cannot pass another number of
// ends.
bool Local::CallHermetization(std::span<ZIMHermetisationEndData, 2>) { ZIM_NOT_BUILT(); }
bool Local::FillInInternalData(ZIMBlendRlm*) { ZIM_NOT_BUILT(); }
void Local::CheckSwitch() { ZIM_NOT_BUILT(); }
bool Local::GenerateRibbon(std::span<ZIMHermetisationEndData, 2>) { ZIM_NOT_BUILT(); }
bool Local::MergeVertices(std::span<ZIMHermetisationEndData, 2>) { ZIM_NOT_BUILT(); }
bool Local::SetCuttingOnSupport() { ZIM_NOT_BUILT(); }
bool Local::CreateCouples() { ZIM_NOT_BUILT(); }
