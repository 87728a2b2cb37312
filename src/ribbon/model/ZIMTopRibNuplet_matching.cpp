// Recognising the body edges that a section covers, and following a change of the body.

#include <algorithm>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMScopedGeometry.h"
#include "geoops/intersection/ZIMIntersectionCrvSur.h"
#include "math/ZIMMathLine.h"
#include "math/ZIMMathPlane.h"
#include "math/ZIMTolerance.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/utilities/debug_display.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMShell.h"

namespace {

// The plane and the chord are built from the contacts of ranks 0 and 1, so EvalCrossSection raises
// an error when a section has more rolling supports than this.
constexpr int kMaxNbRolling = 2;

// How the edge is shown beside the mean plane: no stop of its own, kept in the list until the check point has passed,
// in the colours of a body edge, with an arrow that is no section state.
constexpr int kEdgeColours = kColourMagenta;
constexpr int kEdgeState = 8;

/// The contacts of a section at one place along it, by rank of rolling support.
struct CrossSection {
  int size = 0;
  std::array<int, kMaxNbRolling> supports{};
  // Tells whether the track is an edge. Where it is not, no parameter is worked out and the entry
  // in params keeps its initial value.
  std::array<bool, kMaxNbRolling> isOnCurve{};
  std::array<ZIMCrvParam, kMaxNbRolling> params{};
  std::array<ZIMMathPoint, kMaxNbRolling> points{};
  std::array<ZIMMathDirection, kMaxNbRolling> normals{};
  std::array<ZIMSurParam, kMaxNbRolling> surParams{};
  // False as soon as one normal had to be replaced by a direction along the chord. Such a
  // direction helps to find a plane, but EdgeMatching does not pass it to the checks on the edge.
  bool hasAllNormals = true;

