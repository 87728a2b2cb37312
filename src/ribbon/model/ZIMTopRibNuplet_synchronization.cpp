// Cutting all the tracks of a solution at the same places, and the queries on their vertices.

#include <memory>
#include <utility>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "geometry/ZIMMacroPoint.h"
#include "ribbon/model/ZIMPointOnNuplet.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/track_parameters.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_surgery.h"
#include "topops/cell_measures.h"

namespace {

/// The points of a section run from its start, the first, to its end, the last; those between are its cuts.
constexpr int kFirstCut = 2;
/// A section is mostly cut at a few points on its tracks.
constexpr std::size_t kUsualCuts = 8;

/// Adds the first or the last point of a track. All tracks share it, and the reference track has the say. The point
/// of a later track is merged into the shared one in place, so that it takes no room of its own.
void AddEndPoint(const ZIMPointOnNuplet& iPoint, ZIMListPtrZIMPointOnNuplet& ioPoints, int& ioPosition) {
  // Position 0 means that no track has given this point yet. The point is copied into the list,
  // and its position there, counted from 1, goes back through ioPosition for the next track.
  if (ioPosition == 0) {
    ioPoints.Append(std::make_unique<ZIMPointOnNuplet>(iPoint));
    ioPosition = ioPoints.Size();
    return;
  }
  ZIMPointOnNuplet& known = *ioPoints[ioPosition];
  if (known.GetTrackIndex() - 1 == known.GetGeoNuplet()->GetSuppReference()) return known.Absorb(iPoint);
  // The new point has the say: it takes the shared one in, and stands in its place.
  ZIMPointOnNuplet merged = iPoint;
  merged.Absorb(known);
  known = merged;
}

/// The piece that leaves the vertex in the common direction of the tracks.
ZIMEdge* FindPieceAfter(const ZIMTopRibNuplet& iSection, const ZIMVertex* iVertex, const ZIMListPtrZIMCell& iPieces) {
  const short orientation = iSection.GetGeoNuplet()->GetCommonTrackOrientation();
  if (!IsADirection(orientation)) ThrowInternalError(kCodeBadOrientation);
  const short bound = orientation == 1 ? kSideStart : kSideEnd;

  if (HasLevel(ZIMQRXVersionLevel_Fillet_R17SP3, iSection.GetSoftwareConfiguration())) {
    ZIMEdge* found = nullptr;
    for (ZIMCell* piece : iPieces) {
      ZIMEdge* edge = ZIMCast<ZIMEdge>(piece);
      // An edge that the list holds twice counts once, while a second distinct edge on this bound
      // makes the answer ambiguous and ends in an error. With none found, the search goes on in
      // the creation body.
      if (!edge || edge == found || edge->GetVertex(bound) != iVertex) continue;
      if (found) ThrowInternalError(kCodeSplitFailed);
      found = edge;
    }
    if (found) return found;
  }

  ZIMListPtrZIMCell cells;
  TopologicalBasic::GetBoundedCellsOnSide(iVertex, static_cast<short>(-bound), iSection.GetCreationBody(), cells);
  // The body can have edges at this vertex that are not pieces of this track, so several answers
  // are narrowed to the given pieces; exactly one must remain.
  if (cells.Size() > 1) cells = ZIMListPtrZIMCell::Intersection(cells, iPieces);
  if (cells.Size() != 1) ThrowInternalError(kCodeSplitFailed);
  return ZIMCast<ZIMEdge>(cells.First());
}

/// The piece of a track that spans a point at which that track has no vertex.
ZIMEdge* FindPieceAt(const ZIMTopRibNuplet& iSection, const ZIMListPtrZIMPointOnNuplet& iPoints, int iPosition,
                     int iSupport, const ZIMListPtrZIMCell& iPieces) {
  // The walk goes back to the nearest earlier point at which this track has a vertex; the piece
  // that leaves it spans the position. This relies on points sorted along the section.
  for (int position = iPosition - 1; position >= 1; --position) {
    const ZIMPointOnNuplet& point = *iPoints[position];
    if (!point.GetVertex(iSupport)) continue;
    // A split edge is asked for first, since a cut made earlier in the same pass sets it.
    if (ZIMEdge* edge = point.GetSplitEdge(iSupport)) return edge;
    if (ZIMEdge* edge = point.GetTrackEdge(iSupport)) return edge;
    return FindPieceAfter(iSection, point.GetVertex(iSupport), iPieces);
  }
  ThrowInternalError(kCodeMissingCell);
}

void ReplaceByHalves(ZIMCutTrack& ioTrack, ZIMCell* iPiece, ZIMEdge* iFirst, ZIMEdge* iSecond) {
  const int position = ioTrack.pieces.Locate(iPiece);
  if (position == 0) ThrowInternalError(kCodeBadSupport);
  ioTrack.pieces[position] = iFirst;
  // The lists stay parallel, and both halves inherit the type and the face of the piece. With
  // pieces A, B and types s, t, replacing B by F and S gives A, F, S and s, t, t. An empty face
  // list stays empty.
  ioTrack.pieces.InsertAt(position + 1, iSecond);
  ioTrack.solTypes.InsertAt(position + 1, ioTrack.solTypes[position]);
  if (!ioTrack.faces.IsEmpty()) ioTrack.faces.InsertAt(position + 1, ioTrack.faces[position]);
}

/// Records the vertex on the border edge, or on an end of it that is within the resolution.
void RecordOnBorder(ZIMTopologicalOperator& ioOperator, ZIMVertex* iVertex, ZIMFace* iFace, ZIMEdge* iBorder,
                    const ZIMCrvParam& iParam) {
  if (ZIMVertex* end = FindEndAt(iBorder, iParam)) return ioOperator.SetCutting(iFace, end, iVertex);
  ZIMPointOnEdgeCurve* point = ioOperator.GetFactory()->CreatePointOnEdgeCurve(iBorder->GetCurve(), iParam);
  ioOperator.SetCutting(iFace, iBorder, iBorder->GetSideOnFace(iFace), iVertex, point);
}

}  // namespace

