#include "topology/disconnection/ZIMCuttingPlan.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <utility>

#include "geometry/ZIMEdgeCurve.h"
#include "math/ZIMTolerance.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMVertex.h"
#include "topology/bad_topology.h"
#include "topology/cell_surgery.h"

namespace {

/// The end on which a cut falls, or just beyond which; null for a cut between the ends.
ZIMVertex* FindEndTaking(const ZIMEdge* iEdge, const ZIMCrvLimits& iLimits, const ZIMCrvParam& iParam) {
  if (ZIMVertex* end = FindEndAt(iEdge, iLimits, iParam)) return end;
  if (iLimits.IsContaining(iParam)) return nullptr;
  const ZIMCrvParam end = iParam < iLimits.GetLow() ? iLimits.GetLow() : iLimits.GetHigh();
  if (iEdge->GetCurve()->GetLength(end, iParam) > ZIMGetTolerance(iEdge->GetFactory()).GetMaxGap()) ThrowBadTopology();
  return FindEndAt(iEdge, iLimits, end);
}

/// Whether a vertex whose cut falls on that end of the edge is at the end's vertex. Within the edge, the foot of a
/// vertex that stands aside of the edge may come within the tolerance of the end while the vertex itself does not: it
/// then cuts the edge there, as the border of a face puts it on the edge and not on its corner.
bool IsAtEnd(const ZIMEdge* iEdge, const ZIMCrvLimits& iLimits, const ZIMCrvParam& iParam, const ZIMVertex* iVertex,
             const ZIMVertex* iEnd) {
  if (!iLimits.IsContaining(iParam)) return true;
  const double tolerance = std::max(ZIMGetTolerance(iEdge->GetFactory()).GetResolution(), iEdge->GetTolerance());
  return iVertex->GetMathPoint().DistanceTo(iEnd->GetMathPoint()) <= tolerance;
}

/// The same vertex at the same parameter, to the bit.
bool IsSameCut(const ZIMCuttingPlan::Cut& iCut, const ZIMCuttingPlan::Cut& iOther) {
  return iCut.vertex == iOther.vertex && iCut.param.GetReference() == iOther.param.GetReference() &&
         std::bit_cast<std::uint64_t>(iCut.param.GetValue()) == std::bit_cast<std::uint64_t>(iOther.param.GetValue());
}

}  // namespace

ZIMCuttingPlan::ZIMCuttingPlan(const std::vector<ZIMCutting*>& iRecords) {
  for (const ZIMCutting* record : iRecords) Read(record);
  for (bool hasGrown = true; hasGrown;) {
    for (auto& [edge, cuts] : _Cuts) JoinCoincidentCuts(edge, cuts);
    hasGrown = false;
    for (const Cover& cover : _Covers) {
      hasGrown |= ShareStations(cover.guest, cover.host);
      hasGrown |= ShareStations(cover.host, cover.guest);
    }
  }
  ElectSurvivors();
  for (auto& [edge, cuts] : _Cuts) {
    for (Cut& cut : cuts) cut.vertex = GetSurvivor(cut.vertex);
  }
}

void ZIMCuttingPlan::Read(const ZIMCutting* iRecord) {
  ZIMEdge* hostEdge = ZIMCast<ZIMEdge>(iRecord->GetHost());
  if (ZIMVertex* vertex = ZIMCast<ZIMVertex>(iRecord->GetGuest())) {
    _GuestRanks.Insert(vertex, _GuestRanks.Size());  // A vertex named again keeps its first rank.
    if (hostEdge) _Cuts[hostEdge].push_back({vertex, GetParamOnHost(iRecord), iRecord->GetPointOnEdgeCurve()});
    if (ZIMVertex* host = ZIMCast<ZIMVertex>(iRecord->GetHost())) JoinToHost(vertex, host);
    return;
  }
  ZIMEdge* guest = ZIMCast<ZIMEdge>(iRecord->GetGuest());
  if (!guest || !hostEdge) return;
  const auto isSame = [&](const Cover& cover) { return cover.guest == guest && cover.host == hostEdge; };
  if (std::ranges::none_of(_Covers, isSame)) _Covers.push_back({guest, hostEdge, iRecord->GetDirection()});
}

// Groups of vertices

ZIMVertex* ZIMCuttingPlan::GetSurvivor(ZIMVertex* iVertex) const {
  for (ZIMVertex* const* parent = _Parents.Find(iVertex); parent && *parent != iVertex;
       parent = _Parents.Find(iVertex)) {
    iVertex = *parent;
  }
  return iVertex;
}

std::vector<ZIMVertex*> ZIMCuttingPlan::GetAbsorbedVertices() const {
  std::vector<ZIMVertex*> absorbed;
  for (const auto& [vertex, parent] : _Parents) {
    if (parent != vertex) absorbed.push_back(vertex);
  }
  return absorbed;
}

void ZIMCuttingPlan::Join(ZIMVertex* iFirst, ZIMVertex* iSecond) {
  ZIMVertex* root = GetSurvivor(iFirst);
  _Parents[GetSurvivor(iSecond)] = root;
  _Parents[root] = root;
}