  ZIMMathPoint GetMiddle() const { return Middle(points[0], points[1]); }
};

// Evaluates the contacts at a ratio between the two ends of each track. There is no result when a
// rolling support lacks its cell or its track.
std::optional<CrossSection> EvalCrossSection(const ZIMTopRibNuplet& iSection, double iRatio) {
  const ZIMTopRibTool* tool = iSection.GetTool();
  CrossSection cross{tool->GetNbRollingSupp()};
  if (cross.size > kMaxNbRolling) ThrowInternalError(kCodeBadSupportIndex);

  std::array<bool, kMaxNbRolling> hasNormal{};
  for (int rank = 0; rank < cross.size; ++rank) {
    const int support = cross.supports[rank] = tool->GetPosRolling(rank + 1);
    if (!iSection.GetSupp(support)->GetSuppCell() || !iSection.GetTrack(support)) return std::nullopt;
    if (iSection.GetTrackEdge(support)) {
      ZIMCrvParam start, end;
      iSection.GetEndParam(kAtStart, support, start);
      iSection.GetEndParam(kAtEnd, support, end);
      cross.params[rank] = ZIMCrvParam(iRatio, start, end);
      cross.isOnCurve[rank] = true;
    }
    ZIMMathVector normal;
    hasNormal[rank] = iSection.EvalOnNuplet(support, cross.params[rank], &cross.points[rank], &normal, nullptr, nullptr,
                                            &cross.surParams[rank]);
    cross.normals[rank] = normal;
  }
  // A second loop is needed because the middle depends on both points, which are known only once
  // the first loop has ended.
  for (int rank = 0; rank < cross.size; ++rank) {
    if (hasNormal[rank]) continue;
    cross.normals[rank] = cross.points[rank] - cross.GetMiddle();
    cross.hasAllNormals = false;
  }
  return cross;
}

// The plane through the middle of the contacts that holds both normals. Nearly parallel normals do
// not define one; that case and a failed construction both give no result, so that the caller can
// turn to the cross curve.
std::optional<ZIMMathPlane> PlaneOfNormals(const CrossSection& iCross, const ZIMGeoFactory* iFactory) try {
  if (iCross.normals[0].GetAngleTo(iCross.normals[1]) <= ZIMGetTolerance(iFactory).GetAngleEpsilon())
    return std::nullopt;
  return ZIMMathPlane(iCross.GetMiddle(), iCross.normals[0], iCross.normals[1]);
} catch (const ZIMError&) {
  return std::nullopt;
}

/// The plane of the family's cross curve, when that is a circle.
std::optional<ZIMMathPlane> PlaneOfCrossCurve(ZIMTopRibNuplet& iSection, const CrossSection& iCross) try {
  // The cross curve is asked for at a parameter, so at least one of the two tracks must be an
  // edge; the first is preferred.
  const int rank = iCross.isOnCurve[0] ? 0 : 1;
  if (!iCross.isOnCurve[rank]) return std::nullopt;
  const bool usesOwnParam =
      HasLevel(ZIMQRXVersionLevel_Fillet_R18SP5, iSection.GetSoftwareConfiguration(), "ZIMTopRibNuplet::EdgeMatching");
  ZIMCurve* curve = nullptr;
  ZIMCrvLimits limits;
  short orientation = 1;
  const bool isMade =
      iSection.GetIsoparametricCurve(iCross.supports[rank], iCross.params[usesOwnParam ? rank : 1], iCross.supports[0],
                                     iCross.supports[1], curve, limits, orientation);
  const ZIMScopedGeometry<ZIMCurve> temporary(curve, ZIMRemoveMode::kWithDependencies);
  const std::optional<ZIMMathCircle> circle = isMade && curve ? curve->GetMathCircle() : std::nullopt;
  if (!circle) return std::nullopt;
  return circle->GetPlane();
} catch (const ZIMError&) {
  return std::nullopt;
}

/// The first point at which the edge meets the plane.
std::optional<ZIMMathPoint> Pierce(ZIMTopRibNuplet& iSection, ZIMEdge* iEdge, const ZIMMathPlane& iPlane) {
  ZIMGeoFactory* factory = iSection.GetFactory();
  const ZIMScopedGeometry<ZIMPlane> plane(factory->CreatePlane(iPlane), ZIMRemoveMode::kWithDependencies);
  const auto intersection =
      ZIMCreateIntersection(factory, iSection.GetSoftwareConfiguration(), iEdge->GetCurve(), plane);
  // Without the limits, a point of the underlying curve outside the edge could be taken for a
  // match.
  intersection->SetLimits(iEdge->GetLimits());
  intersection->Run();
  if (ZIMQRXActivateDebug* debug = GetTopRibDebug(kEdgeMatchingChannel)) {
    debug->Show(plane.Get(), {15, 15, 15});
    ZIMListPtrZIMGeometry shown;
    ZIMTopDbgAttribut red{15, 0, 0};
    ShowEdgeOnFace(iSection.GetSoftwareConfiguration(), factory, iEdge, nullptr, kNoBreak, kKeepShown, kEdgeColours,
                   nullptr, nullptr, &shown, &red, kEdgeState, nullptr);
    iSection.ShowTrack(factory, debug);
    DebugStop(kEdgeMatchingChannel, "Plan Moyen et Edge", iEdge);
    ClearDebugGeometry(shown);
    iSection.CleanDebug();
  }
  if (!intersection->NextPoint()) return std::nullopt;
  // Evaluating on the plane, not on the edge, puts the point in the same plane as the projected
  // contacts that it is measured against.
  return plane->EvalPoint(intersection->GetSurParam());
}

/// The distance to the line of the chord; beyond an end of the chord, plus the distance to that end.
double DistanceToChord(const ZIMMathPoint& iPoint, const ZIMMathPoint& iFrom, const ZIMMathPoint& iTo,
                       double iResolution) {
  const double length = iFrom.DistanceTo(iTo);
  // Contacts that coincide give the line no direction, so the distance to the point they share is
  // used.
  if (length <= iResolution) return iPoint.DistanceTo(iFrom);
  const ZIMMathLine line(iFrom, iTo);
  const double distance = Distance(iPoint, line);
  const double along = Projection(iPoint, line);
  // For a chord of length 10, a point 3 away from the line at 5 along it gives 3. At 12 along it,
  // the distance to the end, about 3.61, is added and gives 6.61, so edges beside the chord are
  // favoured over those past its ends.
  if (along < 0) return distance + iPoint.DistanceTo(iFrom);
  return along > length ? distance + iPoint.DistanceTo(iTo) : distance;
}

}  // namespace

// Tests the edge against the plane of the section at one ratio. An edge that meets the plane must
// come closer to the chord than ioDistance; with iExtended, one that misses it may still pass the
// check for shifted tracks.
bool ZIMTopRibNuplet::EdgeMatching(ZIMEdge* iEdge, double& ioDistance, double& /*ioSecondDistance*/, double iRatio,
                                   ZIMMathBox& ioBox, double& oMeasure, bool iExtended) {
  oMeasure = 0;
  if (!iEdge) return false;
  const std::optional<CrossSection> cross = EvalCrossSection(*this, iRatio);
  if (!cross) return false;
  std::optional<ZIMMathPlane> plane = PlaneOfNormals(*cross, GetFactory());
  if (!plane) plane = PlaneOfCrossCurve(*this, *cross);
  if (!plane) return false;

  ZIM_RETURN_IF_NULL(iEdge->GetCurve(), false);
  ZIMMathPoint middle = iEdge->EvalPoint(ZIMCrvParam(0.5, iEdge->GetLimits()));
  // The sign tells on which side of the plane the middle of the edge lies. The overload that tries
  // several ratios uses it to find two planes with the edge between them; the 0 set at the start
  // stands when there is no plane.
  oMeasure = Dot(middle - cross->GetMiddle(), plane->GetNormal());
  // The box is kept by the caller, so it is computed once for an edge and serves all the ratios.
  // It must start empty for each new edge.
  if (ioBox.IsEmpty()) ioBox = iEdge->GetBoundingBox();

  const auto& points = cross->points;
  if (std::optional<ZIMMathPoint> hit = ioBox.IsIntersecting(*plane) ? Pierce(*this, iEdge, *plane) : std::nullopt) {
    const double distance =
        DistanceToChord(*hit, plane->Project(points[0]), plane->Project(points[1]), GetFactory()->GetResolution());
    if (distance >= ioDistance) return false;
    // Written before the check that follows, so a later try with another ratio has to beat this
    // distance even when the check refuses this one.
    ioDistance = distance;
    return !cross->hasAllNormals ||
           CheckEdgeMatching(iEdge, *hit, cross->size, points.data(), cross->surParams.data(), cross->normals.data());
  }

  if (!iExtended || !cross->hasAllNormals ||
      !CheckEdgeMatchingForShiftedTracks(iEdge, middle, cross->size, points.data(), cross->surParams.data(),
                                         cross->normals.data()))
    return false;
  // The larger of the distances to the two contacts counts, and ioDistance is never raised by it.
  ioDistance = std::min(ioDistance, std::max(middle.DistanceTo(points[0]), middle.DistanceTo(points[1])));
  return true;
}

