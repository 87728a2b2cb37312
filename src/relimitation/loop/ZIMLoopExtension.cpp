/*
 * Defines queries on the initial face, the complementary faces and the created loop, each with
 * ZIM_NOT_BUILT() as its whole body, so no answer is worked out from the extension's fields here.
 */
#include "relimitation/loop/ZIMLoopExtension.h"

#include "base/faults.h"

ZIMFace* ZIMLoopExtension::GetInitialFace() const { ZIM_NOT_BUILT(); }

bool ZIMLoopExtension::HasComplFace() const { ZIM_NOT_BUILT(); }

int ZIMLoopExtension::GetNbComplFaces() const { ZIM_NOT_BUILT(); }

ZIMFace* ZIMLoopExtension::GetComplementaryFace(int) const { ZIM_NOT_BUILT(); }

int ZIMLoopExtension::GetIndexOfComplFace(ZIMFace*, bool) const { ZIM_NOT_BUILT(); }

bool ZIMLoopExtension::AreBothComplementaryFaces(ZIMFace*, ZIMFace*) const { ZIM_NOT_BUILT(); }

void ZIMLoopExtension::GetAdjComplFaces(ZIMCell*, ZIMListPtrZIMFace&, ZIMFace*) const { ZIM_NOT_BUILT(); }

// The two reference parameters are the outputs; being unnamed, they cannot be assigned by this
// body.
void ZIMLoopExtension::GetNextEdgeAndFaceAroundVertex(ZIMVertex*, ZIMFace*, ZIMEdge*, ZIMFace*&, ZIMEdge*&) {
  ZIM_NOT_BUILT();
}

ZIMLoop* ZIMLoopExtension::GetCreatedLoop() const { ZIM_NOT_BUILT(); }