void ZIMCuttingPlan::JoinToHost(ZIMVertex* iGuest, ZIMVertex* iHost) {
  if (iGuest != iHost) _Hosts.insert(iHost);
  Join(iGuest, iHost);
}

void ZIMCuttingPlan::ElectSurvivors() {
  const auto standing = [&](const ZIMVertex* vertex) {
    const int* rank = _GuestRanks.Find(vertex);
    return std::pair(_Hosts.contains(vertex), rank ? *rank : std::numeric_limits<int>::max());
  };
  for (ZIMVertex* vertex : GetAbsorbedVertices()) {
    ZIMVertex* root = GetSurvivor(vertex);
    if (standing(vertex) < standing(root)) _Parents[root] = _Parents[vertex] = vertex;
  }
}

// Cuts

void ZIMCuttingPlan::JoinCoincidentCuts(const ZIMEdge* iEdge, Cuts& ioCuts) {
  // In the edge's direction, equal ones in their order: the few cuts are sorted in place by insertion.
  const auto along = [&](const Cut& cut) { return cut.param.GetValue() * iEdge->GetOrientation(); };
  for (std::size_t next = 1; next < ioCuts.size(); ++next) {
    const Cut cut = ioCuts[next];
    std::size_t place = next;
    for (; place > 0 && along(cut) < along(ioCuts[place - 1]); --place) ioCuts[place] = ioCuts[place - 1];
    ioCuts[place] = cut;
  }
  const auto standsOnEnd = [&](const Cut& cut) {
    // The gap at a vertex may put the place of its guest a little way into the edge.
    const ZIMVertex* root = GetSurvivor(cut.vertex);
    return root == GetSurvivor(iEdge->GetStartVertex()) || root == GetSurvivor(iEdge->GetEndVertex());
  };
  // The joins change no edge, so its limits are read once for all its cuts.
  const ZIMCrvLimits limits = iEdge->GetLimits();
  Cuts distinct;
  for (const Cut& cut : ioCuts) {
    const Cut* previous = distinct.empty() ? nullptr : &distinct[distinct.size() - 1];
    if (previous && IsSameCut(*previous, cut)) {
      // A vertex on an edge between two faces is recorded once for each: the second record of the last distinct cut
      // is judged as that cut was, and joins it.
      Join(previous->vertex, cut.vertex);
    } else if (ZIMVertex* end = FindEndTaking(iEdge, limits, cut.param);
               end && IsAtEnd(iEdge, limits, cut.param, cut.vertex, end)) {
      JoinToHost(cut.vertex, end);
    } else if (previous &&
               (GetSurvivor(previous->vertex) == GetSurvivor(cut.vertex) ||
                iEdge->GetCurve()->CompareParams(previous->param, cut.param) != ZIMParamRelation::kDistinct)) {
      Join(previous->vertex, cut.vertex);
    } else if (!standsOnEnd(cut)) {
      distinct.push_back(cut);
    }
  }
  ioCuts = std::move(distinct);
}

ZIMCuttingPlan::Cuts ZIMCuttingPlan::GetStations(ZIMEdge* iEdge) const {
  ZIMCrvParam start, end;
  if (!iEdge->GetParams(start, end)) ThrowBadTopology();
  Cuts stations{{iEdge->GetStartVertex(), start, nullptr}, {iEdge->GetEndVertex(), end, nullptr}};
  if (const Cuts* cuts = _Cuts.Find(iEdge)) {
    for (const Cut& cut : *cuts) stations.push_back(cut);
  }
  return stations;
}

bool ZIMCuttingPlan::ShareStations(ZIMEdge* iFrom, ZIMEdge* iTo) {
  // An edge has few stations: they are looked for one by one.
  ZIMInlineVector<const ZIMVertex*, 8> present;
  for (const Cut& station : GetStations(iTo)) present.push_back(GetSurvivor(station.vertex));
  const ZIMTolerance& tolerances = ZIMGetTolerance(iTo->GetFactory());
  const ZIMCrvLimits limits = iTo->GetLimits();
  bool hasGrown = false;
  for (const Cut& station : GetStations(iFrom)) {
    if (std::ranges::find(present, GetSurvivor(station.vertex)) != present.end()) continue;
    const ZIMMathPoint point = iFrom->EvalPoint(station.param);
    const ZIMCrvParam foot = iTo->GetCurve()->FindNearestParam(point, limits);
    // A station beyond the edge has its foot on an end as well, so there only the distance tells.
    const double reach = FindEndAt(iTo, limits, foot)
                             ? std::max({tolerances.GetResolution(), iFrom->GetTolerance(), iTo->GetTolerance()})
                             : tolerances.GetMaxGap();
    if (point.DistanceTo(iTo->EvalPoint(foot)) > reach) continue;
    _Cuts[iTo].push_back({station.vertex, foot, nullptr});
    hasGrown = true;
  }
  return hasGrown;
}
