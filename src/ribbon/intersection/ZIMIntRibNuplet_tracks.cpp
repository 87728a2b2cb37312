// The track edges of an intersection section: both tracks lie on one curve, so they are kept as one edge, and are cut
// at the same places.

#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"
#include "math/ZIMTolerance.h"
#include "ribbon/intersection/ZIMIntRibGeoNuplet.h"
#include "ribbon/intersection/ZIMIntRibNuplet.h"
#include "ribbon/model/ZIMPointOnNuplet.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_builders.h"

namespace {

bool IsMerged(const ZIMEdgeCurve* iCurve) { return iCurve->IsATypeOf(kMergedCurveType); }

/// Which of the two track edges stands for both; 0 when the curves say nothing.
int ChooseTrackToKeep(ZIMEdge* iTrack1, ZIMEdge* iTrack2) {
  // The kept edge must be the one whose curve covers the other's, so that the other edge can be
  // brought onto it.
  ZIMEdgeCurve* curve1 = iTrack1->GetCurve();
  ZIMEdgeCurve* curve2 = iTrack2->GetCurve();
  ZIM_RETURN_IF_NULL(curve1 && curve2, 0);
  if (curve1 == curve2) return 1;
  const bool isMerged1 = IsMerged(curve1);
  const bool isMerged2 = IsMerged(curve2);
  if (isMerged2 && !isMerged1) {
    // A merged curve next to a plain one must already contain it; otherwise the two tracks do not
    // share a curve and the section is inconsistent.
    if (!curve2->IsContaining(curve1)) ThrowInternalError(kCodeBadTopology);
    return 2;
  }
  if (isMerged1 && !isMerged2) {
    if (!curve1->IsContaining(curve2)) ThrowInternalError(kCodeBadTopology);
    return 1;
  }
  // Reached with both curves merged or neither. Two different plain curves have nothing in common,
  // which is an error.
  if (!isMerged1) ThrowInternalError(kCodeBadTopology);
  // Asked first, so track 2 wins if each curve contains the other.
  if (curve2->IsContaining(curve1)) return 2;
  if (curve1->IsContaining(curve2)) return 1;
  // Two merged curves, neither containing the other: this is signalled for debugging, and the work
  // goes on with track 1.
  DebugStop(kTracksChannel, "MergeTracks", iTrack1, iTrack2);
  return 1;
}

}  // namespace

