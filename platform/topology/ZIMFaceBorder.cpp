#include "topology/ZIMFaceBorder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMPooledAllocator.h"
#include "base/ZIMRecordTable.h"
#include "base/hash_combine.h"
#include "base/operator_errors.h"
#include "base/word_match.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMSurface.h"
#include "geometry/kept_spans.h"
#include "geoops/distance/nearest_point.h"
#include "math/ZIMMathCircle.h"
#include "math/ZIMTolerance.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/bad_topology.h"
#include "topology/pcurve_stretches.h"
#include "topology/use_edits.h"

namespace {

/// The borders of frozen faces, by tag. One face may be asked once for each of its hundreds of holes.
struct RememberedBorders : ZIMFactoryState {
  static constexpr std::size_t kCapacity = 4096;
  /// Each with the face's stamp then, as a frozen edge may still take a curve, as a merge gives it, and the moment
  /// then, as a frozen surface may still gain spans.
  struct Frozen {
    std::uint64_t stamp = 0;
    ZIMShapeMoment moment;
    std::shared_ptr<const ZIMFaceBorder> border;
  };
  std::unordered_map<int, Frozen> borders;
  /// A removed face is not looked up here again, since its border is made anew each time it is asked. The borders of
  /// removed faces are let go once borders of that many arcs have been made since they last were: a body rebuilt step
  /// by step, a boss at a time, leaves its largest face behind at each step.
  static constexpr std::size_t kArcsBetweenSweeps = 4096;
  std::size_t nbArcsSinceSweep = 0;

  void ForgetRemovedFaces(const ZIMGeoFactory& iFactory) {
    std::erase_if(borders, [&](const auto& iEntry) { return !iFactory.FindByTag(iEntry.first); });
    nbArcsSinceSweep = 0;
  }

  /// The borders of the modifiable faces asked last, which an operator asks again at each step that leaves them as
  /// they are: few, since each is dropped at the face's next edit, and a long border is large, but as many as the
  /// faces that the ribbons of a packet round a loop of four edges meet, which place their tracks again against the
  /// same borders. The latest is last.
  struct Kept {
    int tag;
    ZIMCell::ShapeKey key;
    std::shared_ptr<const ZIMFaceBorder> border;
  };
  static constexpr std::size_t kModifiableCapacity = 16;
  std::vector<Kept> modifiable;

  void OnCollect(const ZIMGeoFactory& iFactory) override {
    ForgetRemovedFaces(iFactory);
    std::erase_if(modifiable, [&](const Kept& iKept) { return !iFactory.FindByTag(iKept.tag); });
  }
};

/// The trace of a use in the direction in which the loop travels it, with what its stretch of p-curve gives.
struct Trace {
  const ZIMPCurve* pcurve;  ///< On the face's surface.
  double from;              ///< The p-curve's parameter where the travel begins; it may exceed `to`.
  double to;
  ZIMCrvLimits limits;
  ZIMPCurveStretch stretch;
  double gapAlong;
  /// The edge, the p-curves and the surface were frozen when it was traced, and cannot be relinked since.
  bool isFrozen = false;

  const ZIMMathPoint& GetStart() const { return from < to ? stretch.low : stretch.high; }
  const ZIMMathPoint& GetEnd() const { return from < to ? stretch.high : stretch.low; }
};

/// What a border takes from one use of an edge, whatever the face: the trace of the use, its stretch and the gap
/// along the edge. The new faces that each operation makes share most of their edges, and their uses, with the faces
/// they replace, and find their arcs here. An edge's record holds while the edge keeps its stamp and nothing that the
/// record read has been changed in place.
struct UseRecord {
  Trace trace;
  int pcurveTag;
  double resolution;      ///< That the gap was measured against.
  ZIMCell::ShapeKey key;  ///< The edge's, when the record was made.
};

/// A use is told by its edge, its own p-curve (or null), its side, and the surface and orientation of its face, which
/// are all that the p-curve of a use depends on when the edge is the guest of no cutting.
struct UseKey {
  const ZIMEdge* edge;
  int edgeTag;
  const ZIMPCurve* usePCurve;
  int usePCurveTag;
  const ZIMSurface* surface;
  int surfaceTag;
  short side;
  short faceOrientation;

  bool operator==(const UseKey&) const = default;
};

struct UseKeyHash {
  std::size_t operator()(const UseKey& iKey) const noexcept {
    std::size_t hash = std::hash<const void*>()(iKey.edge);
    hash = ZIMCombineHash(hash, std::hash<const void*>()(iKey.usePCurve));
    hash = ZIMCombineHash(hash, std::hash<const void*>()(iKey.surface));
    return hash * 4u ^ static_cast<std::size_t>((iKey.side + 2) * 2 + (iKey.faceOrientation > 0 ? 1 : 0));
  }
};

/// The records of the uses met so far, emptied when full. A factory serves one thread at a time, and so do they.
struct RememberedUses : ZIMFactoryState {
  static constexpr std::size_t kCapacity = 1 << 14;
  using Records = ZIMRecordTable<UseKey, UseRecord, UseKeyHash>;
  Records records;

