#include "topops/ZIMChecker.h"

#include <algorithm>
#include <span>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "base/fault_injection.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geoops/intersection/curve_contacts.h"
#include "math/ZIMBoxTree.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMFaceBorder.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/adjacency.h"
#include "topology/cell_boxes.h"
#include "topology/face_meetings.h"

namespace {

using Arc = ZIMFaceBorder::Arc;

/// How two edge uses of a face meet, their common vertices apart.
std::optional<ZIMCrossingKind> FindMeeting(const Arc& iFirst, const Arc& iSecond) {
  // The arcs' boxes hold their p-curves.
  const ZIMCurveContacts contacts =
      IntersectPCurves(iFirst.pcurve, iFirst.limits, iFirst.box, iSecond.pcurve, iSecond.limits, iSecond.box,
                       iFirst.edge->GetFactory()->GetResolution());
  std::optional<ZIMCrossingKind> kind = contacts.overlaps.empty() ? std::nullopt : std::optional(kOverlapping);
  for (const ZIMCurveContact& point : contacts.points) {
    const ZIMVertex* onFirst = ZIMFaceBorder::MakeContact(iFirst, point.param1).GetVertex();
    const ZIMVertex* onSecond = ZIMFaceBorder::MakeContact(iSecond, point.param2).GetVertex();
    if (onFirst && onFirst == onSecond) continue;
    if (!point.tangent && !onFirst && !onSecond) return kCrossing;
    kind = kind.value_or(kTouching);
  }
  return kind;
}

/// A face has few arcs as a rule, which lie inside these lists.
constexpr std::size_t kFewBoxes = 16;
using Arcs = ZIMInlineVector<const Arc*, kFewBoxes>;
using Boxes = ZIMInlineVector<ZIMMathBox, kFewBoxes>;

/// Hands each pair of boxes that meet to iVisit, each once with the smaller index first, in ascending order, as a box
/// tree finds them, until it answers false; false then. Trying all the pairs of a few boxes costs less than building
/// the tree.
template <class Visit>
bool VisitMeetingBoxes(std::span<const ZIMMathBox> iBoxes, const Visit& iVisit) {
  if (iBoxes.size() > kFewBoxes) {
    for (const auto& [first, second] : ZIMBoxTree(iBoxes).FindSelfPairs()) {
      if (!iVisit(first, second)) return false;
    }
    return true;
  }
  for (int first = 0; first < std::ssize(iBoxes); ++first) {
    if (iBoxes[first].IsEmpty()) continue;
    for (int second = first + 1; second < std::ssize(iBoxes); ++second) {
      if (!iBoxes[second].IsEmpty() && iBoxes[first].IsIntersecting(iBoxes[second]) && !iVisit(first, second))
        return false;
    }
  }
  return true;
}

/// The uses of a face whose every two edges share a vertex, looked for among faces of that many uses at most: those of
/// a corner's triangle meet two by two, and a fourth use seldom meets the one across from it.
constexpr int kMostNeighbouringUses = 3;

/// Whether every two uses of the face's loops are of edges that share a vertex, which leaves the check no pair of arcs
/// to look at; false for a face of more uses than those looked for.
bool HasOnlyNeighbouringUses(const ZIMFace* iFace) {
  ZIMInlineVector<const ZIMEdge*, kMostNeighbouringUses> edges;
  for (int index = 1; index <= iFace->GetNbLoops(); ++index) {
    const ZIMLoop* loop = iFace->GetLoop(index);
    if (loop->GetNbCells() > kMostNeighbouringUses - static_cast<int>(edges.size())) return false;
    for (int use = 1; use <= loop->GetNbCells(); ++use)
      edges.push_back(static_cast<const ZIMEdge*>(loop->GetCell(use)));
  }
  for (std::size_t first = 0; first < edges.size(); ++first) {
    for (std::size_t second = first + 1; second < edges.size(); ++second) {
      if (!GetSharedVertex(edges[first], edges[second])) return false;
    }
  }
  return true;
}

/// The uses of all the face's loops.
std::size_t CountUses(const ZIMFace* iFace) {
  std::size_t count = 0;
  for (int index = 1; index <= iFace->GetNbLoops(); ++index)
    count += static_cast<std::size_t>(iFace->GetLoop(index)->GetNbCells());
  return count;
}

}  // namespace

