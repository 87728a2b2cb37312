// Operations that are declared but not written yet.

#include "base/faults.h"
#include "topology/shell_gaps.h"

void CheckMaxGapOnShell(ZIMBody*, ZIMShell*, int, ZIMListPtrZIMEdge&, std::optional<ZIMQRXDiagnosis>*) {
  ZIM_NOT_BUILT();
}
