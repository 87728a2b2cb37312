// One geometric solution becomes topology: its tracks are laid whole, cut, and shared out among new sections.

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/debug.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "ribbon/model/ZIMPointOnNuplet.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_builders.h"
#include "topology/cell_geometry.h"

namespace {

constexpr int kUsualNbCutPoints = 8;

bool IsGeoTrackDegenerate(const ZIMTopRibNuplet& iSection, int iSupport) {
  ZIMCrvParam start, end;
  iSection.GetEndParam(kAtStart, iSupport, start);
  iSection.GetEndParam(kAtEnd, iSupport, end);
  return !iSection.IsTransition() &&
         iSection.GetGeoNuplet()->IsDegenerate(iSection.GetSoftwareConfiguration(), iSupport - 1, start, end);
}

/// Where a given end vertex already lies on the track: its one point on that curve, as the section's own end parameter
/// reads it. The solver's track may run on beyond a contact that was included on it, and the edge must end at the
/// vertex that bounds it.
std::optional<ZIMCrvParam> FindVertexOnTrack(const ZIMVertex* iVertex, const ZIMEdgeCurve* iCurve) {
  const ZIMMacroPoint* macroPoint = iVertex ? iVertex->GetMacroPoint() : nullptr;
  if (!macroPoint) return std::nullopt;
  // The points are visited in place; only a single one answers.
  const ZIMPointOnEdgeCurve* first = nullptr;
  const int count = macroPoint->VisitPointsOnCurve(iCurve, [&](ZIMPointOnEdgeCurve* iPoint) {
    if (!first) first = iPoint;
  });
  if (count != 1 || first->GetEdgeCurve() != iCurve) return std::nullopt;
  return first->GetParam();
}

/// The largest tolerance of the border edges through which the section's contacts on that support pass.
double GetGapOfLinks(ZIMTopRibNuplet& iSection, int iSupport) {
  double gap = 0;
  for (const int end : kBothEnds) {
    if (const auto* link = ZIMCast<ZIMEdge>(iSection.GetContactCells(end, iSupport).link))
      gap = std::max(gap, link->GetTolerance());
  }
  return gap;
}

/// Whether the vertex at that side of the edge takes its position from the edge's own point there, read on the edge's
/// curve at the very parameter that the edge gives that end: it then lies at the end of the curve to the bit, as a
/// vertex that the edge was laid with does.
bool IsPlacedByOwnCurve(const ZIMEdge& iEdge, short iSide) {
  const ZIMPointOnEdgeCurve* point = iEdge.GetPoint(iSide);
  const ZIMMacroPoint* macroPoint = iEdge.GetVertex(iSide)->GetMacroPoint();
  const ZIMEdgeCurve* curve = iEdge.GetCurve();
  return point && macroPoint && macroPoint->GetNbPoints() > 0 && macroPoint->ViewPoints().front() == point &&
         point->GetEdgeCurve() == curve && point->GetCurrentCurve() == curve;
}

/// A given end vertex that lies farther than the resolution from the end of the track's curve would be left off its
/// edge: the solution does not end where its neighbour does. Where the section crosses a border edge with a gap, its
/// neighbour's end stands on the other side of that gap: the edge's tolerance is allowed too. The contacts that tell it
/// are read for every edge checked, as they are then, even where no vertex lies beyond the resolution: the section
/// keeps them, and the cutting that follows reads them so.
bool EndsAtItsVertices(ZIMTopRibNuplet& ioSection, int iSupport, const ZIMEdge* iEdge) {
  const double allowed = iEdge->GetFactory()->GetResolution() + GetGapOfLinks(ioSection, iSupport);
  for (const short side : {kSideStart, kSideEnd}) {
    const std::optional<ZIMCrvParam> param = iEdge->GetParam(side);
    if (!param) return false;
    if (IsPlacedByOwnCurve(*iEdge, side)) continue;
    if (iEdge->GetVertex(side)->GetMathPoint().DistanceTo(iEdge->EvalPoint(*param)) > allowed) return false;
  }
  return true;
}

/// An edge over the whole geometric track, or up to the given end vertices that lie on it. It gets new vertices where
/// none are given.
ZIMEdge* CreateTrackEdge(const ZIMTopRibNuplet& iSection, int iSupport, ZIMGeometry* iCurve,
                         ZIMPerEnd<ZIMVertex*> iVertices) {
  ZIMCell* cell = iSection.GetSupp(iSupport)->GetSuppCell();
  if (!cell || cell->GetDimension() == kVertexDimension) ThrowInternalError(kCodeBadCellKind);
  ZIMBody* body = iSection.GetCreationBody();
  ZIMEdgeCurve* curve = ZIMCast<ZIMEdgeCurve>(iCurve);
  ZIM_RETURN_IF_NULL(body && curve, nullptr);

  ZIMTopRibGeoNuplet* geometry = iSection.GetGeoNuplet();
  const int track = iSupport - 1;
  const int inCommonDirection = geometry->GetCommonTrackOrientation() * iSection.GetOrientation();
  const ZIMCrvParam* start = geometry->GetEndParam(track, kAtStart);
  const ZIMCrvParam* end = geometry->GetEndParam(track, kAtEnd);
  if (inCommonDirection == -1) std::swap(start, end);
  if (iSection.GetOrientation() == -1) std::swap(iVertices.start, iVertices.end);
  const std::optional<ZIMCrvParam> startOnTrack = FindVertexOnTrack(iVertices.start, curve);
  const std::optional<ZIMCrvParam> endOnTrack = FindVertexOnTrack(iVertices.end, curve);
  if (startOnTrack) start = &*startOnTrack;
  if (endOnTrack) end = &*endOnTrack;

  ZIMEdge* edge = body->CreateEdge();
  edge->SetCurve(curve, static_cast<short>(geometry->GetTrackOrientation(track) * inCommonDirection));
  CreateBorder(body, iSection.GetSoftwareConfiguration(), edge, start, end, ZIMCast<ZIMFace>(cell), &iVertices.start,
               &iVertices.end, geometry->GetReference(track));
  if (ZIMTopRibObject::GetCheckOption() > 1 && !edge->Check()) ZIMQRXnull();
  return edge;
}

ZIMVertex* CreateTrackVertex(ZIMBody* iBody, ZIMGeometry* iGeometry) {
  ZIMPoint* point = ZIMCast<ZIMPoint>(iGeometry);
  ZIM_RETURN_IF_NULL(iBody && point, nullptr);
  ZIMMacroPoint* macroPoint = ZIMCast<ZIMMacroPoint>(point);
  return iBody->CreateVertex(macroPoint ? macroPoint : iBody->GetFactory()->CreateMacroPoint({point}));
}

/// An end that was taken from a contact stops on the border cell of that contact.
void RecordInheritedLink(ZIMTopRibNuplet& ioSection, int iEnd, int iSupport, const ZIMVertex* iVertex) {
  const auto [link, base] = ioSection.GetContactCells(iEnd, iSupport);
  if (!link || link == base) return;
  if (!ZIMCast<ZIMEdge>(link) || !iVertex->IsOnBoundaryOf(link)) ioSection.SetCutting(iEnd, iSupport, link);
}

/// A geometric track that has degenerated where it ends at a given vertex is replaced by that vertex's foot on the
/// support, which may make it a vertex track. False when it cannot be mended; true when there is nothing to mend.
bool MendDegenerateTrack(ZIMTopRibNuplet& ioSection, int iSupport, const ZIMPerEnd<ZIMVertex*>& iGiven,
                         short& ioDimension, ZIMGeometry*& ioGeometry) {
  if (ioDimension != kEdgeDimension || (!iGiven.start && !iGiven.end) || !IsGeoTrackDegenerate(ioSection, iSupport))
    return true;
  if (GetTopRibDebug(kRawTracksChannel)) Trace("ZIMTopRibNuplet::GeoTrack degeneree");
  DebugStop(kRawTracksChannel, "GeoTrack KO", ioGeometry);
  return ioSection.CreateDegeneratedGeoTrack(iSupport, iGiven.start ? iGiven.start : iGiven.end, ioDimension,
                                             ioGeometry);
}

/// Whether the edge laid for the support is one the section can stand on: valid, ending at its vertices and, when
/// asked, leaving them along the solution's tangents. One that is not is shown on the debug channel.
bool IsSoundTrackEdge(ZIMTopRibNuplet& ioSection, int iSupport, ZIMEdge* iEdge, int iDirection, bool iCheckTangents) {
  bool isValid = false;
  bool areTangentsOk = true;
  CheckEdgeIsValid(iEdge, isValid);
  if (isValid) isValid = EndsAtItsVertices(ioSection, iSupport, iEdge);
  if (iCheckTangents) ioSection.CheckEdgeWithTgts(iDirection, iEdge, areTangentsOk);
  if (isValid && areTangentsOk) return true;
  if (const auto* debug = GetTopRibDebug(kRawTracksChannel))
    debug->Show(iEdge, {}, "Support " + std::to_string(iSupport));
  DebugStop(kRawTracksChannel, "Track invalide");
  return false;
}

/// A track makes the solution of use unless it is a vertex on a face or an edge, or lies on a support whose
/// degenerate track the section leaves out; a vertex support always counts.
bool CountsForUse(ZIMTopRibNuplet& ioSection, int iSupport, const ZIMCell* iTrack) {
  return ioSection.GetSupp(iSupport)->GetDimension() == kVertexDimension ||
         (!ioSection.DontCareAboutDegeneratedTrackOnSupport(iSupport) && !ZIMCast<ZIMVertex>(iTrack));
}

/// The points at the ends of the pieces of every track, in the order of the supports: a point at each end of each piece
/// at most, the tracks sharing their first and last points.
void CreateCutPoints(ZIMTopRibNuplet& ioSection, const ZIMCutTracks& iTracks, ZIMArrayOfPointOnSupport& ioTable,
                     ZIMListPtrZIMPointOnNuplet& oPoints) {
  int nbPoints = 0;
  for (const ZIMCutTrack& track : iTracks) nbPoints += track.pieces.Size() + 1;
  oPoints.Reserve(nbPoints);
  int firstPoint = 0;
  int lastPoint = 0;
  for (int support = 1; support <= std::ssize(iTracks); ++support)
    ioSection.CreatePointsOnNuplet(ioSection.GetSupp(support), iTracks[support - 1].pieces, oPoints, ioTable,
                                   firstPoint, lastPoint);
}

/// The last support whose track its support left in one piece, or kAllSupports when every track was cut.
int GetLastWholeTrack(const ZIMCutTracks& iTracks) {
  int last = ZIMTopRibNuplet::kAllSupports;
  for (int support = 1; support <= std::ssize(iTracks); ++support)
    if (iTracks[support - 1].pieces.Size() == 1) last = support;
  return last;
}

/// Destroys a piece of a cut track: an edge through the operator, another cell by its removal from the factory. A
/// piece that is null or in no container is reported to the null hook.
void DestroyPiece(ZIMCell* iPiece, ZIMTopologicalOperator& ioOperator) {
  if (!iPiece || !iPiece->GetContainer()) {
    ZIMQRXnull();
  } else if (ZIMEdge* edge = ZIMCast<ZIMEdge>(iPiece)) {
    try {
      ioOperator.DestroyEdge(edge);
    } catch (const ZIMError&) {
      // The error that stopped the cutting is the one to report.
    }
  } else {
    iPiece->GetFactory()->Remove(iPiece);
  }
}

/// Destroys the pieces of every track, each once.
void DestroyPieces(ZIMCutTracks& ioTracks, ZIMTopologicalOperator& ioOperator) {
  for (ZIMCutTrack& track : ioTracks) {
    track.pieces.RemoveDuplicates();
    for (ZIMCell* piece : track.pieces) DestroyPiece(piece, ioOperator);
  }
}

/// The support on another face of the same surface, on the same side of that surface.
ZIMTopRibSupport MoveToFace(const ZIMTopRibSupport& iSupport, ZIMCell* iFace) {
  short oldOrientation = 1, newOrientation = 1;
  iSupport.GetSuppCell()->GetGeometry(&oldOrientation);
  iFace->GetGeometry(&newOrientation);
  return ZIMTopRibSupport(iFace, iSupport.GetOrientation() * oldOrientation * newOrientation, iSupport.GetSupportType(),
                          kSolAny);
}

}  // namespace

