// Operations that are declared but not written yet: the single form and the queries.

#include "base/faults.h"
#include "relimitation/loop/ZIMLoopExtension.h"

ZIMLoopExtension::~ZIMLoopExtension() { ZIM_NOT_BUILT(); }
void ZIMLoopExtension::Set(ZIMBody*, ZIMFace*, ZIMLoop*, ZIMSoftwareConfiguration*, bool, const ZIMSurLimits*, ZIMFace*,
                           ZIMLoop*, ZIMListPtrZIMLoop*, ZIMListPtrZIMLoop*) {
  ZIM_NOT_BUILT();
}
int ZIMLoopExtension::ReleaseOnLoop() { ZIM_NOT_BUILT(); }

ZIMComplFace* ZIMLoopExtension::GetComplFace(int) const { ZIM_NOT_BUILT(); }
bool ZIMLoopExtension::HasComplFace() const { ZIM_NOT_BUILT(); }
ZIMFace* ZIMLoopExtension::GetComplementaryFace(int) const { ZIM_NOT_BUILT(); }
int ZIMLoopExtension::GetIndexOfComplFace(ZIMFace*, bool) const { ZIM_NOT_BUILT(); }
bool ZIMLoopExtension::AreBothComplementaryFaces(ZIMFace*, ZIMFace*) const { ZIM_NOT_BUILT(); }
ZIMLoop* ZIMLoopExtension::GetCreatedLoop() const { ZIM_NOT_BUILT(); }
ZIMFace* ZIMLoopExtension::GetComplFaceAdjInitialFace(int) const { ZIM_NOT_BUILT(); }
ZIMLoop* ZIMLoopExtension::IsCellOnLink(ZIMCell*, bool) const { ZIM_NOT_BUILT(); }
void ZIMLoopExtension::GetAdjComplFaces(ZIMCell*, ZIMListPtrZIMFace&, ZIMFace*) const { ZIM_NOT_BUILT(); }
void ZIMLoopExtension::GetNextEdgeAndFaceAroundVertex(ZIMVertex*, ZIMFace*, ZIMEdge*, ZIMFace*&, ZIMEdge*&) const {
  ZIM_NOT_BUILT();
}
void ZIMLoopExtension::Get2DBoundingBox(ZIMSurLimits&) const { ZIM_NOT_BUILT(); }
void ZIMLoopExtension::SetExtrapolationVertexAndEdge(ZIMVertex*, ZIMEdge*) { ZIM_NOT_BUILT(); }
bool ZIMLoopExtension::UseCommonEdgeForVertex(ZIMVertex*, ZIMEdge*) const { ZIM_NOT_BUILT(); }

void ZIMLoopExtension::AppendNuplet(int, ZIMTopRibNuplet*, int, int*, int*, short&) { ZIM_NOT_BUILT(); }
void ZIMLoopExtension::RemoveUnnecessaryExtrRib(int) { ZIM_NOT_BUILT(); }
ZIMFace* ZIMLoopExtension::ExportComplementaryFace(int) { ZIM_NOT_BUILT(); }
ZIMFace* ZIMLoopExtension::UnExportComplementaryFace(int) { ZIM_NOT_BUILT(); }
bool ZIMLoopExtension::HasComplFaceBeenExported(int) const { ZIM_NOT_BUILT(); }
void ZIMLoopExtension::RemoveNup(ZIMTopRibNuplet*) { ZIM_NOT_BUILT(); }

void ZIMLoopExtension::ReadSurface() { ZIM_NOT_BUILT(); }
void ZIMLoopExtension::CreateSingleCompl(ZIMFace*, ZIMLoop*, ZIMFace*, ZIMLoop*, ZIMListPtrZIMLoop*, ZIMListPtrZIMLoop*,
                                         SideEdges&) {
  ZIM_NOT_BUILT();
}
void ZIMLoopExtension::CreatePrevLoops(ZIMComplFace*, ZIMFace*, ZIMLoop*, bool, ZIMListPtrZIMLoop*,
                                       ZIMListPtrZIMLoop*) {
  ZIM_NOT_BUILT();
}
void ZIMLoopExtension::CheckDegenerateEdge() { ZIM_NOT_BUILT(); }
int ZIMLoopExtension::AddCreatedElement(ZIMCell*) { ZIM_NOT_BUILT(); }
void ZIMLoopExtension::RemoveCreatedElement(ZIMCell*) { ZIM_NOT_BUILT(); }
void ZIMLoopExtension::RemoveCreatedElements(int) { ZIM_NOT_BUILT(); }
void ZIMLoopExtension::DestroyCreatedElements() { ZIM_NOT_BUILT(); }
void ZIMLoopExtension::GetAllFaceSupportsOnSurface(ZIMListPtrZIMTopRibSupport&) const { ZIM_NOT_BUILT(); }
