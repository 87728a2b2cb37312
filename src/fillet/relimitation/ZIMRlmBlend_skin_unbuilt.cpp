// Operations that are declared but not written yet: the skin relimitation of the fillet (min, none and max).

#include "base/faults.h"
#include "fillet/relimitation/ZIMRlmBlend.h"

bool ZIMRlmBlend::CompleteRelimitationWithEdge(ZIMBody*, const ZIMSupContactList&, const ZIMListPtrZIMFace&, int, int,
                                               ZIMListPtrZIMRlmRib&, ZIMRawCollint&, int, std::array<MaxContact, 2>&) {
  ZIM_NOT_BUILT();
}
bool ZIMRlmBlend::CompleteRelimitationWithRib(ZIMBody*, const ZIMSupContactList&, const ZIMListPtrZIMFace&, int, int,
                                              ZIMListPtrZIMRlmRib&, ZIMRawCollint&, int, std::array<MaxContact, 2>&,
                                              ZIMPlane*) {
  ZIM_NOT_BUILT();
}
bool ZIMRlmBlend::FindBetterContact(ZIMRlmRib*, ZIMRlmRib*, std::array<MaxContact, 2>&) { ZIM_NOT_BUILT(); }