  void OnCollect(const ZIMGeoFactory& iFactory) override {
    records.EraseIf([&](const UseKey& iKey, const UseRecord& iRecord) {
      return iFactory.FindByTag(iKey.edgeTag) != iKey.edge || iFactory.FindByTag(iKey.surfaceTag) != iKey.surface ||
             iFactory.FindByTag(iRecord.pcurveTag) != iRecord.trace.pcurve ||
             (iKey.usePCurve && iFactory.FindByTag(iKey.usePCurveTag) != iKey.usePCurve);
    });
  }
};

/// What was traced on a frozen surface at that moment still holds: the surface has gained no spans since, which move
/// its points past its former end. The moment is renewed when that is so.
bool IsFrozenSurfaceKept(const ZIMSurface& iSurface, ZIMShapeMoment& ioMoment) {
  if (!ZIMShapeEdits::IsFrozenPlaceRelinkedSince(&iSurface, ioMoment)) return true;
  if (IsSpannedSurfaceRelinkedSince(iSurface, ioMoment.time)) return false;
  ZIMShapeEdits::Renew(&iSurface, ioMoment);
  return true;
}

/// Neither the edge nor what the record read through it has changed since it was made; the record's key is renewed
/// when that is so.
inline bool IsKept(const ZIMEdge* iEdge, const UseKey& iKey, UseRecord& ioRecord) {
  // What was frozen then is neither reshaped nor relinked since, but for a frozen surface that gains spans.
  if (ioRecord.trace.isFrozen)
    return iEdge->GetShapeStamp() == ioRecord.key.stamp && IsFrozenSurfaceKept(*iKey.surface, ioRecord.key.moment);
  if (!iEdge->IsUnchangedSince(ioRecord.key)) return false;
  // Each object that the record read carries the time of its last change, which is quicker to ask than the factory's
  // log of edits; those that existed then and have changed since are all that the log would tell of.
  ZIMShapeMoment& moment = ioRecord.key.moment;
  if (ZIMShapeEdits::IsRelinkedSince(iKey.usePCurve, moment) ||
      ZIMShapeEdits::IsRelinkedSince(ioRecord.trace.pcurve, moment) ||
      ZIMShapeEdits::IsRelinkedSince(iKey.surface, moment) || !iEdge->AreLinksUnchangedSince(moment, false)) {
    return false;
  }
  ZIMShapeEdits::Renew(iEdge, moment);
  return true;
}

/// Far more than the rounding of distances between points, as a share of their coordinates.
constexpr double kNearRounding = 1e-9;
/// A border of fewer arcs is searched one by one. So is a longer one until it has been searched as many times as it
/// takes the tree to pay for itself.
constexpr std::size_t kArcsForTree = 48;
constexpr int kSearchesForTree = 32;
/// The loops of a border that are searched in place; the arcs of more are listed side by side first.
constexpr std::size_t kLoopsForList = 4;

/// The loops of a former border that are looked for one by one before they are indexed.
constexpr int kSearchesForIndex = 8;
/// The uses of a loop from which on its arcs are taken one by one from a former loop that holds them.
constexpr std::size_t kUsesForBorrowing = 8;

double GetGapAlong(const ZIMEdge* iEdge, double iResolution) {
  // The gap of the whole curve is known already, and as a rule too small to matter.
  return iEdge->GetTolerance() > iResolution ? iEdge->GetCurve()->GetGap(iEdge->GetLimits()) : 0;
}

/// The p-curve of a use of the face's loops and its values at the edge's bounds, with its orientation along the edge.
/// Throws "TopOpIntBadTopology" when the use lacks a p-curve or a bound.
const ZIMPCurve* GetUsePCurve(const ZIMFace* iFace, const ZIMCellUse& iUse, short& oOrientation, ZIMCrvParam& oFrom,
                              ZIMCrvParam& oTo) {
  // The use of a loop of the face is the face's use of the edge on that side, which a search of the edge's uses would
  // find again: a face holds an edge once on each side at most.
  const ZIMPCurve* pcurve =
      static_cast<const ZIMEdge*>(iUse.cell)->GetPCurveOfUse(iFace, iUse, &oOrientation, &oFrom, &oTo);
  if (!pcurve || !oFrom.IsSet() || !oTo.IsSet()) ThrowBadTopology();
  return pcurve;
}

/// The p-curve of a use and its values where the loop's travel begins and ends, with the limits between them. Throws
/// "TopOpIntBadTopology" when the use lacks a p-curve or a bound.
struct Travel {
  const ZIMPCurve* pcurve;
  double from;
  double to;
  ZIMCrvLimits limits;
};

Travel GetTravel(const ZIMFace* iFace, const ZIMCellUse& iUse) {
  short orientation = 0;
  ZIMCrvParam from, to;
  const ZIMPCurve* pcurve = GetUsePCurve(iFace, iUse, orientation, from, to);
  if (iUse.orientation != orientation) std::swap(from, to);
  return {pcurve, from.GetValue(), to.GetValue(), pcurve->CreateLimits(from.GetValue(), to.GetValue())};
}

/// As `GetTrimCurves` finds it. Throws "TopOpIntBadTopology" when the use lacks a p-curve or a bound.
Trace MakeTrace(const ZIMFace* iFace, const ZIMCellUse& iUse, double iResolution) {
  const Travel travel = GetTravel(iFace, iUse);
  return {travel.pcurve,
          travel.from,
          travel.to,
          travel.limits,
          GetPCurveStretch(travel.pcurve, travel.limits),
          GetGapAlong(static_cast<ZIMEdge*>(iUse.cell), iResolution)};
}

/// Whether the use may have a record: a cutting of which the edge is the guest may give each face its own p-curve.
bool MayBeRecorded(const ZIMFace* iFace, const ZIMCellUse& iUse) {
  return !iFace->IsRemoved() && static_cast<const ZIMEdge*>(iUse.cell)->GetGuestCuttings().empty();
}

UseKey MakeUseKey(const ZIMFace* iFace, const ZIMCellUse& iUse) {
  const auto* edge = static_cast<const ZIMEdge*>(iUse.cell);
  const ZIMSurface* surface = iFace->GetSurface();
  return {edge,    edge->GetTag(),    iUse.pcurve,      iUse.pcurve ? iUse.pcurve->GetTag() : 0,
          surface, surface->GetTag(), iUse.orientation, iFace->GetOrientation()};
}

/// The record of the use when it holds; one that no longer holds is dropped.
inline const UseRecord* FindRecord(const UseKey& iKey, const RememberedUses::Records::Place& iPlace, double iResolution,
                                   RememberedUses& ioRemembered) {
  UseRecord* record = ioRemembered.records.Find(iPlace);
  if (!record) return nullptr;
  if (record->resolution == iResolution && IsKept(iKey.edge, iKey, *record)) return record;
  ioRemembered.records.Erase(iPlace);
  return nullptr;
}

/// The same, from the use's record, which is made when there is none that holds; the trace lies in the record, which
/// stays in place while the records are not emptied. In a loop, the face's use of the edge on that side is the loop's.
const Trace& FindTrace(const ZIMFace* iFace, const ZIMCellUse& iUse, double iResolution, RememberedUses& ioRemembered) {
  const auto* edge = static_cast<const ZIMEdge*>(iUse.cell);
  const UseKey key = MakeUseKey(iFace, iUse);
  const RememberedUses::Records::Place place = ioRemembered.records.Locate(key);
  if (const UseRecord* record = FindRecord(key, place, iResolution, ioRemembered)) return record->trace;
  const ZIMCell::ShapeKey shapeKey = edge->GetShapeKey();
  // The trace is made in its record, which it fills for the most part.
  UseRecord& record = ioRemembered.records.AddMade(key, place, [&] {
    return UseRecord{MakeTrace(iFace, iUse, iResolution), 0, iResolution, shapeKey};
  });
  Trace& trace = record.trace;
  const auto isFrozen = [](const ZIMGeometry* iObject) { return !iObject || !iObject->IsModifiable(); };
  trace.isFrozen = isFrozen(edge) && isFrozen(edge->GetCurve()) && isFrozen(edge->GetPoint(kSideStart)) &&
                   isFrozen(edge->GetPoint(kSideEnd)) && isFrozen(iUse.pcurve) && isFrozen(trace.pcurve) &&
                   isFrozen(iFace->GetSurface());
  record.pcurveTag = trace.pcurve->GetTag();
  return trace;
}

double GetJump(const Trace& iFrom, const Trace& iTo) { return iFrom.GetEnd().DistanceTo(iTo.GetStart()); }

/// Whether the use has no length in space: its point halfway along the p-curve is within the resolution of both ends,
/// the two distances together. The distances from any point to two ends add up to at least the distance between them,
/// so ends farther apart than twice the resolution tell it without the middle being worked out.
bool StaysInPlace(const Trace& iTrace, double iResolution) {
  const ZIMMathPoint& start = iTrace.GetStart();
  const ZIMMathPoint& end = iTrace.GetEnd();
  if (start.DistanceTo(end) > 2 * iResolution) return false;
  const ZIMCrvLimits& limits = iTrace.limits;
  const ZIMMathPoint middle = iTrace.pcurve->EvalPoint((limits.GetLowValue() + limits.GetHighValue()) / 2);
  return middle.DistanceTo(start) + middle.DistanceTo(end) < iResolution;
}

ZIMLoopArc MakeLoopArc(const Trace& iTrace) {
  return {iTrace.pcurve, iTrace.pcurve->CreateParam(iTrace.from), iTrace.pcurve->CreateParam(iTrace.to)};
}

/// How far the trace of a use lies from those of the uses before and after it in the loop, as `GetJump` measures it.
struct Jumps {
  double in;
  double out;
};

/// The arc of a use, between the uses before and after it in the loop.
ZIMFaceBorder::Arc MakeArc(const ZIMCellUse& iUse, const Trace& iTrace, const Jumps& iJumps,
                           const ZIMTolerance& iTolerances) {
  const double resolution = iTolerances.GetResolution();
  const double gap = std::max({iTrace.gapAlong, iJumps.in, iJumps.out});
  const double tolerance = std::clamp(gap, resolution, iTolerances.GetMaxGap());
  ZIMMathBox box = iTrace.stretch.box;
  box.Inflate(tolerance);
  const short side = iUse.orientation;
  const auto orientation = static_cast<short>(iTrace.from < iTrace.to ? side : -side);
  return {static_cast<ZIMEdge*>(iUse.cell),
          side,
          iTrace.pcurve,
          iTrace.limits,
          orientation,
          tolerance,
          box,
          StaysInPlace(iTrace, resolution),
          {iTrace.stretch.low, iTrace.stretch.high}};
}

/// The traces of the uses of a loop that are asked: read where they lie, in the records of the uses, or made here for
/// the uses that may have none, in room made first.
class LoopTraces {
 public:
  template <class IsAsked>
  LoopTraces(const ZIMFace* iFace, const ZIMLoop* iLoop, std::size_t iNbUnrecorded, const IsAsked& iIsAsked) {
    const double resolution = ZIMGetTolerance(iFace->GetFactory()).GetResolution();
    RememberedUses& remembered = iFace->GetFactory()->GetState<RememberedUses>();
    const auto count = static_cast<std::size_t>(iLoop->GetNbCells());
    // The records stay in place while they are not emptied, which is done now if the loop may not fit.
    if (remembered.records.GetSize() + count > RememberedUses::kCapacity) remembered.records.Clear();
    _Unrecorded.reserve(iNbUnrecorded);
    _Traces.resize(count, nullptr);
    for (std::size_t i = 0; i < count; ++i) {
      if (!iIsAsked(i)) continue;
      const ZIMCellUse& use = iLoop->GetUse(static_cast<int>(i) + 1);
      if (iNbUnrecorded > 0 && !MayBeRecorded(iFace, use)) {
        _Unrecorded.push_back(MakeTrace(iFace, use, resolution));
        _Traces[i] = &_Unrecorded[_Unrecorded.size() - 1];
      } else {
        _Traces[i] = &FindTrace(iFace, use, resolution, remembered);
      }
    }
  }
  /// Round the loop, from one turn on.
  const Trace& operator[](std::size_t iIndex) const {
    return *_Traces[iIndex < _Traces.size() ? iIndex : iIndex - _Traces.size()];
  }

