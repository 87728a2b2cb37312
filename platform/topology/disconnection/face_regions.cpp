#include "topology/disconnection/face_regions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

#include "base/ZIMInlineVector.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPCurve.h"
#include "math/ZIMFunctionRef.h"
#include "math/ZIMTolerance.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMFaceBorder.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMVertex.h"
#include "topology/bad_topology.h"
#include "topology/disconnection/branch_order.h"

namespace {

constexpr int kNone = ZIMBranch::kNone;

/// The holes that a face must have for its division to place them by its kept border, which holds their points.
constexpr std::ptrdiff_t kHolesForBorder = 8;
/// The uses that a loop must have for its halves to be read from the face's kept border, in one walk of its trace.
constexpr std::size_t kUsesForKeptTraces = 8;
/// The uses that a loop must have for a cycle that runs along most of it to edit it in place, and the most that the
/// edit may replace.
constexpr int kUsesForEditing = 8;
constexpr std::size_t kMostReplaced = 8;

/// The sum by which a path sweeps twice its area about its start, and the sum of the sizes of its terms.
struct Sweep {
  double twice = 0;
  double parts = 0;

  void Add(double iTerm) {
    twice += iTerm;
    parts += std::abs(iTerm);
  }
};

bool IsSweptInClosedForm(const ZIMLoopArc& iArc) {
  return iArc.curve->IsATypeOf(kPLineType) || ZIMCast<ZIMPCircle>(iArc.curve) != nullptr;
}

enum class ArcEnd { kStart, kEnd };

/// The places of the ends of a path's arcs, each evaluated where it is asked.
auto EvaluatedEnds(std::span<const ZIMLoopArc> iPath) {
  return [iPath](std::size_t iIndex, ArcEnd iEnd) {
    const ZIMLoopArc& arc = iPath[iIndex];
    return arc.curve->EvalSurParam(iEnd == ArcEnd::kStart ? arc.start : arc.end);
  };
}

// Straight and circular arcs sweep the area in closed form from the path's start: about a circle's centre c,
// (p - o) x p' = (c - o) x p' + r^2 w at the turning rate w. Any other arc sweeps what its chord sweeps, and the area
// between the two, which iAddSegment(sweep, index of the arc) adds as it is integrated about the arc's own start. The
// places of the arcs' ends are iPlaceAt(index of the arc, end), the p-curves' own at the arcs' parameters.
template <class PlaceAt, class AddSegment>
Sweep SweepAboutStart(std::span<const ZIMLoopArc> iPath, PlaceAt iPlaceAt, AddSegment iAddSegment) {
  Sweep sweep;
  // The path's start and its closing end are each asked once, for the origin and for the arcs they end.
  const ZIMSurParam origin = iPlaceAt(0, ArcEnd::kStart);
  const ZIMSurParam closing = iPlaceAt(iPath.size() - 1, ArcEnd::kEnd);
  const auto addChord = [&](const ZIMSurParam& iFrom, const ZIMSurParam& iTo) {
    sweep.Add(Cross(iFrom - origin, iTo - origin));
  };
  ZIMSurParam reached = closing;
  for (std::size_t index = 0; index < iPath.size(); ++index) {
    const ZIMLoopArc& arc = iPath[index];
    const ZIMSurParam start = index == 0 ? origin : iPlaceAt(index, ArcEnd::kStart);
    addChord(reached, start);
    reached = index + 1 == iPath.size() ? closing : iPlaceAt(index, ArcEnd::kEnd);
    if (arc.curve->IsATypeOf(kPLineType)) {
      addChord(start, reached);
      continue;
    }
    const ZIMPCircle* circle = ZIMCast<ZIMPCircle>(arc.curve);
    if (!circle) {
      addChord(start, reached);
      iAddSegment(sweep, index);
      continue;
    }
    const ZIMPCrvEvalLocal local = circle->EvalUVAt(arc.start.GetValue(), 1);
    sweep.Add(Cross(circle->GetCenter() - origin, reached - start));
    sweep.Add(Cross(local.param - circle->GetCenter(), local.first) * (arc.end.GetValue() - arc.start.GetValue()));
  }
  return sweep;
}

/// A path whose area is small beside its box or beside the parts that cancel in it is integrated whole, so that the
/// sign of a flat path is the integration's.
constexpr double kTrustedRatio = 1e-6;

bool IsUntrusted(double iTwice, double iParts, const ZIMSurLimits& iBox) {
  const double size = iBox.GetLow().DistanceTo(iBox.GetHigh());
  return std::abs(iTwice) <= kTrustedRatio * std::max(iParts, size * size);
}

/// At most the area between an arc and its chord, which lie in the box of the arc's stretch, with half as much again
/// for a box drawn from samples and for the integration's error.
double GetSegmentBound(const ZIMSurLimits& iArcBox) {
  constexpr double kMargin = 1.5;
  return kMargin * iArcBox.GetSizeU() * iArcBox.GetSizeV();
}

/// The sign of the area that GetEnclosedArea gives the path, when the areas between its other arcs and their chords,
/// at most iSegmentBound(index of the arc) each, can change neither the sign nor the trust in the closed form; else 0.
/// The places of the arcs' ends are read as SweepAboutStart reads them.
template <class PlaceAt>
int TellEnclosedAreaSign(std::span<const ZIMLoopArc> iPath, const ZIMSurLimits& iBox,
                         ZIMFunctionRef<double(std::size_t)> iSegmentBound, PlaceAt iPlaceAt) {
  // The sums' own rounding, far below what the bounds leave.
  constexpr double kRoundingRatio = 1e-9;
  if (iPath.empty()) return 0;
  double bound = 0;
  const Sweep sweep =
      SweepAboutStart(iPath, iPlaceAt, [&](Sweep&, std::size_t iIndex) { bound += 2 * iSegmentBound(iIndex); });
  const double reach = sweep.parts + bound;
  const double least = std::abs(sweep.twice) - bound - kRoundingRatio * reach;
  if (!(least > 0) || IsUntrusted(least, reach, iBox)) return 0;
  return sweep.twice > 0 ? 1 : -1;
}

/// GetEnclosedArea, with the places of the arcs' ends read as SweepAboutStart reads them.
template <class PlaceAt>
double EnclosedArea(std::span<const ZIMLoopArc> iPath, const ZIMSurLimits& iBox,
                    ZIMFunctionRef<double(std::size_t)> iSegmentArea, PlaceAt iPlaceAt) {
  if (iPath.empty()) return 0;
  const Sweep sweep = SweepAboutStart(
      iPath, iPlaceAt, [&](Sweep& ioSweep, std::size_t iIndex) { ioSweep.Add(2 * iSegmentArea(iIndex)); });
  if (IsUntrusted(sweep.twice, sweep.parts, iBox)) return SignedAreaInUV(iPath);
  return sweep.twice / 2;
}

/// An edge travelled with a region on its left.
struct HalfEdge {
  ZIMEdge* edge;
  short side;
  ZIMPCurve* pcurve;
  ZIMCrvParam from;
  ZIMCrvParam to;
  ZIMSurLimits uvBox;  ///< ZIMPCurve::GetUVBox of the stretch.
  int twin = kNone;    ///< The other direction of a guest.
  int next = kNone;
  int cycle = kNone;
  /// The places of its ends, the p-curve's at from and at to: the graph's nodes and the sweeps of its cycles read them,
  /// each evaluated once.
  ZIMSurParam start{};
  ZIMSurParam end{};

