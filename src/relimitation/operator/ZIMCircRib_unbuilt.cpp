// Operations that are declared but not written yet.

#include "base/faults.h"
#include "relimitation/operator/ZIMCircRib.h"

// Every member function of the ribbon gets a body here that holds nothing but ZIM_NOT_BUILT(), so
// none of them reads an argument, fills an output parameter or records a refused candidate.
ZIMCircRib::ZIMCircRib(ZIMRlmMacroTool*, const ZIMMathDirection&) { ZIM_NOT_BUILT(); }
ZIMCircRib::~ZIMCircRib() { ZIM_NOT_BUILT(); }
bool ZIMCircRib::IsNextRolling(int, ZIMTopRibNuplet*, int, ZIMSupContact*, ZIMCell*, bool, int&) { ZIM_NOT_BUILT(); }
double ZIMCircRib::CheckCircularity(ZIMVertex*, ZIMEdge*, ZIMFace*) const { ZIM_NOT_BUILT(); }
void ZIMCircRib::GetNextSupports(ZIMVertex*, ZIMListPtrZIMEdge&, ZIMListPtrZIMFace&) const { ZIM_NOT_BUILT(); }
bool ZIMCircRib::GetLastSupport(int, ZIMEdge*&, ZIMFace*&) const { ZIM_NOT_BUILT(); }
