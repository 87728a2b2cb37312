// The corner of a vertex blend: its blend edges, its contacts, the chain of links that bounds it and their tracks.

#include "fillet/vertex_blend/ZIMBlendSmoothCorner.h"

#include <algorithm>
#include <vector>

#include "base/faults.h"
#include "fillet/vertex_blend/ZIMBlendSmoothEdge.h"
#include "fillet/vertex_blend/ZIMBlendSmoothIntersect.h"
#include "fillet/vertex_blend/ZIMBlendSmoothIntersectionContact.h"
#include "fillet/vertex_blend/ZIMBlendSmoothLink.h"
#include "fillet/vertex_blend/ZIMBlendSmoothSetbackManager.h"
#include "fillet/vertex_blend/ZIMBlendSmoothTransversalLink.h"
#include "fillet/vertex_blend/ZIMBlendSmoothTwinLink.h"
#include "fillet/vertex_blend/ZIMBlendSmoothVertexOnEdgeContact.h"
#include "fillet/vertex_blend/ZIMBlendVertex.h"
#include "fillet/vertex_blend/vertex_blend_checks.h"
#include "frame/ZIMBlendTopOp.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertexIterator.h"

namespace {

/// The side of a blend edge facing its successor, and that of the successor facing it.
int SideTowardsNext(const ZIMBlendSmoothEdge& iEdge) {
  return iEdge.GetConvexity() != kConcaveEdge ? ZIMBlendSmoothEdge::kFirstSide : ZIMBlendSmoothEdge::kSecondSide;
}
int SideTowardsPrevious(const ZIMBlendSmoothEdge& iEdge) {
  return iEdge.GetConvexity() == kConcaveEdge ? ZIMBlendSmoothEdge::kFirstSide : ZIMBlendSmoothEdge::kSecondSide;
}

/// The vertex of the edge at the end that the orientation leaves from.
ZIMVertex* VertexAt(const ZIMEdge& iEdge, int iOrientation) {
  return iOrientation == 1 ? iEdge.GetStartVertex() : iEdge.GetEndVertex();
}

/// The start edge of each blend edge, in their order, and the vertex they all leave from. False when one has no start
/// edge or when they leave from different vertices; a blend edge that is null is reported.
bool GatherStartEdges(const std::vector<std::unique_ptr<ZIMBlendSmoothEdge>>& iBlendEdges,
                      std::vector<ZIMEdge*>& oStartEdges, ZIMVertex*& oCommon) {
  for (const auto& blendEdge : iBlendEdges) {
    ZIM_RETURN_IF_NULL(blendEdge, false);
    int orientation = 0;
    ZIMEdge* startEdge = blendEdge->RetrieveStartEdge(orientation);
    if (!startEdge) return false;
    if (!IsADirection(orientation)) ThrowInconsistent();
    ZIMVertex* vertex = VertexAt(*startEdge, orientation);
    if (oCommon && vertex != oCommon) return false;
    oCommon = vertex;
    oStartEdges.push_back(startEdge);
  }
  return true;
}

/// The face of the support shell at the first start edge from which the turn round the vertex meets the blend edges in
/// their order: the one whose side along the edge is against the first blend edge's orientation. Null, reported, when
/// a user of the edge is no face or none is that one; two of them throw.
ZIMFace* FindStartFace(ZIMEdge* iStartEdge, int iFirstOrientation, ZIMBody* iBody, ZIMShell* iSupportShell) {
  ZIMFace* startFace = nullptr;
  for (const ZIMCellIterator::Entry& user : iStartEdge->GetUsers(iBody)) {
    ZIMFace* face = ZIMCast<ZIMFace>(user.cell);
    ZIM_RETURN_IF_NULL(face, nullptr);
    if (iSupportShell->GetCellOrientation(face) * user.side != -iFirstOrientation) continue;
    if (startFace) ThrowInconsistent();
    startFace = face;
  }
  ZIM_RETURN_IF_NULL(startFace, nullptr);
  return startFace;
}

/// The positions of the start edges in the order in which the turn meets them, the first one first.
std::vector<int> FindRadialOrder(ZIMVertexIterator& ioTurn, const std::vector<ZIMEdge*>& iStartEdges) {
  std::vector<int> order{0};
  std::vector<bool> placed(iStartEdges.size(), false);
  placed[0] = true;
  while (ZIMCell* cell = ioTurn.Next()) {
    for (std::size_t index = 0; index < iStartEdges.size(); ++index) {
      if (placed[index] || iStartEdges[index] != cell) continue;
      placed[index] = true;
      order.push_back(static_cast<int>(index));
      break;
    }
  }
  return order;
}

}  // namespace