  ZIMLoopArc GetArc() const { return {pcurve, from, to}; }
  ZIMSurParam GetMiddle() const { return pcurve->EvalSurParam(ZIMCrvParam(0.5, from, to)); }
};

/// Where branches meet in (u, v). A vertex that the face meets at several places has several.
struct Node {
  ZIMBranches branches;  ///< Two for each corner of the border, then the guests.
  int nbCorners = 0;
  int nextAtVertex = kNone;  ///< The next node made at the same vertex.

  double DistanceTo(const ZIMSurParam& iParam) const { return branches[0].GetStart().DistanceTo(iParam); }
};

struct Hole {
  ZIMTracedLoop loop;
  ZIMSurParam point;
  int regionAcross = kNone;  ///< The region that has the point on its own outline.
  /// The middles of its other edges, each with the region across it: the first point may lie on the outline of the
  /// region round the hole too, where it tells nothing.
  std::vector<std::pair<ZIMSurParam, int>> otherPoints{};
  /// It runs back along itself and encloses nothing, as where an outer and an inner loop share a stretch.
  bool isFlat = false;
  /// A loop of the face that no guest touches, which lies in one region for certain.
  bool isIntact = false;
};

HalfEdge MakeHalfEdge(const ZIMFace* iFace, ZIMEdge* iEdge, short iSide, const ZIMCellUse* iReadUse = nullptr) {
  HalfEdge half{iEdge, iSide, nullptr, {}, {}, {}};
  short orientation = 0;
  half.pcurve = iReadUse ? iEdge->GetPCurveOfUse(iFace, *iReadUse, &orientation, &half.from, &half.to)
                         : iEdge->GetPCurve(iFace, iSide, &orientation, &half.from, &half.to);
  if (!half.pcurve || !iEdge->GetStartVertex() || !iEdge->GetEndVertex()) ThrowBadTopology();
  if (iSide != orientation) std::swap(half.from, half.to);
  half.uvBox = half.pcurve->GetUVBox(ZIMCrvLimits(half.from, half.to));
  return half;
}

/// What the face's borders keep of the use: nothing for the use of an edge made since they were traced, whose tag is
/// iFirstUntracedTag or later.
std::optional<ZIMFaceBorder::UseTrace> FindKeptTrace(const ZIMFace* iFace, const ZIMCellUse& iUse,
                                                     int iFirstUntracedTag) {
  if (iUse.cell->GetTag() >= iFirstUntracedTag) return std::nullopt;
  return ZIMFaceBorder::FindKeptTrace(iFace, iUse);
}

/// The same for a use by a loop of the face, from what the face's borders keep of it when they do: iKept when it is
/// given, as the face's kept border holds it; else as FindKeptTrace finds it. A use read from a loop's reading need not
/// be in the loop yet.
HalfEdge MakeHalfEdge(const ZIMFace* iFace, const ZIMCellUse& iUse, const std::optional<ZIMFaceBorder::UseTrace>& iKept,
                      bool iIsRead, int iFirstUntracedTag) {
  auto* edge = static_cast<ZIMEdge*>(iUse.cell);
  const std::optional<ZIMFaceBorder::UseTrace> trace = iKept ? iKept : FindKeptTrace(iFace, iUse, iFirstUntracedTag);
  if (!trace) return MakeHalfEdge(iFace, edge, iUse.orientation, iIsRead ? &iUse : nullptr);
  if (!edge->GetStartVertex() || !edge->GetEndVertex()) ThrowBadTopology();
  auto* pcurve = const_cast<ZIMPCurve*>(trace->pcurve);
  return {edge,        iUse.orientation, pcurve, pcurve->CreateParam(trace->from), pcurve->CreateParam(trace->to),
          trace->uvBox};
}

using Regions = std::pmr::vector<ZIMFaceRegion>;
using Path = std::pmr::vector<ZIMLoopArc>;

/// The loop is moved in, not copied as a list written in braces would copy it. The region's loops take their room from
/// where its outline takes it.
ZIMFaceRegion MakeRegion(ZIMTracedLoop iLoop, Path iOutline, double iArea, const ZIMSurLimits& iBox) {
  std::pmr::memory_resource* memory = iOutline.get_allocator().resource();
  ZIMFaceRegion region{std::pmr::vector<ZIMTracedLoop>(memory), std::move(iOutline), iBox, iArea, 1, {}};
  region.loops.push_back(std::move(iLoop));
  return region;
}

/// Whether the region may hold the point: it is not the one skipped, and it is unbounded or its box holds the point.
bool MayHold(const Regions& iRegions, int iIndex, const ZIMSurParam& iPoint, int iSkipped) {
  const ZIMFaceRegion& region = iRegions[static_cast<std::size_t>(iIndex)];
  return iIndex != iSkipped && (region.outline.empty() || region.box.IsContaining(iPoint));
}

/// FindSmallestAround where several regions may hold the point: their outlines are asked from the smallest one on. Kept
/// apart, so that the room that it needs is not made for each of the many holes that one region alone may hold.
[[gnu::noinline]] int FindSmallestOfSeveral(const Regions& iRegions, const ZIMSurParam& iPoint, int iSkipped,
                                            bool iIsSure) {
  // The candidates in order of area, the first of equal ones first.
  constexpr std::size_t kFew = 8;
  std::array<int, kFew> few{};
  std::vector<int> many(iRegions.size() > kFew ? iRegions.size() : 0);
  const std::span<int> candidates = many.empty() ? std::span<int>(few) : std::span<int>(many);
  const auto isSmaller = [&](int iIndex, int iOther) {
    return iRegions[iIndex].GetArea() < iRegions[iOther].GetArea();
  };
  std::size_t count = 0;
  for (int index = 0; index < std::ssize(iRegions); ++index) {
    if (!MayHold(iRegions, index, iPoint, iSkipped)) continue;
    const auto end = candidates.begin() + static_cast<std::ptrdiff_t>(count++);
    const auto place = std::upper_bound(candidates.begin(), end, index, isSmaller);
    std::move_backward(place, end, end + 1);
    *place = index;
  }
  for (std::size_t rank = 0; rank < count; ++rank) {
    const Path& outline = iRegions[candidates[rank]].outline;
    if (outline.empty() || (iIsSure && rank + 1 == count) || WindingNumber(iPoint, outline) != 0)
      return candidates[rank];
  }
  return kNone;
}

/// The smallest region whose outline goes round the point. When it is sure to be in one, the last need not be asked.
int FindSmallestAround(const Regions& iRegions, const ZIMSurParam& iPoint, int iSkipped, bool iIsSure) {
  // A face has few regions and may have many holes to place, most of them in the box of one region only.
  int only = kNone, nbHolding = 0;
  for (int index = 0; index < std::ssize(iRegions); ++index) {
    if (!MayHold(iRegions, index, iPoint, iSkipped)) continue;
    ++nbHolding;
    only = index;
  }
  if (nbHolding == 0) return kNone;
  if (nbHolding > 1) return FindSmallestOfSeveral(iRegions, iPoint, iSkipped, iIsSure);
  const Path& outline = iRegions[static_cast<std::size_t>(only)].outline;
  return outline.empty() || iIsSure || WindingNumber(iPoint, outline) != 0 ? only : kNone;
}

/// The cycles of the guests and of the loops that they touch.
class FaceGraph {
  using Loops = ZIMInlineVector<const ZIMLoop*, 4>;

