/*
 * Turns a list of curves with limits and orientations into a body of one wire. The run checks the
 * lists, cuts them into directed stretches, then makes one edge per stretch while carrying the
 * last end vertex forward, so that neighbours share it. The stretches and the joins are judged by
 * the same resolution, taken from the factory. The body is completed last, once all its cells are
 * in place.
 */
#include "topops/ZIMTopWire.h"

#include <utility>
#include <vector>

#include "geometry/ZIMCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMSimCurve.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topology/cell_builders.h"
#include "topops/builders/builder_input.h"

namespace {

/// A stretch of a curve that one edge takes, from its start to its end in the edge's direction.
struct Stretch {
  ZIMCurve* curve;
  double from;
  double to;
  short orientation;
};

/// The stretches of the curves, each run in its orientation; a closed stretch makes two, so that no edge is closed.
std::vector<Stretch> StretchesOf(const std::vector<ZIMCurve*>& iCurves, const std::vector<ZIMCrvLimits>& iLimits,
                                 const std::vector<short>& iOrientations, double iResolution) {
  std::vector<Stretch> stretches;
  for (std::size_t k = 0; k < iCurves.size(); ++k) {
    // An orientation of 0 counts as forward.
    const short orientation = iOrientations[k] < 0 ? -1 : 1;
    // A reversed curve is run from its high limit to its low one, so from may be greater than to:
    // limits 0 to 10 with orientation -1 give from 10, to 0.
    double from = orientation > 0 ? iLimits[k].GetLowValue() : iLimits[k].GetHighValue();
    double to = orientation > 0 ? iLimits[k].GetHighValue() : iLimits[k].GetLowValue();
    // The end points are compared, not the parameters, so any curve that comes back to its start
    // is caught. Run backwards over 0 to 10, such a curve gives the stretches 10 to 5 and 5 to 0.
    if (iCurves[k]->EvalPoint(from).DistanceTo(iCurves[k]->EvalPoint(to)) <= iResolution) {
      const double middle = 0.5 * (from + to);
      stretches.push_back({iCurves[k], from, middle, orientation});
      from = middle;
    }
    stretches.push_back({iCurves[k], from, to, orientation});
  }
  return stretches;
}

/// A new body of one wire, an edge per stretch on a copy of its curve, in order. Consecutive stretches that meet
/// share their vertex, and the last ends at the first vertex when the wire closes. Cells made are journaled.
ZIMBody* CreateWireOfStretches(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig,
                               ZIMQRXJournalList* iJournal, const std::vector<Stretch>& iStretches,
                               double iResolution) {
  ZIMBody* body = iFactory->CreateBody();
  ZIMWire* wire = body->CreateWire();
  // front() and back() need at least one stretch, which the operator ensures by refusing an empty
  // list of curves.
  const ZIMMathPoint firstStart = iStretches.front().curve->EvalPoint(iStretches.front().from);
  const ZIMMathPoint lastEnd = iStretches.back().curve->EvalPoint(iStretches.back().to);
  const bool isClosed = firstStart.DistanceTo(lastEnd) <= iResolution;
  ZIMVertex* first = nullptr;
  ZIMVertex* previousEnd = nullptr;
  ZIMMathPoint previousPoint;
  for (std::size_t k = 0; k < iStretches.size(); ++k) {
    const Stretch& stretch = iStretches[k];
    ZIMEdge* edge = body->CreateEdge();
    ZIMSimCurve* curve = iFactory->CreateSimCurve(stretch.curve);
    edge->SetCurve(curve, stretch.orientation);
    ZIMVertex* start = nullptr;
    // The join is tested between points evaluated on the two curves. Where they do not meet, start
    // stays null and the edge gets a start vertex of its own.
    if (previousEnd && previousPoint.DistanceTo(stretch.curve->EvalPoint(stretch.from)) <= iResolution) {
      start = previousEnd;
    }
    // The last edge of a closed wire is given the first vertex as its end. By then first is set: a
    // single stretch that closes on itself has already been cut in two, so the last edge is never
    // also the first one.
    ZIMVertex* end = isClosed && k + 1 == iStretches.size() ? first : nullptr;
    const ZIMCrvParam from = curve->CreateParam(stretch.from);
    const ZIMCrvParam to = curve->CreateParam(stretch.to);
    // A vertex passed as null is filled in by this call, and the lines below rely on both being
    // set. Four lines around a square get two vertices from the first edge, one each from the
    // second and third, and none from the last.
    CreateBorder(body, iConfig, edge, &from, &to, nullptr, &start, &end);
    if (!first) first = start;
    // The edge already runs in the direction of travel, as its curve was set with the stretch's
    // orientation, so the wire takes it with 1 even for a reversed curve.
    wire->AddCell(edge, 1);
    if (iJournal) {
      iJournal->ReportCreation({}, edge);
      // A vertex is reported by the edge that brought it in: a shared start was reported as the
      // previous edge's end, and a closing end as the first edge's start.
      if (start != previousEnd) iJournal->ReportCreation({}, start);
      if (end != first) iJournal->ReportCreation({}, end);
    }
    previousEnd = end;
    previousPoint = stretch.curve->EvalPoint(stretch.to);
  }
  body->AddDomain(wire);
  return body;
}

}  // namespace