 private:
  ZIMInlineVector<Trace, 2> _Unrecorded;
  ZIMInlineVector<const Trace*, 8> _Traces;
};

/// Neither the face, nor its surface where it may gain spans, nor the curves and bounds of its edges, have changed
/// since the key was taken; the key is renewed when that is so.
bool IsKept(const ZIMFace* iFace, ZIMCell::ShapeKey& ioKey, const ZIMFaceBorder& iBorder) {
  if (!iFace->IsUnchangedSince(ioKey)) return false;
  if (!ZIMShapeEdits::IsAnyChangedSince(iFace, ioKey.moment)) return true;
  if (IsSpannedSurfaceRelinkedSince(*iFace->GetSurface(), ioKey.moment.time)) return false;
  if (!iBorder.AreLinksUnchangedSince(iFace, ioKey.moment)) return false;
  ZIMShapeEdits::Renew(iFace, ioKey.moment);
  return true;
}

std::shared_ptr<const ZIMFaceBorder> OfModifiable(const ZIMFace* iFace, std::vector<RememberedBorders::Kept>& ioKept) {
  const auto found = std::ranges::find(ioKept, iFace->GetTag(), &RememberedBorders::Kept::tag);
  std::optional<RememberedBorders::Kept> former;
  if (found != ioKept.end()) {
    RememberedBorders::Kept kept = std::move(*found);
    ioKept.erase(found);
    if (IsKept(iFace, kept.key, *kept.border)) return ioKept.emplace_back(std::move(kept)).border;
    former = std::move(kept);
  }
  // A face that an edit made anew takes over, as a rule, most of the loops of the face that it replaces.
  if (!former) {
    const auto donor = std::ranges::find_if(ioKept.rbegin(), ioKept.rend(), [&](const RememberedBorders::Kept& iKept) {
      return iKept.border->IsOnSideOf(iFace);
    });
    if (donor != ioKept.rend()) former = *donor;
  }
  const ZIMCell::ShapeKey key = iFace->GetShapeKey();
  // An edit of one loop of a face with hundreds leaves the others as they were.
  auto border = former ? std::make_shared<const ZIMFaceBorder>(iFace, *former->border, former->key.moment)
                       : std::make_shared<const ZIMFaceBorder>(iFace);
  if (ioKept.size() >= RememberedBorders::kModifiableCapacity) ioKept.erase(ioKept.begin());
  ioKept.push_back({iFace->GetTag(), key, border});
  return border;
}

/// The border that `ZIMFaceBorder::Of` finds kept for the face as it is now, or null when it would make one; nothing is
/// made, and those kept stay in their order.
const ZIMFaceBorder* FindHeldBorder(const ZIMFace* iFace) {
  if (iFace->IsRemoved()) return nullptr;
  RememberedBorders& remembered = iFace->GetFactory()->GetState<RememberedBorders>();
  if (iFace->IsModifiable()) {
    std::vector<RememberedBorders::Kept>& kept = remembered.modifiable;
    const auto found = std::ranges::find(kept, iFace->GetTag(), &RememberedBorders::Kept::tag);
    return found != kept.end() && IsKept(iFace, found->key, *found->border) ? found->border.get() : nullptr;
  }
  const auto found = remembered.borders.find(iFace->GetTag());
  if (found == remembered.borders.end()) return nullptr;
  RememberedBorders::Frozen& kept = found->second;
  const bool holds =
      kept.border && kept.stamp == iFace->GetShapeStamp() && IsFrozenSurfaceKept(*iFace->GetSurface(), kept.moment);
  return holds ? kept.border.get() : nullptr;
}

/// The border kept for a face while it was modifiable, taken out of those kept, when it still holds: a face frozen
/// since then has not changed.
std::shared_ptr<const ZIMFaceBorder> TakeHeldBorder(const ZIMFace* iFace,
                                                    std::vector<RememberedBorders::Kept>& ioKept) {
  const auto found = std::ranges::find(ioKept, iFace->GetTag(), &RememberedBorders::Kept::tag);
  if (found == ioKept.end()) return nullptr;
  RememberedBorders::Kept kept = std::move(*found);
  ioKept.erase(found);
  return IsKept(iFace, kept.key, *kept.border) ? kept.border : nullptr;
}

}  // namespace

ZIMVertex* ZIMFaceBorder::Contact::GetVertex() const { return end != 0 ? arc->edge->GetVertex(end) : nullptr; }

ZIMCrvParam ZIMFaceBorder::Contact::GetParamOnEdge() const {
  const ZIMEdgeCurve* curve = arc->edge->GetCurve();
  return curve->GetEquivalentParam(param, arc->pcurve, curve);
}

std::optional<ZIMFaceBorder::UseTrace> ZIMFaceBorder::FindKeptTrace(const ZIMFace* iFace, const ZIMCellUse& iUse) {
  if (!MayBeRecorded(iFace, iUse) || !iFace->GetSurface()) return std::nullopt;
  ZIMGeoFactory* factory = iFace->GetFactory();
  RememberedUses& remembered = factory->GetState<RememberedUses>();
  const UseKey key = MakeUseKey(iFace, iUse);
  const UseRecord* record =
      FindRecord(key, remembered.records.Locate(key), ZIMGetTolerance(factory).GetResolution(), remembered);
  if (!record) return std::nullopt;
  const Trace& trace = record->trace;
  return UseTrace{trace.pcurve, trace.from, trace.to, trace.stretch.uvBox};
}

std::optional<ZIMSurLimits> ZIMFaceBorder::FindKeptLimits(const ZIMFace* iFace) {
  const ZIMFaceBorder* border = iFace->GetSurface() ? FindHeldBorder(iFace) : nullptr;
  if (!border || border->_Loops.size() != static_cast<std::size_t>(iFace->GetNbLoops())) return std::nullopt;
  // The uses' boxes are added one by one in their order, as the face's limits take them.
  ZIMSurLimits limits;
  for (std::size_t index = 0; index < border->_Loops.size(); ++index) {
    const Loop& loop = border->_Loops[index];
    const ZIMLoop* source = iFace->GetLoop(static_cast<int>(index) + 1);
    if (loop.source != source) return std::nullopt;
    if (source->GetLocation() == ZIMLocation::kInner) continue;
    const Traced& traced = *loop.traced;
    for (std::size_t use = 0; use < traced.arcs.size(); ++use) {
      const Arc& arc = traced.arcs[use];
      if (!IsUVBoxExact(*arc.pcurve)) return std::nullopt;
      if (!arc.limits.IsEmpty()) limits.AddInside(traced.uvBoxes[use]);
    }
  }
  return limits;
}

std::optional<ZIMSurLimits> ZIMFaceBorder::FindLimitsAlongFormer(const ZIMFace* iFace) {
  if (!iFace->IsModifiable() || iFace->IsRemoved() || !iFace->GetSurface()) return std::nullopt;
  const std::vector<RememberedBorders::Kept>& kept = iFace->GetFactory()->GetState<RememberedBorders>().modifiable;
  // Those are the borders that `OfModifiable` takes over.
  const bool hasFormer = std::ranges::any_of(kept, [&](const RememberedBorders::Kept& iKept) {
    return iKept.tag == iFace->GetTag() || iKept.border->IsOnSideOf(iFace);
  });
  if (!hasFormer) return std::nullopt;
  // A border is refused where a use lacks a p-curve or a bound, which the limits leave out: they are then worked out
  // use by use, and the refusal comes to what asks for the border itself.
  try {
    Of(iFace);
  } catch (const ZIMError& iRefusal) {
    if (iRefusal.GetId() != kBadTopologyError.id) throw;
    return std::nullopt;
  }
  return FindKeptLimits(iFace);
}