 public:
  /// A face has few guests at a time.
  using Guests = ZIMInlineVector<const ZIMEdge*, 8>;

  /// With readings, the face's loops are read through them.
  FaceGraph(const ZIMFace* iFace, std::span<ZIMEdge* const> iGuests, std::span<const ZIMLoopReading> iReadings,
            int iFirstUntracedTag, std::pmr::memory_resource* iMemory)
      : _Face(iFace),
        _MaxGap(ZIMGetTolerance(iFace->GetFactory()).GetMaxGap()),
        _Readings(iReadings),
        _FirstUntracedTag(iFirstUntracedTag),
        _Memory(iMemory),
        _NodePool(iMemory) {
    for (const ZIMEdge* guest : iGuests) {
      for (const short side : {kSideStart, kSideEnd}) NodesOf(guest->GetVertex(side));
    }
    FindTouchedLoops();
    // A vertex has one node as a rule, and a corner of the border one more at most.
    _NodePool.reserve(2 * _Nodes.size());
    std::size_t nbUses = 2 * iGuests.size();
    for (const ZIMLoop* loop : _TouchedLoops) nbUses += static_cast<std::size_t>(GetNbUses(loop));
    _Halves.reserve(nbUses);
    if (iFace->GetNbLoops() > kHolesForBorder) _IntactLoops.reserve(static_cast<std::size_t>(iFace->GetNbLoops()));
    for (int index = 1; index <= iFace->GetNbLoops(); ++index) AddLoop(iFace->GetLoop(index), index - 1);
    for (ZIMEdge* guest : iGuests) AddGuest(guest);
    for (const NodesAt& nodes : _Nodes) {
      for (int node = nodes.first; node != kNone; node = NodeAt(node).nextAtVertex) Link(NodeAt(node));
    }
    FollowCycles();
  }

  /// Whether a region's loop names a loop of the face to edit, once the regions are made.
  bool EditsLoops() const { return _EditsLoops; }

  /// The guests that have one cycle on both sides.
  Guests FindIdleGuests() const {
    Guests idle;
    for (const HalfEdge& half : _Halves) {
      const bool isIdle = half.twin != kNone && _Halves[half.twin].cycle == half.cycle;
      if (isIdle && std::ranges::find(idle, half.edge) == idle.end()) idle.push_back(half.edge);
    }
    return idle;
  }

  Regions MakeRegions() const {
    Regions regions(_Memory);
    regions.reserve(1 + _IntactLoops.size() + NbCycles());
    std::vector<Hole> holes;
    // Most divisions leave no hole, and a few holes grow their list as cheaply as a reserve would.
    if (_IntactLoops.size() + NbCycles() > kHolesForBorder) holes.reserve(_IntactLoops.size() + NbCycles());
    if (_Face->IsInfinite()) regions.emplace_back().area = std::numeric_limits<double>::max();
    SortIntactLoops(regions, holes);
    SortCycles(regions, holes);
    for (auto hole = holes.begin(); hole != holes.end(); ++hole) {
      int index = FindSmallestAround(regions, hole->point, hole->regionAcross, hole->isIntact);
      for (auto other = hole->otherPoints.begin(); index == kNone && other != hole->otherPoints.end(); ++other)
        index = FindSmallestAround(regions, other->first, other->second, false);
      if (index == kNone && hole->isFlat) continue;
      if (index == kNone) ThrowBadTopology();
      // A face of many holes hands most of them to one region, whose list makes room for the rest at once.
      std::pmr::vector<ZIMTracedLoop>& loops = regions[index].loops;
      if (loops.size() == loops.capacity()) loops.reserve(loops.size() + static_cast<std::size_t>(holes.end() - hole));
      loops.push_back(std::move(hole->loop));
    }
    return regions;
  }

