/*
 * Measures how far the parts of a body's boundary stand from each other in space, and reports each
 * distance beyond a tolerance as a fault. Faces are walked first: every trimmed edge of a loop
 * leaves a trace, the p-curve with its limits, and is checked against its surface and the next
 * trim. Edges come second, because they read the traces that the faces left, comparing edge curve,
 * vertices and p-curves. Distances gather in a `Gap`, which keeps only the worst one, and faults
 * go to the shared report.
 */
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMSurface.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMTrimCurve.h"
#include "topology/ZIMVertex.h"
#include "topology/checker/body_tests.h"
#include "topology/measures.h"

namespace {

using enum ZIMBodyFaultKind;

// A fitted curve is exact at the ends of its spans, so it is sampled several times within each.
constexpr int kSamplesPerStretch = 4;
constexpr int kLeastSamples = 8;
// A pole edge is at least this many times longer in (u, v) than the tolerance.
constexpr double kLeastPoleStretch = 10;

/// The largest of some distances, and where it is. One that is not a number counts as infinite.
struct Gap {
  double size = 0;
  ZIMMathPoint place;

  void Add(double iSize, const ZIMMathPoint& iPlace) {
    // The negated comparison lets a NaN in, which `iSize > size` would drop. Once stored as
    // infinite, it cannot be displaced by a finite distance. A distance of 0 never sets the place.
    if (!(iSize <= size)) *this = {std::isnan(iSize) ? ZIMMathInfinite : iSize, iPlace};
  }
};

/// An edge as one curve tells it: its edge curve, or its p-curve on a face.
struct Trace {
  const ZIMCurve* curve;
  ZIMCrvLimits limits;
  // Null for the trace of the edge curve itself, so only traces made from a face may go to
  // `CheckWithinSurface`.
  const ZIMFace* face;
};

std::vector<double> SampleDensely(const Trace& iTrace) {
  const std::vector<double> coarse = iTrace.curve->GetSampleValues(iTrace.limits);
  const int nbStretches = std::max(1, static_cast<int>(coarse.size()) - 1);
  // Two coarse values make one stretch, cut into max(4, 8 / 1) = 8 steps, so 9 values; four make
  // three stretches of max(4, 8 / 3) = 4 steps, so 13 values.
  const int steps = std::max(kSamplesPerStretch, kLeastSamples / nbStretches);
  std::vector<double> values{iTrace.limits.GetLowValue()};
  for (std::size_t index = 1; index < coarse.size(); ++index) {
    for (int step = 1; step <= steps; ++step) {
      values.push_back(std::lerp(coarse[index - 1], coarse[index], static_cast<double>(step) / steps));
    }
  }
  return values;
}

class GapChecker {
 public:
  GapChecker(double iTolerance, ZIMBodyCheckReport& ioReport) : _Tolerance(iTolerance), _Report(ioReport) {}

  void CheckFace(const ZIMFace* iFace);
  /// After all faces.
  void CheckEdge(const ZIMEdge* iEdge);

 private:
  void Judge(const Gap& iGap, ZIMBodyFaultKind iKind, const ZIMCell* iCell, const ZIMCell* iOther);
  void CheckJunction(const ZIMFace* iFace, const ZIMTrimCurve& iTrim, const ZIMTrimCurve& iNext);
  void CheckWithinSurface(const Trace& iTrace);
  void CheckShape(const ZIMEdge* iEdge, const std::vector<Trace>& iTraces);
  void AddDistances(const ZIMEdgeCurve* iCurve, const Trace& iFrom, const Trace& iTo, Gap& ioGap) const;

