// Operations that are declared but not written yet.

#include "base/faults.h"
#include "draft/ribbon/draft_ribbon_utilities.h"

void UseInitsBlendRlmContainer(ZIMListPtrZIMRlmRib*, short, ZIMBlendRlm*, ZIMDrftRib*, ZIMListPtrZIMTopRib*,
                               ZIMListPtrZIMTopRib*, bool, bool) {
  ZIM_NOT_BUILT();
}