std::shared_ptr<const ZIMFaceBorder> ZIMFaceBorder::Of(const ZIMFace* iFace) {
  // A removed face hears no more of the edits of its loops.
  if (iFace->IsRemoved()) return std::make_shared<ZIMFaceBorder>(iFace);
  RememberedBorders& remembered = iFace->GetFactory()->GetState<RememberedBorders>();
  if (iFace->IsModifiable()) return OfModifiable(iFace, remembered.modifiable);
  auto& borders = remembered.borders;
  if (borders.size() >= RememberedBorders::kCapacity) borders.clear();
  if (remembered.nbArcsSinceSweep >= RememberedBorders::kArcsBetweenSweeps)
    remembered.ForgetRemovedFaces(*iFace->GetFactory());
  RememberedBorders::Frozen& kept = borders[iFace->GetTag()];
  if (!kept.border || kept.stamp != iFace->GetShapeStamp() || !IsFrozenSurfaceKept(*iFace->GetSurface(), kept.moment)) {
    const ZIMShapeMoment moment = ZIMShapeEdits::Now(iFace);
    std::shared_ptr<const ZIMFaceBorder> held = TakeHeldBorder(iFace, remembered.modifiable);
    kept = {iFace->GetShapeStamp(), moment, held ? std::move(held) : std::make_shared<ZIMFaceBorder>(iFace)};
    for (const Loop& loop : kept.border->_Loops) remembered.nbArcsSinceSweep += loop.traced->arcs.size();
  }
  return kept.border;
}

void ZIMFaceBorder::CheckUses(const ZIMFace* iFace) {
  if (!iFace->GetSurface()) ThrowBadTopology();
  for (int index = 1; index <= iFace->GetNbLoops(); ++index) {
    const ZIMLoop* loop = iFace->GetLoop(index);
    for (int use = 1; use <= loop->GetNbCells(); ++use) {
      short orientation = 0;
      ZIMCrvParam from, to;
      GetUsePCurve(iFace, loop->GetUse(use), orientation, from, to);
    }
  }
}

namespace {

/// Whether the own p-curve of a use of the face's loops is other than a p-line. A use's own p-curve is mostly the one
/// that the border reads: one of another kind leaves the face to the border before any use is read.
bool HasOwnPCurveOtherThanPLine(const ZIMFace* iFace) {
  for (int index = 1; index <= iFace->GetNbLoops(); ++index) {
    const ZIMLoop* loop = iFace->GetLoop(index);
    for (int use = 1; use <= loop->GetNbCells(); ++use) {
      const ZIMPCurve* own = loop->GetUse(use).pcurve;
      if (own && !own->IsATypeOf(kPLineType)) return true;
    }
  }
  return false;
}

/// How far a use's arc may reach: the box of its stretch widened by the largest gap, with the use's edge.
struct Reach {
  const ZIMEdge* edge;
  ZIMMathBox box;
};
using Reaches = ZIMInlineVector<Reach, ZIMFaceBorder::kMostUsesApart>;

/// Appends the reach of each use of the face's loops to ioReaches, in their order, each stretch's box widened by
/// iWidest, and adds the (u, v) box of each stretch of the loops that are not inner ones to ioLimits, as
/// `FindKeptLimits` reads them from a border of exact (u, v) boxes, which a p-line's are. False, as soon as it is met,
/// where the p-curve of a use is not a p-line. Throws "TopOpIntBadTopology" when a use lacks a p-curve or a bound.
bool GatherReaches(const ZIMFace* iFace, double iWidest, Reaches& ioReaches, ZIMSurLimits& ioLimits) {
  for (int index = 1; index <= iFace->GetNbLoops(); ++index) {
    const ZIMLoop* loop = iFace->GetLoop(index);
    const bool isReadForLimits = loop->GetLocation() != ZIMLocation::kInner;
    for (int use = 1; use <= loop->GetNbCells(); ++use) {
      const ZIMCellUse& cellUse = loop->GetUse(use);
      const Travel travel = GetTravel(iFace, cellUse);
      // The stretch of another p-curve is kept for the border that a later step mostly asks of such a face.
      if (!travel.pcurve->IsATypeOf(kPLineType)) return false;
      // A p-line's stretch reads its box from what GetBox reads it from, in the same order: it is that box, which needs
      // no points of the ends where the (u, v) box gives it.
      ZIMMathBox box = travel.pcurve->GetBox(travel.limits);
      box.Inflate(iWidest);
      ioReaches.push_back({static_cast<const ZIMEdge*>(cellUse.cell), box});
      if (isReadForLimits && !travel.limits.IsEmpty()) ioLimits.AddInside(travel.pcurve->GetUVBox(travel.limits));
    }
  }
  return true;
}

/// Whether two of the reaches meet while their edges share no vertex.
bool AreUnjoinedReachesMet(const Reaches& iReaches) {
  for (std::size_t first = 0; first < iReaches.size(); ++first) {
    for (std::size_t second = first + 1; second < iReaches.size(); ++second) {
      if (iReaches[first].box.IsIntersecting(iReaches[second].box) &&
          !GetSharedVertex(iReaches[first].edge, iReaches[second].edge))
        return true;
    }
  }
  return false;
}

}  // namespace

bool ZIMFaceBorder::AreUnjoinedUsesApart(const ZIMFace* iFace) {
  if (!iFace->GetSurface()) ThrowBadTopology();
  // An arc's box is its stretch's widened by its tolerance, which is at most the largest gap: boxes that miss each
  // other widened by that much miss each other as the arcs' boxes.
  const double widest = ZIMGetTolerance(iFace->GetFactory()).GetMaxGap();
  if (HasOwnPCurveOtherThanPLine(iFace)) return false;
  Reaches reaches;
  ZIMSurLimits limits;
  if (!GatherReaches(iFace, widest, reaches, limits) || AreUnjoinedReachesMet(reaches)) return false;
  // No border is kept to give the limits, which the clash check of a skin reads next.
  iFace->TakeLimits(limits);
  return true;
}

ZIMFaceBorder::ZIMFaceBorder(const ZIMFace* iFace, WithoutLoops)
    : _FaceTag(iFace->GetTag()),
      _Surface(iFace->GetSurface()),
      _Orientation(iFace->GetOrientation()),
      _Resolution(ZIMGetTolerance(iFace->GetFactory()).GetResolution()),
      _MaxGap(ZIMGetTolerance(iFace->GetFactory()).GetMaxGap()),
      _IsInfinite(iFace->IsInfinite()) {
  if (!_Surface) ThrowBadTopology();
}

ZIMFaceBorder::ZIMFaceBorder(const ZIMFace* iFace) : ZIMFaceBorder(iFace, WithoutLoops{}) {
  _Loops.reserve(static_cast<std::size_t>(iFace->GetNbLoops()));
  for (int index = 1; index <= iFace->GetNbLoops(); ++index) AddLoop(iFace, iFace->GetLoop(index));
}

ZIMFaceBorder::ZIMFaceBorder(const ZIMFace* iFace, const ZIMFaceBorder& iFormer, const ZIMShapeMoment& iMoment)
    : ZIMFaceBorder(iFace, WithoutLoops{}) {
  // The traces of the uses depend on the face's surface and side and on the tolerances, besides the loops; a surface
  // reshaped in place moves them all, and so may one that gained spans.
  const bool isComparable = _Surface == iFormer._Surface && _Orientation == iFormer._Orientation &&
                            _Resolution == iFormer._Resolution && _MaxGap == iFormer._MaxGap &&
                            !ZIMShapeEdits::IsReshapedSince(iFace, iMoment) &&
                            !IsSpannedSurfaceRelinkedSince(*_Surface, iMoment.time);
  FormerLoops former{iFormer, iMoment, ZIMShapeEdits::IsAnyChangedSince(iFace, iMoment)};
  _Loops.reserve(static_cast<std::size_t>(iFace->GetNbLoops()));
  for (int index = 1; index <= iFace->GetNbLoops(); ++index) {
    const ZIMLoop* loop = iFace->GetLoop(index);
    if (!isComparable) {
      AddLoop(iFace, loop);
    } else if (!ShareLoop(iFace, loop, former)) {
      AddLoop(iFace, loop, &former);
    }
  }
}

bool ZIMFaceBorder::IsOnSideOf(const ZIMFace* iFace) const {
  return _Surface == iFace->GetSurface() && _Orientation == iFace->GetOrientation();
}

