// Operations that are declared but not written yet.

#include "base/faults.h"
#include "fillet/operator/ZIMEdgeFilletRibbon.h"
#include "fillet/operator/ZIMMultiRibbonFillet.h"
#include "frame/ZIMDynFillet.h"

// Ribbons

ZIMDynEdgeFilletRibbon::ZIMDynEdgeFilletRibbon(const ZIMListPtrZIMEdge&, const std::vector<ZIMDynFilletRadius>&,
                                               ZIMBody::ZIMPropagationTypePr3, const ZIMListPtrZIMEdge*, int) {
  // The parameters are unnamed, so nothing passed to this constructor is stored by it.
  ZIM_NOT_BUILT();
}
// The macro stands where a return statement would be, here and in the other functions that return
// a value. It must therefore never let control continue past it, because flowing off the end of a
// non-void function is undefined behaviour.
std::unique_ptr<ZIMDynFilletRibbon> ZIMDynEdgeFilletRibbon::Clone() const { ZIM_NOT_BUILT(); }
bool ZIMDynEdgeFilletRibbon::IsVariable() const { ZIM_NOT_BUILT(); }

// The operator

ZIMDynFillet::ZIMDynFillet(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody, bool iTrueMultiRibbon)
    : ZIMTopOperator(iFactory, iData), _InputBody(iBody), _TrueMultiRibbon(iTrueMultiRibbon) {
  // The base operator, _InputBody and _TrueMultiRibbon are already initialised when this line is
  // reached.
  ZIM_NOT_BUILT();
}
// Defaulted here, not in a header, so the members are destroyed where ZIMEdgeFilletRibbon.h and
// ZIMMultiRibbonFillet.h have been included.
ZIMDynFillet::~ZIMDynFillet() = default;
void ZIMDynFillet::Append(const ZIMDynFilletRibbon*) { ZIM_NOT_BUILT(); }
void ZIMDynFillet::AddLimitingElement(ZIMBody*, ZIMShell*, short, bool) { ZIM_NOT_BUILT(); }
int ZIMDynFillet::CheckInput() { ZIM_NOT_BUILT(); }
int ZIMDynFillet::RunOperator() { ZIM_NOT_BUILT(); }

void ZIMDynFillet::CheckRadius(const ZIMDynFilletRadius&) const { ZIM_NOT_BUILT(); }
void ZIMDynFillet::CheckEdge(ZIMEdge*) const { ZIM_NOT_BUILT(); }
void ZIMDynFillet::CheckChains() const { ZIM_NOT_BUILT(); }
std::unique_ptr<ZIMMultiRibbonFillet> ZIMDynFillet::MakeFillet(ZIMBody*, ZIMQRXJournalList*) { ZIM_NOT_BUILT(); }
void ZIMDynFillet::AppendRibbons(ZIMMultiRibbonFillet&, ZIMBody*) { ZIM_NOT_BUILT(); }
ZIMBody* ZIMDynFillet::HealResult(ZIMBody*) { ZIM_NOT_BUILT(); }
// Takes the owning pointer by reference, so it can empty the caller's own pointer, of the type
// that MakeFillet returns.
void ZIMDynFillet::ReleaseLibraryObjects(std::unique_ptr<ZIMMultiRibbonFillet>&) { ZIM_NOT_BUILT(); }

std::unique_ptr<ZIMDynFillet> ZIMCreateDynFillet(ZIMGeoFactory*, const ZIMTopData&, ZIMBody*, bool) { ZIM_NOT_BUILT(); }
