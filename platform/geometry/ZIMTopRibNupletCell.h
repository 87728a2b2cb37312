#pragma once

#include "base/debug.h"
#include "geometry/ZIMGeometry.h"

/// Constructing one registers or deregisters a section's use of a cell: +1 or -1 on its use count, which outlasts this
/// object. It works whether or not the debug facility is on. A null cell is ignored.
class ZIMQRXDebug::ZIMTopRibNupletCell {
 public:
  ZIMTopRibNupletCell(ZIMGeometry* iCell, bool iRegister) {
    if (!iCell) return;
    if (iRegister) {
      iCell->AddUse();
    } else {
      iCell->ReleaseUse();
    }
  }
};
