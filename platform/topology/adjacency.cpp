#include "topology/adjacency.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "base/ZIMInlineVector.h"
#include "geometry/ZIMEdgeCurve.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexBoxes.h"
#include "topology/cell_users.h"
#include "topology/frozen_answers.h"
#include "topology/sharpness.h"

namespace {

using Entry = ZIMCellIterator::Entry;
using CellSet = std::unordered_set<const ZIMCell*>;

ZIMEdge* EdgeOf(const ZIMCellUse* iUse) { return static_cast<ZIMEdge*>(iUse->cell); }

bool AreInOneShell(const ZIMFace* iFace, const ZIMCell* iOther, const ZIMBody* iBody) {
  return std::ranges::any_of(iFace->GetUses(), [&](const ZIMCellUse* use) {
    return use->domain->Owns(iOther) && use->domain->IsInBody(iBody);
  });
}

/// The cell's box, the boxes of an edge's or a face's vertices read from those that the walk has met.
ZIMMathBox GetBoxMeeting(const ZIMCell* iCell, ZIMVertexBoxes& ioMet) {
  if (const auto* edge = ZIMCast<ZIMEdge>(iCell)) return edge->GetBoundingBox(ioMet);
  if (const auto* face = ZIMCast<ZIMFace>(iCell)) return face->GetBoundingBox(ioMet);
  return iCell->GetBoundingBox();
}

bool IsSmoothBetween(const ZIMEdge* iEdge, const ZIMFace* iFace, const ZIMCell* iOther) {
  return IsSmoothAlongEdge(iEdge, iFace, static_cast<const ZIMFace*>(iOther));
}

/// Each edge of the face's loops, in the order of GetEdges; one that a loop holds twice comes twice.
template <class Visit>
void ForEachLoopEdge(const ZIMFace* iFace, const Visit& iVisit) {
  for (const ZIMDomain* loop : iFace->GetBoundingDomains()) {
    for (int position = 1; position <= loop->GetNbCells(); ++position) {
      if (ZIMEdge* edge = ZIMCast<ZIMEdge>(loop->GetUse(position).cell)) iVisit(edge);
    }
  }
}

/// The first face of the domain other than iFace that the edge bounds.
ZIMFace* FindAdjFaceInDomain(const ZIMEdge* iEdge, const ZIMFace* iFace, const ZIMDomain* iDomain) {
  for (const ZIMCellUse* use : iEdge->GetUses()) {
    for (ZIMCell* face : use->domain->GetBoundedCells()) {
      if (face != iFace && iDomain->Contains(face)) return static_cast<ZIMFace*>(face);
    }
  }
  return nullptr;
}

/// The first other user of an edge in a shell of the face, or else the first other user. A lone other user is the
/// answer whatever its shell: the shells are asked once a second one comes.
class NeighbourChoice {
 public:
  NeighbourChoice(const ZIMFace* iFace, const ZIMBody* iBody) : _Face(iFace), _Body(iBody) {}

  void Take(ZIMCell* iUser) {
    if (!_First) {
      _First = iUser;
      return;
    }
    if (!_Face || _FirstInShell) return;
    if (!std::exchange(_IsShellAsked, true) && AreInOneShell(_Face, _First, _Body)) {
      _FirstInShell = _First;
      return;
    }
    if (AreInOneShell(_Face, iUser, _Body)) _FirstInShell = iUser;
  }

  ZIMFace* GetChoice() const { return static_cast<ZIMFace*>(_FirstInShell ? _FirstInShell : _First); }

