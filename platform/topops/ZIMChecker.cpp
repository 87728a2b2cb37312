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

}  // namespace

void ZIMFaceBoundaryIntersectionChecker::SetShellToCheck(const ZIMShell* iShell) {
  if (iShell) _Faces = iShell->GetFaces();
}

int ZIMFaceBoundaryIntersectionChecker::RunOperator() {
  ZIM_FAULT_POINT(ZIMFaultKind::kTopological);
  for (const ZIMFace* face : _Faces ? *_Faces : _Body->GetFaces()) {
    if (!face) continue;
    const std::shared_ptr<const ZIMFaceBorder> border = ZIMFaceBorder::Of(face);
    Arcs arcs;
    for (const Arc* arc : border->GetArcs()) {
      if (!arc->isDegenerate) arcs.push_back(arc);
    }
    Boxes boxes;
    boxes.reserve(arcs.size());
    for (const Arc* arc : arcs) boxes.push_back(arc->box);
    const bool goesOn = VisitMeetingBoxes(boxes, [&](int iFirst, int iSecond) {
      const Arc& first = *arcs[static_cast<std::size_t>(iFirst)];
      const Arc& second = *arcs[static_cast<std::size_t>(iSecond)];
      if (!_TriesEdgesSharingAVertex && GetSharedVertex(first.edge, second.edge)) return true;
      const std::optional<ZIMCrossingKind> kind = FindMeeting(first, second);
      return !kind || Report({kBoundaryEdgesMeet, *kind, {first.edge, second.edge}});
    });
    if (!goesOn) return 0;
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