ZIMBlendSmoothCorner::ZIMBlendSmoothCorner(ZIMBlendSmoothIntersect* iDriver) : _Driver(iDriver) {}

ZIMBlendSmoothCorner::~ZIMBlendSmoothCorner() {
  _Boundary.RemoveAll();
  _BlendEdges.clear();
  _Links.clear();
  _SetbackManager.reset();
}

// ---- Set-up

void ZIMBlendSmoothCorner::SetBlendVertex(ZIMBlendVertex* iVertex) {
  _BlendVertex = iVertex;
  _Vertex = iVertex ? iVertex->RetrieveCommonVertex(nullptr, nullptr) : nullptr;
}

void ZIMBlendSmoothCorner::SetSetbackManager(std::unique_ptr<ZIMBlendSmoothSetbackManager> iManager) {
  _SetbackManager = std::move(iManager);
}

ZIMBlendVertex* ZIMBlendSmoothCorner::GetBlendVertex() const { return Present(_BlendVertex); }

ZIMBlendSmoothIntersect* ZIMBlendSmoothCorner::GetSmoothIntersect() const { return Present(_Driver); }

ZIMBlendSmoothSetbackManager* ZIMBlendSmoothCorner::GetSetbackManager() const { return Present(_SetbackManager.get()); }

ZIMBlendSmoothEdge* ZIMBlendSmoothCorner::AddCompleteSpec(ZIMEdge* iEdge, int iDirection, int iUnused) {
  if (!iEdge) ThrowInconsistent();
  auto blendEdge = std::make_unique<ZIMBlendSmoothEdge>(_Driver, this);
  blendEdge->Set(iEdge, iDirection, iUnused);
  _BlendEdges.push_back(std::move(blendEdge));
  return _BlendEdges.back().get();
}

ZIMBlendSmoothEdge* ZIMBlendSmoothCorner::AddSpec(ZIMEdge* iEdge, ZIMVertex* iVertex, int iUnused) {
  if (!iEdge || !iVertex) ThrowInconsistent();
  const int direction = iVertex == iEdge->GetEndVertex() ? -1 : iVertex == iEdge->GetStartVertex() ? 1 : 0;
  return AddCompleteSpec(iEdge, direction, iUnused);
}

// ---- Blend edges and links

ZIMBlendSmoothEdge* ZIMBlendSmoothCorner::GetBlendEdge(int iIndex) const {
  if (iIndex < 1 || iIndex > GetBlendEdgeNumber()) ThrowInconsistent();
  return _BlendEdges[iIndex - 1].get();
}

ZIMBlendSmoothLink* ZIMBlendSmoothCorner::AddSmoothLink(std::unique_ptr<ZIMBlendSmoothLink> iLink) {
  ZIM_RETURN_IF_NULL(iLink, nullptr);
  iLink->SetMasterOperator(this);
  _Links.push_back(std::move(iLink));
  return _Links.back().get();
}

ZIMBlendSmoothLink* ZIMBlendSmoothCorner::GetSmoothLink(int iIndex) const {
  if (iIndex < 1 || iIndex > GetSmoothLinkNumber()) ThrowInconsistent();
  return _Links[iIndex - 1].get();
}

void ZIMBlendSmoothCorner::TwinLinkNotification(ZIMBlendSmoothIntersectionContact* iFirst,
                                                ZIMBlendSmoothIntersectionContact* iSecond) {
  for (const auto& link : _Links)
    if (link && link->AreLinked(iFirst, iSecond)) return;
  AddSmoothLink(std::make_unique<ZIMBlendSmoothTwinLink>(this, iFirst, iSecond));
}