  double _Tolerance;
  ZIMBodyCheckReport& _Report;
  // One trace for each use of an edge in a loop, so an edge that a face uses twice has two.
  std::unordered_map<const ZIMEdge*, std::vector<Trace>> _Traces;
};

void GapChecker::Judge(const Gap& iGap, ZIMBodyFaultKind iKind, const ZIMCell* iCell, const ZIMCell* iOther) {
  // The report is told of every gap judged, even one within the tolerance.
  _Report.AddGap(iGap.size);
  if (iGap.size <= _Tolerance) return;
  _Report.AddFault(iKind, iCell, "leaves " + NameOf(iOther) + ' ' + DescribeGap(iGap.size, iGap.place));
}

void GapChecker::CheckFace(const ZIMFace* iFace) {
  for (int index = 1; index <= iFace->GetNbLoops(); ++index) {
    const std::vector<ZIMTrimCurve> trims = GetTrimCurves(iFace, iFace->GetLoop(index));
    for (std::size_t position = 0; position < trims.size(); ++position) {
      const ZIMTrimCurve& trim = trims[position];
      const Trace trace{trim.pcurve, trim.pcurve->CreateLimits(trim.from, trim.to), iFace};
      _Traces[trim.edge].push_back(trace);
      CheckWithinSurface(trace);
      // The last trim is followed by the first; in a loop of one edge, the trim is its own
      // neighbour.
      CheckJunction(iFace, trim, trims[(position + 1) % trims.size()]);
    }
  }
}

// The vertex lies at the ends of both p-curves, and the way between them in (u, v) goes nowhere in space: it may run
// along a pole, but not round a period.
void GapChecker::CheckJunction(const ZIMFace* iFace, const ZIMTrimCurve& iTrim, const ZIMTrimCurve& iNext) {
  // `side` is where the loop enters the edge, so the opposite side is where it leaves.
  const ZIMVertex* vertex = iTrim.edge->GetVertex(static_cast<short>(-iTrim.side));
  if (vertex != iNext.edge->GetVertex(iNext.side)) return;
  const ZIMSurParam end = iTrim.pcurve->EvalSurParam(iTrim.to), start = iNext.pcurve->EvalSurParam(iNext.from);
  const ZIMMathPoint position = vertex->GetMathPoint();
  Gap atEnds, between;
  for (int step = 0; step <= kLeastSamples; ++step) {
    // Steps 0 and 8 are the ends of the two p-curves; steps 1 to 7 lie on the straight way between
    // them in (u, v).
    const ZIMMathPoint point = iFace->GetSurface()->EvalPoint(end + (start - end) * step / kLeastSamples);
    (step % kLeastSamples == 0 ? atEnds : between).Add(point.DistanceTo(position), position);
  }
  Judge(atEnds, kVertexOffEdge, vertex, iFace);
  // The error at the ends is allowed for: with a tolerance of 0.001 and ends 0.0005 off, the way
  // between may stray up to 0.0015. A jump round a cylinder of radius 5 has both ends on the
  // vertex, but its middle is 10 away.
  if (between.size > atEnds.size + _Tolerance) {
    _Report.AddFault(kOpenLoop, iFace, "jumps in (u, v) " + DescribePlace(position));
  }
}

void GapChecker::CheckWithinSurface(const Trace& iTrace) {
  const ZIMSurface* surface = iTrace.face->GetSurface();
  const auto* pcurve = static_cast<const ZIMPCurve*>(iTrace.curve);
  const ZIMSurLimits limits = surface->GetMaxLimits();
  // The box settles the common case without sampling. Leaving the limits is no fault yet: the
  // distance in space decides below.
  if (limits.IsContaining(pcurve->GetUVBox(iTrace.limits))) return;
  Gap overhang;
  for (const double value : SampleDensely(iTrace)) {
    const ZIMSurParam place = pcurve->EvalSurParam(value);
    const ZIMMathPoint point = surface->EvalPoint(place);
    overhang.Add(point.DistanceTo(surface->EvalPoint(limits.Clamp(place))), point);
  }
  if (overhang.size > _Tolerance) {
    _Report.AddFault(kOutsideSurface, iTrace.face, DescribeGap(overhang.size, overhang.place));
  }
}

void GapChecker::CheckShape(const ZIMEdge* iEdge, const std::vector<Trace>& iTraces) {
  const std::string place = DescribePlace(iEdge->GetStartVertex()->GetMathPoint());
  // With orientation -1, a start at 5 and an end at 2 give (2 - 5) * -1 = 3, which is right. Equal
  // parameters give 0 and are left to the length test.
  if ((*iEdge->GetParam(kSideEnd) - *iEdge->GetParam(kSideStart)) * iEdge->GetOrientation() < 0) {
    _Report.AddFault(kBadEdge, iEdge, "runs against its orientation " + place);
  } else if (!(ComputeLength(iEdge) > ZIMGetDefaultTolerance().GetResolution()) &&
             !(iTraces.size() == 1 && IsPoleEdge(iEdge, iTraces[0].face, _Tolerance))) {
    // The negated comparison also brings a length that is not a number here. A short edge is
    // excused only when it has a single trace and is a pole edge on that face.
    _Report.AddFault(kBadEdge, iEdge, "is shorter than the resolution " + place);
  }
}

// The edge curve's own map only says where to start looking for the nearest point.
void GapChecker::AddDistances(const ZIMEdgeCurve* iCurve, const Trace& iFrom, const Trace& iTo, Gap& ioGap) const {
  if (iFrom.curve->GetLeadingLeaf() == iTo.curve->GetLeadingLeaf()) return;
  for (const double value : SampleDensely(iFrom)) {
    const ZIMMathPoint point = iFrom.curve->EvalPoint(value);
    // Clamped, since the mapped value may fall outside the stretch that the other trace covers.
    const double mapped = std::clamp(iCurve->GetEquivalentValue(value, iFrom.curve, iTo.curve),
                                     iTo.limits.GetLowValue(), iTo.limits.GetHighValue());
    double distance = point.DistanceTo(iTo.curve->EvalPoint(mapped));
    // The costly search runs only when this distance would raise the gap, as it can only lower the
    // distance. A NaN fails this test and goes straight to `Add`, which makes it infinite.
    if (distance > std::max(ioGap.size, ZIMGetDefaultTolerance().GetLengthEpsilon())) {
      const ZIMCrvParam foot = iTo.curve->FindNearestParam(point, iTo.limits, iTo.curve->CreateParam(mapped));
      distance = std::min(distance, point.DistanceTo(iTo.curve->EvalPoint(foot)));
    }
    ioGap.Add(distance, point);
  }
}

void GapChecker::CheckEdge(const ZIMEdge* iEdge) {
  // An edge that no face uses gets an empty list here; its shape and vertices are still checked.
  const std::vector<Trace>& traces = _Traces[iEdge];
  CheckShape(iEdge, traces);
  for (const short side : {kSideStart, kSideEnd}) {
    const ZIMMathPoint position = iEdge->GetVertex(side)->GetMathPoint();
    Gap gap;
    gap.Add(position.DistanceTo(iEdge->EvalPoint(*iEdge->GetParam(side))), position);
    Judge(gap, kVertexOffEdge, iEdge->GetVertex(side), iEdge);
  }
  const ZIMEdgeCurve* curve = iEdge->GetCurve();
  const Trace own{curve, iEdge->GetLimits(), nullptr};
  for (const Trace& trace : traces) {
    Gap gap;
    AddDistances(curve, own, trace, gap);
    // Both directions are needed: samples of the edge curve alone would miss a part of the p-curve
    // that runs away from it.
    AddDistances(curve, trace, own, gap);
    // Two faces may each be near enough to the edge, and yet too far from one another.
    for (const Trace* other = traces.data(); other != &trace && gap.size <= _Tolerance; ++other) {
      // A trace on the edge's own leading leaf was already compared as `own`. Only earlier traces
      // are visited, so each pair is met once: the third trace meets the first and second.
      if (other->curve != curve->GetLeadingLeaf()) AddDistances(curve, trace, *other, gap);
    }
    Judge(gap, kEdgeOffFace, iEdge, trace.face);
  }
}

}  // namespace

bool IsPoleEdge(const ZIMEdge* iEdge, const ZIMFace* iFace, double iTolerance) {
  if (ComputeLength(iEdge) > iTolerance) return false;
  ZIMCrvParam low, high;
  const ZIMPCurve* pcurve = iEdge->GetPCurve(iFace, kSideUnknown, nullptr, &low, &high);
  // Short in space but long in (u, v) makes a pole: with a tolerance of 0.001, the ends must be
  // more than 0.01 apart in (u, v). An edge short in both is merely tiny.
  return pcurve->EvalSurParam(low).DistanceTo(pcurve->EvalSurParam(high)) > kLeastPoleStretch * iTolerance;
}

void CheckGaps(const ZIMBody* iBody, double iTolerance, ZIMBodyCheckReport& ioReport) {
  GapChecker checker(iTolerance, ioReport);
  for (const ZIMFace* face : iBody->GetFaces()) checker.CheckFace(face);
  for (const ZIMEdge* edge : iBody->GetEdges()) checker.CheckEdge(edge);
}
