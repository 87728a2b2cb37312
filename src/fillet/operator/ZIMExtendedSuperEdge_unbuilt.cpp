// Operations that are declared but not written yet.

#include "base/faults.h"
#include "fillet/operator/ZIMExtendedSuperEdge.h"
#include "topops/ZIMTopPropagationEdge.h"

using Edge = ZIMExtendedSuperEdge;

// These are definitions of the same members as in ZIMExtendedSuperEdge.cpp, so a program can link
// only one of the two files. _GroupId is set because the class gives it no default value, unlike
// its other plain fields.
Edge::ZIMExtendedSuperEdge() : _GroupId(0) { ZIM_NOT_BUILT(); }
Edge::ZIMExtendedSuperEdge(ZIMEdgeRibbon*) : _GroupId(0) { ZIM_NOT_BUILT(); }
// No return statement follows the macro, here and in the other members with a result, so control
// must not come back from it: running off the end of such a function is undefined.
Edge& Edge::operator=(const Edge&) { ZIM_NOT_BUILT(); }
// The include of ZIMTopPropagationEdge.h is needed for this line and for the constructors, which
// must be able to destroy the unique_ptr member if an exception leaves them.
Edge::~ZIMExtendedSuperEdge() = default;
void Edge::Init(const ZIMTopData*, ZIMGeoFactory*) { ZIM_NOT_BUILT(); }
void Edge::SetRibbon(ZIMEdgeRibbon*) { ZIM_NOT_BUILT(); }
void Edge::SetRibbons(const ZIMListPtrZIMEdgeRibbon*) { ZIM_NOT_BUILT(); }
void Edge::isDoneAfter(Edge*) { ZIM_NOT_BUILT(); }
void Edge::isDoneBefore(Edge*) { ZIM_NOT_BUILT(); }
void Edge::SetIsContainedIn(Edge*) { ZIM_NOT_BUILT(); }
void Edge::SetStop(int) { ZIM_NOT_BUILT(); }
bool Edge::isStop(int) const { ZIM_NOT_BUILT(); }
bool Edge::isStop() const { ZIM_NOT_BUILT(); }
int Edge::SetStop(ZIMVertex*) { ZIM_NOT_BUILT(); }
void Edge::SetStop(ZIMVertex*, ZIMFace*) { ZIM_NOT_BUILT(); }
int Edge::isStop(ZIMVertex*) const { ZIM_NOT_BUILT(); }
void Edge::SetNull() { ZIM_NOT_BUILT(); }
const ZIMListPtrZIMEdge* Edge::getListOfEdge() const { ZIM_NOT_BUILT(); }
const ZIMListPtrZIMFace* Edge::getListOfFace1() const { ZIM_NOT_BUILT(); }
const ZIMListPtrZIMFace* Edge::getListOfFace2() const { ZIM_NOT_BUILT(); }
const ZIMRawCollint* Edge::getListOfOrientation() const { ZIM_NOT_BUILT(); }
ZIMVertex* Edge::getStartVertex() const { ZIM_NOT_BUILT(); }
ZIMVertex* Edge::getEndVertex() const { ZIM_NOT_BUILT(); }
ZIMBody* Edge::getBody() const { ZIM_NOT_BUILT(); }
ZIMShell* Edge::getShell() const { ZIM_NOT_BUILT(); }
ZIMTopSharpness Edge::GetSharpness() const { ZIM_NOT_BUILT(); }
bool Edge::AddEdge(ZIMEdge*) { ZIM_NOT_BUILT(); }
void Edge::Remove(ZIMEdge*) { ZIM_NOT_BUILT(); }
std::unique_ptr<ZIMListPtrZIMFace> Edge::getListOfNonAdjFace1() const { ZIM_NOT_BUILT(); }
std::unique_ptr<ZIMListPtrZIMFace> Edge::getListOfNonAdjFace2() const { ZIM_NOT_BUILT(); }
bool Edge::IsInversed() const { ZIM_NOT_BUILT(); }
void Edge::SetInversed() { ZIM_NOT_BUILT(); }
bool Edge::IsSortedWithCommonFace() const { ZIM_NOT_BUILT(); }
void Edge::SetIsSortedWithCommonFace() { ZIM_NOT_BUILT(); }
std::unique_ptr<ZIMListPtrZIMFace> Edge::GetNonAdjacentFaces(const ZIMListPtrZIMFace*) const { ZIM_NOT_BUILT(); }
