/*
 * Looks up one ribbon by position and gives null for a bad one.
 */
#include "relimitation/loop/ZIMMultiRib.h"

#include "base/faults.h"

ZIMTopRib* ZIMMultiRib::GetRib(int iIndex) const {
  ZIM_RETURN_IF_NULL(iIndex >= 1 && iIndex <= _Ribs.Size() && _Ribs[iIndex], nullptr);
  return _Ribs[iIndex];
}