bool ZIMFaceBorder::AreLinksUnchangedSince(const ZIMFace* iFace, const ZIMShapeMoment& iMoment) const {
  // While the face keeps its stamp, its loops are those that the border was made of, in their order.
  const bool isMatched = _Loops.size() == static_cast<std::size_t>(iFace->GetNbLoops());
  for (int index = 1; index <= iFace->GetNbLoops(); ++index) {
    if (isMatched && _Loops[static_cast<std::size_t>(index) - 1].isFrozen) continue;
    if (!AreLinksUnchangedSince(iFace->GetLoop(index), iMoment)) return false;
  }
  return true;
}

bool ZIMFaceBorder::AreLinksUnchangedSince(const ZIMLoop* iLoop, const ZIMShapeMoment& iMoment) {
  for (int position = 1; position <= iLoop->GetNbCells(); ++position) {
    if (!IsUseUnchangedSince(iLoop->GetUse(position), iMoment)) return false;
  }
  return true;
}

ZIMFaceBorder::SourceUse ZIMFaceBorder::SourceUse::Of(const ZIMCellUse& iUse) {
  return {static_cast<const ZIMEdge*>(iUse.cell),  iUse.cell->GetTag(), iUse.cell->GetShapeStamp(), iUse.pcurve,
          iUse.pcurve ? iUse.pcurve->GetTag() : 0, iUse.orientation};
}

bool ZIMFaceBorder::IsMadeFrom(const Loop& iKept, const ZIMLoop* iLoop) {
  return iKept.source == iLoop && iKept.sourceTag == iLoop->GetTag() && iKept.sourceStamp == iLoop->GetShapeStamp();
}

bool ZIMFaceBorder::HasSameUses(const Loop& iKept, const ZIMLoop* iLoop) {
  const ByUse<SourceUse>& uses = iKept.traced->uses;
  if (uses.empty() || uses.size() != static_cast<std::size_t>(iLoop->GetNbCells())) return false;
  for (std::size_t i = 0; i < uses.size(); ++i) {
    if (!uses[i].IsSameUse(SourceUse::Of(iLoop->GetUse(static_cast<int>(i) + 1)))) return false;
  }
  return true;
}

const ZIMFaceBorder::Loop* ZIMFaceBorder::FindFormerLoop(const ZIMFace* iFace, const ZIMLoop* iLoop,
                                                         FormerLoops& ioFormer) const {
  const auto isSame = [iLoop](const Loop& iKept) { return IsMadeFrom(iKept, iLoop); };
  const auto hasSameUses = [iLoop](const Loop& iKept) { return HasSameUses(iKept, iLoop); };
  // The loops mostly keep their order, if not their places. The loop itself is looked for in both first, which reads
  // only the entries; telling the same uses reads the traces.
  const std::vector<Loop>& former = ioFormer.border._Loops;
  const auto findInPlace = [&](const auto& iIsMatch) -> const Loop* {
    for (const std::size_t index : {_Loops.size(), ioFormer.next}) {
      if (index < former.size() && iIsMatch(former[index])) {
        ioFormer.next = index + 1;
        return &former[index];
      }
    }
    return nullptr;
  };
  if (const Loop* inPlace = findInPlace(isSame)) return inPlace;
  if (const Loop* inPlace = findInPlace(hasSameUses)) return inPlace;
  if (ioFormer.border._FaceTag == iFace->GetTag()) {
    const auto found = std::ranges::find_if(former, isSame);
    if (found != former.end()) return &*found;
  }
  return FindMovedLoop(iLoop, ioFormer);
}

const ZIMFaceBorder::Loop* ZIMFaceBorder::FindMovedLoop(const ZIMLoop* iLoop, FormerLoops& ioFormer) {
  // A loop carried over to another face, or made anew along the same edges. The few that have changed are looked for
  // one by one; a border of which many have changed is indexed by their first edges.
  if (iLoop->GetNbCells() == 0) return nullptr;
  const auto* firstEdge = static_cast<const ZIMEdge*>(iLoop->GetUse(1).cell);
  // The former border was made of edges that existed at its moment: a loop that begins with a newer edge, as one that
  // a division has just made, is in none of its loops.
  if (firstEdge->GetTag() > ioFormer.moment.lastTag) return nullptr;
  const std::vector<Loop>& former = ioFormer.border._Loops;
  const auto take = [&](std::size_t iIndex) {
    ioFormer.next = iIndex + 1;
    return &former[iIndex];
  };
  if (++ioFormer.nbSearches <= kSearchesForIndex) {
    for (std::size_t index = 0; index < former.size(); ++index) {
      const ByUse<SourceUse>& uses = former[index].traced->uses;
      if (!uses.empty() && uses[0].edge == firstEdge && HasSameUses(former[index], iLoop)) return take(index);
    }
    return nullptr;
  }
  auto& byFirstEdge = ioFormer.byFirstEdge;
  if (byFirstEdge.empty()) {
    for (std::size_t index = 0; index < former.size(); ++index) {
      const ByUse<SourceUse>& uses = former[index].traced->uses;
      if (!uses.empty()) byFirstEdge.emplace(uses[0].edge, index);
    }
  }
  const auto [first, last] = byFirstEdge.equal_range(firstEdge);
  for (auto entry = first; entry != last; ++entry) {
    if (HasSameUses(former[entry->second], iLoop)) return take(entry->second);
  }
  return nullptr;
}

bool ZIMFaceBorder::ShareLoop(const ZIMFace* iFace, const ZIMLoop* iLoop, FormerLoops& ioFormer) {
  const Loop* kept = FindFormerLoop(iFace, iLoop, ioFormer);
  if (!kept) return false;
  // What its uses stand on may have been changed in place, as `IsKept` asks of a whole face.
  if (ioFormer.mayBeChanged && !kept->isFrozen && !AreLinksUnchangedSince(iLoop, ioFormer.moment)) return false;
  _Loops.push_back({kept->traced, iLoop, iLoop->GetTag(), iLoop->GetShapeStamp(), kept->isFrozen});
  return true;
}

bool ZIMFaceBorder::IsLong(const Loop& iKept) { return iKept.traced->uses.size() >= kUsesForBorrowing; }

ZIMFaceBorder::FormerUse ZIMFaceBorder::FindUseInLongLoops(const std::vector<Loop>& iFormer, const SourceUse& iUse) {
  for (const Loop& kept : iFormer) {
    if (!IsLong(kept)) continue;
    const ByUse<SourceUse>& keptUses = kept.traced->uses;
    const auto same = std::ranges::find_if(keptUses, [&](const SourceUse& iKept) { return iKept.IsSameUse(iUse); });
    if (same != keptUses.end()) return {kept.traced.get(), static_cast<std::size_t>(same - keptUses.begin())};
  }
  return {};
}

void ZIMFaceBorder::FindFormerUses(const ZIMLoop* iLoop, const ByUse<SourceUse>& iUses, const FormerLoops& iFormer,
                                   std::span<FormerUse> oFound) {
  const std::vector<Loop>& former = iFormer.border._Loops;
  if (std::ranges::none_of(former, IsLong)) return;
  // The uses mostly follow one another as they did, where a use of the same edge is looked for first.
  FormerUse last;
  for (std::size_t i = 0; i < iUses.size(); ++i) {
    const SourceUse& use = iUses[i];
    FormerUse found;
    if (last.traced) {
      const std::size_t next = (last.index + 1) % last.traced->uses.size();
      if (last.traced->uses[next].IsSameUse(use)) found = {last.traced, next};
    }
    // An edge newer than the former border is in none of its loops.
    if (!found.traced && use.edgeTag <= iFormer.moment.lastTag) found = FindUseInLongLoops(former, use);
    if (!found.traced) continue;
    last = found;
    // What the use stands on may have been changed in place, as `ShareLoop` asks of a whole loop.
    if (iFormer.mayBeChanged && !found.traced->uses[found.index].isFrozen &&
        !IsUseUnchangedSince(iLoop->GetUse(static_cast<int>(i) + 1), iFormer.moment))
      continue;
    oFound[i] = found;
  }
}

ZIMFaceBorder::FormerUses ZIMFaceBorder::FindTakenArcs(const ZIMLoop* iLoop, const ByUse<SourceUse>& iUses,
                                                       const FormerLoops& iFormer) {
  const std::size_t count = iUses.size();
  FormerUses found;
  found.resize(count);
  FindFormerUses(iLoop, iUses, iFormer, found);
  // Each is compared with the ones beside it as they were found, before any is let go.
  FormerUse first = found[0], before = found[count - 1];
  for (std::size_t i = 0; i < count; ++i) {
    const FormerUse use = found[i];
    const FormerUse& after = i + 1 < count ? found[i + 1] : first;
    if (use.traced) {
      const std::size_t size = use.traced->uses.size();
      const bool isBeside = before.traced == use.traced && after.traced == use.traced &&
                            (before.index + 1 == use.index || (use.index == 0 && before.index + 1 == size)) &&
                            (use.index + 1 == after.index || (after.index == 0 && use.index + 1 == size));
      if (!isBeside) found[i] = {};
    }
    before = use;
  }
  return found;
}

