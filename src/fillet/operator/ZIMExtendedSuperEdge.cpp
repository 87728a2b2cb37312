// One edge chain of a multi-ribbon fillet, as the ribbons reorder orders it: its ribbons, its chain, its relations to
// the other chains and its stop flags.

#include "fillet/operator/ZIMExtendedSuperEdge.h"

#include "base/faults.h"
#include "base/process_services.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopData.h"
#include "topology/adjacency.h"
#include "topops/ZIMTopPropagationEdge.h"

using Edge = ZIMExtendedSuperEdge;

// ---- Set-up --------------------------------------------------------------------------------------------------------

Edge::ZIMExtendedSuperEdge() : _GroupId(ZIMGiveUniqueAttributeKey()) {}

// Takes a fresh identifier through the default constructor. The ribbon is listed but its chain is
// not read, so the super edge has no chain of its own until Init and then SetRibbon or AddEdge
// supply one.
Edge::ZIMExtendedSuperEdge(ZIMEdgeRibbon* iRibbon) : ZIMExtendedSuperEdge() { _Ribbons.Append(iRibbon); }

Edge& Edge::operator=(const Edge& iSource) {
  // Without this test the append below would add the ribbon list to itself.
  if (&iSource == this) return *this;
  _Ribbons.Append(iSource._Ribbons);
  // A null source passes on its ribbons alone: SetNull draws a new identifier here instead of
  // copying the source's.
  if (iSource._IsNull) {
    SetNull();
    return *this;
  }
  _Predecessors = iSource._Predecessors;
  _StopsOn = iSource._StopsOn;
  _ContainedIn = iSource._ContainedIn;
  _Radius = iSource._Radius;
  _StopAtStart = iSource._StopAtStart;
  _StopAtEnd = iSource._StopAtEnd;
  _GroupId = iSource._GroupId;
  return *this;
}

// Defaulted here, where ZIMTopPropagationEdge is a complete type; the header only declares it, and
// the unique_ptr needs the full type to delete it.
Edge::~ZIMExtendedSuperEdge() = default;

void Edge::Init(const ZIMTopData* iData, ZIMGeoFactory* iFactory) {
  if (iData)
    _Config = iData->GetSoftwareConfiguration();
  else
    ZIMQRXnull();
  // A chain held before is replaced by the new empty one, while the ribbons listed so far stay, so
  // Init belongs before SetRibbon.
  _PropagationEdge = ZIMCreatePropagationEdge(iFactory, iData ? *iData : ZIMTopData());
}

void Edge::SetRibbon(ZIMEdgeRibbon* iRibbon) {
  ZIM_RETURN_IF_NULL(_PropagationEdge);
  // Listed before its chain is checked, so a null ribbon or one without chain still enters
  // _Ribbons; the methods that use First() therefore test it for null.
  _Ribbons.Append(iRibbon);
  ZIMTopPropagationEdge* ribbonChain = iRibbon ? iRibbon->GetSA() : nullptr;
  ZIM_RETURN_IF_NULL(ribbonChain);
  if (!_PropagationEdge->GetBody()) {
    // Still empty: the first chain is taken whole.
    _PropagationEdge = ribbonChain->Duplicate();
    // The duplicate already carries this ribbon's edges; going on would offer them a second time.
    return;
  }
  for (ZIMEdge* edge : ribbonChain->GetEdges()) _PropagationEdge->AddEdge(edge);
}

void Edge::SetRibbons(const ZIMListPtrZIMEdgeRibbon* iRibbons) {
  ZIM_RETURN_IF_NULL(iRibbons);
  // A copy: the list may be this super edge's own.
  const ZIMListPtrZIMEdgeRibbon ribbons = *iRibbons;
  // SetRibbon appends to _Ribbons at each pass, so a loop over that list itself would walk a list
  // growing under it.
  for (ZIMEdgeRibbon* ribbon : ribbons) SetRibbon(ribbon);
}