void ZIMFaceBoundaryIntersectionChecker::SetShellToCheck(const ZIMShell* iShell) {
  if (iShell) _Faces = iShell->GetFaces();
}

// Inline, as the run asks them of every face of the shell.
[[gnu::always_inline]] inline bool ZIMFaceBoundaryIntersectionChecker::IsPassedBy(const ZIMFace* iFace) const {
  if (_TriesEdgesSharingAVertex) return false;
  // Pairs of arcs that share a vertex are passed by, so a face whose arcs all do needs no border, which would be
  // traced here for the first time; its uses are still held to what a border asks of them.
  if (HasOnlyNeighbouringUses(iFace)) {
    ZIMFaceBorder::CheckUses(iFace);
    return true;
  }
  // Nor does a face whose uses that share no vertex lie apart by more than their arcs' boxes could reach, which
  // leaves no pair of arcs whose boxes meet but those that the check passes by; otherwise the border tells.
  return CountUses(iFace) <= ZIMFaceBorder::kMostUsesApart && ZIMFaceBorder::AreUnjoinedUsesApart(iFace);
}

[[gnu::always_inline]] inline bool ZIMFaceBoundaryIntersectionChecker::CheckArcs(const ZIMFace* iFace) {
  const std::shared_ptr<const ZIMFaceBorder> border = ZIMFaceBorder::Of(iFace);
  Arcs arcs;
  for (const Arc* arc : border->GetArcs()) {
    if (!arc->isDegenerate) arcs.push_back(arc);
  }
  Boxes boxes;
  boxes.reserve(arcs.size());
  for (const Arc* arc : arcs) boxes.push_back(arc->box);
  return VisitMeetingBoxes(boxes, [&](int iFirst, int iSecond) {
    const Arc& first = *arcs[static_cast<std::size_t>(iFirst)];
    const Arc& second = *arcs[static_cast<std::size_t>(iSecond)];
    if (!_TriesEdgesSharingAVertex && GetSharedVertex(first.edge, second.edge)) return true;
    const std::optional<ZIMCrossingKind> kind = FindMeeting(first, second);
    return !kind || Report({kBoundaryEdgesMeet, *kind, {first.edge, second.edge}});
  });
}

int ZIMFaceBoundaryIntersectionChecker::RunOperator() {
  ZIM_FAULT_POINT(ZIMFaultKind::kTopological);
  for (const ZIMFace* face : _Faces ? *_Faces : _Body->GetFaces()) {
    if (face && !IsPassedBy(face) && !CheckArcs(face)) break;
  }
  return 0;
}

int ZIMShellIntersectionChecker::RunOperator() {
  ZIM_FAULT_POINT(ZIMFaultKind::kTopological);
  for (const auto& [first, second] : FindNearPairs(_Faces ? *_Faces : _Body->GetFaces(), _Factory->GetResolution())) {
    if (FindClash(first, second) && !Report({kFacesCross, kCrossing, {first, second}})) break;
  }
  return 0;
}

std::unique_ptr<ZIMFaceBoundaryIntersectionChecker> ZIMCreateFaceBoundaryIntersectionChecker(ZIMGeoFactory* iFactory,
                                                                                             const ZIMTopData& iData,
                                                                                             ZIMBody* iBody) {
  return iBody ? std::make_unique<ZIMFaceBoundaryIntersectionChecker>(iFactory, iData, iBody) : nullptr;
}

std::unique_ptr<ZIMShellIntersectionChecker> ZIMCreateShellIntersectionChecker(ZIMGeoFactory* iFactory,
                                                                               const ZIMTopData& iData,
                                                                               ZIMBody* iBody) {
  return iBody ? std::make_unique<ZIMShellIntersectionChecker>(iFactory, iData, iBody) : nullptr;
}
