// Operations that are declared but not written yet: the partings, their modes and tables.

#include "relimitation/parting/ZIMParting.h"

#include "base/faults.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geoops/distance/ZIMDistanceMin.h"

ZIMParting::ZIMParting(ZIMBody*, ZIMBody*, const ZIMListPtrZIMFace&, short, ZIMQRXJournalList*, int, bool, int,
                       ZIMFilletCrossPartingLinker*) {
  ZIM_NOT_BUILT();
}
ZIMParting::~ZIMParting() { ZIM_NOT_BUILT(); }
// Takes the constructor's parameters in the same order, but with one body instead of two and no
// journal list.
void ZIMParting::Add(ZIMBody*, const ZIMListPtrZIMFace&, short, int, bool, int, ZIMFilletCrossPartingLinker*) {
  ZIM_NOT_BUILT();
}
void ZIMParting::SetSoftwareConfiguration(ZIMSoftwareConfiguration*) { ZIM_NOT_BUILT(); }
void ZIMParting::SetRibTopOp(ZIMRibTopOp*) { ZIM_NOT_BUILT(); }
// The list comes in by value, so the caller has given up ownership once the call is made.
// Destroying the parameter needs the complete list type, hence the include of ZIMQRXJournalList.h.
void ZIMParting::SetPrivateJournal(std::unique_ptr<ZIMQRXJournalList>) { ZIM_NOT_BUILT(); }
// A raw pointer always selects this overload, because unique_ptr does not convert implicitly from
// one; a bare nullptr also lands here, as the conversion to a plain pointer ranks higher.
void ZIMParting::SetPrivateJournal(ZIMQRXJournalList*) { ZIM_NOT_BUILT(); }
bool ZIMParting::IsInitialised() const { ZIM_NOT_BUILT(); }

bool ZIMParting::IsPartingUntil() const { ZIM_NOT_BUILT(); }
bool ZIMParting::IsPartingUntil(int) const { ZIM_NOT_BUILT(); }
bool ZIMParting::IsPartingUntilForced() const { ZIM_NOT_BUILT(); }
bool ZIMParting::IsSmartCrossParting(int) const { ZIM_NOT_BUILT(); }
bool ZIMParting::IsCrossPartingOnBoundary(int, ZIMFilletCrossPartingLinker**) const { ZIM_NOT_BUILT(); }

short ZIMParting::GetOrientation(int) const { ZIM_NOT_BUILT(); }
void ZIMParting::SetOrientation(int, short) { ZIM_NOT_BUILT(); }
short ZIMParting::GetRelativeOrientation(int, ZIMFace*) const { ZIM_NOT_BUILT(); }

bool ZIMParting::IsPartingFace(ZIMFace*, int*) const { ZIM_NOT_BUILT(); }
int ZIMParting::GetPartingFaceType(ZIMFace*) const { ZIM_NOT_BUILT(); }
// The constructor of ZIMRlmExtrVertexIterator asks this once and keeps the answer for its whole
// walk, so a later change in the answer does not reach that iterator.
bool ZIMParting::IsPartingShell(ZIMShell*, int*) const { ZIM_NOT_BUILT(); }
int ZIMParting::GetPartingShellType(ZIMShell*) const { ZIM_NOT_BUILT(); }
ZIMShell* ZIMParting::GetPartingShell(ZIMFace*, int*) const { ZIM_NOT_BUILT(); }
void ZIMParting::GetAllPartingShells(ZIMListPtrZIMShell&, int) const { ZIM_NOT_BUILT(); }
int ZIMParting::GetNumParting(ZIMShell*) const { ZIM_NOT_BUILT(); }
// The vertex iterator passes this body to its lookups of the faces around an edge, so it must
// match the shell given by GetInitialShell().
ZIMBody* ZIMParting::GetBodyOfInitialShell() const { ZIM_NOT_BUILT(); }
ZIMBody* ZIMParting::GetBodyOfPartingShell(ZIMFace*) const { ZIM_NOT_BUILT(); }
void ZIMParting::GetInitialPartingFaces(int, ZIMListPtrZIMFace&, ZIMRawCollint&) const { ZIM_NOT_BUILT(); }
void ZIMParting::GetPartingFaces(int, ZIMListPtrZIMFace&) const { ZIM_NOT_BUILT(); }
void ZIMParting::GetPartingFaces(int, int, ZIMListPtrZIMFace&) const { ZIM_NOT_BUILT(); }
// IsLeftByPartingEdge reads the returned cell only when the answer is true, and counts it only if
// it casts to a face.
bool ZIMParting::IsCuttingEdge(ZIMEdge*, ZIMCell**, short*) const { ZIM_NOT_BUILT(); }
void ZIMParting::GetCuttingEdges(ZIMFace*, ZIMListPtrZIMEdge&, ZIMRawCollint*, ZIMRawCollint*) const {
  ZIM_NOT_BUILT();
}
bool ZIMParting::IsBorderOfPartingFace(ZIMCell*) const { ZIM_NOT_BUILT(); }
ZIMFace* ZIMParting::GetSupportFaceOnInitialShell(ZIMFace*, int*) const { ZIM_NOT_BUILT(); }
bool ZIMParting::SetSupportFaceOnInitialShell(ZIMFace*, int, ZIMFace*) { ZIM_NOT_BUILT(); }
ZIMFace* ZIMParting::GetConfusedPartingFace(ZIMFace*, int*) const { ZIM_NOT_BUILT(); }
ZIMFace* ZIMParting::GetOutPartingFace(ZIMFace*, ZIMEdge*, ZIMShell**, bool) const { ZIM_NOT_BUILT(); }

void ZIMParting::UpdateWithNewBody(ZIMBody*, ZIMBody*) { ZIM_NOT_BUILT(); }
void ZIMParting::UpdateWithRemovedShell(ZIMShell*) { ZIM_NOT_BUILT(); }
void ZIMParting::CleanUp() { ZIM_NOT_BUILT(); }
