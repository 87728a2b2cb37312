// Operations that are declared but not written yet.

#include "ribbon/propagation/ZIMTopRibExtractAndComplete.h"

#include "base/faults.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/propagation/ZIMTopRib.h"

ZIMTopRibExtractAndComplete::ZIMTopRibExtractAndComplete(ZIMTopRib*, ZIMSoftwareConfiguration*) { ZIM_NOT_BUILT(); }
// Defaulted here and not in the header, because the unique_ptr members delete a ZIMRlmMacroTool, a
// ZIMRlmRib and a ZIMTopRib, which the header only forward-declares; the includes above complete
// them.
ZIMTopRibExtractAndComplete::~ZIMTopRibExtractAndComplete() = default;
void ZIMTopRibExtractAndComplete::SetInput(int, int, int, int, int) { ZIM_NOT_BUILT(); }
void ZIMTopRibExtractAndComplete::SetForbiddenFacesForExtrRib(const ZIMListPtrZIMFace*) { ZIM_NOT_BUILT(); }
void ZIMTopRibExtractAndComplete::Run() { ZIM_NOT_BUILT(); }
// Like the other bodies here that have a return type, it holds no return statement, so the macro
// must not let control come out at the closing brace: that would be undefined behaviour.
ZIMTopRib* ZIMTopRibExtractAndComplete::TakeRelimitationRibbon() { ZIM_NOT_BUILT(); }
std::unique_ptr<ZIMTopRib> ZIMTopRibExtractAndComplete::TakeCompletionRibbon() { ZIM_NOT_BUILT(); }
std::unique_ptr<ZIMRlmMacroTool> ZIMTopRibExtractAndComplete::CreateMacroTool() const { ZIM_NOT_BUILT(); }
std::unique_ptr<ZIMRlmRib> ZIMTopRibExtractAndComplete::CreateRib() const { ZIM_NOT_BUILT(); }
bool ZIMTopRibExtractAndComplete::CreateAndAddOutNuplets(ZIMTopRib*, int, int, int, ZIMRlmRib*) { ZIM_NOT_BUILT(); }
ZIMCell* ZIMTopRibExtractAndComplete::FindExtrapolationContactCell(ZIMTopRib*, int, int, int) { ZIM_NOT_BUILT(); }
