/*
 * Decides whether two faces of a shell can become one, and merges them by re-threading their
 * loops. Where a loop meets a common edge, the way crosses to the other face through a map that
 * pairs the edge's two uses, and the uses passed on the way form the new loops. Loops without a
 * common edge stay as they are or are copied over. The merge does not check its conditions, so its
 * edges must come from the search for the same two faces, with the shell unchanged in between.
 */
#include "topops/sewing/face_merging.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/ZIMOrderedMap.h"
#include "geometry/ZIMPCurve.h"
#include "geoops/distance/pcurve_loop.h"
#include "math/ZIMTolerance.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/bad_topology.h"
#include "topology/shell_uses.h"

namespace {

ZIMLoopArc GetArc(const ZIMCellUse& iUse) {
  ZIMLoopArc arc;
  short orientation = 0;
  const ZIMFace* face = static_cast<const ZIMLoop*>(iUse.domain)->GetFace();
  arc.curve =
      static_cast<const ZIMEdge*>(iUse.cell)->GetPCurve(face, iUse.orientation, &orientation, &arc.start, &arc.end);
  if (!arc.curve) ThrowBadTopology();
  // Start and end are put in the order in which the loop travels: an arc given as 0 to 1 against
  // the use becomes 1 to 0.
  if (orientation != iUse.orientation) std::swap(arc.start, arc.end);
  return arc;
}

/// False when the two uses of an edge lie a period apart.
bool AreAtOnePlace(const ZIMCellUse& iFirst, const ZIMCellUse& iSecond, double iMaxGap) {
  // Compares the edge's own start, which is the arc's end when the use runs backwards, because the
  // two faces may travel the edge in opposite ways. On a surface of period 360, places at 0 and
  // 360 are one point in space but lie 360 apart here.
  const auto startOfEdge = [](const ZIMCellUse& use) {
    const ZIMLoopArc arc = GetArc(use);
    return arc.curve->EvalSurParam(use.orientation > 0 ? arc.start : arc.end);
  };
  return startOfEdge(iFirst).DistanceTo(startOfEdge(iSecond)) <= iMaxGap;
}

// Judges by the box round both faces. With a period of 360, spans of 0 to 200 and 200 to 360 fill
// it and are refused, while 0 to 100 and 100 to 250 pass.
bool WouldWrap(const ZIMFace* iFirst, const ZIMFace* iSecond) {
  const ZIMSurface* surface = iFirst->GetSurface();
  if (surface->GetPeriodU() == 0 && surface->GetPeriodV() == 0) return false;
  ZIMSurLimits box = *iFirst->GetLimits();
  box.AddInside(*iSecond->GetLimits());
  const double resolution = surface->GetFactory()->GetResolution();
  // Without the test for a positive period, any size would fill the direction in which the surface
  // is not periodic.
  const auto fills = [&](double size, double period) { return period > 0 && size >= period - resolution; };
  return fills(box.GetSizeU(), surface->GetPeriodU()) || fills(box.GetSizeV(), surface->GetPeriodV());
}

using Twins = std::unordered_map<const ZIMCellUse*, const ZIMCellUse*>;

/// The use that follows once the common edges are gone: at each of those, the way goes on in the other face.
const ZIMCellUse* FindNext(const ZIMCellUse* iUse, const Twins& iTwins) {
  const auto after = [](const ZIMCellUse* use) {
    return &static_cast<const ZIMLoop*>(use->domain)->GetAdjacentUse(*use, 1);
  };
  const ZIMCellUse* next = after(iUse);
  // Repeats because common edges may follow one another, each crossing back to the other face. It
  // ends at the latest on the use it set out from, which is not a common one.
  for (auto twin = iTwins.find(next); twin != iTwins.end(); twin = iTwins.find(next)) next = after(twin->second);
  return next;
}

/// The new loop that runs on from that use, through the other face at each common edge, until it comes back to a use
/// already followed; null when the use is a common edge's or followed already. A loop that turns with the face's
/// orientation is outer.
ZIMLoop* SpliceFrom(ZIMBody* ioBody, const ZIMCellUse* iStart, const Twins& iTwins, short iOrientation,
                    std::unordered_set<const ZIMCellUse*>& ioFollowed) {
  std::vector<ZIMOrientedCell> cells;
  std::vector<ZIMLoopArc> path;
  // The insertion both marks the use and detects the return to the start, which ends the loop.
  for (const ZIMCellUse* use = iStart; !iTwins.contains(use) && ioFollowed.insert(use).second;
       use = FindNext(use, iTwins)) {
    path.push_back(GetArc(*use));
    cells.push_back({use->cell, use->orientation, const_cast<ZIMPCurve*>(path.back().curve)});
  }
  if (cells.empty()) return nullptr;
  // A signed area of 2 on a face of orientation -1 gives -2, so the loop is inner.
  const bool isOuter = SignedAreaInUV(path) * iOrientation > 0;
  ZIMLoop* loop = ioBody->CreateLoop(isOuter ? ZIMLocation::kOuter : ZIMLocation::kInner);
  loop->AppendUses(cells);
  return loop;
}

/// New loops of what remains of those.
std::vector<ZIMLoop*> SpliceLoops(ZIMBody* ioBody, const ZIMOrderedSet<ZIMLoop*>& iLoops, const Twins& iTwins,
                                  short iOrientation) {
  std::vector<ZIMLoop*> spliced;
  // Shared by all starts, so that each remaining use ends up in one new loop only.
  std::unordered_set<const ZIMCellUse*> followed;
  for (const ZIMLoop* loop : iLoops) {
    // Every use is tried as a start, as the number of loops may change. Two half rings joined
    // along both cuts turn two outer loops into an outer and an inner one; a hole filled exactly
    // by the other face leaves none.
    for (int position = 1; position <= loop->GetNbCells(); ++position) {
      if (ZIMLoop* splice = SpliceFrom(ioBody, &loop->GetUse(position), iTwins, iOrientation, followed))
        spliced.push_back(splice);
    }
  }
  return spliced;
}

}  // namespace

