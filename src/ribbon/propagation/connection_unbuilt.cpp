// Operations that are declared but not written yet.

#include "ribbon/propagation/connection.h"

#include "base/faults.h"

void ZIMTopRibConnectNuplet(ZIMListPtrZIMTopRibNuplet&, int, int, ZIMListPtrZIMTopRibNuplet&, int, int,
                            ZIMTopRibNupletConnexion*) {
  ZIM_NOT_BUILT();
}
void ConnectRib(ZIMTopRib*, int&, int, ZIMTopRib*, int&, int, ZIMTopRibNupletConnexion*, bool*) { ZIM_NOT_BUILT(); }