void ZIMIntRibNuplet::MergeTrackEdges() {
  ZIMCell* track1 = GetTrack(1);
  ZIMCell* track2 = GetTrack(2);
  ZIM_RETURN_IF_NULL(track1 && track2);
  ZIMEdge* edge1 = ZIMCast<ZIMEdge>(track1);
  ZIMEdge* edge2 = ZIMCast<ZIMEdge>(track2);
  // Tracks that are already one edge need nothing, and neither do tracks that are not both edges.
  if (!edge1 || !edge2 || edge1 == edge2) return;

  const int keptTrack = ChooseTrackToKeep(edge1, edge2);
  if (keptTrack == 0) return;
  ZIMEdge* kept = keptTrack == 1 ? edge1 : edge2;
  ZIMEdge* other = keptTrack == 1 ? edge2 : edge1;

  // The support whose border the kept edge runs along has its record on that border made again.
  ZIMTopologicalOperator* op = GetTopologicalOperator();
  // Takes the first support that is not split in face mode. It stays 0 when both are, and no
  // cutting is redone then.
  int redone = 0;
  for (int support = 1; support <= 2 && redone == 0; ++support)
    if (!GetSupp(support)->IsSplitWithFaceMode()) redone = support;
  ZIMFace* face = redone ? ZIMCast<ZIMFace>(GetSupp(redone)->GetSuppCell()) : nullptr;
  ZIMEdge* supportEdge = nullptr;
  if (face) {
    // Looked up before the merge, while the kept edge still has the supports it came with.
    supportEdge = ZIMCast<ZIMEdge>(op->GetCellSupport(kept));
    // The host counts if it is an edge other than the kept one and bounds the face. Otherwise the
    // pointer is cleared and the method ends after the merge.
    if (!supportEdge || supportEdge == kept || !supportEdge->IsOnBoundaryOf(face)) supportEdge = nullptr;
  }

  MergeEdges(kept, other, false);
  // Both track slots now name the same edge, which the rest of the class relies on when it asks
  // for either track.
  AddTrack(kept, 1);
  AddTrack(kept, 2);
  if (!supportEdge) return;

  // The old record goes first, so that SetCutting below writes a new one for the kept edge.
  op->UnsetCutting(face, supportEdge);
  // Gives the other one of two supports: 3 - 1 is 2 and 3 - 2 is 1.
  const int otherSupport = 3 - redone;
  std::array<ZIMCell*, 2> links{};
  std::array<ZIMPointOnEdgeCurve*, 2> points{};
  const int orientation = GetOrientation();
  for (std::size_t slot = 0; slot < 2; ++slot) {
    // Slot 0 is the side behind the section and slot 1 the side ahead. With an orientation of 1
    // the ends asked are -1 then 1; with -1 they are 1 then -1.
    const int end = slot == 0 ? -orientation : orientation;
    const ZIMSupContact contact = GetSupContact(end, otherSupport);
    links[slot] = contact.GetLinkCell();
    // A point is needed only where the contact's link is the support's edge itself and has a
    // vertex; elsewhere it stays null.
    if (links[slot] != supportEdge || !contact.GetEndVertex()) continue;
    points[slot] = TopologicalBasic::GetGeometryOn(contact.GetEndVertex(), supportEdge);
  }
  if (!links[0] || !links[1]) return;
  op->SetCutting(nullptr, face, supportEdge, kSideUnknown, kept, links[0], links[1], points[0], points[1]);
}

void ZIMIntRibNuplet::UpdateCuttingOnTrackEdges() {
  ZIMTopologicalOperator* op = GetTopologicalOperator();
  ZIMTopRibTool* tool = GetTool();
  for (int support = 1; support <= 2; ++support) {
    ZIMCell* trackCell = GetTrack(support);
    ZIMCell* supportCell = GetSupp(support)->GetSuppCell();
    ZIM_RETURN_IF_NULL(trackCell && supportCell);
    ZIMEdge* track = ZIMCast<ZIMEdge>(trackCell);
    ZIMFace* face = ZIMCast<ZIMFace>(supportCell);
    if (!track || !face) continue;

    ZIMListPtrZIMCell hosts;
    // The hosts are copied into a local list, so the loop does not walk the supports while the
    // cuttings are being undone.
    op->GetAllCellSupports(track, hosts);
    for (ZIMCell* host : hosts) {
      ZIMEdge* cutting = ZIMCast<ZIMEdge>(host);
      short side = kSideUnknown;
      if (!cutting || !tool->IsACuttingEdge(face, cutting, side)) continue;

      // The track was merged with the cutting edge: it goes back to its own piece of the merged curve.
      ZIMEdgeCurve* curve = track->GetCurve();
      ZIMEdgeCurve* cuttingCurve = cutting->GetCurve();
      if (!curve || !cuttingCurve || !IsMerged(curve) || !curve->IsContaining(cuttingCurve))
        ThrowInternalError(kCodeBadTopology);
      // Of its first two pieces, one is the cutting edge's curve and the other the track's own.
      if (curve->GetNbComponents() < 2) ThrowInternalError(kCodeBadTopology);
      ZIMCurve* first = curve->GetComponent(1).curve;
      ZIMCurve* second = curve->GetComponent(2).curve;
      if (first != cuttingCurve && second != cuttingCurve) ThrowInternalError(kCodeBadTopology);
      // Takes whichever of the two pieces is not the cutting edge's: if component 1 is the cutting
      // curve, the track goes back to component 2.
      ZIMEdgeCurve* own = ZIMCast<ZIMEdgeCurve>(first == cuttingCurve ? second : first);
      if (!own) ThrowInternalError(kCodeBadTopology);
      // The track leaves the merged curve first, then its cutting by the host edge is undone.
      UpdateEdgeOnEdgeCurve(track, own);
      op->UnsetCutting(cutting, track);
    }
  }
}