 private:
  bool IsTouched(const ZIMLoop* iLoop) const { return std::ranges::binary_search(_TouchedLoops, iLoop); }

  /// The loop's reading, when the face is read through them.
  const ZIMLoopReading* FindReading(const ZIMLoop* iLoop) const {
    if (_Readings.empty()) return nullptr;
    const auto found = std::ranges::find(_Readings, iLoop, &ZIMLoopReading::loop);
    return found != _Readings.end() ? &*found : nullptr;
  }
  int GetNbUses(const ZIMLoop* iLoop) const {
    const ZIMLoopReading* reading = FindReading(iLoop);
    return reading ? static_cast<int>(reading->uses.size()) : iLoop->GetNbCells();
  }
  /// The use at that position, from 1, of the loop or of its reading.
  const ZIMCellUse& GetUse(const ZIMLoop* iLoop, const ZIMLoopReading* iReading, int iPosition) const {
    return iReading ? iReading->uses[static_cast<std::size_t>(iPosition) - 1] : iLoop->GetUse(iPosition);
  }
  HalfEdge MakeHalf(const ZIMCellUse& iUse, const std::optional<ZIMFaceBorder::UseTrace>& iKept = std::nullopt) const {
    return MakeHalfEdge(_Face, iUse, iKept, !_Readings.empty(), _FirstUntracedTag);
  }

  /// An edge of no length cannot be shared out among the regions that meet at its pole: their loops jump there instead.
  bool IsAtReachedPole(const ZIMEdge* iEdge) const {
    return iEdge->IsClosed() && FindNodes(iEdge->GetStartVertex()) &&
           iEdge->GetLength() <= iEdge->GetFactory()->GetResolution();
  }

  /// The places of the ends of the cycle's halves, by their positions in it, as its path's sweeps ask them. The halves
  /// are read where they lie, not through the graph at each ask.
  auto PlacesOfEnds(std::span<const int> iCycle) const {
    return [halves = _Halves.data(), iCycle](std::size_t iPosition, ArcEnd iEnd) {
      const HalfEdge& half = halves[iCycle[iPosition]];
      return iEnd == ArcEnd::kStart ? half.start : half.end;
    };
  }

  ZIMBranch GetLeavingBranch(int iHalf) const {
    const HalfEdge& half = _Halves[iHalf];
    return {half.pcurve, half.from.GetValue(), half.to.GetValue(), iHalf, half.twin, half.start};
  }

  /// Whether the domain is one of the face's loops.
  bool IsOwnLoop(const ZIMDomain* iDomain) const {
    if (!_Face->IsRemoved())
      return std::ranges::find(iDomain->GetBoundedCells(), _Face) != iDomain->GetBoundedCells().end();
    for (int index = 1; index <= _Face->GetNbLoops(); ++index) {
      if (_Face->GetLoop(index) == iDomain) return true;
    }
    return false;
  }

  /// The loops of the face that arrive at the vertex, each once. They are found through the vertex's edges, so a face
  /// with hundreds of holes is not walked for the few loops that a guest reaches.
  Loops GetLoopsReaching(const ZIMVertex* iVertex) const {
    Loops loops;
    const auto note = [&](const ZIMLoop* iLoop) {
      if (std::ranges::find(loops, iLoop) == loops.end()) loops.push_back(iLoop);
    };
    // The readings are not on the edges yet: a face read through them has few loops, which are walked.
    for (const ZIMLoopReading& reading : _Readings) {
      for (const ZIMCellUse& use : reading.uses) {
        if (GetArrivalVertex(use) == iVertex) note(reading.loop);
      }
    }
    if (!_Readings.empty()) return loops;
    if (!iVertex) {
      for (int index = 1; index <= _Face->GetNbLoops(); ++index) {
        const ZIMLoop* loop = _Face->GetLoop(index);
        for (int position = 1; position <= loop->GetNbCells(); ++position) {
          if (!GetArrivalVertex(loop->GetUse(position))) note(loop);
        }
      }
      return loops;
    }
    for (const ZIMEdge* edge : iVertex->GetAllEdges()) {
      for (const ZIMCellUse* use : edge->GetUses()) {
        const ZIMLoop* loop = ZIMCast<ZIMLoop>(use->domain);
        if (loop && GetArrivalVertex(*use) == iVertex && IsOwnLoop(loop)) note(loop);
      }
    }
    return loops;
  }

  /// A loop is touched when it arrives at a node. Where a touched loop meets another loop at a vertex, a region may
  /// pass from one to the other: the vertex is a node too, and the other loop is touched in turn.
  void FindTouchedLoops() {
    if (_Face->GetNbLoops() == 1) return FindWhetherOnlyLoopIsTouched();
    const bool mayMeet = _Face->GetNbLoops() > 1;
    ZIMInlineVector<const ZIMVertex*, 8> pending;
    for (const NodesAt& nodes : _Nodes) pending.push_back(nodes.vertex);
    for (std::size_t next = 0; next < pending.size(); ++next) {
      for (const ZIMLoop* loop : GetLoopsReaching(pending[next])) {
        if (std::ranges::find(_TouchedLoops, loop) != _TouchedLoops.end()) continue;
        _TouchedLoops.push_back(loop);
        const ZIMLoopReading* reading = FindReading(loop);
        for (int position = 1; mayMeet && position <= GetNbUses(loop); ++position) {
          const ZIMVertex* meeting = GetArrivalVertex(GetUse(loop, reading, position));
          if (FindNodes(meeting) || GetLoopsReaching(meeting).size() < 2) continue;
          NodesOf(meeting);
          pending.push_back(meeting);
        }
      }
    }
    std::ranges::sort(_TouchedLoops);  // Only searched.
  }

  /// The one loop of a face meets no other: it is touched when it arrives at a node, which one walk of its uses tells
  /// for all the nodes.
  void FindWhetherOnlyLoopIsTouched() {
    const ZIMLoop* loop = _Face->GetLoop(1);
    const ZIMLoopReading* reading = FindReading(loop);
    const int nbUses = GetNbUses(loop);
    for (int position = 1; position <= nbUses; ++position) {
      if (FindNodes(GetArrivalVertex(GetUse(loop, reading, position)))) return _TouchedLoops.push_back(loop);
    }
  }

