// Operations that are declared but not written yet.

#include "base/faults.h"
#include "fillet/operator/ZIMSortBlendVertexSpecsQRX.h"

ZIMSortBlendVertexSpecsQRX::ZIMSortBlendVertexSpecsQRX(ZIMGeoFactory* iFactory, const ZIMTopData& iData)
    : ZIMSortBlendVertexSpecs(iFactory, iData) {
  ZIM_NOT_BUILT();
}
ZIMSortBlendVertexSpecsQRX::~ZIMSortBlendVertexSpecsQRX() = default;
int ZIMSortBlendVertexSpecsQRX::Run() { ZIM_NOT_BUILT(); }
void ZIMSortBlendVertexSpecsQRX::GetResult(bool&, ZIMListPtrZIMDynFilletBlendVertexSpec&) { ZIM_NOT_BUILT(); }
