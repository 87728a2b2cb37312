// Operations that are declared but not written yet.

#include "ribbon/propagation/rolling.h"

#include "base/faults.h"

bool ZIMTopRibIsNextRolling(ZIMTopRib*, int, ZIMTopRibNuplet*, int, ZIMSupContact*, ZIMCell*, bool, int&) {
  ZIM_NOT_BUILT();
}
bool ZIMTopRibIsRollingAcrossLink(ZIMTopRib*, ZIMFace*, ZIMFace*, ZIMCell*, ZIMVertex*, int&) { ZIM_NOT_BUILT(); }