// Cut points

void ZIMTopRibNuplet::CreatePointsOnNuplet(ZIMTopRibSupport* iSupport, const ZIMListPtrZIMCell& iPieces,
                                           ZIMListPtrZIMPointOnNuplet& ioPoints, ZIMArrayOfPointOnSupport& ioTable,
                                           int& ioFirst, int& ioLast) {
  if (!_GeoNuplet) ThrowInternalError(kCodeMissingGeometry);
  const int support = GetSuppIndex(iSupport);
  const int track = SlotIndex(support);
  if (_GeoNuplet->GetTrackDimension(track) != kEdgeDimension || iPieces.IsEmpty()) return;
  ZIMCurve* curve = ConvertToCurve(_GeoNuplet->GetTrack(track));
  const short orientation = _GeoNuplet->GetTrackOrientation(track);

  const int nbPieces = iPieces.Size();
  const int firstRow = ioTable.GetNbRows();
  // A track of n pieces has n + 1 points, counting both ends, and a row for each. The rows follow
  // those already there: three pieces after 4 rows take rows 4 to 7.
  ioTable.ReserveRows(nbPieces + 1);
  ioTable.SetNbRows(firstRow + nbPieces + 1);
  const auto setOnTrack = [&](ZIMPointOnNuplet& ioPoint, int iCut) {
    // Cut i lies between pieces i and i + 1, counted from 1. With three pieces, cut 0 has no piece
    // before it, cut 1 lies between the first and the second, and cut 3 has none after it.
    ioPoint.SetOnTrack(iSupport, support, iCut > 0 ? ZIMCast<ZIMEdge>(iPieces[iCut]) : nullptr,
                       iCut < nbPieces ? ZIMCast<ZIMEdge>(iPieces[iCut + 1]) : nullptr, curve, orientation);
  };
  for (int cut = 0; cut <= nbPieces; ++cut) {
    if (cut == 0 || cut == nbPieces) {
      ZIMPointOnNuplet point(GetDimension(), &ioTable, firstRow + cut, _GeoNuplet);
      setOnTrack(point, cut);
      // The ends go to points shared by the tracks; the inner cuts are appended, even where
      // another track is cut at the same place. MergeAllIdenticalPointsOnNuplet joins those once
      // the list is sorted.
      AddEndPoint(point, ioPoints, cut == 0 ? ioFirst : ioLast);
    } else {
      auto point = std::make_unique<ZIMPointOnNuplet>(GetDimension(), &ioTable, firstRow + cut, _GeoNuplet);
      setOnTrack(*point, cut);
      ioPoints.Append(std::move(point));
    }
  }
}