void ZIMIntRibNuplet::UpdatePointsOnNuplet(ZIMListPtrZIMPointOnNuplet& ioPoints) {
  // With fewer than three points there are no inner ones.
  if (ioPoints.Size() < 3) return;
  // First and last keep their vertices; of four points, 2 and 3 lose theirs on both tracks.
  for (int position = 2; position < ioPoints.Size(); ++position) {
    ZIMPointOnNuplet* point = ioPoints[position].get();
    ZIM_RETURN_IF_NULL(point);
    for (int track = 1; track <= 2; ++track) point->SetVertex(track, nullptr);
  }
}

void ZIMIntRibNuplet::SynchronizeCutsOnAllTracks(ZIMCutTracks& ioTracks, ZIMListPtrZIMPointOnNuplet& ioPoints) {
  // The base class works on the points first, and the inner vertices are cleared afterwards, so
  // whatever it leaves there does not survive.
  ZIMTopRibNuplet::SynchronizeCutsOnAllTracks(ioTracks, ioPoints);
  UpdatePointsOnNuplet(ioPoints);
}

// iParam counts only when no point is given; a given point decides the place of the cut.
void ZIMIntRibNuplet::SplitTrackEdge(ZIMEdge* iEdge, const ZIMCrvParam& iParam, ZIMVertex*& oVertex, ZIMEdge*& oFirst,
                                     ZIMEdge*& oSecond, ZIMPointOnEdgeCurve* iPoint) {
  ZIM_RETURN_IF_NULL(iEdge);
  // Both ends are noted before the split, for the check of the pieces against them.
  ZIMVertex* start = iEdge->GetStartVertex();
  ZIMVertex* end = iEdge->GetEndVertex();
  ZIMPointOnEdgeCurve* point = iPoint;
  if (!point) {
    ZIMGeoFactory* factory = GetFactory();
    ZIM_RETURN_IF_NULL(factory && iEdge->GetCurve());
    point = factory->CreatePointOnEdgeCurve(iEdge->GetCurve(), iParam);
  }

  const ZIMEdgePieces pieces = SplitEdge(iEdge, point);
  if (pieces.size() != 2) ThrowInternalError(kCodeSplitFailed);
  oFirst = pieces[0];
  oSecond = pieces[1];
  // The new vertex is read from the second piece, and the check below then demands that the first
  // piece ends on it.
  oVertex = oSecond->GetStartVertex();
  // The pieces must follow the edge's own order: old start, new vertex, old end. The outputs are
  // already filled when this throws.
  if (oFirst->GetStartVertex() != start || oFirst->GetEndVertex() != oVertex || oSecond->GetEndVertex() != end)
    ThrowInternalError(kCodeBadTopology);
}

// Both tracks are one edge, so the cutting is reported through support 1 whichever support is
// asked for.
void ZIMIntRibNuplet::ReportCutting(int /*iSupport*/) { ZIMTopRibNuplet::ReportCutting(1); }

