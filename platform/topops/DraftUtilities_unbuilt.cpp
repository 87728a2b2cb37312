// An operation that is declared but not written yet; the face-face fillet of the multi-ribbon fillet calls it.

#include "base/faults.h"
#include "topops/DraftUtilities.h"

void DraftUtilities::GetCommonEdges(ZIMGeoFactory*, const ZIMSoftwareConfiguration*, ZIMBody*, ZIMDomain*,
                                    const ZIMListPtrZIMFace&, const ZIMListPtrZIMFace&, ZIMListPtrZIMEdge&, int&,
                                    ZIMTopSharpness&) {
  ZIM_NOT_BUILT();
}