template <class MakeArc>
[[gnu::always_inline]] inline void ZIMFaceBorder::PushArc(Traced& ioTraced, const ZIMLoopArc& iPath,
                                                          const ZIMSurLimits& iUVBox, const MakeArc& iMakeArc) {
  ioTraced.path.push_back(iPath);
  ioTraced.uvBoxes.push_back(iUVBox);
  ioTraced.box.AddInside(iUVBox);
  ioTraced.arcs.AppendMade(iMakeArc);
}

// The trace of a use depends on the face only through its surface and side, unless a cutting hosts the edge.
std::size_t ZIMFaceBorder::ListSourceUses(const ZIMFace* iFace, const ZIMLoop* iLoop, ByUse<SourceUse>& oUses) {
  const auto count = static_cast<std::size_t>(iLoop->GetNbCells());
  std::size_t nbUnrecorded = 0;
  oUses.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const ZIMCellUse& use = iLoop->GetUse(static_cast<int>(i) + 1);
    if (MayBeRecorded(iFace, use)) {
      oUses.push_back(SourceUse::Of(use));
    } else {
      ++nbUnrecorded;
    }
  }
  if (nbUnrecorded > 0) oUses.clear();
  return nbUnrecorded;
}

template <class IsTaken, class Traces>
bool ZIMFaceBorder::PushArcs(const ZIMLoop* iLoop, const FormerUses& iTaken, const IsTaken& iIsTaken,
                             const Traces& iTraces, const ZIMTolerance& iTolerances, Traced& ioTraced) {
  const auto count = static_cast<std::size_t>(iLoop->GetNbCells());
  ioTraced.arcs.reserve(count);
  ioTraced.path.reserve(count);
  ioTraced.uvBoxes.reserve(count);
  bool isFrozen = true;
  // Two arcs that follow each other share the jump between their uses, which is measured once: the jump out of an arc
  // is the next one's jump in, and the first arc's jump in is the last one's jump out.
  std::optional<double> jumpIn, firstJumpIn;
  for (std::size_t i = 0; i < count; ++i) {
    bool isUseFrozen = false;
    if (iIsTaken(i)) {
      const Traced& former = *iTaken[i].traced;
      const std::size_t index = iTaken[i].index;
      PushArc(ioTraced, former.path[index], former.uvBoxes[index], [&] { return former.arcs[index]; });
      isUseFrozen = former.uses[index].isFrozen;
      jumpIn.reset();
    } else {
      const Trace& trace = iTraces[i];
      const double in = jumpIn ? *jumpIn : GetJump(iTraces[i + count - 1], trace);
      if (i == 0) firstJumpIn = in;
      const double out = i + 1 == count && firstJumpIn ? *firstJumpIn : GetJump(trace, iTraces[i + 1]);
      jumpIn = out;
      PushArc(ioTraced, MakeLoopArc(trace), trace.stretch.uvBox, [&] {
        return MakeArc(iLoop->GetUse(static_cast<int>(i) + 1), trace, {in, out}, iTolerances);
      });
      isUseFrozen = trace.isFrozen;
    }
    if (!ioTraced.uses.empty()) ioTraced.uses[i].isFrozen = isUseFrozen;
    isFrozen = isFrozen && isUseFrozen;
  }
  return isFrozen;
}

void ZIMFaceBorder::AddLoop(const ZIMFace* iFace, const ZIMLoop* iLoop, FormerLoops* ioFormer) {
  const ZIMTolerance& tolerances = ZIMGetTolerance(iFace->GetFactory());
  const auto count = static_cast<std::size_t>(iLoop->GetNbCells());
  // A trace is larger than malloc keeps at hand for each thread, and borders come and go by the dozen. It is made by
  // its members' own initialisers, without its 1.4 k bytes zeroed first: the room of its lists is written as they grow.
  auto traced = std::allocate_shared_for_overwrite<Traced>(ZIMPooledAllocator<Traced>());
  const std::size_t nbUnrecorded = ListSourceUses(iFace, iLoop, traced->uses);
  const FormerUses taken = ioFormer && nbUnrecorded == 0 && count >= kUsesForBorrowing
                               ? FindTakenArcs(iLoop, traced->uses, *ioFormer)
                               : FormerUses();
  // Round the loop, from one turn on.
  const auto isTaken = [&](std::size_t i) { return !taken.empty() && taken[i < count ? i : i - count].traced; };
  // A use is traced when its arc or a neighbour's is worked out.
  const LoopTraces traces(iFace, iLoop, nbUnrecorded,
                          [&](std::size_t i) { return !isTaken(i) || !isTaken(i + count - 1) || !isTaken(i + 1); });

  const auto* firstEdge = count > 0 ? static_cast<const ZIMEdge*>(iLoop->GetUse(1).cell) : nullptr;
  traced->isFirstBounded = firstEdge && firstEdge->GetStartVertex() && firstEdge->GetEndVertex();
  const bool areArcsFrozen = PushArcs(iLoop, taken, isTaken, traces, tolerances, *traced);
  traced->isFrozen = nbUnrecorded == 0 && areArcsFrozen && count > 0;
  const bool isTracedFrozen = traced->isFrozen;
  _Loops.push_back({std::move(traced), iLoop, iLoop->GetTag(), iLoop->GetShapeStamp(), isTracedFrozen});
}

void ZIMFaceBorder::ListLoops() const {
  if (!_LoopBoxes.empty() || _Loops.empty()) return;
  _LoopBoxes.reserve(_Loops.size());
  for (const Loop& loop : _Loops) {
    const Traced& traced = *loop.traced;
    if (!traced.arcBox) {
      ZIMMathBox box;
      for (const Arc& arc : traced.arcs) box.AddInside(arc.box);
      traced.arcBox = box;
    }
    _LoopBoxes.push_back(*traced.arcBox);
    _NbArcs += traced.arcs.size();
  }
}

void ZIMFaceBorder::ListArcs() const {
  if (_AreArcsListed) return;
  _AreArcsListed = true;
  std::size_t count = 0;
  for (const Loop& loop : _Loops) count += loop.traced->arcs.size();
  _ArcList.reserve(count);
  _ArcBoxes.reserve(count);
  for (const Loop& loop : _Loops) {
    for (const Arc& arc : loop.traced->arcs) {
      _ArcList.push_back(&arc);
      _ArcBoxes.push_back(arc.box);
    }
  }
}

ZIMFaceBorder::ArcList ZIMFaceBorder::GetArcs() const {
  if (_AreArcsListed) return ArcList(_ArcList.begin(), _ArcList.end());
  std::size_t count = 0;
  for (const Loop& loop : _Loops) count += loop.traced->arcs.size();
  ArcList arcs;
  arcs.reserve(count);
  for (const Loop& loop : _Loops) {
    for (const Arc& arc : loop.traced->arcs) arcs.push_back(&arc);
  }
  return arcs;
}