  void AddLoop(ZIMLoop* iLoop, std::size_t iIndex) {
    if (!IsTouched(iLoop)) return _IntactLoops.push_back({iLoop, iIndex});
    // A reading is closed, and the border that a face keeps holds none. A loop is put in travel order when its uses
    // do not chain as they are, which the walk that makes its halves tells: it is then walked again.
    const ZIMLoopReading* reading = FindReading(iLoop);
    const int first = static_cast<int>(_Halves.size());
    if (!AddHalves(iLoop, reading) && !reading) {
      _Halves.resize(static_cast<std::size_t>(first));
      iLoop->Close();
      AddHalves(iLoop, reading);
    }
    const int count = static_cast<int>(_Halves.size()) - first;
    // A loop whose uses are all halves, in their order, may be edited in place.
    if (count == iLoop->GetNbCells() && !reading) _WholeLoops.push_back({iLoop, first});
    // Each half leads on to the next, and the last back to the first, with no division for each.
    for (int index = first; index + 1 < first + count; ++index) _Halves[index].next = index + 1;
    if (count > 0) _Halves[first + count - 1].next = first;
    for (int index = first; index < first + count; ++index) {
      const HalfEdge& half = _Halves[index];
      const ZIMVertex* arrival = half.edge->GetVertex(static_cast<short>(-half.side));
      NodesAt* nodes = FindNodes(arrival);
      if (!nodes) continue;
      const ZIMBranch leaving = GetLeavingBranch(half.next);
      int found = nodes->first;
      while (found != kNone && !(NodeAt(found).DistanceTo(leaving.GetStart()) <= _MaxGap))
        found = NodeAt(found).nextAtVertex;
      Node& node = found != kNone ? NodeAt(found) : AddNode(*nodes);
      node.branches.push_back(leaving);
      node.branches.push_back({half.pcurve, half.to.GetValue(), half.from.GetValue(), kNone, index, half.end});
      ++node.nbCorners;
    }
  }

  /// Adds the halves of the loop's uses, in their order, and answers whether the uses chain: each ends where the next
  /// starts, round the loop. The uses of a long loop are read from the face's kept border, in their order, where it
  /// holds them.
  bool AddHalves(const ZIMLoop* iLoop, const ZIMLoopReading* iReading) {
    const auto nbUses = static_cast<std::size_t>(GetNbUses(iLoop));
    ZIMInlineVector<std::optional<ZIMFaceBorder::UseTrace>, 8> kept;
    if (!iReading && nbUses >= kUsesForKeptTraces) {
      kept.resize(nbUses);
      if (!_KeptLoops) _KeptLoops.emplace(_Face);
      _KeptLoops->FindTraces(iLoop, kept);
    }
    bool chains = true;
    const ZIMVertex* arrival = nullptr;
    for (int position = 1; position <= static_cast<int>(nbUses); ++position) {
      const ZIMCellUse& use = GetUse(iLoop, iReading, position);
      chains = chains && (position == 1 || (arrival && arrival == GetDepartureVertex(use)));
      arrival = GetArrivalVertex(use);
      if (IsAtReachedPole(static_cast<ZIMEdge*>(use.cell))) continue;
      // Made in its place in the list, not copied there.
      HalfEdge& half = _Halves.AppendMade(
          [&] { return kept.empty() ? MakeHalf(use) : MakeHalf(use, kept[static_cast<std::size_t>(position) - 1]); });
      half.start = half.pcurve->EvalSurParam(half.from);
      half.end = half.pcurve->EvalSurParam(half.to);
    }
    return nbUses == 0 || (chains && arrival && arrival == GetDepartureVertex(GetUse(iLoop, iReading, 1)));
  }

  void AddGuest(ZIMEdge* iGuest) {
    const int forward = static_cast<int>(_Halves.size()), backward = forward + 1;
    HalfEdge half = MakeHalfEdge(_Face, iGuest, kSideLeft);
    // The two directions share the places of the guest's ends.
    const ZIMSurParam start = half.pcurve->EvalSurParam(half.from), end = half.pcurve->EvalSurParam(half.to);
    _Halves.AppendMade([&] {
      return HalfEdge{iGuest,   kSideLeft, half.pcurve, half.from, half.to, half.uvBox,
                      backward, kNone,     kNone,       start,     end};
    });
    _Halves.AppendMade([&] {
      return HalfEdge{iGuest,  kSideRight, half.pcurve, half.to, half.from, half.uvBox,
                      forward, kNone,      kNone,       end,     start};
    });
    for (const int index : {forward, backward}) {
      const ZIMBranch branch = GetLeavingBranch(index);
      NodesAt& nodes = NodesOf(iGuest->GetVertex(_Halves[index].side));
      if (nodes.first == kNone) AddNode(nodes);
      NodeAt(FindNearestNode(nodes, branch.GetStart())).branches.push_back(branch);
    }
  }

  /// With the region on the left, the way goes on along the next branch clockwise.
  void Link(Node& ioNode) {
    ZIMBranches& branches = ioNode.branches;
    SortBranches(branches, ioNode.nbCorners, _Face->GetOrientation(), _MaxGap);
    for (std::size_t i = 0; i < branches.size(); ++i) {
      if (branches[i].arriving == kNone) continue;
      const int next = branches[i == 0 ? branches.size() - 1 : i - 1].leaving;
      if (next == kNone) ThrowBadTopology();
      _Halves[branches[i].arriving].next = next;
    }
  }

  void FollowCycles() {
    // Each half lies in one cycle.
    _CycleHalves.reserve(_Halves.size());
    for (int first = 0; first < std::ssize(_Halves); ++first) {
      if (_Halves[first].cycle != kNone) continue;
      const int cycle = static_cast<int>(NbCycles());
      int index = first;
      for (; _Halves[index].cycle == kNone; index = _Halves[index].next) {
        _Halves[index].cycle = cycle;
        _CycleHalves.push_back(index);
      }
      if (index != first) ThrowBadTopology();
      _CycleEnds.push_back(_CycleHalves.size());
    }
  }