// ---- Relations -----------------------------------------------------------------------------------------------------

void Edge::isDoneAfter(Edge* iOther) { _Predecessors.AppendIfAbsent(iOther); }

// The relation is stored on the later one only: a.isDoneBefore(&b) leaves the same trace as
// b.isDoneAfter(&a), with a among b's predecessors.
void Edge::isDoneBefore(Edge* iOther) {
  if (iOther) iOther->_Predecessors.AppendIfAbsent(this);
}

void Edge::SetIsContainedIn(Edge* iOther) { _ContainedIn.AppendIfAbsent(iOther); }

// ---- Stop flags ----------------------------------------------------------------------------------------------------

void Edge::SetStop(int iEnd) {
  if (iEnd == kStartEnd)
    _StopAtStart = true;
  else if (iEnd == kEndEnd)
    _StopAtEnd = true;
}

bool Edge::isStop(int iEnd) const { return iEnd == kStartEnd ? _StopAtStart : iEnd == kEndEnd && _StopAtEnd; }

bool Edge::isStop() const { return _StopAtStart && _StopAtEnd; }

int Edge::SetStop(ZIMVertex* iVertex) {
  bool isMatched = false;
  // The null test matters: without propagation edge getEndVertex answers null, which a null vertex
  // would match.
  if (iVertex && getEndVertex() == iVertex) {
    _StopAtEnd = true;
    isMatched = true;
  }
  // Not an else branch: on a closed chain both ends lie at the vertex and both flags must be set.
  if (iVertex && getStartVertex() == iVertex) {
    _StopAtStart = true;
    isMatched = true;
  }
  return isMatched ? 1 : -1;
}

void Edge::SetStop(ZIMVertex* iVertex, ZIMFace*) { SetStop(iVertex); }

int Edge::isStop(ZIMVertex* iVertex) const {
  const bool atStart = iVertex && getStartVertex() == iVertex;
  const bool atEnd = iVertex && getEndVertex() == iVertex;
  // The closed chain comes first; otherwise the start flag alone would answer. With the start
  // flagged and the end free this gives 0.
  if (atStart && atEnd) return _StopAtStart && _StopAtEnd ? 1 : 0;
  if (atStart) return _StopAtStart ? 1 : 0;
  if (atEnd) return _StopAtEnd ? 1 : 0;
  return -1;
}

// ---- Null state ----------------------------------------------------------------------------------------------------

void Edge::SetNull() {
  _IsNull = true;
  // Only this super edge's own lists are emptied; others that name it as predecessor or container
  // keep it.
  _Predecessors.RemoveAll();
  _ContainedIn.RemoveAll();
  _StopAtStart = _StopAtEnd = false;
  _GroupId = ZIMGiveUniqueAttributeKey();
  _Radius = 0.;
}

// ---- The chain -----------------------------------------------------------------------------------------------------

const ZIMListPtrZIMEdge* Edge::getListOfEdge() const {
  ZIM_RETURN_IF_NULL(_PropagationEdge, nullptr);
  // The address of the list GetEdges refers to, not a copy: do not hold it across Init or the
  // first SetRibbon, which replace the propagation edge.
  return _IsNull ? nullptr : &_PropagationEdge->GetEdges();
}

// Does not look at _IsNull, unlike getListOfEdge: an absorbed super edge still answers its faces.
const ZIMListPtrZIMFace* Edge::getListOfFace1() const {
  ZIM_RETURN_IF_NULL(_PropagationEdge, nullptr);
  return &_PropagationEdge->GetSideOneFaces();
}

const ZIMListPtrZIMFace* Edge::getListOfFace2() const {
  ZIM_RETURN_IF_NULL(_PropagationEdge, nullptr);
  return &_PropagationEdge->GetSideTwoFaces();
}

const ZIMRawCollint* Edge::getListOfOrientation() const {
  ZIM_RETURN_IF_NULL(_PropagationEdge, nullptr);
  return &_PropagationEdge->GetOrientations();
}