bool ZIMTopRibNuplet::CreateRawTracks(int iDirection, bool iCheckTangents) {
  if (!_GeoNuplet) ThrowInternalError(kCodeMissingGeometry);
  bool isOfUse = false;
  for (int support = 1; support <= GetDimension(); ++support) {
    ZIMCell* track = CreateRawTrack(support);
    if (!track) return false;
    ZIMEdge* edge = ZIMCast<ZIMEdge>(track);
    if (edge && !IsSoundTrackEdge(*this, support, edge, iDirection, iCheckTangents)) return false;
    if (CountsForUse(*this, support, track)) isOfUse = true;
  }
  if (GetTopRibDebug(kRawTracksChannel)) ShowTrack();
  DebugStop(kRawTracksChannel, "Raw Tracks");
  return isOfUse;
}

ZIMCell* ZIMTopRibNuplet::CreateRawTrack(int iSupport) {
  if (!_GeoNuplet) ThrowInternalError(kCodeMissingGeometry);
  const ZIMTopRibSupport* support = GetSupp(iSupport);
  short dimension = _GeoNuplet->GetTrackDimension(iSupport - 1);
  ZIMGeometry* geometry = _GeoNuplet->GetTrack(iSupport - 1);
  const ZIMPerEnd<ZIMVertex*> given{GetVertexInNuplet(kAtStart, iSupport), GetVertexInNuplet(kAtEnd, iSupport)};
  ZIMPerEnd<ZIMVertex*> kept = GetTool()->MustCreateExtraNuplet() ? ZIMPerEnd<ZIMVertex*>{} : given;
  if (!MendDegenerateTrack(*this, iSupport, given, dimension, geometry)) return nullptr;

  const bool isEdge = dimension == kEdgeDimension;
  ZIMCell* track = nullptr;
  if (isEdge) {
    track = CreateTrackEdge(*this, iSupport, geometry, kept);
  } else {
    track = CreateTrackVertex(GetCreationBody(), geometry);
  }
  if (!track) return nullptr;
  // Neither a vertex track nor one along a guiding edge stops on the links of the given ends.
  if (!isEdge || (support->GetDimension() == kEdgeDimension && support->GetSupportType() == kSupportGuide)) kept = {};

  AddTrack(track, iSupport);
  for (const int end : kBothEnds) {
    if (kept[end]) RecordInheritedLink(*this, end, iSupport, kept[end]);
    AddEndVertex(end, nullptr, iSupport);
  }
  return track;
}

