// Operations that are declared but not written yet.

#include "base/faults.h"
#include "relimitation/loop/ZIMMultiRib.h"

// From here down each body consists of ZIM_NOT_BUILT alone, so the parameters stay unnamed: no
// argument is read and the list is not touched.
int ZIMMultiRib::Locate(const ZIMTopRib*) const { ZIM_NOT_BUILT(); }
void ZIMMultiRib::Add(ZIMTopRib*) { ZIM_NOT_BUILT(); }
void ZIMMultiRib::Insert(ZIMTopRib*, int) { ZIM_NOT_BUILT(); }
void ZIMMultiRib::RemovePosition(int) { ZIM_NOT_BUILT(); }
void ZIMMultiRib::RemoveFromList(ZIMTopRib*) { ZIM_NOT_BUILT(); }
void ZIMMultiRib::Clean() { ZIM_NOT_BUILT(); }
void ZIMMultiRib::Show(ZIMQRXActivateDebug*) const { ZIM_NOT_BUILT(); }