// ---- Radial order

bool ZIMBlendSmoothCorner::SortEdges() {
  if (_BlendEdges.empty()) return false;
  ZIMBody* body = GetSmoothIntersect()->GetCreationBody();

  std::vector<ZIMEdge*> startEdges;
  ZIMVertex* common = nullptr;
  if (!GatherStartEdges(_BlendEdges, startEdges, common)) return false;
  int firstOrientation = 0;
  _BlendEdges.front()->RetrieveStartEdge(firstOrientation);

  ZIMShell* supportShell = GetSmoothIntersect()->GetSupportShell();
  ZIM_RETURN_IF_NULL(supportShell, false);
  ZIMFace* startFace = FindStartFace(startEdges.front(), firstOrientation, body, supportShell);
  if (!startFace) return false;

  ZIMBlendTopOp* blendTopOp = GetSmoothIntersect()->GetBlendTopOp();
  ZIM_RETURN_IF_NULL(blendTopOp, false);
  const std::unique_ptr<ZIMVertexIterator> turn =
      CreateRadialIterator(common, body, ZIMTopData(blendTopOp->GetSoftwareConfiguration()));
  ZIM_RETURN_IF_NULL(turn, false);
  turn->StartAt(startEdges.front(), startFace);

  const std::vector<int> order = FindRadialOrder(*turn, startEdges);
  if (order.size() != _BlendEdges.size()) ThrowInconsistent();

  std::vector<std::unique_ptr<ZIMBlendSmoothEdge>> sorted;
  for (int index : order) sorted.push_back(std::move(_BlendEdges[index]));
  _BlendEdges = std::move(sorted);
  return true;
}

// ---- Contacts and links

void ZIMBlendSmoothCorner::BuildIntersectionContacts() {
  const int count = GetBlendEdgeNumber();
  if (count == 0) ThrowInconsistent();
  ZIMBlendSmoothSetbackManager* manager = GetSetbackManager();

  for (int index = 1; index <= count; ++index) {
    ZIMBlendSmoothEdge* edge = _BlendEdges[index - 1].get();
    ZIMBlendSmoothEdge* next = _BlendEdges[index % count].get();
    ZIM_RETURN_IF_NULL(edge && next);
    const int side = SideTowardsNext(*edge);
    const int nextSide = SideTowardsPrevious(*next);
    // A setback link closes the pair; without one the two fillet ribbons are intersected.
    if (!manager->TryToBuildLink(edge, side, next, nextSide)) edge->IntersectWith(next, side, nextSide);
  }
  for (const auto& blendEdge : _BlendEdges) {
    ZIM_RETURN_IF_NULL(blendEdge);
    blendEdge->UpdateIntersectionContacts();
  }
}

void ZIMBlendSmoothCorner::BuildLinks() {
  if (GetBlendEdgeNumber() == 2) _BlendEdges[0]->TryMagicLink(_BlendEdges[1].get());

  for (const auto& blendEdge : _BlendEdges) {
    ZIM_RETURN_IF_NULL(blendEdge);
    blendEdge->BuildTransversalLink();
    std::unique_ptr<ZIMBlendSmoothTransversalLink> link = blendEdge->ReleaseTransversalLink();
    ZIM_RETURN_IF_NULL(link);
    AddSmoothLink(std::move(link));
  }

  // The boundary runs from the last blend edge's transversal link, from contact to contact, back to it.
  _Boundary.RemoveAll();
  ZIMBlendSmoothLink* first = Present(_BlendEdges.back()->RetrieveTransversalLink());
  first->SetMasterOperator(this);
  _Boundary.Append(first);
  ZIMBlendSmoothContact* contact = first->GetFirstContact();
  ZIMBlendSmoothContact* const stop = first->GetSecondContact();
  while (contact != stop) {
    ZIMBlendSmoothLink* last = _Boundary.Last();
    ZIMBlendSmoothLink* next = nullptr;
    for (const auto& link : _Links) {
      if (link->IsLinkingSameContacts(last) || !link->IsExtremity(contact)) continue;
      next = link.get();
      break;
    }
    if (!next) ThrowInconsistent();
    _Boundary.Append(next);
    if (_Boundary.Size() > GetSmoothLinkNumber()) ThrowInconsistent();
    contact = next->GetNextContact(contact);
  }
  if (_Boundary.Size() < 3) ThrowInconsistent();

  // Each boundary link meets its successor and its predecessor at the contact they share.
  const int size = _Boundary.Size();
  for (int index = 1; index <= size; ++index) {
    ZIMBlendSmoothLink* link = _Boundary[index];
    ZIMBlendSmoothLink* next = Present(_Boundary[index % size + 1]);
    ZIMBlendSmoothLink* previous = Present(_Boundary[(index + size - 2) % size + 1]);
    link->SetLinkee(link->GetCommonContact(next), next);
    link->SetLinkee(link->GetCommonContact(previous), previous);
  }
}