void ZIMTopRibNuplet::MergeAllIdenticalPointsOnNuplet(ZIMListPtrZIMPointOnNuplet& ioPoints) {
  ZIMTopRibGeoNuplet* geometry = GetGeoNuplet();
  int nbCurves = 0;
  for (int track = 0; track < GetDimension(); ++track) nbCurves += geometry->GetTrackDimension(track) == kEdgeDimension;
  if (nbCurves < 2 || ioPoints.Size() <= kFirstCut) return;

  ZIMInlineVector<ZIMCrvParam, kUsualCuts> params;
  ZIMInlineVector<int, kUsualCuts> tracks;
  ZIMListPtrZIMVertex vertices;
  for (int position = kFirstCut; position < ioPoints.Size(); ++position) {
    const ZIMPointOnNuplet& point = *ioPoints[position];
    const int support = point.GetTrackIndex();
    const bool isOnTrack = support >= 1 && support <= GetDimension();
    params.push_back(point.GetParam());
    tracks.push_back(isOnTrack ? support - 1 : -1);
    vertices.Append(isOnTrack ? point.GetVertex(support) : nullptr);
  }

  int nbGone = 0;
  for (const auto& run :
       geometry->AnalyzeParams(GetCreationBody(), GetSoftwareConfiguration(), params, vertices, tracks)) {
    // Runs index the cuts from 0, while the list has its first cut at 2 and shrinks with each
    // merge. For runs 0 to 1 and 3 to 4, the first is merged at 2 and takes one point away; the
    // second is then at 2 + 3 - 1 = 4. This needs the runs in ascending order.
    const int position = kFirstCut + run.first - nbGone;
    ioPoints[position]->SetParam(run.middle);
    ioPoints.MergePoints(position, run.last - run.first + 1);
    nbGone += run.last - run.first;
  }
}

void ZIMTopRibNuplet::SynchronizeCutsOnAllTracks(ZIMCutTracks& ioTracks, ZIMListPtrZIMPointOnNuplet& ioPoints) {
  ZIMTopRibGeoNuplet* geometry = GetGeoNuplet();
  ZIMPointOnNupletOrder order;
  // Sorting comes before merging, which joins neighbours in the list, and before the cutting,
  // where FindPieceAt takes lower positions as earlier on the track.
  ioPoints.QuickSort([&order](const auto& iA, const auto& iB) { return order(iA.get(), iB.get()); });
  MergeAllIdenticalPointsOnNuplet(ioPoints);

  for (int position = kFirstCut; position < ioPoints.Size(); ++position) {
    const ZIMPointOnNuplet& point = *ioPoints[position];
    for (int support = 1; support <= GetDimension(); ++support) {
      // The track has a vertex here if the cut came from it or was merged with one of its own;
      // then it needs no further cut.
      if (point.GetVertex(support) || geometry->GetTrackDimension(support - 1) != kEdgeDimension) continue;
      ZIMCrvParam param;
      // The parameter is measured on the track from which the point came, so it is first turned
      // into one on the track to cut.
      geometry->GetPointOnTrack(point.GetTrackIndex() - 1, point.GetParam(), support - 1, param);
      ZIMCutTrack& track = ioTracks[support - 1];
      ZIMEdge* piece = FindPieceAt(*this, ioPoints, position, support, track.pieces);
      DebugStop(kSynchronizationChannel, "SynchronizeTracks", piece);

      ZIMEdge* first = nullptr;
      ZIMEdge* second = nullptr;
      SplitTrackAndUpdatePointsOnNuplet(piece, param, ioPoints, position, support, first, second);
      ReplaceByHalves(track, piece, first, second);
    }
  }
}

void ZIMTopRibNuplet::SplitTrackAndUpdatePointsOnNuplet(ZIMEdge* iEdge, const ZIMCrvParam& iParam,
                                                        ZIMListPtrZIMPointOnNuplet& ioPoints, int iPosition,
                                                        int iSupport, ZIMEdge*& oFirst, ZIMEdge*& oSecond) {
  oFirst = oSecond = nullptr;
  ZIM_RETURN_IF_NULL(iEdge && iEdge->GetCurve());
  ZIMEdgeCurve* curve = iEdge->GetCurve();
  const ZIMCrvParam param = TransferTrackParam(iParam, ConvertToCurve(GetGeoNuplet()->GetTrack(iSupport - 1)), curve);

  ZIMPointOnNuplet& point = *ioPoints[iPosition];
  const ZIMVertex* abreast = nullptr;
  for (int other = 1; other <= GetDimension() && !abreast; ++other)
    if (other != iSupport) abreast = point.GetVertex(other);
  if (!abreast) ThrowInternalError(kCodeMissingCell);

  // If the neighbour's vertex already has a point on this edge's curve, the new vertex is given
  // the same point object. Otherwise a point is derived for a support that is itself an edge;
  // elsewhere onCurve stays null and SplitTrackEdge adds nothing.
  ZIMPointOnEdgeCurve* onCurve = abreast->GetMacroPoint() ? abreast->GetMacroPoint()->GetPointOnCurve(curve) : nullptr;
  const ZIMEdge* supportEdge = ZIMCast<ZIMEdge>(GetSupp(iSupport)->GetSuppCell());
  if (!onCurve && supportEdge) onCurve = TransferTrackPoint(param, curve, supportEdge->GetCurve());

  ZIMVertex* vertex = nullptr;
  SplitTrackEdge(iEdge, param, vertex, oFirst, oSecond, onCurve);
  // From here on the point has a vertex on this support, so FindPieceAt stops at it when a later
  // cut is looked for.
  point.SetVertex(iSupport, vertex);
  // The next cut of this track falls in the half that follows in the common direction.
  point.SetSplitEdge(iSupport, GetGeoNuplet()->GetCommonTrackOrientation() * _Orientation == -1 ? oFirst : oSecond);
}

