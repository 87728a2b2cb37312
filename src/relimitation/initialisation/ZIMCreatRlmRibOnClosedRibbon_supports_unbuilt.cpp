// Operations that are declared but not written yet: supports, orientations, initial sections and in indices.

#include "base/faults.h"
#include "relimitation/initialisation/ZIMCreatRlmRibOnClosedRibbon.h"
#include "ribbon/model/ZIMTopRibSupport.h"

// Every parameter is left unnamed in this group because no body reads its arguments.
void ZIMCreatRlmRibOnClosedRibbon::SetSupportCellsAndOrientations() { ZIM_NOT_BUILT(); }
void ZIMCreatRlmRibOnClosedRibbon::CreateSupports(Supports&, Supports&, Supports&) { ZIM_NOT_BUILT(); }
void ZIMCreatRlmRibOnClosedRibbon::GetBestSkinFaceIndex(ZIMFace*, int, ZIMRelimCandidateFaces*, ZIMRawCollint&) {
  ZIM_NOT_BUILT();
}
// The result is bool, yet there is no return statement. The body relies on ZIM_NOT_BUILT() not
// coming back, since flowing off the closing brace would be undefined behaviour.
bool ZIMCreatRlmRibOnClosedRibbon::FilterSkinFaces(int&) { ZIM_NOT_BUILT(); }
void ZIMCreatRlmRibOnClosedRibbon::CreateSupportsForJunction(Supports&, Supports&, Supports&) { ZIM_NOT_BUILT(); }

void ZIMCreatRlmRibOnClosedRibbon::UpdateInitialNuplets() { ZIM_NOT_BUILT(); }
void ZIMCreatRlmRibOnClosedRibbon::UpdateInIndices() { ZIM_NOT_BUILT(); }
void ZIMCreatRlmRibOnClosedRibbon::SetNupletStatusIfConfused(int) { ZIM_NOT_BUILT(); }