 private:
  const ZIMFace* _Face;
  const ZIMBody* _Body;
  ZIMCell* _First = nullptr;
  ZIMCell* _FirstInShell = nullptr;
  bool _IsShellAsked = false;
};

/// The face across the edge from iFace among the edge's users in the body.
ZIMFace* FindAdjFaceInBody(const ZIMEdge* iEdge, const ZIMFace* iFace, const ZIMBody* iBody) {
  NeighbourChoice choice(iFace, iBody);
  // The users as VisitUsers gives them; whether the face itself is in the body counts only when no other user is.
  // The face's side along the edge is met as IsOnBoundaryOf meets it: twice met, it is on both.
  bool isUsed = false, isFaceUser = false;
  short faceSide = 0;
  for (const ZIMCellUse* use : iEdge->GetUses()) {
    for (ZIMCell* user : use->domain->GetBoundedCells()) {
      if (user == iFace) {
        isFaceUser = true;
        faceSide = faceSide == 0 ? use->orientation : kSideUnknown;
      } else if (user->IsInBody(iBody)) {
        isUsed = true;
        choice.Take(user);
      }
    }
  }
  if (faceSide == kSideUnknown && !iFace->IsRemoved()) return const_cast<ZIMFace*>(iFace);
  if (!isUsed && !(isFaceUser && iFace->IsInBody(iBody)) && iEdge->IsFreeIn(iBody)) {
    for (const Entry& user : iEdge->GetUsers(iBody)) {
      if (user.cell != iFace) choice.Take(user.cell);
    }
  }
  return choice.GetChoice();
}

/// The uses of a face that arrive at a vertex, or leave it: mostly one or two a loop.
using UsesAtVertex = ZIMInlineVector<const ZIMCellUse*, 4>;

/// Puts the uses in the order of their positions, those of one position in the order they came in: a stable sort
/// that needs no buffer for the few uses there are.
void SortByPosition(UsesAtVertex& ioUses) {
  for (std::size_t next = 1; next < ioUses.size(); ++next) {
    const ZIMCellUse* use = ioUses[next];
    std::size_t place = next;
    for (; place > 0 && ioUses[place - 1]->position > use->position; --place) ioUses[place] = ioUses[place - 1];
    ioUses[place] = use;
  }
}

/// The uses of the face's loops that arrive at the vertex, and those that leave it.
struct CornerUses {
  UsesAtVertex arriving, leaving;
};

/// Those of a removed face from its loops, in their order; those of a live one from the vertex's edges.
CornerUses FindUsesAtCorner(const ZIMVertex* iVertex, const ZIMFace* iFace) {
  CornerUses uses;
  const auto sort = [&](const ZIMCellUse* use) {
    if (GetArrivalVertex(*use) == iVertex) uses.arriving.push_back(use);
    if (GetDepartureVertex(*use) == iVertex) uses.leaving.push_back(use);
  };
  if (iFace->IsRemoved()) {
    for (const ZIMDomain* loop : iFace->GetBoundingDomains()) {
      for (int position = 1; position <= loop->GetNbCells(); ++position) sort(&loop->GetUse(position));
    }
    return uses;
  }
  for (const ZIMEdge* edge : iVertex->GetAllEdges()) {
    for (const ZIMCellUse* use : edge->GetUses()) {
      if (std::ranges::count(use->domain->GetBoundedCells(), iFace) > 0) sort(use);
    }
  }
  return uses;
}

template <class List>
CellSet AsSet(const List* iCells) {
  return iCells ? CellSet(iCells->begin(), iCells->end()) : CellSet();
}

/// Whether the edge's box is not empty, told without working the box out where the edge has a curve with limits: the
/// box holds the curve's box over the edge's limits, or over the curve's where those are empty, and a curve's box over
/// limits that are not empty is not empty.
bool HasBox(const ZIMEdge& iEdge) {
  const ZIMEdgeCurve* curve = iEdge.GetCurve();
  if (curve && (!iEdge.GetLimits().IsEmpty() || !curve->GetLimits().IsEmpty())) return true;
  return !iEdge.GetBoundingBox().IsEmpty();
}

}  // namespace

// Upwards

short GetSideFaceVsShell(const ZIMDomain* iShell, const ZIMFace* iFace) {
  short side = kSideUnknown;
  if (iShell) iShell->Owns(iFace, &side);
  return side;
}

void GetBorderEdgesOnVertex(const ZIMVertex* iVertex, const ZIMBody* iBody, ZIMListPtrZIMEdge& oEdges) {
  if (!iVertex) return;
  VisitUsers(iVertex, iBody, [&](const Entry& user) { oEdges.AppendIfAbsent(static_cast<ZIMEdge*>(user.cell)); });
}

