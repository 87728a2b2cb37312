#include "topology/ZIMLoop.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "base/fault_injection.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMQRXStream.h"
#include "math/ZIMTolerance.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/bad_topology.h"

ZIM_STREAMABLE(ZIMLoop);

namespace {

/// Where in (u, v) the travel along the use departs (+1) or arrives (-1).
std::optional<ZIMSurParam> GetEndOnSurface(const ZIMCellUse& iUse, const ZIMFace* iFace, short iEnd) {
  const ZIMEdge* edge = static_cast<const ZIMEdge*>(iUse.cell);
  const ZIMPCurve* pcurve = iUse.pcurve ? iUse.pcurve : edge->GetPCurve(iFace, iUse.orientation);
  if (!pcurve) return std::nullopt;
  const auto param = edge->GetParamOfPoint(edge->GetPoint(static_cast<short>(iEnd * iUse.orientation)), pcurve);
  return param ? std::optional(pcurve->EvalSurParam(*param)) : std::nullopt;
}

/// Takes, of the positions that depart from where the use arrives, the one that follows it: the nearest in (u, v), and
/// among equals the next in the given order.
int TakeSuccessor(const ZIMLoop& iLoop, int iPosition, std::vector<int>& ioCandidates) {
  auto best = std::ranges::find_if(ioCandidates, [&](int position) { return position > iPosition; });
  if (best == ioCandidates.end()) best = ioCandidates.begin();
  if (ioCandidates.size() > 1) {
    const std::optional<ZIMSurParam> arrival = GetEndOnSurface(iLoop.GetUse(iPosition), iLoop.GetFace(), -1);
    const auto jumpTo = [&](int position) {
      const std::optional<ZIMSurParam> departure = GetEndOnSurface(iLoop.GetUse(position), iLoop.GetFace(), 1);
      return arrival && departure ? arrival->DistanceTo(*departure) : 0.0;
    };
    const auto nearest = std::ranges::min_element(ioCandidates, {}, jumpTo);
    if (jumpTo(*nearest) + ZIMGetTolerance(iLoop.GetFactory()).GetResolution() < jumpTo(*best)) best = nearest;
  }
  const int successor = *best;
  ioCandidates.erase(best);
  return successor;
}

/// The positions along a trail from the first use. Where the trail gets stuck it backs up, so that a side cycle through
/// a vertex met twice is spliced in.
std::vector<int> FollowUses(const ZIMLoop& iLoop) {
  std::unordered_map<const ZIMVertex*, std::vector<int>> departures;
  for (int position = 2; position <= iLoop.GetNbCells(); ++position) {
    departures[GetDepartureVertex(iLoop.GetUse(position))].push_back(position);
  }
  std::vector<int> trail{1}, order;
  while (!trail.empty()) {
    std::vector<int>& candidates = departures[GetArrivalVertex(iLoop.GetUse(trail.back()))];
    if (candidates.empty()) {
      order.push_back(trail.back());
      trail.pop_back();
    } else {
      trail.push_back(TakeSuccessor(iLoop, trail.back(), candidates));
    }
  }
  std::ranges::reverse(order);
  return order;
}

bool Chains(const ZIMCellUse& iUse, const ZIMCellUse& iNext) {
  return GetArrivalVertex(iUse) && GetArrivalVertex(iUse) == GetDepartureVertex(iNext);
}

}  // namespace

ZIMEdge* ZIMLoop::GetEdge(int iPosition, short* oSide) const {
  return static_cast<ZIMEdge*>(GetCell(iPosition, oSide));
}

const ZIMCellUse& ZIMLoop::GetAdjacentUse(const ZIMCellUse& iUse, short iDirection) const {
  const int count = GetNbCells();
  return GetUse((iUse.position - 1 + (iDirection < 0 ? count - 1 : 1)) % count + 1);
}

bool ZIMLoop::IsClosed() const {
  for (int position = 1; position <= GetNbCells(); ++position) {
    const ZIMCellUse& use = GetUse(position);
    if (!Chains(use, GetAdjacentUse(use, 1))) return false;
  }
  return GetNbCells() > 0;
}

void ZIMLoop::Close() {
  if (GetNbCells() == 0 || IsClosed()) return;
  ZIM_FAULT_POINT(ZIMFaultKind::kBadTopology);
  const std::vector<int> order = FollowUses(*this);
  if (static_cast<int>(order.size()) != GetNbCells()) ThrowBadTopology();
  for (std::size_t index = 0; index < order.size(); ++index) {
    if (!Chains(GetUse(order[index]), GetUse(order[(index + 1) % order.size()]))) ThrowBadTopology();
  }
  ReorderUses(order);
}
