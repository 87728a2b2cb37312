// Operations that are declared but not written yet.

#include "relimitation/ribbons/ZIMRlmExtrVertexIterator.h"

#include "base/faults.h"

// Everything but the parting goes on to the base walk. The parting is kept as a plain pointer,
// null included, and the defaulted destructor does not delete it, so it stays with whoever made
// it. _IsOnPartingShell is not set in the initializer list and starts at its default, false.
ZIMRlmExtrVertexIterator::ZIMRlmExtrVertexIterator(ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody, ZIMShell* iShell,
                                                   ZIMCell* iStartCell, const ZIMCrvParam* iStartParam,
                                                   bool iCheckParam, ZIMFace* iFace, ZIMLoop* iLoop, int iDir,
                                                   const StopSwitches& iSwitches, ZIMParting* iParting,
                                                   ZIMRlmMacroTool* iMacroTool)
    : ZIMVertexOnFaceIterator(iConfig, iBody, iShell, iStartCell, iStartParam, iCheckParam, iFace, iLoop, iDir,
                              iSwitches, iMacroTool),
      _Parting(iParting) {
  ZIM_NOT_BUILT();
}
ZIMRlmExtrVertexIterator::~ZIMRlmExtrVertexIterator() = default;
bool ZIMRlmExtrVertexIterator::StopOnVertex(ZIMVertex*, ZIMEdge*, ZIMEdge*, ZIMCell*, const ZIMCrvParam*, bool*, int*) {
  ZIM_NOT_BUILT();
}