ZIMFace* GetAdjFace(const ZIMEdge* iEdge, const ZIMFace* iFace, const ZIMBody* iBody, const ZIMDomain* iDomain) {
  if (!iEdge) return nullptr;
  // A face that the edge bounds on both sides is its own neighbour; a live one is told so by the walk of the body.
  if (iDomain || (iFace && iFace->IsRemoved())) {
    short side = 0;
    if (iEdge->IsOnBoundaryOf(iFace, &side) && side == kSideUnknown) return const_cast<ZIMFace*>(iFace);
  }
  return iDomain ? FindAdjFaceInDomain(iEdge, iFace, iDomain) : FindAdjFaceInBody(iEdge, iFace, iBody);
}

bool IsFreeBorderEdge(const ZIMBody* iBody, const ZIMEdge* iEdge, int& oNbFaces, int& oNbCuttings) {
  if (!iEdge) return false;
  oNbFaces = 0;
  VisitUsers(iEdge, iBody, [&](const Entry&) { ++oNbFaces; });
  oNbCuttings = static_cast<int>(std::ranges::count_if(iEdge->GetGuestCuttings(), &ZIMCutting::IsActive));
  return oNbFaces == 1;
}

// Within a face

ZIMFaceCorners GetCorners(const ZIMVertex* iVertex, const ZIMFace* iFace) {
  ZIMFaceCorners corners;
  if (!iVertex || !iFace) return corners;
  auto [arriving, leaving] = FindUsesAtCorner(iVertex, iFace);
  SortByPosition(arriving);
  for (const ZIMCellUse* use : arriving) {
    const ZIMCellUse* next = &static_cast<const ZIMLoop*>(use->domain)->GetAdjacentUse(*use, 1);
    // A loop that is not yet in travel order still has its corner.
    auto partner = std::ranges::find(leaving, next);
    if (partner == leaving.end()) partner = std::ranges::find(leaving, use->domain, &ZIMCellUse::domain);
    if (partner == leaving.end()) continue;
    corners.push_back({use, *partner});
    leaving.erase(partner);
  }
  return corners;
}

void GetBnddEdgesOnFaceAndLoop(const ZIMVertex* iVertex, const ZIMFace* iFace, const ZIMDomain* iLoop, short iDirection,
                               ZIMListPtrZIMEdge& oEdges) {
  for (const ZIMFaceCorner& corner : GetCorners(iVertex, iFace)) {
    if (iLoop && corner.arriving->domain != iLoop) continue;
    if (iDirection != 1) oEdges.AppendIfAbsent(EdgeOf(corner.arriving));
    if (iDirection != -1) oEdges.AppendIfAbsent(EdgeOf(corner.leaving));
  }
}

ZIMEdge* GetAdjEdge(const ZIMEdge* iEdge, const ZIMVertex* iVertex, const ZIMFace* iFace) {
  for (const ZIMFaceCorner& corner : GetCorners(iVertex, iFace)) {
    if (corner.arriving->cell == iEdge) return EdgeOf(corner.leaving);
    if (corner.leaving->cell == iEdge) return EdgeOf(corner.arriving);
  }
  return nullptr;
}

ZIMVertex* GetBrdrVertexOnFace(const ZIMEdge* iEdge, const ZIMFace* iFace, short iDirection, ZIMLoop** oLoop) {
  const ZIMCellUse* use = iEdge ? iEdge->GetUseOnFace(iFace) : nullptr;
  if (!use) return nullptr;
  if (oLoop) *oLoop = static_cast<ZIMLoop*>(use->domain);
  return iDirection < 0 ? GetDepartureVertex(*use) : GetArrivalVertex(*use);
}

void GetPseudoLoop(const ZIMFace* iFace, ZIMListPtrZIMEdge& oEdges, ZIMRawCollint* oLoopNumbers, int* oNbLoops,
                   ZIMRawCollint* oSides) {
  if (!iFace) return;
  for (int number = 1; number <= iFace->GetNbLoops(); ++number) {
    const ZIMLoop* loop = iFace->GetLoop(number);
    for (int position = 1; position <= loop->GetNbCells(); ++position) {
      short side = 0;
      oEdges.Append(loop->GetEdge(position, &side));
      if (oLoopNumbers) oLoopNumbers->Append(number);
      if (oSides) oSides->Append(side);
    }
  }
  if (oNbLoops) *oNbLoops = iFace->GetNbLoops();
}

