// Operations that are declared but not written yet: sorting and packets.

#include "base/faults.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/operator/ZIMMultiRibbonFillet.h"
#include "frame/ZIMBlendTopOp.h"
#include "frame/ZIMRibInit.h"

// Gives these methods definitions so that code calling them links; each body is ZIM_NOT_BUILT
// alone, so no list, flag or pointer passed in is read or written here. The bool methods have no
// return statement and rely on the macro not coming back, since running off their end would be
// undefined behaviour.
void ZIMMultiRibbonFillet::Sort(ZIMListPtrZIMRibInit&, ZIMListPtrZIMRibInit&) { ZIM_NOT_BUILT(); }
void ZIMMultiRibbonFillet::CleanUpAttributes() { ZIM_NOT_BUILT(); }
bool ZIMMultiRibbonFillet::MarkSeedEdge(ZIMRibInit*) { ZIM_NOT_BUILT(); }
void ZIMMultiRibbonFillet::GetInitSpecificationsToBePerformed(ZIMListPtrZIMRibInit&, ZIMListPtrZIMRibInit&, bool,
                                                              ZIMShell*&) {
  ZIM_NOT_BUILT();
}
// The int reference is an in-out argument that this body leaves as the caller set it.
bool ZIMMultiRibbonFillet::DefineWireOrderOfInits(ZIMListPtrZIMRibInit&, ZIMListPtrZIMRibInit&, int&) {
  ZIM_NOT_BUILT();
}
bool ZIMMultiRibbonFillet::LastInWireOrderOfInits(ZIMRibInit*, ZIMListPtrZIMRibInit&) { ZIM_NOT_BUILT(); }
bool ZIMMultiRibbonFillet::FirstInWireOrderOfInits(ZIMRibInit*, ZIMListPtrZIMRibInit&) { ZIM_NOT_BUILT(); }
bool ZIMMultiRibbonFillet::DefineOrderOfInitsWithCommonFace(ZIMListPtrZIMRibInit&, ZIMListPtrZIMRibInit&) {
  ZIM_NOT_BUILT();
}
bool ZIMMultiRibbonFillet::AnyVariableFilletInTheWire(const ZIMListPtrZIMRibInit&) { ZIM_NOT_BUILT(); }
