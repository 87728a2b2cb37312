// Operations that are declared but not written yet: only the drafts need them.

#include "base/faults.h"
#include "topops/DraftUtilities.h"

void DraftUtilities::GetCommonEdges(ZIMGeoFactory*, const ZIMSoftwareConfiguration*, ZIMBody*, ZIMDomain*,
                                    const ZIMListPtrZIMFace&, const ZIMListPtrZIMFace&, ZIMListPtrZIMEdge&, int&,
                                    ZIMTopSharpness&) {
  ZIM_NOT_BUILT();
}