void ZIMTopRibNuplet::CutAndSynchronize(int iDirection, ZIMListPtrZIMTopRibNuplet& ioSections,
                                        ZIMSupportFlags* oSplitFlags) {
  RequireDirection(iDirection);
  if (!_GeoNuplet) ThrowInternalError(kCodeMissingGeometry);
  const int nbSupports = GetDimension();
  ZIMCutTracks tracks(nbSupports);
  ZIMArrayOfPointOnSupport table(kUsualNbCutPoints, nbSupports);
  ZIMListPtrZIMPointOnNuplet points;
  try {
    for (int support = 1; support <= nbSupports; ++support)
      CutTrackWithSupport(iDirection, support, tracks[support - 1],
                          oSplitFlags ? &oSplitFlags->at(support - 1) : nullptr);
    if (ClosedTrackShouldBeCut(tracks))
      for (int support = 1; support <= nbSupports; ++support) CutClosedTrack(iDirection, support, tracks[support - 1]);
    CreateCutPoints(*this, tracks, table, points);
    const int lastWhole = GetLastWholeTrack(tracks);
    SynchronizeCutsOnAllTracks(tracks, points);
    CutAgainWithSupports(tracks, lastWhole);
    CreateResultingNuplets(iDirection, tracks, points, ioSections);
    UnsetGeoNuplet();
  } catch (const ZIMError&) {
    DestroyPieces(tracks, *GetTopologicalOperator());
    throw;
  }
}

