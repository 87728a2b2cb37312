// Operations that are declared but not written yet: the loop, its order, sharpness, elements and contacts.

#include "relimitation/initialisation/ZIMRelimCandidateFaces.h"

#include "base/faults.h"

// Gives the operations on the loop, its order, sharpness, elements and contacts bodies that
// consist of ZIM_NOT_BUILT() alone, leaving arguments unread and outputs unset.
ZIMRelimCandidateFaces::ZIMRelimCandidateFaces(ZIMSoftwareConfiguration*) { ZIM_NOT_BUILT(); }
// Destructors are noexcept by default, so an exception leaving this body would end the program
// through std::terminate.
ZIMRelimCandidateFaces::~ZIMRelimCandidateFaces() { ZIM_NOT_BUILT(); }
void ZIMRelimCandidateFaces::SetConfig(ZIMSoftwareConfiguration*) { ZIM_NOT_BUILT(); }

// Other methods read the edge, relimitation face and initial face of an element at one shared
// index from 1, so an element has to enter all three lists at the same position.
void ZIMRelimCandidateFaces::AddBorderElement(ZIMEdge*, ZIMFace*, ZIMFace*, std::optional<ZIMTopSharpness>) {
  ZIM_NOT_BUILT();
}
void ZIMRelimCandidateFaces::AddBorderElementsLists(const ZIMListPtrZIMEdge&, const ZIMListPtrZIMFace&,
                                                    const ZIMListPtrZIMFace&,
                                                    const std::vector<std::optional<ZIMTopSharpness>>*) {
  ZIM_NOT_BUILT();
}
void ZIMRelimCandidateFaces::DuplicateContents(const ZIMRelimCandidateFaces&) { ZIM_NOT_BUILT(); }
bool ZIMRelimCandidateFaces::AddJunctionVertex(ZIMVertex*) { ZIM_NOT_BUILT(); }
bool ZIMRelimCandidateFaces::AddJunctionVertexList(const ZIMListPtrZIMVertex&) { ZIM_NOT_BUILT(); }

// Inside zones and frontier lists store element indexes, not edges. Any reordering has to come
// before FindInsideZonesWithinBoxLimits: after it, a zone from 1 to 3 would cover other edges once
// elements 2 and 5 were swapped.
bool ZIMRelimCandidateFaces::SortBorderElements(short) { ZIM_NOT_BUILT(); }
// AreFirstAndLastInsideZonesConnected asks this first, as soon as one zone exists, to tell whether
// the last zone may run on into the first across the start of the loop.
bool ZIMRelimCandidateFaces::IsClosed() const { ZIM_NOT_BUILT(); }
// FindInsideZonesWithinBoxLimits calls this for each element it locates, even one on a side of the
// box. A result other than kForward counts as backwards and swaps the start and end data of the
// element.
int ZIMRelimCandidateFaces::GetBrdrEdgeOrient(int) const { ZIM_NOT_BUILT(); }
void ZIMRelimCandidateFaces::SwapBorderElements(int, int) { ZIM_NOT_BUILT(); }
void ZIMRelimCandidateFaces::MoveBorderElementsToEnd(int, int, int) { ZIM_NOT_BUILT(); }

ZIMTopSharpness ZIMRelimCandidateFaces::GetGlobalSharpness() const { ZIM_NOT_BUILT(); }
void ZIMRelimCandidateFaces::SetGlobalSharpness(const ZIMTopSharpness&) { ZIM_NOT_BUILT(); }
void ZIMRelimCandidateFaces::GetLocalSharpness(int, ZIMTopSharpness&) const { ZIM_NOT_BUILT(); }

void ZIMRelimCandidateFaces::GetBorderElementsLists(ZIMListPtrZIMEdge&, ZIMListPtrZIMFace&, ZIMListPtrZIMFace&) const {
  ZIM_NOT_BUILT();
}
void ZIMRelimCandidateFaces::GetListOfRelimFaces(ZIMListPtrZIMFace&) const { ZIM_NOT_BUILT(); }
int ZIMRelimCandidateFaces::GetNumberOfDifferentRelimFaces(ZIMListPtrZIMFace*) const { ZIM_NOT_BUILT(); }
void ZIMRelimCandidateFaces::GetRelimCandidateFace(int, ZIMFace*&, ZIMTopSharpness&) const { ZIM_NOT_BUILT(); }
void ZIMRelimCandidateFaces::GetRCFBorderEdge(int, ZIMEdge*&, ZIMTopSharpness*) const { ZIM_NOT_BUILT(); }
ZIMFace* ZIMRelimCandidateFaces::GetInitialFace(ZIMEdge*) const { ZIM_NOT_BUILT(); }
ZIMEdge* ZIMRelimCandidateFaces::GetEdgeFromBothFaces(ZIMFace*, ZIMFace*, int*) const { ZIM_NOT_BUILT(); }
bool ZIMRelimCandidateFaces::ContainsInitialFaces(const ZIMListPtrZIMFace&) const { ZIM_NOT_BUILT(); }
int ZIMRelimCandidateFaces::GetNbInitialFacesOnRelimFace(int, ZIMListPtrZIMFace*) const { ZIM_NOT_BUILT(); }
void ZIMRelimCandidateFaces::GetAdjBorderEdges(ZIMVertex*, ZIMListPtrZIMEdge&) const { ZIM_NOT_BUILT(); }
void ZIMRelimCandidateFaces::GetBnddEdges(ZIMVertex*, ZIMFace*, ZIMListPtrZIMEdge&, ZIMListPtrZIMFace&) const {
  ZIM_NOT_BUILT();
}
bool ZIMRelimCandidateFaces::IsSpecialFace(ZIMFace*) const { ZIM_NOT_BUILT(); }
ZIMFace* ZIMRelimCandidateFaces::GetRelimFaceForPartingFace(ZIMFace*) const { ZIM_NOT_BUILT(); }
bool ZIMRelimCandidateFaces::IsJunctionVertex(ZIMVertex*) const { ZIM_NOT_BUILT(); }

int ZIMRelimCandidateFaces::GetNextIndexAndFace(int, int, ZIMFace**) const { ZIM_NOT_BUILT(); }
int ZIMRelimCandidateFaces::GetNextRelimCandidateIndex(int, int) const { ZIM_NOT_BUILT(); }

int ZIMRelimCandidateFaces::LocateBorderCell(int, ZIMCell*) const { ZIM_NOT_BUILT(); }
int ZIMRelimCandidateFaces::LocateContact(int, ZIMSupContact*, ZIMRlmNuplet*) const { ZIM_NOT_BUILT(); }