ZIMEdge* GetNextInPseudoLoop(const ZIMEdge* iEdge, const ZIMListPtrZIMEdge& iEdges, const ZIMRawCollint& iLoopNumbers,
                             int, short iDirection) {
  const int position = iEdges.Locate(iEdge);
  if (position == 0 || iLoopNumbers.Size() != iEdges.Size()) return nullptr;
  int first = position, last = position;
  while (first > 1 && iLoopNumbers[first - 1] == iLoopNumbers[position]) --first;
  while (last < iEdges.Size() && iLoopNumbers[last + 1] == iLoopNumbers[position]) ++last;
  if (iDirection < 0) return iEdges[position == first ? last : position - 1];
  return iEdges[position == last ? first : position + 1];
}

// Between cells

ZIMVertex* GetSharedVertex(const ZIMEdge* iEdge1, const ZIMEdge* iEdge2, short iSide) {
  if (!iEdge1) return nullptr;
  const short preferred = iSide == kSideEnd ? kSideEnd : kSideStart;
  for (const short side : {preferred, static_cast<short>(-preferred)}) {
    ZIMVertex* vertex = iEdge1->GetVertex(side);
    if (vertex && vertex->IsOnBoundaryOf(iEdge2)) return vertex;
  }
  return nullptr;
}

ZIMVertex* GetOtherVertex(const ZIMEdge* iEdge, const ZIMVertex* iVertex) {
  if (!iEdge || !iVertex) return nullptr;
  if (iEdge->GetStartVertex() == iVertex) return iEdge->GetEndVertex();
  return iEdge->GetEndVertex() == iVertex ? iEdge->GetStartVertex() : nullptr;
}

bool IsSharingTopology(const ZIMFace* iFace1, const ZIMFace* iFace2) {
  if (!iFace1 || !iFace2) return false;
  if (iFace1->GetNbLoops() > iFace2->GetNbLoops()) std::swap(iFace1, iFace2);
  // A live face is reached from the uses of each edge that bounds it; a removed one is searched from above.
  const bool readsUsers = !iFace2->IsRemoved();
  const auto isShared = [&](const ZIMCell* iCell) {
    if (!iCell || !readsUsers) return iCell && iCell->IsOnBoundaryOf(iFace2);
    return std::ranges::any_of(iCell->GetUses(), [&](const ZIMCellUse* iUse) {
      return std::ranges::find(iUse->domain->GetBoundedCells(), iFace2) != iUse->domain->GetBoundedCells().end();
    });
  };
  // The uses of the loops are read in place. The edges are asked first: a vertex is asked through every edge that
  // meets there. A vertex of the edge before in the loop has been asked already.
  const auto isEdgeShared = [&](const ZIMDomain* iLoop) {
    for (int position = 1; position <= iLoop->GetNbCells(); ++position)
      if (isShared(iLoop->GetUse(position).cell)) return true;
    return false;
  };
  // Once no edge of the first face bounds the second, a vertex of it bounds the second through another of its edges:
  // those of the loop that meet there are passed by.
  const auto isSharedBeside = [&](const ZIMVertex* iVertex, const ZIMEdge* iEdge, const ZIMEdge* iBefore) {
    if (!readsUsers) return iVertex->IsOnBoundaryOf(iFace2);
    for (const ZIMEdge* other : iVertex->GetAllEdges()) {
      const bool endsHere = other->HasVertex(iVertex);
      if (other != iEdge && other != iBefore && endsHere && isShared(other)) return true;
    }
    return false;
  };
  const auto isVertexShared = [&](const ZIMDomain* iLoop) {
    const ZIMEdge* before = nullptr;
    for (int position = 1; position <= iLoop->GetNbCells(); ++position) {
      const ZIMEdge* edge = static_cast<const ZIMEdge*>(iLoop->GetUse(position).cell);
      for (const ZIMVertex* vertex : {edge->GetStartVertex(), edge->GetEndVertex()}) {
        const bool isAsked = before && (vertex == before->GetStartVertex() || vertex == before->GetEndVertex());
        if (!isAsked && vertex && isSharedBeside(vertex, edge, before)) return true;
      }
      before = edge;
    }
    return false;
  };
  const auto& loops = iFace1->GetBoundingDomains();
  return std::ranges::any_of(loops, isEdgeShared) || std::ranges::any_of(loops, isVertexShared);
}

