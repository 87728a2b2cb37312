// Moving a section, with its track edges and their vertices, onto the curves of another geometric section.

#include <algorithm>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMCloneManager.h"
#include "geometry/ZIMMacroPoint.h"
#include "geoops/analysis/ZIMCurveClosure.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/track_parameters.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"

namespace {

void RequireConsistent(bool iHolds, std::source_location iWhere = std::source_location::current()) {
  if (!iHolds) ThrowInternalError(kCodeImpossibleState, iWhere);
}

// A record that is null holds nothing.

bool IsWellFormed(const ZIMGeometrySwitches* iRecord) {
  // Entries at one position of the three lists belong together: what was replaced, what stands for
  // it, and the cell for which that was done. The lookups below index one list with a position
  // found in another, so the sizes must agree.
  return !iRecord || (iRecord->olds.Size() == iRecord->news.Size() && iRecord->olds.Size() == iRecord->owners.Size());
}

bool IsReplacement(const ZIMGeometrySwitches* iRecord, ZIMGeometry* iGeometry) {
  return iRecord && iRecord->news.Contains(iGeometry);
}

ZIMGeometry* ReplacementOf(const ZIMGeometrySwitches* iRecord, ZIMGeometry* iOld) {
  const int position = iRecord ? iRecord->olds.Locate(iOld) : 0;
  return position ? iRecord->news[position] : nullptr;
}

/// The first point that was replaced for the vertex.
ZIMPointOnEdgeCurve* OldPointOf(const ZIMGeometrySwitches* iRecord, ZIMVertex* iVertex) {
  const int position = iRecord ? iRecord->owners.Locate(iVertex) : 0;
  return position ? ZIMCast<ZIMPointOnEdgeCurve>(iRecord->olds[position]) : nullptr;
}

/// The move of one track edge from a curve that holds the old geometric track to one that holds the new.
struct TrackSwitch {
  /// One vertex of the edge, or one end vertex of the section that is recorded apart.
  struct PointSwitch {
    ZIMVertex* vertex = nullptr;
    ZIMPointOnEdgeCurve* point = nullptr;
    bool isAlreadyNew = false;
    // A new point made for this entry is recorded in deferred and not in switched, because
    // switched already has a point for the vertex.
    bool isDeferred = false;
  };

  const ZIMTopRibNuplet& section;
  int support;
  ZIMEdge* edge;
  ZIMCurve* oldTrack;
  ZIMCurve* newTrack;
  ZIMGeometrySwitches* switched;
  ZIMGeometrySwitches* deferred;
  // New curves and points are made and recorded, but the macro points, the edge and the section
  // keep their state. A later call with the same records finds these replacements by their old
  // objects and puts them in place.
  bool gathersOnly;
  ZIMEdgeCurve* curve = edge->GetCurve();
  ZIMEdgeCurve* newCurve = nullptr;

  bool Run() {
    ZIM_RETURN_IF_NULL(curve && oldTrack && newTrack, false);
    newCurve = FindNewCurve();
    ZIM_RETURN_IF_NULL(newCurve, false);

    const bool isClosed = IsCurveClosed();
    std::vector<PointSwitch> points = {OfBound(kSideStart, isClosed), OfBound(kSideEnd, isClosed)};
    for (const int end : kBothEnds) {
      bool isFromTrack = false;
      ZIMVertex* vertex = section.GetEndVertex(end, support, &isFromTrack);
      if (vertex && !isFromTrack) points.push_back(OfSectionEnd(end, vertex));
    }
    for (const PointSwitch& each : points) RequireConsistent(each.point || each.isAlreadyNew);
    for (PointSwitch& each : points) Renew(each);
    // MoveEdge records the edge as its own replacement, so a second pass over the same edge with
    // that record stops here.
    if (!gathersOnly && !IsReused() && !ReplacementOf(switched, edge)) MoveEdge(points[0], points[1]);
    return true;
  }

  /// An earlier section has moved the edge already.
  bool IsReused() const { return newCurve == curve; }
  bool IsOnCurve(const ZIMPointOnEdgeCurve* iPoint) const { return iPoint && iPoint->GetEdgeCurve() == curve; }

