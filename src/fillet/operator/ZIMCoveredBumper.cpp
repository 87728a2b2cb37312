// A kept edge that a fillet may roll over, with the faces from which it was reached.

#include "fillet/operator/ZIMCoveredBumper.h"

#include "base/faults.h"

ZIMCoveredBumper::ZIMCoveredBumper(ZIMEdge* iEdge, const ZIMListPtrZIMFace* iFaces) {
  ZIM_RETURN_IF_NULL(iEdge && iFaces);
  _Edge = iEdge;
  _Faces = *iFaces;
}

ZIMCoveredBumper::~ZIMCoveredBumper() {
  _Edge = nullptr;
  _Faces.RemoveAll();
}