short GetRelativeEdgeOrientation(const ZIMEdge* iGuest, const ZIMEdge* iHost) {
  if (!iGuest || !iHost) return kSideUnknown;
  for (const auto& [guest, host] : {std::pair(iGuest, iHost), std::pair(iHost, iGuest)}) {
    for (const ZIMCutting* record : guest->GetGuestCuttings()) {
      if (record->GetHost() == host) return record->GetDirection();
    }
  }
  if (!iGuest->GetCurve() || !iHost->GetCurve()) return kSideUnknown;
  const int orientation =
      iGuest->GetCurve()->GetOrientation(iHost->GetCurve()) * iGuest->GetOrientation() * iHost->GetOrientation();
  return orientation == 0 ? kSideUnknown : static_cast<short>(orientation);
}

bool CheckCellBoxesIntersection(const ZIMCell* iCell1, const ZIMCell* iCell2, double iTolerance) {
  ZIMVertexBoxes met;
  return CheckCellBoxesIntersection(iCell1, iCell2, iTolerance, met);
}

bool CheckCellBoxesIntersection(const ZIMCell* iCell1, const ZIMCell* iCell2, double iTolerance,
                                ZIMVertexBoxes& ioMet) {
  if (!iCell1 || !iCell2) return false;
  if (iTolerance >= 0) {
    const auto* face1 = ZIMCast<ZIMFace>(iCell1);
    const auto* face2 = ZIMCast<ZIMFace>(iCell2);
    if (face1 && face2 && HaveBoxedEdgeInCommon(face1, face2)) return true;
  }
  const ZIMMathBox box1 = GetBoxMeeting(iCell1, ioMet), box2 = GetBoxMeeting(iCell2, ioMet);
  return box1.IsEmpty() || box2.IsEmpty() || box1.IsIntersecting(box2, iTolerance);
}

bool HaveBoxedEdgeInCommon(const ZIMFace* iFace1, const ZIMFace* iFace2) {
  if (!iFace1 || !iFace2) return false;
  const auto& loops1 = iFace1->GetBoundingDomains();
  const auto& loops2 = iFace2->GetBoundingDomains();
  // The face with fewer loops is walked; the other's loops are only looked up.
  const bool isFirstWalked = loops1.size() <= loops2.size();
  const auto& walked = isFirstWalked ? loops1 : loops2;
  const auto& other = isFirstWalked ? loops2 : loops1;
  for (const ZIMDomain* loop : walked) {
    for (int position = 1; position <= loop->GetNbCells(); ++position) {
      const auto* edge = static_cast<const ZIMEdge*>(loop->GetUse(position).cell);
      if (!edge) continue;
      const bool isShared = std::ranges::any_of(edge->GetUses(), [&](const ZIMCellUse* use) {
        return use->domain != loop && std::ranges::find(other, use->domain) != other.end();
      });
      if (isShared && HasBox(*edge)) return true;
    }
  }
  return false;
}

void GetAllAdjacentFaces(const ZIMSoftwareConfiguration*, const ZIMFace* iFace, const ZIMBody* iBody,
                         const ZIMDomain* iDomain, ZIMListPtrZIMFace& oFaces, int iMode) {
  if (!iFace) return;
  // An edge met twice only adds faces that are met already.
  ZIMListPtrZIMFace faces;
  ForEachLoopEdge(iFace, [&](const ZIMEdge* edge) {
    VisitUsers(edge, iBody, [&](const Entry& user) {
      if (user.cell == iFace || (iDomain && !iDomain->Contains(user.cell))) return;
      if (iMode == kAcrossSmoothEdges && !IsSmoothBetween(edge, iFace, user.cell)) return;
      faces.Append(static_cast<ZIMFace*>(user.cell));
    });
  });
  oFaces.AppendMissing(faces);
}

