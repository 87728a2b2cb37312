#include "topology/ZIMFaceBorder.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMSurface.h"
#include "geoops/distance/nearest_point.h"
#include "math/ZIMTolerance.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMTrimCurve.h"
#include "topology/ZIMVertex.h"
#include "topology/bad_topology.h"
#include "topology/pcurve_stretches.h"

namespace {

/// The borders of frozen faces, by tag. One face may be asked once for each of its hundreds of holes.
struct RememberedBorders : ZIMFactoryState {
  static constexpr std::size_t kCapacity = 4096;
  std::unordered_map<int, std::shared_ptr<const ZIMFaceBorder>> borders;

  /// The borders of the modifiable faces asked last, which an operator asks again at each step that leaves them as
  /// they are: few, since each is dropped at the face's next edit, and a long border is large. The latest is last.
  struct Kept {
    int tag;
    ZIMCell::ShapeKey key;
    std::shared_ptr<const ZIMFaceBorder> border;
  };
  static constexpr std::size_t kModifiableCapacity = 8;
  std::vector<Kept> modifiable;

  void OnCollect(const ZIMGeoFactory& iFactory) override {
    std::erase_if(borders, [&](const auto& iEntry) { return !iFactory.FindByTag(iEntry.first); });
    std::erase_if(modifiable, [&](const Kept& iKept) { return !iFactory.FindByTag(iKept.tag); });
  }
};

/// A border of fewer arcs is searched one by one. So is a longer one until it has been searched as many times as it
/// takes the tree to pay for itself.
constexpr std::size_t kArcsForTree = 48;
constexpr int kSearchesForTree = 32;

double GetGapAlong(const ZIMEdge* iEdge, double iResolution) {
  // The gap of the whole curve is known already, and as a rule too small to matter.
  return iEdge->GetTolerance() > iResolution ? iEdge->GetCurve()->GetGap(iEdge->GetLimits()) : 0;
}

/// The trace of a use with what its stretch of p-curve gives.
struct Trace {
  const ZIMTrimCurve* trim;
  ZIMCrvLimits limits;
  ZIMPCurveStretch stretch;

  const ZIMMathPoint& GetStart() const { return trim->from < trim->to ? stretch.low : stretch.high; }
  const ZIMMathPoint& GetEnd() const { return trim->from < trim->to ? stretch.high : stretch.low; }
};

double GetJump(const Trace& iFrom, const Trace& iTo) { return iFrom.GetEnd().DistanceTo(iTo.GetStart()); }

bool StaysInPlace(const Trace& iTrace, double iResolution) {
  const ZIMMathPoint& middle = iTrace.stretch.middle;
  return middle.DistanceTo(iTrace.GetStart()) + middle.DistanceTo(iTrace.GetEnd()) < iResolution;
}

/// Neither the face, nor the curves and bounds of its edges, have changed since the key was taken.
bool IsKept(const ZIMFace* iFace, const ZIMCell::ShapeKey& iKey) {
  if (!iFace->IsUnchangedSince(iKey)) return false;
  if (!ZIMShapeEdits::IsAnyChangedSince(iFace, iKey.moment)) return true;
  for (const ZIMDomain* loop : iFace->GetBoundingDomains()) {
    for (int position = 1; position <= loop->GetNbCells(); ++position) {
      const ZIMCellUse& use = loop->GetUse(position);
      if (ZIMShapeEdits::IsRelinkedSince(use.pcurve, iKey.moment)) return false;
      if (!static_cast<const ZIMEdge*>(use.cell)->AreLinksUnchangedSince(iKey.moment, false)) return false;
    }
  }
  return true;
}

std::shared_ptr<const ZIMFaceBorder> OfModifiable(const ZIMFace* iFace, std::vector<RememberedBorders::Kept>& ioKept) {
  const auto found = std::ranges::find(ioKept, iFace->GetTag(), &RememberedBorders::Kept::tag);
  if (found != ioKept.end()) {
    RememberedBorders::Kept kept = std::move(*found);
    ioKept.erase(found);
    if (IsKept(iFace, kept.key)) return ioKept.emplace_back(std::move(kept)).border;
  }
  const ZIMCell::ShapeKey key = iFace->GetShapeKey();
  auto border = std::make_shared<const ZIMFaceBorder>(iFace);
  if (ioKept.size() >= RememberedBorders::kModifiableCapacity) ioKept.erase(ioKept.begin());
  ioKept.push_back({iFace->GetTag(), key, border});
  return border;
}

}  // namespace

ZIMVertex* ZIMFaceBorder::Contact::GetVertex() const { return end != 0 ? arc->edge->GetVertex(end) : nullptr; }

ZIMCrvParam ZIMFaceBorder::Contact::GetParamOnEdge() const {
  const ZIMEdgeCurve* curve = arc->edge->GetCurve();
  return curve->GetEquivalentParam(param, arc->pcurve, curve);
}

std::shared_ptr<const ZIMFaceBorder> ZIMFaceBorder::Of(const ZIMFace* iFace) {
  // A removed face hears no more of the edits of its loops.
  if (iFace->IsRemoved()) return std::make_shared<ZIMFaceBorder>(iFace);
  RememberedBorders& remembered = iFace->GetFactory()->GetState<RememberedBorders>();
  if (iFace->IsModifiable()) return OfModifiable(iFace, remembered.modifiable);
  auto& borders = remembered.borders;
  if (borders.size() >= RememberedBorders::kCapacity) borders.clear();
  std::shared_ptr<const ZIMFaceBorder>& border = borders[iFace->GetTag()];
  if (!border) border = std::make_shared<ZIMFaceBorder>(iFace);
  return border;
}