  void SortIntactLoops(Regions& ioRegions, std::vector<Hole>& ioHoles) const {
    const std::optional<ZIMFaceBorder::KeptLoops> kept = KeepBorderOfManyHoles();
    for (const auto& [loop, index] : _IntactLoops) {
      const ZIMLoopReading* reading = FindReading(loop);
      const int nbUses = reading ? static_cast<int>(reading->uses.size()) : loop->GetNbCells();
      if (nbUses == 0) continue;
      if (loop->GetLocation() == ZIMLocation::kInner) {
        const std::optional<ZIMSurParam> middle =
            kept ? kept->FindFirstMiddle(loop, static_cast<int>(index) + 1) : std::nullopt;
        // The hole is made in its place in the list, not moved there.
        ZIMTracedLoop traced = TraceIntact(loop, reading);
        const ZIMSurParam point = middle ? *middle : MakeHalf(GetUse(loop, reading, 1)).GetMiddle();
        ioHoles.emplace_back(std::move(traced), point, kNone, std::vector<std::pair<ZIMSurParam, int>>{}, false, true);
        continue;
      }
      ioRegions.push_back(MakeIntactRegion(loop, reading, nbUses));
    }
  }

  /// A face of many holes has, as a rule, its border kept, which holds the point by which each is placed; a hole whose
  /// loop has changed since is placed from its first use.
  std::optional<ZIMFaceBorder::KeptLoops> KeepBorderOfManyHoles() const {
    const auto isHole = [](const auto& iIntact) { return iIntact.first->GetLocation() == ZIMLocation::kInner; };
    std::ptrdiff_t nbHoles = 0;
    for (auto intact = _IntactLoops.begin(); intact != _IntactLoops.end() && nbHoles < kHolesForBorder; ++intact)
      nbHoles += isHole(*intact);
    std::optional<ZIMFaceBorder::KeptLoops> kept;
    if (nbHoles >= kHolesForBorder) kept.emplace(_Face);
    return kept;
  }

  /// The region inside an outer loop that no guest touches, outlined by the loop's arcs.
  ZIMFaceRegion MakeIntactRegion(ZIMLoop* iLoop, const ZIMLoopReading* iReading, int iNbUses) const {
    Path outline(_Memory);
    outline.reserve(static_cast<std::size_t>(iNbUses));
    ZIMSurLimits box;
    for (int position = 1; position <= iNbUses; ++position) {
      const HalfEdge half = MakeHalf(GetUse(iLoop, iReading, position));
      outline.push_back(half.GetArc());
      box.AddInside(half.uvBox);
    }
    return MakeRegion(TraceIntact(iLoop, iReading), std::move(outline), std::numeric_limits<double>::max(), box);
  }

  /// A loop that no guest touches goes on as it is, unless its reading differs from it.
  ZIMTracedLoop TraceIntact(ZIMLoop* iLoop, const ZIMLoopReading* iReading) const {
    // Its list of uses stays empty: given the division's memory, it asks for no default one.
    if (!iReading || !iReading->isEdited) return {iLoop, std::pmr::vector<ZIMOrientedCell>(_Memory)};
    ZIMTracedLoop traced{nullptr, std::pmr::vector<ZIMOrientedCell>(_Memory)};
    traced.uses.reserve(iReading->uses.size());
    for (const ZIMCellUse& use : iReading->uses) traced.uses.push_back({use.cell, use.orientation, use.pcurve});
    return traced;
  }

  void SortCycles(Regions& ioRegions, std::vector<Hole>& ioHoles) const {
    // A face has few cycles at a time.
    ZIMInlineVector<int, 8> regionOfCycle;
    struct Across {
      std::size_t hole;
      int cycle;
    };
    ZIMInlineVector<Across, 4> cyclesAcrossHoles;
    for (std::size_t rank = 0; rank < NbCycles(); ++rank) {
      const std::span<const int> cycle = CycleAt(rank);
      ZIMTracedLoop loop{nullptr, std::pmr::vector<ZIMOrientedCell>(_Memory)};
      Path path(_Memory);
      ZIMSurLimits box;
      const bool isInClosedForm = TraceCycle(cycle, loop, path, box);
      if (!isInClosedForm && IsSurelyRegion(cycle, path, box)) {
        regionOfCycle.push_back(static_cast<int>(ioRegions.size()));
        ioRegions.push_back(MakeRegionLeavingArea(cycle, std::move(loop), std::move(path), box));
        continue;
      }
      const auto segmentArea = [&](std::size_t iPosition) { return GetSegmentArea(cycle[iPosition]); };
      const double area = EnclosedArea(path, box, segmentArea, PlacesOfEnds(cycle)) * _Face->GetOrientation();
      regionOfCycle.push_back(area > 0 ? static_cast<int>(ioRegions.size()) : kNone);
      if (area > 0) {
        ioRegions.push_back(MakeRegion(std::move(loop), std::move(path), area, box));
        continue;
      }
      const HalfEdge& probe = _Halves[cycle[0]];
      if (probe.twin != kNone) cyclesAcrossHoles.push_back({ioHoles.size(), _Halves[probe.twin].cycle});
      ioHoles.push_back(MakeHole(cycle, std::move(loop), area, box));
    }
    for (const auto& [hole, cycle] : cyclesAcrossHoles) ioHoles[hole].regionAcross = regionOfCycle[cycle];
    // Until now the other points name the cycle across them.
    for (Hole& hole : ioHoles) {
      for (auto& [point, across] : hole.otherPoints) across = across != kNone ? regionOfCycle[across] : kNone;
    }
  }

  /// The uses of a cycle, with the long loop that it edits, and its arcs and their box. Whether all its arcs sweep in
  /// closed form, told as they are traced rather than by another walk of a long cycle.
  bool TraceCycle(std::span<const int> iCycle, ZIMTracedLoop& oLoop, Path& oPath, ZIMSurLimits& oBox) const {
    oLoop.uses.reserve(iCycle.size());
    oPath.reserve(iCycle.size());
    bool isInClosedForm = true;
    for (const int index : iCycle) {
      const HalfEdge& half = _Halves[index];
      oLoop.uses.push_back({half.edge, half.side, half.pcurve});
      oPath.push_back(half.GetArc());
      oBox.AddInside(half.uvBox);
      isInClosedForm = isInClosedForm && IsSweptInClosedForm(oPath.back());
    }
    FindEditedLoop(iCycle, oLoop);
    return isInClosedForm;
  }