void ZIMTopRibNuplet::SplitTrackEdge(ZIMEdge* iEdge, const ZIMCrvParam& iParam, ZIMVertex*& oVertex, ZIMEdge*& oFirst,
                                     ZIMEdge*& oSecond, ZIMPointOnEdgeCurve* iPoint) {
  oFirst = oSecond = iEdge;
  oVertex = TopologicalBasic::CreateVertexOnEdge(GetCreationBody(), iEdge, iParam);
  if (oVertex && iPoint) AddPointToVertex(oVertex, iPoint);
}

// End vertices

ZIMVertex* ZIMTopRibNuplet::GetVertexInNuplet(int iEnd, int iSupport, ZIMVertex** oFormer) {
  ZIMVertex* former = GetEndVertex(iEnd, iSupport);
  if (oFormer) *oFormer = former;
  if (!former || former->IsModifiable()) return former;

  ZIMMacroPoint* point = GetFactory()->CreateMacroPoint();
  ZIMVertex* copy = GetCreationBody()->CreateVertex(point);
  for (int support = 1; support <= GetDimension(); ++support) {
    const ZIMCurve* curve = ConvertToCurve(GetGeoNuplet()->GetTrack(support - 1));
    if (curve && former->GetMacroPoint()) point->AddPoint(former->GetMacroPoint()->GetPointOnCurve(curve));
    // Supports that shared the former vertex at this end go over to the copy together, so they
    // still share one. AddEndVertex leaves the contacts alone, where SwapEndVertex would clear
    // them.
    if (GetEndVertex(iEnd, support) == former) AddEndVertex(iEnd, copy, support);
  }
  return copy;
}

ZIMVertex* ZIMTopRibNuplet::IsTrackToSplit(int iEnd, int iSupport) const {
  const ZIMTopRibSupport* support = GetSupp(iSupport);
  if (!(support->GetSupportType() & kSupportRolling) && !ZIMCast<ZIMFace>(support->GetSuppCell())) return nullptr;
  bool isFromTrack = false;
  ZIMVertex* vertex = GetEndVertex(iEnd, iSupport, &isFromTrack);
  // A vertex taken from the track itself already bounds it, so there is nothing to cut off; a
  // vertex recorded apart marks where the section ends on a longer edge. TrimTracks takes a
  // non-null result as the sign to split.
  return !isFromTrack && GetTrackEdge(iSupport) ? vertex : nullptr;
}

bool ZIMTopRibNuplet::UpdateVerticesOnNuplet(int iEnd, std::span<const ZIMCrvParam> iParams,
                                             std::span<ZIMCurve* const> iCurves,
                                             std::span<ZIMVertex* const> iVertices) {
  if (!_GeoNuplet) return false;
  // The three lists are read at support - 1 for every support, so the shortest must have as many
  // entries as the section has supports. The comparison function weighs the unsigned size against
  // the signed dimension by value.
  ZIM_RETURN_IF_NULL(
      std::cmp_greater_equal(std::min({iParams.size(), iCurves.size(), iVertices.size()}), GetDimension()), false);
  bool areAllPlaced = true;
  for (int support = 1; support <= GetDimension(); ++support) {
    ZIMCurve* curve = iCurves[support - 1];
    ZIMVertex* vertex = iVertices[support - 1];
    if (!curve || !vertex) continue;

    const ZIMCell* track = GetTrack(support);
    ZIMEdgeCurve* trackCurve = ZIMCast<ZIMEdgeCurve>(track ? track->GetGeometry() : _GeoNuplet->GetTrack(support - 1));
    const ZIMMacroPoint* point = vertex->GetMacroPoint();
    if (!trackCurve || !point) {
      areAllPlaced = false;
    } else if (ZIMPointOnEdgeCurve* known = point->GetPointOnCurve(trackCurve)) {
      known->SetParam(curve, iParams[support - 1]);
    } else {
      AddPointToVertex(vertex, GetFactory()->CreatePointOnEdgeCurve(curve, iParams[support - 1], trackCurve));
    }
    // The vertex is recorded at the end even where its point could not be placed; with kAtNoEnd
    // the points alone are updated.
    if (iEnd != kAtNoEnd && vertex != GetEndVertex(iEnd, support)) SwapEndVertex(vertex, support, iEnd);
  }
  return areAllPlaced;
}