// ---- Tracks

int ZIMBlendSmoothCorner::BuildTracks() {
  if (_Boundary.IsEmpty()) ThrowInconsistent();

  // Links build in passes: one that waits for contacts from its neighbours is asked again, as long as what it misses
  // does not grow, until a pass changes nothing.
  std::vector<ZIMBlendSmoothLink*> waiting(_Boundary.begin(), _Boundary.end());
  std::vector<int> missing(waiting.size(), 0);
  bool hasFailed = false;
  for (bool progress = true; progress;) {
    progress = false;
    for (std::size_t index = 0; index < waiting.size(); ++index) {
      ZIMBlendSmoothLink* link = waiting[index];
      link->SetMasterOperator(this);
      int result = link->BuildTrack();
      if (result < 0 || (missing[index] != 0 && result > missing[index])) {
        waiting[index] = nullptr;
        SetCornerKO();
        hasFailed = true;
        result = -1;
      }
      if (result != missing[index] || (missing[index] == 0 && result == 0)) progress = true;
      missing[index] = result;
      if (result == 0) waiting[index] = nullptr;
    }
    std::size_t kept = 0;
    for (std::size_t index = 0; index < waiting.size(); ++index) {
      if (!waiting[index]) continue;
      waiting[kept] = waiting[index];
      missing[kept] = missing[index];
      ++kept;
    }
    waiting.resize(kept);
    missing.resize(kept);
  }
  return hasFailed || !waiting.empty() ? 0 : 1;
}

void ZIMBlendSmoothCorner::UnsetRlmRibDirection() {
  for (const auto& blendEdge : _BlendEdges) {
    ZIM_RETURN_IF_NULL(blendEdge);
    blendEdge->UnsetRlmRibDirection();
  }
}

void ZIMBlendSmoothCorner::CleanCuttings() {
  for (const auto& link : _Links)
    if (link) link->RemoveUselessCuttings(false);
}

// ---- Queries

void ZIMBlendSmoothCorner::GetVertexContactsOnRib(ZIMBlendSmoothIntersectedRib* iRib,
                                                  ZIMListPtrZIMBlendSmoothVertexContact& oContacts,
                                                  ZIMRawCollint& oDirections) {
  for (const auto& blendEdge : _BlendEdges) {
    ZIM_RETURN_IF_NULL(blendEdge);
    ZIMBlendSmoothTransversalLink* link = blendEdge->RetrieveTransversalLink();
    ZIM_RETURN_IF_NULL(link);
    for (ZIMBlendSmoothContact* end : {link->GetFirstContact(), link->GetSecondContact()}) {
      ZIMBlendSmoothVertexOnEdgeContact* generated = link->GetGeneratedVertexOnEdgeContact(end);
      ZIM_RETURN_IF_NULL(generated);
      if (generated->GetSmoothRib() != iRib) continue;
      oContacts.Append(generated);
      oDirections.Append(generated->GetDirection());
    }
  }
}

double ZIMBlendSmoothCorner::GetMinRadius() const {
  if (_BlendEdges.empty()) ThrowInconsistent();
  double radius = Present(_BlendEdges.front().get())->GetMinRadius();
  for (const auto& blendEdge : _BlendEdges) radius = std::min(radius, Present(blendEdge.get())->GetMinRadius());
  return radius;
}
