// Operations that are declared but not written yet.

#include "base/faults.h"
#include "topops/ZIMDynSplit.h"

ZIMDynSplit::ZIMDynSplit(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody, int iKeptSide)
    : ZIMTopOperator(iFactory, iData), _Body(iBody), _KeptSide(iKeptSide) {
  // The member initialisers run before this body, so the base operator, _Body and _KeptSide are
  // set by the time ZIM_NOT_BUILT is reached.
  ZIM_NOT_BUILT();
}
int ZIMDynSplit::RunOperator() { ZIM_NOT_BUILT(); }
std::unique_ptr<ZIMDynSplit> ZIMCreateDynSplit(ZIMGeoFactory*, const ZIMTopData&, ZIMBody*, int) { ZIM_NOT_BUILT(); }