// Positions

void ZIMTopRibNuplet::GetVertexLocationInEdge(ZIMVertex* iVertex, ZIMEdge* iEdge, ZIMListPtrZIMCell& ioPieces,
                                              ZIMRawCollint& oSolTypes) {
  ZIM_RETURN_IF_NULL(iVertex && iEdge);
  ioPieces.Append(iVertex);
  // The vertex is added to the pieces, but the types are replaced as a whole and then have one
  // entry.
  oSolTypes = {TopologicalBasic::GetGeometryOn(iVertex, iEdge) ? kSolIn : kSolOut};
}

void ZIMTopRibNuplet::GetVertexLocationInFace(ZIMVertex* iVertex, ZIMFace* iFace, ZIMListPtrZIMCell& ioPieces,
                                              ZIMRawCollint& oSolTypes) {
  ZIM_RETURN_IF_NULL(iVertex && iFace);
  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMSurParam location;
  ZIM_RETURN_IF_NULL(TopologicalBasic::GetGeometryOn(config, iFace, nullptr, iVertex, location));

  int position = kPositionUndetermined;
  if (HasLevel(ZIMQRXVersionLevel_Rib_ConfusedVertexTrack_SetAsCutting, config)) {
    ZIMEdge* border = nullptr;
    ZIMCrvParam param;
    position = GetTopologicalOperator()->CalculatePosition(iFace, location, &border, &param);
    if (position == kPositionOnBorder) position = kPositionOnFaceBorder;
    // A vertex that falls in the gap of the border edge counts as on the border too, whatever side
    // was calculated.
    if (position != kPositionOnFaceBorder && HasLevel(ZIMQRXVersionLevel_BlendRibbon_Hermetisation_3, config) &&
        IsVertexLocationInEdgeGap(iFace, location, border, param))
      position = kPositionOnFaceBorder;
    // The vertex is also noted as cutting the border, which the branch for lower levels does not
    // do.
    if (position == kPositionOnFaceBorder && border)
      RecordOnBorder(*GetTopologicalOperator(), iVertex, iFace, border, param);
  } else {
    const auto locator = ZIMCreatePositionPtFaceOperator(GetFactory(), location, iFace);
    locator->Run();
    position = locator->GetPosition();
  }

  ioPieces.Append(iVertex);
  if (!IsADirection(position) && position != kPositionOnFaceBorder) ThrowInternalError(kCodeBadSide);
  oSolTypes = {position == kPositionInside ? kSolIn : position == kPositionOutside ? kSolOut : kSolOnBorder};
}

void ZIMTopRibNuplet::UpdateInOutInfoOfTrack(int iFormerType, short iPieceSide, short iSplittingSide, bool iIsFlagged,
                                             int iDirection, ZIMFace* iFace, ZIMEdge* iPiece, ZIMEdge* iSplittingEdge,
                                             int& oType) {
  oType = iFormerType;
  if (iSplittingSide != 0 && !IsADirection(iSplittingSide)) return;
  if (IsADirection(iPieceSide)) {
    // Opposite sides mean in: piece side 1 with splitting side -1 gives kSolIn, while 1 with 1
    // gives kSolOut. A splitting side of 0 is opposite to neither direction, so it gives kSolOut
    // too.
    oType = iPieceSide == -iSplittingSide ? kSolIn : kSolOut;
  } else if (iPieceSide == kPositionOnBorder) {
    if (iSplittingSide == 0 || iIsFlagged) oType |= kSolConfused;
  } else if (iIsFlagged && !PositionVsSE(iDirection, iFace, iPiece, iSplittingEdge, iSplittingSide, oType)) {
    oType = iFormerType;
  }
}