ZIMFaceBorder::ZIMFaceBorder(const ZIMFace* iFace) : _Surface(iFace->GetSurface()), _IsInfinite(iFace->IsInfinite()) {
  if (!_Surface) ThrowBadTopology();
  for (int index = 1; index <= iFace->GetNbLoops(); ++index) AddLoop(iFace, iFace->GetLoop(index));
}

void ZIMFaceBorder::AddLoop(const ZIMFace* iFace, const ZIMLoop* iLoop) {
  const ZIMTolerance& tolerances = ZIMGetTolerance(iFace->GetFactory());
  const double resolution = tolerances.GetResolution();
  const std::vector<ZIMTrimCurve> trims = GetTrimCurves(iFace, iLoop);
  const std::size_t count = trims.size();
  std::vector<Trace> traces;
  traces.reserve(count);
  for (const ZIMTrimCurve& trim : trims) {
    const ZIMCrvLimits limits = trim.pcurve->CreateLimits(trim.from, trim.to);
    traces.push_back({&trim, limits, GetPCurveStretch(trim.pcurve, limits)});
  }
  Loop& loop = _Loops.emplace_back();
  loop.path.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const Trace& trace = traces[i];
    const ZIMTrimCurve& trim = trims[i];
    loop.path.push_back({trim.pcurve, trim.pcurve->CreateParam(trim.from), trim.pcurve->CreateParam(trim.to)});
    loop.box.AddInside(trace.stretch.uvBox);

    const double gap = std::max({GetGapAlong(trim.edge, resolution), GetJump(traces[(i + count - 1) % count], trace),
                                 GetJump(trace, traces[(i + 1) % count])});
    const double tolerance = std::clamp(gap, resolution, tolerances.GetMaxGap());
    ZIMMathBox box = trace.stretch.box;
    box.Inflate(tolerance);
    const auto orientation = static_cast<short>(trim.from < trim.to ? trim.side : -trim.side);
    _Arcs.push_back({iLoop->GetEdge(static_cast<int>(i) + 1), trim.side, trim.pcurve, trace.limits, orientation,
                     tolerance, box, StaysInPlace(trace, resolution)});
  }
}

std::vector<const ZIMFaceBorder::Arc*> ZIMFaceBorder::GetArcsNear(const ZIMMathBox& iBox) const {
  std::vector<const Arc*> near;
  if (!_ArcTree && _Arcs.size() > kArcsForTree && ++_NbSearches > kSearchesForTree) {
    std::vector<ZIMMathBox> boxes;
    boxes.reserve(_Arcs.size());
    for (const Arc& arc : _Arcs) boxes.push_back(arc.box);
    _ArcTree.emplace(boxes);
  }
  if (_ArcTree) {
    // The tree tests each box as the plain search does, and lists the arcs in their order.
    for (const int item : _ArcTree->FindIntersecting(iBox)) near.push_back(&_Arcs[static_cast<std::size_t>(item)]);
    return near;
  }
  for (const Arc& arc : _Arcs) {
    if (arc.box.IsIntersecting(iBox)) near.push_back(&arc);
  }
  return near;
}

ZIMFaceBorder::Contact ZIMFaceBorder::MakeContact(const Arc& iArc, const ZIMCrvParam& iParam) {
  const bool isLow = iParam < ZIMCrvParam(0.5, iArc.limits);
  const ZIMCrvParam end = isLow ? iArc.limits.GetLow() : iArc.limits.GetHigh();
  if (iArc.pcurve->EvalPoint(iParam).DistanceTo(iArc.pcurve->EvalPoint(end)) > iArc.tolerance)
    return {&iArc, iParam, 0};
  return {&iArc, end, isLow == (iArc.orientation > 0) ? kSideStart : kSideEnd};
}

std::optional<ZIMFaceBorder::Contact> ZIMFaceBorder::FindContact(const ZIMSurParam& iParam,
                                                                 const ZIMMathPoint* iHeld) const {
  const ZIMMathPoint point = _Surface->EvalPoint(iParam);
  std::optional<Contact> best;
  double bestDistance = 0;
  for (const Arc* arc : GetArcsNear(ZIMMathBox(point, point))) {
    if (arc->isDegenerate) continue;
    for (const ZIMCurveFoot& foot : LocateOnPCurve(iParam, arc->pcurve, arc->limits, arc->tolerance)) {
      Contact contact = MakeContact(*arc, foot.param);
      if (contact.end != 0) {
        // The foot may lie within the tolerance of the end while the point, aside of the arc, does not.
        if (point.DistanceTo(arc->pcurve->EvalPoint(contact.param)) <= arc->tolerance &&
            (!iHeld || iHeld->DistanceTo(contact.GetVertex()->GetMathPoint()) <= arc->tolerance))
          return contact;
        contact = {arc, foot.param, 0};
      }
      if (best && foot.distance >= bestDistance) continue;
      best = contact;
      bestDistance = foot.distance;
    }
  }
  return best;
}

bool ZIMFaceBorder::Encloses(const ZIMSurParam& iParam) const {
  bool isInside = _IsInfinite;
  for (const Loop& loop : _Loops) {
    if (loop.box.IsContaining(iParam) && WindingNumber(iParam, loop.path) != 0) isInside = !isInside;
  }
  return isInside;
}
