// Operations that are declared but not written yet.

#include "ribbon/utilities/debug_display.h"

#include "base/faults.h"

void DumpFamily(ZIMGeometry*, ZIMQRXOutput&, int) { ZIM_NOT_BUILT(); }
void ClearDebugGeometry(ZIMListPtrZIMGeometry&) { ZIM_NOT_BUILT(); }
void ShowNuplet(ZIMGeoFactory*, ZIMTopRibNuplet*, int, int, int, int, const char*, ZIMListPtrZIMGeometry*,
                ZIMTopDbgAttribut*) {
  ZIM_NOT_BUILT();
}