namespace {

/// Hands each of the arcs whose box meets iBox to iVisit, in their order; false once it answers false.
template <class Arcs, class Visit>
bool VisitEachNear(const Arcs& iArcs, const ZIMMathBox& iBox, Visit& iVisit) {
  for (const auto& arc : iArcs) {
    if (arc.box.IsIntersecting(iBox) && !iVisit(arc)) return false;
  }
  return true;
}

/// Hands each arc that the tree finds in iBox, iArcAt(item) for each item it lists, to iVisit, until it answers false.
template <class ArcAt, class Visit>
void VisitFound(const ZIMBoxTree& iTree, const ZIMMathBox& iBox, const ArcAt& iArcAt, Visit& iVisit) {
  for (const int item : iTree.FindIntersecting(iBox)) {
    if (!iVisit(iArcAt(static_cast<std::size_t>(item)))) return;
  }
}

/// The search of a border of a single loop, whose arcs lie side by side already: one by one, or through the tree of
/// their boxes, made in ioTree once the border is long and has been searched often enough.
template <class Arcs, class Visit>
void VisitNearInOneLoop(const Arcs& iArcs, const ZIMMathBox& iBox, std::optional<ZIMBoxTree>& ioTree, int& ioNbSearches,
                        Visit& iVisit) {
  if (!ioTree && iArcs.size() > kArcsForTree && ++ioNbSearches > kSearchesForTree) {
    std::vector<ZIMMathBox> boxes;
    boxes.reserve(iArcs.size());
    for (const auto& arc : iArcs) boxes.push_back(arc.box);
    ioTree.emplace(boxes);
  }
  if (!ioTree) {
    VisitEachNear(iArcs, iBox, iVisit);
    return;
  }
  VisitFound(
      *ioTree, iBox, [&](std::size_t iItem) -> const auto& { return iArcs[iItem]; }, iVisit);
}

/// Whether the border's loops are few and short enough to be searched in place, one by one.
template <class Loops>
bool AreSearchedInPlace(const Loops& iLoops) {
  if (iLoops.size() > kLoopsForList) return false;
  std::size_t count = 0;
  for (const auto& loop : iLoops) count += loop.traced->arcs.size();
  return count <= kArcsForTree;
}

std::uint64_t BitsOf(double iValue) { return std::bit_cast<std::uint64_t>(iValue); }

/// The cells of one kind that a border's words name, numbered from 1 in the order in which they first come: which arcs
/// share them is what a placing reads of them. A cell is looked for from the latest, as an arc mostly meets the one
/// before it there.
class CellNumbers {
 public:
  /// That of the cell, which is numbered now if it has not come before; 0 for none.
  std::uint64_t Number(const void* iCell) {
    if (!iCell) return 0;
    for (std::size_t index = _Cells.size(); index-- > 0;) {
      if (_Cells[index] == iCell) return index + 1;
    }
    _Cells.push_back(iCell);
    return _Cells.size();
  }

 private:
  ZIMInlineVector<const void*, 16> _Cells;
};

/// The words of one arc of a border, with its path and (u, v) box, as `ZIMFaceBorder::AppendValues` lists them: its
/// edge and the vertices at its bounds numbered last, in that order.
std::array<std::uint64_t, 25> GetArcWords(const ZIMFaceBorder::Arc& iArc, const ZIMLoopArc& iPath,
                                          const ZIMSurLimits& iUVBox, CellNumbers& ioEdges, CellNumbers& ioVertices) {
  const ZIMMathPoint& low = iArc.box.GetLow();
  const ZIMMathPoint& high = iArc.box.GetHigh();
  return {static_cast<std::uint64_t>(iArc.side + 1) | static_cast<std::uint64_t>(iArc.orientation + 1) << 2 |
              (iArc.isDegenerate ? 16u : 0u),
          BitsOf(iArc.limits.GetLowValue()),
          BitsOf(iArc.limits.GetHighValue()),
          BitsOf(iArc.tolerance),
          BitsOf(iPath.start.GetValue()),
          BitsOf(iPath.end.GetValue()),
          BitsOf(low[0]),
          BitsOf(low[1]),
          BitsOf(low[2]),
          BitsOf(high[0]),
          BitsOf(high[1]),
          BitsOf(high[2]),
          BitsOf(iArc.ends[0][0]),
          BitsOf(iArc.ends[0][1]),
          BitsOf(iArc.ends[0][2]),
          BitsOf(iArc.ends[1][0]),
          BitsOf(iArc.ends[1][1]),
          BitsOf(iArc.ends[1][2]),
          BitsOf(iUVBox.GetLowU()),
          BitsOf(iUVBox.GetLowV()),
          BitsOf(iUVBox.GetHighU()),
          BitsOf(iUVBox.GetHighV()),
          ioEdges.Number(iArc.edge),
          ioVertices.Number(iArc.edge->GetVertex(kSideStart)),
          ioVertices.Number(iArc.edge->GetVertex(kSideEnd))};
}

}  // namespace

template <class Visit>
void ZIMFaceBorder::VisitArcsNear(const ZIMMathBox& iBox, Visit&& iVisit) const {
  if (_Loops.size() == 1) {
    VisitNearInOneLoop(_Loops.front().traced->arcs, iBox, _ArcTree, _NbSearches, iVisit);
    return;
  }
  if (AreSearchedInPlace(_Loops)) {
    for (const Loop& loop : _Loops) {
      if (!VisitEachNear(loop.traced->arcs, iBox, iVisit)) return;
    }
    return;
  }
  ListLoops();
  if (!_ArcTree && _NbArcs > kArcsForTree && ++_NbSearches > kSearchesForTree) {
    ListArcs();
    _ArcTree.emplace(_ArcBoxes);
  }
  if (_ArcTree) {
    // The tree tests each box as the plain search does, and lists the arcs in their order.
    VisitFound(
        *_ArcTree, iBox, [&](std::size_t iItem) -> const Arc& { return *_ArcList[iItem]; }, iVisit);
    return;
  }
  // A loop's box holds its arcs' boxes, so a box that misses it misses them all.
  for (std::size_t index = 0; index < _Loops.size(); ++index) {
    if (_LoopBoxes[index].IsIntersecting(iBox) && !VisitEachNear(_Loops[index].traced->arcs, iBox, iVisit)) return;
  }
}

template <class Put>
bool ZIMFaceBorder::PutValues(Put& iPut) const {
  const std::array<std::uint64_t, 3> head{
      static_cast<std::uint64_t>(_Orientation + 1) | (_IsInfinite ? 4u : 0u) | (_Loops.size() << 3),
      BitsOf(_Resolution), BitsOf(_MaxGap)};
  if (!iPut(std::span<const std::uint64_t>(head))) return false;
  // The edges and the vertices are numbered by the order in which they come, each kind on its own.
  CellNumbers edges;
  CellNumbers vertices;
  for (const Loop& loop : _Loops) {
    const Traced& traced = *loop.traced;
    const std::array<std::uint64_t, 1> size{traced.arcs.size()};
    if (!iPut(std::span<const std::uint64_t>(size))) return false;
    for (std::size_t i = 0; i < traced.arcs.size(); ++i) {
      const Arc& arc = traced.arcs[i];
      const ZIMLoopArc& path = traced.path[i];
      if (arc.pcurve->GetSurface() != _Surface || path.curve != arc.pcurve) return false;
      const std::array<std::uint64_t, 25> words = GetArcWords(arc, path, traced.uvBoxes[i], edges, vertices);
      if (!iPut(std::span<const std::uint64_t>(words))) return false;
    }
  }
  return true;
}

bool ZIMFaceBorder::AppendValues(const ZIMSurface* iSurface, std::vector<std::uint64_t>& ioWords) const {
  if (_Surface != iSurface || !AreSearchedInPlace(_Loops)) return false;
  auto append = [&ioWords](std::span<const std::uint64_t> iPart) {
    ioWords.insert(ioWords.end(), iPart.begin(), iPart.end());
    return true;
  };
  return PutValues(append);
}

bool ZIMFaceBorder::HasValues(const ZIMSurface* iSurface, std::span<const std::uint64_t> iWords,
                              std::size_t& ioNext) const {
  if (_Surface != iSurface || !AreSearchedInPlace(_Loops)) return false;
  auto match = [&](std::span<const std::uint64_t> iPart) { return ZIMMatchWords(iWords, ioNext, iPart); };
  return PutValues(match);
}

ZIMFaceBorder::ArcsNear ZIMFaceBorder::GetArcsNear(const ZIMMathBox& iBox) const {
  ArcsNear near;
  VisitArcsNear(iBox, [&](const Arc& iArc) {
    near.push_back(&iArc);
    return true;
  });
  return near;
}

ZIMFaceBorder::Contact ZIMFaceBorder::MakeContact(const Arc& iArc, const ZIMCrvParam& iParam,
                                                  const std::optional<NearPoint>& iNear) {
  const bool isLow = iParam < ZIMCrvParam(0.5, iArc.limits);
  const ZIMCrvParam end = isLow ? iArc.limits.GetLow() : iArc.limits.GetHigh();
  const ZIMMathPoint& endPoint = iArc.ends[isLow ? 0 : 1];
  const Contact atEnd{&iArc, end, isLow == (iArc.orientation > 0) ? kSideStart : kSideEnd};
  // At the limit itself the p-curve's point is the end, as its evaluation gives it.
  if (std::bit_cast<std::uint64_t>(iParam.GetValue()) == std::bit_cast<std::uint64_t>(end.GetValue())) return atEnd;
  // A point near the p-curve's point there that is farther from the end than the tolerance and the distance between
  // them, beyond their rounding, tells that the p-curve's point is too.
  if (iNear) {
    const double rounding = kNearRounding * (1 + std::abs(endPoint[0]) + std::abs(endPoint[1]) + std::abs(endPoint[2]));
    if (iNear->point.DistanceTo(endPoint) - iNear->apart > iArc.tolerance + rounding) return {&iArc, iParam, 0};
  }
  if (iArc.pcurve->EvalPoint(iParam).DistanceTo(endPoint) > iArc.tolerance) return {&iArc, iParam, 0};
  return atEnd;
}

