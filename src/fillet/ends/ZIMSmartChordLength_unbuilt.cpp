// Operations that are declared but not written yet.

#include "fillet/ends/ZIMSmartChordLength.h"

#include "base/faults.h"

ZIMSmartChordLength::ZIMSmartChordLength(ZIMBlendRib* iRib, int iDirection) : ZIMSmartTargetRibEnd(iRib, iDirection) {
  ZIM_NOT_BUILT();
}
ZIMSmartChordLength::~ZIMSmartChordLength() { ZIM_NOT_BUILT(); }
int ZIMSmartChordLength::GetType() const { ZIM_NOT_BUILT(); }
int ZIMSmartChordLength::ComputeTargetDef() { ZIM_NOT_BUILT(); }
int ZIMSmartChordLength::PrepareRibbon() { ZIM_NOT_BUILT(); }