  /// A cycle that encloses no area of the face, as a hole placed by the middle of its first arc. The middles of the
  /// others name the cycles across them, until the regions are known; one that encloses next to nothing is flat.
  Hole MakeHole(std::span<const int> iCycle, ZIMTracedLoop&& iLoop, double iArea, const ZIMSurLimits& iBox) const {
    std::vector<std::pair<ZIMSurParam, int>> otherPoints;
    for (std::size_t position = 1; position < iCycle.size(); ++position) {
      const HalfEdge& half = _Halves[iCycle[position]];
      otherPoints.emplace_back(half.GetMiddle(), half.twin != kNone ? _Halves[half.twin].cycle : kNone);
    }
    const double size = iBox.GetLow().DistanceTo(iBox.GetHigh());
    const bool isFlat = std::abs(iArea) <= ZIMGetTolerance(_Face->GetFactory()).GetRelativeEpsilon() * size * size;
    return {std::move(iLoop), _Halves[iCycle[0]].GetMiddle(), kNone, std::move(otherPoints), isFlat};
  }

  /// The long loop that a cycle runs along from its first use on, and back into its last, but for a stretch.
  void FindEditedLoop(std::span<const int> iCycle, ZIMTracedLoop& ioLoop) const {
    const auto whole = std::ranges::find(_WholeLoops, iCycle[0], &WholeLoop::firstHalf);
    if (whole == _WholeLoops.end() || whole->loop->GetNbCells() < kUsesForEditing) return;
    const ZIMLoop* loop = whole->loop;
    const auto isKeptAt = [&](int iHalf, int iPosition) {
      return iHalf == whole->firstHalf + iPosition - 1 && _Halves[iHalf].pcurve == loop->GetUse(iPosition).pcurve;
    };
    const std::size_t count = iCycle.size();
    const auto nbUses = static_cast<std::size_t>(loop->GetNbCells());
    std::size_t nbFirst = 0, nbLast = 0;
    while (nbFirst < count && nbFirst < nbUses && isKeptAt(iCycle[nbFirst], static_cast<int>(nbFirst) + 1)) ++nbFirst;
    while (nbFirst + nbLast < count && nbFirst + nbLast < nbUses &&
           isKeptAt(iCycle[count - 1 - nbLast], static_cast<int>(nbUses - nbLast)))
      ++nbLast;
    if (nbFirst + nbLast + kMostReplaced < nbUses) return;
    ioLoop.edited = const_cast<ZIMLoop*>(loop);
    ioLoop.nbFirstKept = static_cast<std::uint32_t>(nbFirst);
    ioLoop.nbLastKept = static_cast<std::uint32_t>(nbLast);
    _EditsLoops = true;
  }

  /// Whether the half's guest is integrated along its other direction, which lies in an earlier cycle.
  bool IsIntegratedAcross(int iHalf) const {
    const int twin = _Halves[iHalf].twin;
    return twin != kNone && _Halves[twin].cycle < _Halves[iHalf].cycle;
  }

  /// Integrated once for the two directions of a guest, which lie in two cycles: along the one in the earlier cycle,
  /// which the cycles in their order ask first.
  double GetSegmentArea(int iHalf) const {
    if (_SegmentAreas.empty()) _SegmentAreas.resize(_Halves.size(), std::numeric_limits<double>::quiet_NaN());
    double& area = _SegmentAreas[static_cast<std::size_t>(iHalf)];
    if (std::isnan(area)) {
      const int twin = _Halves[iHalf].twin;
      const int integrated = IsIntegratedAcross(iHalf) ? twin : iHalf;
      const double value = ::GetSegmentArea(_Halves[integrated].GetArc());
      _SegmentAreas[static_cast<std::size_t>(integrated)] = value;
      if (twin != kNone) _SegmentAreas[static_cast<std::size_t>(integrated == iHalf ? twin : iHalf)] = -value;
    }
    return area;
  }

  /// A cycle with arcs that do not sweep in closed form, whose area is positive whatever those arcs add between them
  /// and their chords, as far as the boxes of their stretches bound it: its area is left until a placing asks it.
  bool IsSurelyRegion(std::span<const int> iCycle, std::span<const ZIMLoopArc> iPath, const ZIMSurLimits& iBox) const {
    const auto bound = [&](std::size_t iPosition) { return GetSegmentBound(_Halves[iCycle[iPosition]].uvBox); };
    return TellEnclosedAreaSign(iPath, iBox, bound, PlacesOfEnds(iCycle)) * _Face->GetOrientation() > 0;
  }

  ZIMFaceRegion MakeRegionLeavingArea(std::span<const int> iCycle, ZIMTracedLoop iLoop, Path iPath,
                                      const ZIMSurLimits& iBox) const {
    ZIMFaceRegion region =
        MakeRegion(std::move(iLoop), std::move(iPath), std::numeric_limits<double>::quiet_NaN(), iBox);
    region.orientation = _Face->GetOrientation();
    for (std::size_t position = 0; position < iCycle.size(); ++position) {
      if (IsIntegratedAcross(iCycle[position])) region.segmentsAcross.push_back(position);
    }
    return region;
  }