namespace {

/// Whether the point is farther than the arc's tolerance from the circle of a p-circle on a plane, beyond a rounding of
/// a billionth of its coordinates, so that no foot on the arc is within it: the search of the feet tells it by the same
/// bound, once it has read the curve's shape and speed.
bool IsOutOfReach(const ZIMFaceBorder::Arc& iArc, const ZIMMathPoint& iPoint) {
  if (!iArc.pcurve->IsATypeOf(kPCircleType)) return false;
  const std::optional<ZIMMathCircle> circle = iArc.pcurve->GetMathCircle();
  const double reach =
      iArc.tolerance + kNearRounding * (1 + std::abs(iPoint[0]) + std::abs(iPoint[1]) + std::abs(iPoint[2]));
  return circle && std::abs(iPoint.DistanceTo(circle->GetCenter()) - circle->GetRadius()) > reach;
}

}  // namespace

std::optional<ZIMFaceBorder::Contact> ZIMFaceBorder::FindContact(const ZIMSurParam& iParam, const ZIMMathPoint* iHeld,
                                                                 const CornerRead* iOnCorner) const {
  const ZIMMathPoint point = _Surface->EvalPoint(iParam);
  std::optional<Contact> best, atEnd;
  double bestDistance = 0;
  // The arcs near the point are met in place, with no list of them made.
  VisitArcsNear(ZIMMathBox(point, point), [&](const Arc& iArc) {
    if (iArc.isDegenerate) return true;
    // An arc on the face's own surface takes the point found above.
    const bool isOnSurface = iArc.pcurve->GetSurface() == _Surface;
    if (isOnSurface && IsOutOfReach(iArc, point)) return true;
    const ZIMCurveFeet feet = isOnSurface ? LocateOnPCurve(iParam, point, iArc.pcurve, iArc.limits, iArc.tolerance)
                                          : LocateOnPCurve(iParam, iArc.pcurve, iArc.limits, iArc.tolerance);
    for (const ZIMCurveFoot& foot : feet) {
      Contact contact = MakeContact(iArc, foot.param, NearPoint{foot.point, 0});
      if (contact.end != 0) {
        // The foot may lie within the tolerance of the end while the point, aside of the arc, does not.
        const auto isHeldThere = [&] {
          const ZIMMathPoint place = contact.GetVertex()->GetMathPoint();
          if (iOnCorner) (*iOnCorner)(iArc, contact.end, place);
          return iHeld->DistanceTo(place) <= iArc.tolerance;
        };
        if (point.DistanceTo(iArc.GetEndPoint(contact.end)) <= iArc.tolerance && (!iHeld || isHeldThere())) {
          atEnd = contact;
          return false;
        }
        contact = {&iArc, foot.param, 0};
      }
      if (best && foot.distance >= bestDistance) continue;
      best = contact;
      bestDistance = foot.distance;
    }
    return true;
  });
  return atEnd ? atEnd : best;
}

ZIMFaceBorder::KeptLoops::KeptLoops(const ZIMFace* iFace) : _Face(iFace) {
  if (iFace->IsRemoved() || !iFace->IsModifiable()) return;
  const std::vector<RememberedBorders::Kept>& kept = iFace->GetFactory()->GetState<RememberedBorders>().modifiable;
  const auto found = std::ranges::find(kept, iFace->GetTag(), &RememberedBorders::Kept::tag);
  if (found == kept.end() || !found->border->IsOnSideOf(iFace)) return;
  // A reshaping moves the traces of all the loops.
  if (ZIMShapeEdits::IsReshapedSince(iFace, found->key.moment)) return;
  _Border = found->border;
  _Moment = found->key.moment;
  _MayBeChanged = ZIMShapeEdits::IsAnyChangedSince(iFace, _Moment);
}

std::optional<ZIMSurParam> ZIMFaceBorder::KeptLoops::FindFirstMiddle(const ZIMLoop* iLoop, int iIndex) const {
  if (!_Border || iIndex > std::ssize(_Border->_Loops)) return std::nullopt;
  // A loop that keeps its stamp keeps its uses, and their edges their curves and bounds.
  const Loop& entry = _Border->_Loops[static_cast<std::size_t>(iIndex) - 1];
  if (entry.source != iLoop || entry.sourceTag != iLoop->GetTag() || entry.sourceStamp != iLoop->GetShapeStamp())
    return std::nullopt;
  const Traced& traced = *entry.traced;
  if (traced.path.empty()) return std::nullopt;
  // A frozen trace's first edge, the loop's still, keeps the bounds that it had then and needs no reading.
  if (!entry.isFrozen || !traced.isFirstBounded) {
    const ZIMCellUse& use = iLoop->GetUse(1);
    const auto* edge = static_cast<const ZIMEdge*>(use.cell);
    if (!edge->GetStartVertex() || !edge->GetEndVertex()) return std::nullopt;
    if (_MayBeChanged && !entry.isFrozen && !IsUseUnchangedSince(use, _Moment)) return std::nullopt;
  }
  if (!traced.middle) {
    const ZIMLoopArc& first = traced.path[0];
    traced.middle = first.curve->EvalSurParam(ZIMCrvParam(0.5, first.start, first.end));
  }
  return traced.middle;
}

void ZIMFaceBorder::KeptLoops::FindTraces(const ZIMLoop* iLoop, std::span<std::optional<UseTrace>> oTraces) const {
  if (!_Border || _Border->_Resolution != ZIMGetTolerance(_Face->GetFactory()).GetResolution()) return;
  // A loop changed in place keeps its object and tag, and most of its uses in their order.
  const auto isSource = [&](const Loop& iEntry) {
    return iEntry.source == iLoop && iEntry.sourceTag == iLoop->GetTag();
  };
  const auto entry = std::ranges::find_if(_Border->_Loops, isSource);
  if (entry == _Border->_Loops.end()) return;
  const Traced& traced = *entry->traced;
  const ByUse<SourceUse>& former = traced.uses;
  if (former.empty()) return;
  const std::size_t count = std::min(static_cast<std::size_t>(iLoop->GetNbCells()), oTraces.size());
  std::size_t next = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const ZIMCellUse& use = iLoop->GetUse(static_cast<int>(i) + 1);
    if (!MayBeRecorded(_Face, use)) continue;
    const SourceUse now = SourceUse::Of(use);
    // An edge newer than the border is in none of its uses.
    if (now.edgeTag > _Moment.lastTag) continue;
    std::size_t index = next < former.size() ? next : 0;
    if (!former[index].IsSameUse(now)) {
      const auto same = std::ranges::find_if(former, [&](const SourceUse& iFormer) { return iFormer.IsSameUse(now); });
      if (same == former.end()) continue;
      index = static_cast<std::size_t>(same - former.begin());
    }
    next = index + 1;
    // What the use stands on may have been changed in place, as `FindFormerUses` asks.
    if (_MayBeChanged && !former[index].isFrozen && !IsUseUnchangedSince(use, _Moment)) continue;
    const ZIMLoopArc& arc = traced.path[index];
    oTraces[i] = UseTrace{arc.curve, arc.start.GetValue(), arc.end.GetValue(), traced.uvBoxes[index]};
  }
}

bool ZIMFaceBorder::Encloses(const ZIMSurParam& iParam) const {
  bool isInside = _IsInfinite;
  for (const Loop& loop : _Loops) {
    const Traced& traced = *loop.traced;
    if (!traced.box.IsContaining(iParam)) continue;
    // The few arcs in the way of a ray from the point mostly tell, where the walk round it reads every arc.
    const std::optional<int> byRay = FindWindingNumberByRay(iParam, traced.path, traced.uvBoxes);
    if ((byRay ? *byRay : WindingNumber(iParam, traced.path)) != 0) isInside = !isInside;
  }
  return isInside;
}