  ZIMEdgeCurve* FindNewCurve() const {
    // An edge directly on the geometric track needs no clone: the new track is its new curve. If
    // it lies on the new track already, the result equals curve and IsReused holds.
    if (curve == oldTrack || curve == newTrack) return ZIMCast<ZIMEdgeCurve>(newTrack);
    // Another edge on the same curve may have had it cloned; taking that clone keeps the two edges
    // on one common curve.
    if (ZIMGeometry* recorded = ReplacementOf(switched, curve)) return ZIMCast<ZIMEdgeCurve>(recorded);
    if (IsReplacement(switched, curve)) return curve;

    ZIMCloneManager cloning(section.GetFactory());
    // The old track is entered with the new one as its image, so the clone of the edge's curve
    // refers to the new track instead of a copy of the old.
    cloning.Add(oldTrack, newTrack);
    cloning.Add(curve);
    cloning.Run();
    ZIMEdgeCurve* copy = cloning.ReadImage(curve);
    if (copy && switched) switched->Append(curve, copy, edge);
    return copy;
  }

  bool IsCurveClosed() const {
    if (!ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Fillet_R16SP5, section.GetSoftwareConfiguration(),
                               "ZIMTopRibNuplet::SwitchToNewGeoNuplet according to Fillet_R16SP5"))
      return false;
    ZIMCurveClosure closure(section.GetFactory(), curve);
    closure.Run();
    return closure.IsClosedG0();
  }

  PointSwitch AlreadyNew(ZIMVertex* iVertex, ZIMPointOnEdgeCurve* iPoint) const {
    RequireConsistent(IsOnCurve(iPoint) && (IsReplacement(switched, iPoint) || IsReplacement(deferred, iPoint)));
    return {.vertex = iVertex, .point = iPoint, .isAlreadyNew = true};
  }

  PointSwitch OfBound(short iSide, bool iIsCurveClosed) const {
    ZIMVertex* vertex = edge->GetVertex(iSide);
    RequireConsistent(vertex != nullptr);
    ZIMPointOnEdgeCurve* present = edge->GetPoint(iSide);
    ZIMPointOnEdgeCurve* recorded = OldPointOf(switched, vertex);
    if (!recorded) return {vertex, present};

    const bool isSeam = iIsCurveClosed && vertex->GetPointsOnCurve(curve).size() > 1;
    // Taking the recorded old point lets Renew find the replacement made for it, instead of making
    // a second point for the vertex on the same curve. On a seam the vertex has at least two
    // points there, and the recorded one may belong to the other bound.
    if (IsOnCurve(recorded) && !isSeam) {
      RequireConsistent(!IsReused());
      return {vertex, recorded};
    }
    if (IsReused()) return AlreadyNew(vertex, present);

    // The record has the vertex's point on another curve, or on the other side of the seam.
    RequireConsistent(deferred != nullptr);
    ZIMPointOnEdgeCurve* listed = OldPointOf(deferred, vertex);
    // Of the two points of a seam vertex, only the bound itself tells which is this one.
    if (listed && !isSeam) return {vertex, listed};
    return {.vertex = vertex, .point = present, .isDeferred = true};
  }

  PointSwitch OfSectionEnd(int iEnd, ZIMVertex* iVertex) const {
    ZIMPointOnEdgeCurve* recorded = OldPointOf(switched, iVertex);
    if (IsOnCurve(recorded)) return {iVertex, recorded};
    ZIMPointOnEdgeCurve* present = section.GetEndPointOnEdgeCurve(iEnd, support);
    if (recorded && IsReused()) return AlreadyNew(iVertex, present);
    if (recorded) {
      if (!deferred) Trace("SwitchToNewGeoNuplet: Error #2");
      RequireConsistent(deferred != nullptr);
      if (ZIMPointOnEdgeCurve* listed = OldPointOf(deferred, iVertex)) return {iVertex, listed};
    }
    // Outside gathering, an end vertex recorded apart must have its replacement in a record by
    // now; only a gathering call may make it.
    RequireConsistent(gathersOnly);
    return {.vertex = iVertex, .point = present, .isDeferred = recorded != nullptr};
  }