  const ZIMFace* _Face;
  double _MaxGap;
  std::span<const ZIMLoopReading> _Readings;
  int _FirstUntracedTag;
  std::pmr::memory_resource* _Memory;
  std::optional<ZIMFaceBorder::KeptLoops> _KeptLoops;  // Made for the first long loop.
  ZIMInlineVector<HalfEdge, 16> _Halves;               // A face has few uses and guests at a time.
  /// The nodes made at a vertex, chained through the pool in the order they were made.
  struct NodesAt {
    const ZIMVertex* vertex;
    int first = kNone;
    int last = kNone;
  };
  Node& NodeAt(int iNode) { return _NodePool[static_cast<std::size_t>(iNode)]; }
  const Node& NodeAt(int iNode) const { return _NodePool[static_cast<std::size_t>(iNode)]; }
  Node& AddNode(NodesAt& ioNodes) {
    const int node = static_cast<int>(_NodePool.size());
    (ioNodes.last == kNone ? ioNodes.first : NodeAt(ioNodes.last).nextAtVertex) = node;
    ioNodes.last = node;
    return _NodePool.emplace_back();
  }
  /// The first of the nearest of the vertex's nodes, of which there is one at least.
  int FindNearestNode(const NodesAt& iNodes, const ZIMSurParam& iParam) const {
    int nearest = iNodes.first;
    if (NodeAt(nearest).nextAtVertex == kNone) return nearest;
    double least = NodeAt(nearest).DistanceTo(iParam);
    for (int node = NodeAt(nearest).nextAtVertex; node != kNone; node = NodeAt(node).nextAtVertex) {
      const double distance = NodeAt(node).DistanceTo(iParam);
      if (distance < least) {
        least = distance;
        nearest = node;
      }
    }
    return nearest;
  }
  /// Null when no node is at the vertex: most of the halves of a long loop arrive at none, and are told so by a search
  /// in place while the vertices are few.
  NodesAt* FindNodes(const ZIMVertex* iVertex) {
    if (_Nodes.size() <= kFewNodeVertices) {
      const auto found = std::ranges::find(_Nodes, iVertex, &NodesAt::vertex);
      return found != _Nodes.end() ? &*found : nullptr;
    }
    const auto found = _NodeIndex.find(iVertex);
    return found != _NodeIndex.end() ? &_Nodes[found->second] : nullptr;
  }
  const NodesAt* FindNodes(const ZIMVertex* iVertex) const { return const_cast<FaceGraph*>(this)->FindNodes(iVertex); }
  /// Those of the vertex, which has none yet when it is new.
  NodesAt& NodesOf(const ZIMVertex* iVertex) {
    if (NodesAt* nodes = FindNodes(iVertex)) return *nodes;
    _Nodes.push_back({iVertex});
    if (_Nodes.size() == kFewNodeVertices + 1) {
      for (std::size_t place = 0; place < _Nodes.size(); ++place) _NodeIndex.emplace(_Nodes[place].vertex, place);
    } else if (_Nodes.size() > kFewNodeVertices) {
      _NodeIndex.emplace(iVertex, _Nodes.size() - 1);
    }
    return _Nodes[_Nodes.size() - 1];
  }
  /// At the ends of guests and where touched loops meet, in the order the vertices came; beyond a few, through an
  /// index of their places.
  static constexpr std::size_t kFewNodeVertices = 16;
  ZIMInlineVector<NodesAt, 8> _Nodes;
  std::unordered_map<const ZIMVertex*, std::size_t> _NodeIndex;
  std::pmr::vector<Node> _NodePool;
  ZIMInlineVector<const ZIMLoop*, 8> _TouchedLoops;  // Sorted by address once found.
  /// The touched loops whose uses are all halves, from that one on in their order.
  struct WholeLoop {
    const ZIMLoop* loop;
    int firstHalf;
  };
  ZIMInlineVector<WholeLoop, 4> _WholeLoops;
  mutable bool _EditsLoops = false;
  std::vector<std::pair<ZIMLoop*, std::size_t>> _IntactLoops;  // With their places in the face.
  /// The halves of each cycle in travel order, one cycle after the other, and where each cycle ends among them.
  ZIMInlineVector<int, 16> _CycleHalves;
  ZIMInlineVector<std::size_t, 8> _CycleEnds;
  std::size_t NbCycles() const { return _CycleEnds.size(); }
  std::span<const int> CycleAt(std::size_t iRank) const {
    const std::size_t start = iRank == 0 ? 0 : _CycleEnds[iRank - 1];
    return {_CycleHalves.data() + start, _CycleEnds[iRank] - start};
  }
  mutable ZIMInlineVector<double, 16> _SegmentAreas;  // By half, NaN until asked.
};

}  // namespace

double GetEnclosedArea(std::span<const ZIMLoopArc> iPath, const ZIMSurLimits& iBox,
                       ZIMFunctionRef<double(std::size_t)> iSegmentArea) {
  return EnclosedArea(iPath, iBox, iSegmentArea, EvaluatedEnds(iPath));
}

double GetSegmentArea(const ZIMLoopArc& iArc) {
  // Closed by its chord, the arc is a path that starts where it ends: the chord sweeps nothing about that start.
  const ZIMLoopArc path[] = {iArc};
  return SignedAreaInUV(path);
}

double ZIMFaceRegion::GetArea() const {
  if (std::isnan(area)) {
    // As the division would have worked it out: the guests that the regions across asked first, along their other
    // direction.
    const auto segmentArea = [&](std::size_t iPosition) {
      const ZIMLoopArc& arc = outline[iPosition];
      if (std::ranges::find(segmentsAcross, iPosition) == segmentsAcross.end()) return ::GetSegmentArea(arc);
      return -::GetSegmentArea({arc.curve, arc.end, arc.start});
    };
    area = GetEnclosedArea(outline, box, segmentArea) * orientation;
  }
  return area;
}

std::size_t ZIMFaceDivision::FindRegion(const ZIMSurParam& iParam) const {
  return std::max(FindSmallestAround(regions, iParam, kNone, true), 0);
}

ZIMFaceDivision DivideFace(const ZIMFace* iFace, std::span<ZIMEdge* const> iGuests,
                           std::span<const ZIMLoopReading> iLoops, std::pmr::memory_resource* iMemory,
                           int iFirstUntracedTag) {
  std::pmr::vector<ZIMEdge*> guests(iGuests.begin(), iGuests.end(), iMemory);
  while (!guests.empty()) {
    const FaceGraph graph(iFace, guests, iLoops, iFirstUntracedTag, iMemory);
    const FaceGraph::Guests idle = graph.FindIdleGuests();
    if (idle.empty()) {
      ZIMFaceDivision division{graph.MakeRegions(), std::move(guests), graph.EditsLoops()};
      if (division.regions.size() < 2) ThrowBadTopology();
      return division;
    }
    std::erase_if(guests, [&](const ZIMEdge* guest) { return std::ranges::find(idle, guest) != idle.end(); });
  }
  return {};
}
