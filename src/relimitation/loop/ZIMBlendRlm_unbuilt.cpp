// Operations that are declared but not written yet: the list, the connexions, the loops and the sewing complement.

#include "base/faults.h"
#include "relimitation/loop/ZIMBlendRlm.h"
#include "relimitation/loop/ZIMTopReorderedRibMgr.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/intersection/ZIMSelfIntersect.h"

ZIMBlendRlm::ZIMBlendRlm(ZIMRibTopOp* iRibTopOp, bool iRelimitSkin) : _RibTopOp(iRibTopOp), _RelimitSkin(iRelimitSkin) {
  ZIM_NOT_BUILT();
}
ZIMBlendRlm::~ZIMBlendRlm() { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::Clean() { ZIM_NOT_BUILT(); }
int ZIMBlendRlm::Append(ZIMRlmRib*) { ZIM_NOT_BUILT(); }
ZIMRlmRib* ZIMBlendRlm::GetRlmRib(int) const { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::RemovePosition(int) { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::RemoveRibTracksFromSewingCompl(int) { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::RemoveRib(ZIMRlmRib*) { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::RemoveAll() { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::RemoveEmptyRibs() { ZIM_NOT_BUILT(); }
int ZIMBlendRlm::GetPosSkinToRlm() const { ZIM_NOT_BUILT(); }
ZIMRlmRib* ZIMBlendRlm::LocateCell(ZIMCell*, ZIMCell*, int&, int&, const ZIMListPtrZIMRlmRib*) const {
  ZIM_NOT_BUILT();
}
bool ZIMBlendRlm::HasCommonVertices(ZIMRlmRib*, bool&, bool&) const { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::GetFreeRibbons(ZIMListPtrZIMTopRib&, ZIMRawCollint&) const { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::AddEdgeToKeep(std::unique_ptr<ZIMListPtrZIMEdge>) { ZIM_NOT_BUILT(); }

void ZIMBlendRlm::SetConnexion(ZIMRlmRib*, ZIMRlmRib*) { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::GetConnexion(int, ZIMRlmRib*&, ZIMRlmRib*&, bool*) const { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::SwapConnexion(int, ZIMRlmRib*, ZIMRlmRib*) { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::RemoveConnexion(int) { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::RemoveConnexion(ZIMRlmRib*) { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::RemoveAllConnexions() { ZIM_NOT_BUILT(); }
bool ZIMBlendRlm::IsRibbonConnected(ZIMRlmRib*, int, int*) const { ZIM_NOT_BUILT(); }
ZIMRlmRib* ZIMBlendRlm::GetNextRib(int, ZIMRlmRib*, bool, bool) { ZIM_NOT_BUILT(); }
bool ZIMBlendRlm::GetNextRibs(int, ZIMRlmRib*, ZIMListPtrZIMRlmRib&, ZIMRlmRib*&) { ZIM_NOT_BUILT(); }

int ZIMBlendRlm::GetNbRelimitationLoops() const { ZIM_NOT_BUILT(); }
std::vector<ZIMListPtrZIMTopRib> ZIMBlendRlm::GetAllRelimitationLoops() const { ZIM_NOT_BUILT(); }
std::optional<ZIMListPtrZIMTopRib> ZIMBlendRlm::GetLoopWithRib(ZIMRlmRib*, ZIMListPtrZIMTopRib&, ZIMListPtrZIMRlmRib&,
                                                               ZIMListPtrZIMRlmRib&) const {
  ZIM_NOT_BUILT();
}

std::vector<std::unique_ptr<ZIMRlmRib>> ZIMBlendRlm::CutRlmRib(ZIMRlmRib*, ZIMVerticesOnNuplet&) { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::UpdateWithJournal(ZIMQRXJournalList*, bool) { ZIM_NOT_BUILT(); }
ZIMSewingCompl* ZIMBlendRlm::GetCompl() { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::RemoveRibTracksFromSewingCompl(ZIMRlmRib*) { ZIM_NOT_BUILT(); }

std::unique_ptr<ZIMSelfIntersect> ZIMBlendRlm::CreateSelfIntersect() { ZIM_NOT_BUILT(); }
bool ZIMBlendRlm::HasCompatibleNumScar(ZIMRlmRib*, ZIMRlmRib*) { ZIM_NOT_BUILT(); }
bool ZIMBlendRlm::ConnectRibWithRib(ZIMTopRib*, int&, int, ZIMTopRib*, int&, int, ZIMTopRibNupletConnexion*, bool) {
  ZIM_NOT_BUILT();
}
void ZIMBlendRlm::UnsetPropagationOnConnectedRibbons(int, ZIMRlmRib*, int, ZIMRlmRib*) { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::UpdateTouchFlagsOnShells() { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::UpdateTouchFlagsOnSkinShell() { ZIM_NOT_BUILT(); }
void ZIMBlendRlm::InitINRelimWithNewRlmNuplet(ZIMRlmRib*&, ZIMRlmNuplet*, int, int, ZIMTopRib*, ZIMRlmMacroTool*, int,
                                              ZIMRlmRib*, int, int, int&) {
  ZIM_NOT_BUILT();
}
void ZIMBlendRlm::Dump(ZIMQRXOutput&) { ZIM_NOT_BUILT(); }