void ZIMIntRibNuplet::CheckEdgeWithTgts(int iDirection, ZIMEdge* iEdge, bool& oIsOk) {
  // Set first, so each early return accepts the edge; the tangent tests alone can refuse it.
  oIsOk = true;
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  constexpr const char* kLabel = "ZIMIntRibNuplet::CheckEdgeWithTgts";
  if (!HasLevel(ZIMQRXVersionLevel_Rib_Relim_SpecSurSurWithInits, config, kLabel)) return;
  ZIM_RETURN_IF_NULL(iEdge);

  ZIMTopRibTool* tool = GetTool();
  bool top = false, math = false, singular = false, valid = false;
  tool->GetQuality(kInitContact, top, math, singular, valid);
  const std::vector<ZIMMathDirection>* directions = nullptr;
  const ZIMSupContacts* starts = tool->GetInitContact(&directions);
  if (!top || !starts || starts->empty() || !directions || directions->empty()) return;

  // The start of the ribbon, at either end of the edge, must be left along the start direction.
  ZIMVertex* startOfRibbon = starts->front().GetEndVertex();
  if (!startOfRibbon) return;
  const ZIMTopologicalOperator* op = GetTopologicalOperator();
  // True for the start vertex itself and for a vertex that has it among its supports; the newer
  // level below tells the two apart.
  const auto isOn = [&](ZIMVertex* iVertex) {
    if (!iVertex) return false;
    if (iVertex == startOfRibbon) return true;
    ZIMListPtrZIMCell hosts;
    op->GetAllCellSupports(iVertex, hosts);
    return hosts.Contains(startOfRibbon);
  };
  const bool isNewer = HasLevel(ZIMQRXVersionLevel_Relim_CheckEdgeWithTgts, config, kLabel);
  const double tolerance = ZIMGetTolerance(GetFactory()).GetScalarEpsilon();
  const ZIMMathVector direction = directions->front().AsVector();

  ZIMVertex* start = iEdge->GetStartVertex();
  ZIMVertex* end = iEdge->GetEndVertex();
  if (isOn(start)) {
    // From the newer level on, an edge that holds the very start vertex is accepted without
    // looking at its tangent.
    if (isNewer && startOfRibbon == start) return;
    const std::optional<ZIMMathVector> tangent = iEdge->GetLeavingTangent(kSideStart);
    // The product must exceed the tolerance, so a tangent square to the start direction gives 0
    // and is refused. Without a tangent the edge is accepted.
    if (tangent && tolerance >= iDirection * Dot(*tangent, direction)) oIsOk = false;
  } else if (isOn(end)) {
    // The end of the edge is looked at only when its start is not on the start of the ribbon.
    if (isNewer && startOfRibbon == end) return;
    // The tangent of the edge itself, which runs into its end vertex.
    const std::optional<ZIMMathVector> leaving = iEdge->GetLeavingTangent(kSideEnd);
    // The minus turns the leaving tangent into the edge's own. With iDirection 1, an edge left
    // from its end along the start direction gives a negative product and passes.
    if (leaving && iDirection * -Dot(*leaving, direction) >= tolerance) oIsOk = false;
  }
}

double ZIMIntRibNuplet::GetErrorOnTracks(int iEnd) {
  ZIMMathPoint point1, point2;
  ZIMMathVector normal;
  // A failed evaluation also answers 0.0, so callers cannot tell it from tracks that coincide.
  if (!EvalOnNuplet(iEnd, 1, kAskPoint, point1, normal) || !EvalOnNuplet(iEnd, 2, kAskPoint, point2, normal))
    return 0.0;
  return point1.DistanceTo(point2);
}

double ZIMIntRibNuplet::GetErrorOnTracks(int iSupport, const ZIMCrvParam& iParam) {
  ZIMTopRibGeoNuplet* geometry = ReadGeoNuplet();
  ZIM_RETURN_IF_NULL(geometry, 0.0);
  const int other = 3 - iSupport;
  ZIMMathPoint point, otherPoint;
  if (!EvalOnNuplet(iSupport, iParam, &point, nullptr)) return 0.0;
  ZIMCrvParam otherParam;
  // The geometry counts tracks from 0 and supports count from 1: for support 2 it carries the
  // parameter from track 1 to track 0. The points are compared at matching parameters, not at
  // equal ones.
  geometry->GetPointOnTrack(iSupport - 1, iParam, other - 1, otherParam);
  if (!EvalOnNuplet(other, otherParam, &otherPoint, nullptr)) return 0.0;
  return point.DistanceTo(otherPoint);
}
