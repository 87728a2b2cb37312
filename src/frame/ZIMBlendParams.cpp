/*
 * Stores values that belong together in one call, an edge list with its option or a function with
 * its data, and turns the 1-based numbers of ends and supports into array indices.
 */
#include "frame/ZIMBlendParams.h"

#include "base/ZIMError.h"

const ZIMListPtrZIMEdge& ZIMBlendParams::GetEdgesForMax(int& oMaxOption) const {
  oMaxOption = _OptionOfEdgesForMax;
  return _EdgesForMax;
}

void ZIMBlendParams::SetEdgesForMax(const ZIMListPtrZIMEdge& iEdges, int iMaxOption) {
  _EdgesForMax = iEdges;
  _OptionOfEdgesForMax = iMaxOption;
}

void ZIMBlendParams::SetCreateEndingShellFunction(ZIMEndingShellFunction iFunction, void* iData) {
  _EndingShellFunction = iFunction;
  _EndingShellData = iData;
}

void ZIMBlendParams::SetCreateShellForPunchFunction(ZIMPunchShellFunction iFunction, void* iData) {
  _PunchShellFunction = iFunction;
  _PunchShellData = iData;
}

// Without a selection point oPoint keeps the caller's value, so the result must be tested first.
bool ZIMBlendParams::GetBestInInSelectionPoint(ZIMMathPoint& oPoint) const {
  if (_SelectionPoint) oPoint = *_SelectionPoint;
  return _SelectionPoint.has_value();
}

// Numbers 1 and 2 give indices 0 and 1; any other throws before an array is indexed. SupportSlot
// turns 0 into 1 beforehand, so support 0 gives index 0 while end 0 throws.
int ZIMBlendParams::Slot(int iNumber) {
  if (iNumber != 1 && iNumber != 2) throw VovodadezudOdizuduveInternalError(kCodeBadArgument);
  return iNumber - 1;
}