ZIMTopWire::ZIMTopWire(ZIMGeoFactory* iFactory, const ZIMTopData& iData, std::vector<ZIMCurve*> iCurves,
                       std::vector<ZIMCrvLimits> iLimits, std::vector<short> iOrientations)
    : ZIMTopOperator(iFactory, iData),
      _Curves(std::move(iCurves)),
      _Limits(std::move(iLimits)),
      _Orientations(std::move(iOrientations)) {}

int ZIMTopWire::RunOperator() {
  // The sizes are compared before anything is indexed, since the three lists are read in step from
  // here on.
  RequireInput(
      _Factory && !_Curves.empty() && _Curves.size() == _Limits.size() && _Curves.size() == _Orientations.size(),
      "A wire needs one limits and one orientation per curve.");
  for (std::size_t k = 0; k < _Curves.size(); ++k)
    RequireInput(_Curves[k] && !_Limits[k].IsEmpty(), "A wire needs curves with limits.");
  const double resolution = _Factory->GetResolution();
  const std::vector<Stretch> stretches = StretchesOf(_Curves, _Limits, _Orientations, resolution);
  ZIMBody* body = CreateWireOfStretches(_Factory, GetSoftwareConfiguration(), _Journal, stretches, resolution);
  bool canFreeze = GetFreezeMode() == ZIMBodyFreezeMode::kFreezeOn;
  // One modifiable curve is enough to leave the whole body unfrozen, whatever the freeze mode
  // asks.
  for (const ZIMCurve* curve : _Curves) canFreeze = canFreeze && !curve->IsModifiable();
  body->Completed(canFreeze, "ZIMTopWire", GetTopData());
  SetResult(body);
  return 0;
}

std::unique_ptr<ZIMTopWire> ZIMCreateTopWire(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                             std::vector<ZIMCurve*> iCurves, std::vector<ZIMCrvLimits> iLimits,
                                             std::vector<short> iOrientations) {
  // The lists are moved along unchecked; bad ones are refused when the operator runs.
  return std::make_unique<ZIMTopWire>(iFactory, iData, std::move(iCurves), std::move(iLimits),
                                      std::move(iOrientations));
}

ZIMBody* ZIMCreateWire(ZIMGeoFactory* iFactory, const ZIMTopData& iData, std::vector<ZIMCurve*> iCurves,
                       std::vector<ZIMCrvLimits> iLimits, std::vector<short> iOrientations) {
  ZIMTopWire maker(iFactory, iData, std::move(iCurves), std::move(iLimits), std::move(iOrientations));
  maker.Run();
  return maker.GetResult();
}