int ZIMTopRibNuplet::CheckSynchronization(const ZIMCutTracks& iTracks) {
  const auto isSingleVertex = [](const ZIMCutTrack& iTrack) {
    return iTrack.pieces.Size() == 1 && ZIMCast<ZIMVertex>(iTrack.pieces.First());
  };
  // A vertex track, where the ball pivots on one support, serves every section: the count is that of the first
  // track cut into pieces of its own, whichever support holds the vertex.
  int nbPieces = 0;
  for (const ZIMCutTrack& track : iTracks) {
    if (track.pieces.IsEmpty()) ThrowInternalError(kCodeTracksNotSynchronized);
    if (isSingleVertex(track)) continue;
    nbPieces = track.pieces.Size();
    break;
  }
  if (nbPieces == 0 && !iTracks.empty()) nbPieces = 1;
  for (const ZIMCutTrack& track : iTracks) {
    if (track.pieces.IsEmpty()) ThrowInternalError(kCodeTracksNotSynchronized);
    if (track.pieces.Size() == nbPieces) continue;
    ZIM_RETURN_IF_NULL(track.pieces.First(), 0);
    if (isSingleVertex(track)) continue;
    DebugStop(kSynchronizationChannel, "Erreur Cut&sync", track.pieces);
    ThrowInternalError(kCodeTracksNotSynchronized);
  }
  return nbPieces;
}

