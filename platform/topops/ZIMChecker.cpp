#include "topops/ZIMChecker.h"

#include <algorithm>
#include <span>
#include <vector>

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

/// The pairs of boxes that meet, each once with the smaller index first, in ascending order, as a box tree finds them.
/// A face has few arcs as a rule, and trying all their pairs costs less than building the tree.
std::vector<ZIMBoxTree::Pair> FindMeetingBoxes(std::span<const ZIMMathBox> iBoxes) {
  constexpr std::size_t kFewBoxes = 16;
  if (iBoxes.size() > kFewBoxes) return ZIMBoxTree(iBoxes).FindSelfPairs();
  // Most arcs meet the two beside them.
  std::vector<ZIMBoxTree::Pair> pairs;
  pairs.reserve(iBoxes.size());
  for (int first = 0; first < std::ssize(iBoxes); ++first) {
    if (iBoxes[first].IsEmpty()) continue;
    for (int second = first + 1; second < std::ssize(iBoxes); ++second) {
      if (!iBoxes[second].IsEmpty() && iBoxes[first].IsIntersecting(iBoxes[second])) pairs.emplace_back(first, second);
    }
  }
  return pairs;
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
    std::vector<const Arc*> arcs = border->GetArcs();
    std::erase_if(arcs, [](const Arc* iArc) { return iArc->isDegenerate; });
    std::vector<ZIMMathBox> boxes;
    boxes.reserve(arcs.size());
    for (const Arc* arc : arcs) boxes.push_back(arc->box);
    for (const auto& [first, second] : FindMeetingBoxes(boxes)) {
      if (!_TriesEdgesSharingAVertex && GetSharedVertex(arcs[first]->edge, arcs[second]->edge)) continue;
      const std::optional<ZIMCrossingKind> kind = FindMeeting(*arcs[first], *arcs[second]);
      if (kind && !Report({kBoundaryEdgesMeet, *kind, {arcs[first]->edge, arcs[second]->edge}})) return 0;
    }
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