bool ZIMTopRibNuplet::EdgeMatching(ZIMEdge* iEdge, double& ioDistance, double& ioSecondDistance) {
  constexpr std::array kRatios = {0.1, 0.25, 0.5, 0.75, 0.9};
  // Indices into kRatios, giving the order 0.5, 0.75, 0.25, 0.9, 0.1. The measures are still
  // stored by ratio, so that neighbours can be compared afterwards.
  constexpr std::array kFromTheMiddle = {2, 3, 1, 4, 0};
  std::array<double, kRatios.size()> measures{};
  ZIMMathBox box;
  for (const int place : kFromTheMiddle)
    if (EdgeMatching(iEdge, ioDistance, ioSecondDistance, kRatios[place], box, measures[place], false)) return true;

  // A short edge may lie between two of the planes: try the one that passes through its middle.
  for (std::size_t next = 1; next < kRatios.size(); ++next) {
    const double before = measures[next - 1], after = measures[next];
    // A change of sign means that the middle of the edge lies between the two planes. A measure of
    // 0, as left when no plane was found, does not count as one.
    if (before * after >= 0) continue;
    // Linear interpolation to a measure of 0. With 2 at 0.25 and -6 at 0.5, the ratio is (2 * 0.5
    // + 6 * 0.25) / 8 = 0.3125. The first such interval is the one tried.
    const double ratio = (before * kRatios[next] - after * kRatios[next - 1]) / (before - after);
    return EdgeMatching(iEdge, ioDistance, ioSecondDistance, ratio, box, measures[next], false);
  }
  return false;
}

// The extended test is a last resort, run once at the middle of the section after the ordinary
// tries have failed.
bool ZIMTopRibNuplet::EdgeMatching(ZIMEdge* iEdge, double& ioDistance, double& ioSecondDistance, bool iExtended) {
  if (EdgeMatching(iEdge, ioDistance, ioSecondDistance)) return true;
  ZIMMathBox box;
  double measure = 0;
  return iExtended && EdgeMatching(iEdge, ioDistance, ioSecondDistance, 0.5, box, measure, true);
}

// Replaces the supports and the tracks by their last images in the journal. They differ when there
// is no image: a support keeps its cell, whereas the track is exchanged for null.
void ZIMTopRibNuplet::UpdateWithJournal(ZIMQRXJournalList* iJournal, const ZIMListPtrZIMEdge& iExcluded,
                                        ZIMShell* iShell) {
  ZIM_RETURN_IF_NULL(iJournal);
  // Applies to edges: one is dropped if it is excluded or lies outside the given shell. With a
  // null shell, the exclusion list alone decides.
  const auto isPassedOver = [&](ZIMGeometry* iImage) {
    ZIMEdge* edge = ConvertToEdge(iImage);
    return edge && (iExcluded.Contains(edge) || (iShell && !edge->IsInDomain(iShell)));
  };

  for (int support = 1; support <= GetDimension(); ++support) {
    ZIMCell* cell = GetSupp(support)->GetSuppCell();
    ZIMCell* track = GetTrack(support);
    ZIMListPtrZIMGeometry images;
    if (cell) iJournal->FindLasts(cell, images);
    // A support must have a single successor, and no filter is applied to choose among several.
    if (images.Size() > 1) ThrowInternalError(kCodeImpossibleState);
    if (images.Size() == 1 && images[1] != cell) GetSupp(support)->SetSuppCell(ZIMCast<ZIMCell>(images[1]));
    if (!track) continue;

    images.RemoveAll();
    iJournal->FindLasts(track, images);
    // The filter serves to choose among several images, so a lone image is kept even if it is an
    // excluded edge. If all of several are dropped, the track ends up without an image.
    if (images.Size() > 1) images.RemoveIf(isPassedOver);
    if (images.Size() > 1) ThrowInternalError(kCodeImpossibleState);
    ZIMCell* image = images.IsEmpty() ? nullptr : ZIMCast<ZIMCell>(images[1]);
    if (image != track) SwapTrack(support, image);
  }
}
