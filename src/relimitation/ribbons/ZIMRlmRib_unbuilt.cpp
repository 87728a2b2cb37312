// Operations that are declared but not written yet.

#include "relimitation/ribbons/ZIMRlmRib.h"

#include "base/faults.h"
#include "relimitation/ribbons/ZIMRlmInNuplet.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmOutNuplet.h"
#include "relimitation/ribbons/ZIMRlmRibEdgesNamer.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"

std::vector<std::unique_ptr<ZIMRlmRib>> ZIMRlmRib::CutRib(ZIMVerticesOnNuplet&) { ZIM_NOT_BUILT(); }
void ZIMRlmRib::SplitRibbonAtIndex(int, std::unique_ptr<ZIMRlmRib>&) { ZIM_NOT_BUILT(); }
void ZIMRlmRib::MultiSplitRibbonAtIndex(ZIMRawCollint&, std::vector<std::unique_ptr<ZIMRlmRib>>&) { ZIM_NOT_BUILT(); }
void ZIMRlmRib::GetSplittingCell(int, ZIMListPtrZIMCell&, ZIMRawCollint&) { ZIM_NOT_BUILT(); }
void ZIMRlmRib::PutEdgesInWire(ZIMDomain*) { ZIM_NOT_BUILT(); }
void ZIMRlmRib::RecordCreatedEdges(ZIMQRXJournalList*, int, ZIMListPtrZIMEdge*, ZIMQRXJournalList*) { ZIM_NOT_BUILT(); }
void ZIMRlmRib::GetCoveredRelimitationSupports(ZIMListPtrZIMTopRibSupport&, ZIMListPtrZIMFace&, ZIMListPtrZIMEdge*) {
  ZIM_NOT_BUILT();
}
void ZIMRlmRib::GetRelimitedSupports(ZIMListPtrZIMTopRibSupport&) { ZIM_NOT_BUILT(); }
void ZIMRlmRib::GetCompl(ZIMSewingCompl&) { ZIM_NOT_BUILT(); }
