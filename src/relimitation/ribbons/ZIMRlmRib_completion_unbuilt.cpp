// Operations that are declared but not written yet.

#include "relimitation/ribbons/ZIMRlmRib.h"

#include "base/faults.h"
#include "relimitation/ribbons/ZIMRlmInNuplet.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmOutNuplet.h"
#include "relimitation/ribbons/ZIMRlmRibEdgesNamer.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"

// Gives the completion, rewind and extrapolation operations of the ribbon a body made only of
// ZIM_NOT_BUILT(), so none of them computes a result or changes the ribbon's state here. The bool
// and int operations have no return statement of their own, so control must not run past the
// macro: falling off their end is undefined behaviour in C++.
bool ZIMRlmRib::HasToBeCompleted(int, int, bool&, bool*) { ZIM_NOT_BUILT(); }
bool ZIMRlmRib::HasToBeCompletedIfPropagateBeforeCompletion(int, int) { ZIM_NOT_BUILT(); }
bool ZIMRlmRib::ExtrRibHasToBeCompleted(int, int) { ZIM_NOT_BUILT(); }
bool ZIMRlmRib::InNupletHasToBeCompleted(int, ZIMRlmInNuplet*, ZIMRlmOutNuplet*, bool) { ZIM_NOT_BUILT(); }
bool ZIMRlmRib::PrepareCompletion(int, ZIMRlmNuplet*, ZIMCell*, ZIMFace*, ZIMEdge*, int) { ZIM_NOT_BUILT(); }
bool ZIMRlmRib::UnsetCompletionOfLastNuplets(int, int) { ZIM_NOT_BUILT(); }
int ZIMRlmRib::GetBestDirection() { ZIM_NOT_BUILT(); }
// ConnectNuplet calls this last, once the base class has joined the sections, with both reread
// from their lists by index; it ignores the result, so false cannot undo the joint.
bool ZIMRlmRib::TestConnexionForExtrapolationRibbon(ZIMRlmNuplet*&, int, ZIMRlmNuplet*&, int,
                                                    ZIMTopRibNupletConnexion*) {
  ZIM_NOT_BUILT();
}
// ConnectNuplet calls this before the base class joins two relimitation sections, and false makes
// it return with them unjoined. The record may be null, as in its nested call for an inserted
// section.
bool ZIMRlmRib::TestValidityOfConnexionWithExtrapolationRibbon(ZIMRlmNuplet*&, int, ZIMRlmNuplet*&, int,
                                                               ZIMTopRibNupletConnexion*) {
  ZIM_NOT_BUILT();
}
bool ZIMRlmRib::IsRecurExtrapRibbonAvailable(int, int, ZIMRlmRib*, int, int, int, ZIMContactPairs&) { ZIM_NOT_BUILT(); }
void ZIMRlmRib::CheckPbOriWithExtrRib(ZIMRlmNuplet*, int, ZIMRlmNuplet*, int, bool&) { ZIM_NOT_BUILT(); }
void ZIMRlmRib::SetContactOnInitialFaceOfLoopExtension(int, int, int, int, ZIMTopRibNuplet*) { ZIM_NOT_BUILT(); }
int ZIMRlmRib::ReUseLastGeoNupletForExtrapolation(int, int, ZIMTopRibNuplet*, ZIMTopRibPropagation) { ZIM_NOT_BUILT(); }
bool ZIMRlmRib::Rewind(int) { ZIM_NOT_BUILT(); }
bool ZIMRlmRib::RewindFrom(int, int) { ZIM_NOT_BUILT(); }
void ZIMRlmRib::TryRewind(int, int, ZIMRlmRib*, ZIMRlmNuplet*, ZIMRlmNuplet*, bool&) { ZIM_NOT_BUILT(); }
int ZIMRlmRib::FindOriginalNuplet(int, int&, int*, bool) { ZIM_NOT_BUILT(); }
int ZIMRlmRib::Complete(int, int, bool&, bool) { ZIM_NOT_BUILT(); }
int ZIMRlmRib::ComputeAndComplete(int, int, ZIMVertex*, bool) { ZIM_NOT_BUILT(); }
bool ZIMRlmRib::CutRibWithExtrapolationRib(int, int, ZIMRlmRib*, int, int, bool&, int) { ZIM_NOT_BUILT(); }
bool ZIMRlmRib::SplitLastNupletWithExtrapolationEdgeRibbon(int, int&, ZIMRlmOutNuplet*, int, bool) { ZIM_NOT_BUILT(); }