void ZIMTopRibNuplet::CreateResultingNuplets(int iDirection, const ZIMCutTracks& iTracks,
                                             ZIMListPtrZIMPointOnNuplet& iPoints,
                                             ZIMListPtrZIMTopRibNuplet& ioSections) {
  RequireDirection(iDirection);
  const int nbPieces = CheckSynchronization(iTracks);
  const bool followsPoints = GetGeoNuplet()->GetCommonTrackOrientation() == 1;

  for (int step = 1; step <= nbPieces; ++step) {
    const int rank = iDirection == kForward ? step : nbPieces - step + 1;
    ZIMTopRibNuplet* section = GetTool()->CreateNuplet();
    ZIM_RETURN_IF_NULL(section);
    ioSections.Append(section);
    section->DuplicateContents(this);
    section->SetOrientation(_Orientation);
    section->SetGeoNuplet(_GeoNuplet);

    for (int support = 1; support <= GetDimension(); ++support) {
      const ZIMCutTrack& track = iTracks[support - 1];
      // A vertex track serves every section.
      const int piece = track.pieces.Size() == 1 ? 1 : _Orientation == 1 ? rank : nbPieces - rank + 1;
      // Where other faces on the support's surface took part, a piece lies on the face it was found in.
      ZIMCell* face = track.faces.Size() == nbPieces ? track.faces[piece] : nullptr;
      if (face && face != GetSupp(support)->GetSuppCell())
        section->SlotOf(support).support.emplace(MoveToFace(*GetSupp(support), face));
      section->AddTrack(track.pieces[piece], support);
      section->SetSolType(track.solTypes[piece], support);
    }

    const ZIMPerEnd<int> positions =
        followsPoints ? ZIMPerEnd<int>{rank, rank + 1} : ZIMPerEnd<int>{nbPieces - rank + 2, nbPieces - rank + 1};
    for (const int end : kBothEnds) {
      if (positions[end] > iPoints.Size()) continue;
      const ZIMPointOnNuplet* point = iPoints[positions[end]].get();
      ZIM_RETURN_IF_NULL(point);
      for (int support = 1; support <= GetDimension(); ++support)
        if (!point->GetSupport(support)) section->AddEndVertex(end, point->GetVertex(support), support);
    }
  }
}