void GetAllAdjacentFaces(const ZIMSoftwareConfiguration*, const ZIMBody* iBody, const ZIMListPtrZIMCell& iLevel,
                         const std::vector<ZIMListPtrZIMCell>& iEarlierLevels, const ZIMListPtrZIMFace& iStoppingFaces,
                         ZIMListPtrZIMFace& oFaces, int iMode, ZIMListPtrZIMEdge* oKeepEdgesMet,
                         const ZIMListPtrZIMEdge* iKeepEdges, ZIMListPtrZIMEdge* oImplicitKeepEdges,
                         const ZIMListPtrZIMEdge* iForbiddenEdges) {
  ZIMListPtrZIMFace level;
  for (ZIMCell* cell : iLevel) {
    if (ZIMFace* face = ZIMCast<ZIMFace>(cell)) level.Append(face);
    if (!ZIMCast<ZIMEdge>(cell)) continue;
    VisitUsers(cell, iBody, [&](const Entry& user) { level.Append(static_cast<ZIMFace*>(user.cell)); });
  }
  level.RemoveDuplicates();

  CellSet excluded = AsSet(&level);
  excluded.insert(iStoppingFaces.begin(), iStoppingFaces.end());
  for (const ZIMListPtrZIMCell& earlier : iEarlierLevels) excluded.insert(earlier.begin(), earlier.end());
  const CellSet keepEdges = AsSet(iKeepEdges), forbiddenEdges = AsSet(iForbiddenEdges);

  // An edge met twice adds nothing new: the lists below keep each item once, in the order first met.
  ZIMListPtrZIMFace ring;
  for (const ZIMFace* face : level) {
    ForEachLoopEdge(face, [&](ZIMEdge* edge) {
      if (keepEdges.contains(edge) && oKeepEdgesMet) oKeepEdgesMet->AppendIfAbsent(edge);
      if (keepEdges.contains(edge) || forbiddenEdges.contains(edge)) return;
      VisitUsers(edge, iBody, [&](const Entry& user) {
        if (excluded.contains(user.cell)) return;
        if (iMode != kAcrossSmoothEdges || IsSmoothBetween(edge, face, user.cell)) {
          ring.Append(static_cast<ZIMFace*>(user.cell));
        } else if (oImplicitKeepEdges) {
          oImplicitKeepEdges->AppendIfAbsent(edge);
        }
      });
    });
  }
  oFaces.AppendMissing(ring);
}

namespace {

/// A ring across smooth edges worked out for frozen faces of a live frozen body.
struct KeptRing {
  const ZIMFace* first;
  const ZIMBody* body;
  ZIMListPtrZIMFace faces;
  ZIMListPtrZIMFace ring;
};
using KeptRings = ZIMFrozenAnswers<KeptRing, 256>;

ZIMListPtrZIMFace WorkOutRing(const ZIMBody* iBody, const ZIMListPtrZIMFace& iFaces) {
  const ZIMListPtrZIMCell level(iFaces);
  ZIMListPtrZIMFace ring;
  GetAllAdjacentFaces(nullptr, iBody, level, {level}, {}, ring, kAcrossSmoothEdges);
  return ring;
}

}  // namespace

ZIMListPtrZIMFace GetRingAcrossSmoothEdges(const ZIMBody* iBody, const ZIMListPtrZIMFace& iFaces) {
  if (!iBody || iBody->IsModifiable() || iBody->IsRemoved() || iFaces.IsEmpty() || !iFaces.First())
    return WorkOutRing(iBody, iFaces);
  // The smoothness of the edges reads the places of frozen objects.
  KeptRings& rings = iBody->GetFactory()->GetState<KeptRings>();
  const ZIMFace* first = iFaces.First();
  for (const KeptRing& kept : rings.GetHolding(iBody, true)) {
    if (kept.first == first && kept.body == iBody && kept.faces == iFaces) return kept.ring;
  }
  const KeptRings::Start start = KeptRings::Begin(iBody);
  ZIMListPtrZIMFace ring = WorkOutRing(iBody, iFaces);
  // The faces are read through their edges' users in the body, and a face outside it would have its edges' users
  // created by the body read, which no frozen edit tells of. A frozen face in a frozen body stays there as long as
  // the count of frozen edits stands.
  const auto isKeptFace = [&](const ZIMFace* iFace) {
    return iFace && !iFace->IsModifiable() && !iFace->IsRemoved() && iFace->IsInBody(iBody);
  };
  if (std::ranges::all_of(iFaces, isKeptFace)) rings.Keep(start, {first, iBody, iFaces, ring});
  return ring;
}