ZIMVertex* Edge::getStartVertex() const {
  ZIM_RETURN_IF_NULL(_PropagationEdge, nullptr);
  return _PropagationEdge->GetStartVertex();
}

ZIMVertex* Edge::getEndVertex() const {
  ZIM_RETURN_IF_NULL(_PropagationEdge, nullptr);
  return _PropagationEdge->GetEndVertex();
}

ZIMBody* Edge::getBody() const {
  ZIM_RETURN_IF_NULL(_PropagationEdge, nullptr);
  return _PropagationEdge->GetBody();
}

ZIMShell* Edge::getShell() const {
  ZIM_RETURN_IF_NULL(_PropagationEdge, nullptr);
  return _PropagationEdge->GetShell();
}

ZIMTopSharpness Edge::GetSharpness() const {
  ZIM_RETURN_IF_NULL(_PropagationEdge, ZIMTopSharpness{});
  return _PropagationEdge->GetSharpness();
}

bool Edge::AddEdge(ZIMEdge* iEdge) {
  ZIM_RETURN_IF_NULL(_PropagationEdge, false);
  return _PropagationEdge->AddEdge(iEdge);
}

void Edge::Remove(ZIMEdge* iEdge) {
  ZIM_RETURN_IF_NULL(_PropagationEdge);
  _PropagationEdge->RemoveEdge(iEdge);
  // SetRibbon duplicates the first chain, so the removal above does not reach the ribbon's own
  // one. With several ribbons their chains stay untouched.
  if (_Ribbons.Size() != 1) return;
  ZIMTopPropagationEdge* ribbonChain = _Ribbons.First() ? _Ribbons.First()->GetSA() : nullptr;
  ZIM_RETURN_IF_NULL(ribbonChain);
  ribbonChain->RemoveEdge(iEdge);
}

std::unique_ptr<ZIMListPtrZIMFace> Edge::getListOfNonAdjFace1() const { return GetNonAdjacentFaces(getListOfFace1()); }

std::unique_ptr<ZIMListPtrZIMFace> Edge::getListOfNonAdjFace2() const { return GetNonAdjacentFaces(getListOfFace2()); }

std::unique_ptr<ZIMListPtrZIMFace> Edge::GetNonAdjacentFaces(const ZIMListPtrZIMFace* iSideFaces) const {
  auto faces = std::make_unique<ZIMListPtrZIMFace>();
  // Without side faces the caller still gets a list, an empty one.
  ZIM_RETURN_IF_NULL(iSideFaces, faces);
  // The next ring of faces across smooth edges; an error frees the list on its way out.
  *faces = GetRingAcrossSmoothEdges(getBody(), *iSideFaces);
  return faces;
}

// ---- Flags of the single ribbon ------------------------------------------------------------------------------------

bool Edge::IsInversed() const {
  if (_Ribbons.Size() != 1) return false;
  ZIM_RETURN_IF_NULL(_Ribbons.First(), false);
  return _Ribbons.First()->IsInversed();
}

void Edge::SetInversed() {
  if (_Ribbons.Size() != 1) return;
  ZIM_RETURN_IF_NULL(_Ribbons.First());
  _Ribbons.First()->SetInversion();
}

bool Edge::IsSortedWithCommonFace() const {
  if (_Ribbons.Size() != 1) return false;
  ZIM_RETURN_IF_NULL(_Ribbons.First(), false);
  return _Ribbons.First()->IsSortedWithCommonFace();
}

// Sets the flag on the ribbon itself, where the query above reads it; this class has no call that
// lowers it.
void Edge::SetIsSortedWithCommonFace() {
  if (_Ribbons.Size() != 1) return;
  ZIM_RETURN_IF_NULL(_Ribbons.First());
  _Ribbons.First()->SetIsSortedWithCommonFace(true);
}
