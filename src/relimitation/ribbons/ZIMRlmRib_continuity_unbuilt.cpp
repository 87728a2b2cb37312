// Operations that are declared but not written yet.

#include "relimitation/ribbons/ZIMRlmRib.h"

#include "base/faults.h"
#include "relimitation/ribbons/ZIMRlmInNuplet.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmOutNuplet.h"
#include "relimitation/ribbons/ZIMRlmRibEdgesNamer.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"

bool ZIMRlmRib::CheckReturnBack(ZIMTopRibNuplet*, int, ZIMTopRibNuplet*) { ZIM_NOT_BUILT(); }
bool ZIMRlmRib::CheckIfNupletReturnedBack(ZIMTopRibNuplet*, int, ZIMTopRibNuplet*) { ZIM_NOT_BUILT(); }
bool ZIMRlmRib::CheckIfNupletReturnedOnInitial(ZIMTopRibNuplet*) { ZIM_NOT_BUILT(); }
bool ZIMRlmRib::CheckIfNupletWasIsotopologicallyInvalid(ZIMTopRibNuplet*, int, ZIMTopRibNuplet*) { ZIM_NOT_BUILT(); }
bool ZIMRlmRib::BeforeCheckContinuity(int, ZIMRawCollint&, ZIMListPtrZIMCell&, ZIMRawCollint&, ZIMTopRibNuplet*,
                                      ZIMTopRibNuplet*, ZIMTopRibNuplet*, ZIMTopRibNupletConnexion*) {
  ZIM_NOT_BUILT();
}
void ZIMRlmRib::ConnectNuplet(ZIMListPtrZIMTopRibNuplet&, int, int&, ZIMListPtrZIMTopRibNuplet&, int, int&,
                              ZIMTopRibNupletConnexion*) {
  ZIM_NOT_BUILT();
}
void ZIMRlmRib::CheckContinuityInListOfNuplet(int, int&) { ZIM_NOT_BUILT(); }
bool ZIMRlmRib::HasCommonVertices(ZIMRlmRib*, bool&, bool&) { ZIM_NOT_BUILT(); }
void ZIMRlmRib::GetTangentDesignNuplets(ZIMListPtrZIMTopRibNuplet&, ZIMRawCollint&) { ZIM_NOT_BUILT(); }
bool ZIMRlmRib::FindCouplingECrvSurface(ZIMTopRibNuplet*, int, ZIMTopRibNuplet*, int, ZIMJointRecord&) {
  ZIM_NOT_BUILT();
}
bool ZIMRlmRib::CanConvertNupletOnLoopExtension(int, ZIMTopRibNuplet*, ZIMTopRibNuplet*&, int&) { ZIM_NOT_BUILT(); }
void ZIMRlmRib::CheckNupletForInsertion(ZIMTopRibPropagation, ZIMTopRibNuplet&, ZIMListPtrZIMTopRibNuplet&, int, int,
                                        int&, int&, ZIMJointRecord&) {
  ZIM_NOT_BUILT();
}
bool ZIMRlmRib::CheckIfNupletConfusedWithRibbon(ZIMTopRibPropagation, ZIMListPtrZIMTopRibNuplet&, int, int, int) {
  ZIM_NOT_BUILT();
}
void ZIMRlmRib::CreateConnexionNuplet(ZIMTopRibNuplet*, int, ZIMTopRibNupletConnexion*,
                                      std::unique_ptr<ZIMTopRibNuplet>&) {
  ZIM_NOT_BUILT();
}
void ZIMRlmRib::UpdateNupletsOnSameSupport(int, int, int, const ZIMTopRibNuplet::StateOfNuplet*, ZIMCell*) {
  ZIM_NOT_BUILT();
}