ZIMListPtrZIMEdge FindEdgesToMergeAcross(const ZIMShell* iShell, const ZIMFace* iFirst, const ZIMFace* iSecond) {
  const auto matterSide = [&](const ZIMFace* face) {
    // Orientations of -1 on the face and -1 in the shell put the matter on the same side as +1 and
    // +1, so the product is compared.
    return face->GetOrientation() * iShell->GetCellOrientation(face);
  };
  if (iFirst == iSecond || iFirst->GetSurface() != iSecond->GetSurface() || matterSide(iFirst) != matterSide(iSecond))
    return {};
  if (WouldWrap(iFirst, iSecond)) return {};

  // The result does not depend on the order of the faces, so the one with fewer loops is walked.
  if (iFirst->GetNbLoops() > iSecond->GetNbLoops()) std::swap(iFirst, iSecond);
  const double maxGap = ZIMGetTolerance(iShell->GetFactory()).GetMaxGap();
  ZIMListPtrZIMEdge common;
  for (ZIMEdge* edge : iFirst->GetEdges()) {
    const ZIMCellUse* across = edge->GetUseOnFace(iSecond);
    if (!across) continue;
    // One unfit edge refuses the whole merge, since leaving it would put the same face on both its
    // sides.
    if (GetUsesInShell(edge, iShell).size() != 2 || !AreAtOnePlace(*edge->GetUseOnFace(iFirst), *across, maxGap))
      return {};
    common.Append(edge);
  }
  return common;
}

void MergeFaces(ZIMBody* ioBody, ZIMShell* ioShell, ZIMFace* ioKept, ZIMFace* iAbsorbed,
                const ZIMListPtrZIMEdge& iCommonEdges) {
  // The sides agree only as products: a kept face of +1, held with -1, may meet an absorbed one of
  // -1, held with +1. Inverting the kept face and adding it with +1 leaves its product at -1.
  if (ioKept->GetOrientation() != iAbsorbed->GetOrientation()) {
    ioKept->Invert();
    ioShell->AddCell(ioKept, ioShell->GetCellOrientation(iAbsorbed));
  }
  Twins twins;
  ZIMOrderedSet<ZIMLoop*> opened;
  for (const ZIMEdge* edge : iCommonEdges) {
    const ZIMCellUse *first = edge->GetUseOnFace(ioKept), *second = edge->GetUseOnFace(iAbsorbed);
    // Paired both ways, as a loop may reach the edge from either face.
    twins.insert({{first, second}, {second, first}});
    for (const ZIMCellUse* use : {first, second}) opened.Insert(static_cast<ZIMLoop*>(use->domain));
  }
  // The old loops must still be on their faces here, because the pairs point at their uses and the
  // p-curves are found through their faces.
  for (ZIMLoop* loop : SpliceLoops(ioBody, opened, twins, ioKept->GetOrientation())) ioKept->AddLoop(loop);
  for (ZIMDomain* loop : iAbsorbed->GetBoundingDomains()) {
    if (!opened.Contains(static_cast<ZIMLoop*>(loop))) ioKept->AddLoop(static_cast<ZIMLoop*>(ioBody->CopyDomain(loop)));
  }

  ZIMGeoFactory* factory = ioBody->GetFactory();
  for (ZIMLoop* loop : opened) {
    // Opened loops of the absorbed face are not taken out singly; they stay with that face.
    if (loop->GetFace() != ioKept) continue;
    ioKept->RemoveLoop(loop);
    factory->Remove(loop, ZIMRemoveMode::kWithDependencies);
  }
  const bool isOwn = iAbsorbed->IsOwnedBy(ioBody);
  ZIMTopCutting::PassToCopy(iAbsorbed, ioKept, !isOwn);
  ioShell->RemoveCell(iAbsorbed);
  // Comes last, as the steps before still need the absorbed face. A face that is not the body's
  // own merely leaves the shell.
  if (isOwn) factory->Remove(iAbsorbed, ZIMRemoveMode::kWithDependencies);
}