  void Renew(PointSwitch& ioSwitch) const {
    if (ioSwitch.isAlreadyNew) return;
    ZIMPointOnEdgeCurve* old = ioSwitch.point;
    // A point that is itself a replacement stands for itself, which keeps it from being carried
    // over twice.
    ZIMGeometry* replacement = IsReplacement(switched, old) ? old : ReplacementOf(switched, old);
    if (!replacement) replacement = ReplacementOf(deferred, old);
    if (!replacement) {
      replacement = CarryPoint(old);
      if (ZIMGeometrySwitches* record = ioSwitch.isDeferred ? deferred : switched)
        record->Append(old, replacement, ioSwitch.vertex);
    }
    ioSwitch.point = ZIMCast<ZIMPointOnEdgeCurve>(replacement);
    // The point is added also when it came from a record, since a gathering call makes points
    // without attaching them.
    if (!gathersOnly) Required(ioSwitch.vertex->GetMacroPoint())->AddPoint(ioSwitch.point);
  }

  ZIMCurveAndParam CarryPair(const ZIMCurveAndParam& iPair) const {
    // Both tracks are taken to run with the same parameter: a point at 2.5 on the old one is at
    // 2.5 on the new one.
    if (iPair.curve == oldTrack) return {newTrack, newTrack->CreateParam(iPair.param.GetValue())};
    if (newCurve->IsContaining(iPair.curve)) return iPair;
    // A curve that the new one does not contain is left by way of the old track. If its parameter
    // comes to 3 there, 3 is taken on the new track and then converted to the new curve.
    const ZIMCrvParam onOld = CarryTrackParam(CarryTrackParam(iPair.param, iPair.curve, curve), curve, oldTrack);
    return {newCurve, CarryTrackParam(newTrack->CreateParam(onOld.GetValue()), newTrack, newCurve)};
  }

  ZIMPointOnEdgeCurve* CarryPoint(const ZIMPointOnEdgeCurve* iPoint) const {
    std::vector<ZIMCurveAndParam> pairs;
    for (const ZIMCurveAndParam& pair : iPoint->GetPairs()) {
      const ZIMCurveAndParam carried = CarryPair(pair);
      // Pairs on two curves that the new curve lacks both land on the new curve; the first is
      // kept, so that a curve appears once in the point.
      if (std::ranges::count(pairs, carried.curve, &ZIMCurveAndParam::curve) == 0) pairs.push_back(carried);
    }
    return section.GetFactory()->CreatePointOnEdgeCurve(pairs, newCurve);
  }

  void MoveEdge(const PointSwitch& iStart, const PointSwitch& iEnd) const {
    edge->SetCurve(newCurve, edge->GetOrientation());
    edge->SetVertex(iStart.vertex, kSideStart, iStart.point);
    edge->SetVertex(iEnd.vertex, kSideEnd, iEnd.point);
    if (switched) switched->Append(edge, edge, edge);
    if (ZIMTopRibObject::GetCheckOption() > 1 && !edge->Check()) ZIMQRXnull();
  }
};

}  // namespace

void ZIMTopRibNuplet::SwitchToNewGeoNuplet(ZIMTopRibGeoNuplet* iNewGeoNuplet, ZIMGeometrySwitches* ioSwitched,
                                           ZIMGeometrySwitches* ioDeferredPoints, bool iGatherOnly) {
  RequireConsistent(!iGatherOnly || (ioSwitched && ioDeferredPoints));
  RequireConsistent(IsWellFormed(ioSwitched) && IsWellFormed(ioDeferredPoints));
  ZIM_RETURN_IF_NULL(iNewGeoNuplet);

  // Several supports can have one edge as their track, as SwapTrack arranges for a single track;
  // it is to be moved once.
  ZIMListPtrZIMEdge met;
  for (int support = 1; support <= GetDimension(); ++support) {
    ZIMEdge* edge = GetTrackEdge(support);
    if (!edge || !met.AppendIfAbsent(edge) || !(GetMacroTool()->GetSupportType(support) & kSupportRolling)) continue;
    ZIMCurve* oldTrack = ConvertToCurve(GetGeoNuplet()->GetTrack(support - 1));
    ZIMCurve* newTrack = ConvertToCurve(iNewGeoNuplet->GetTrack(support - 1));
    if (newTrack == oldTrack) continue;
    if (!TrackSwitch{*this, support, edge, oldTrack, newTrack, ioSwitched, ioDeferredPoints, iGatherOnly}.Run()) return;
  }

  // Leaving the geometric section that it already has could delete it.
  if (iGatherOnly || iNewGeoNuplet == _GeoNuplet) return;
  // This waits until the loop is done, as the loop reads the old tracks from the geometric section
  // in place.
  UnsetGeoNuplet();
  SetGeoNuplet(iNewGeoNuplet);
}
