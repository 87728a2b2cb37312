/*
 * Cut points keep their parameter and track themselves, while what they are on each track lies in
 * a row of a shared table. SetOnTrack fills one cell from the two pieces that meet at the point,
 * and Absorb merges two rows when points turn out to be one. The order compares points along the
 * common direction of their section, and MergePoints folds neighbours in the list together through
 * Absorb.
 */
#include "ribbon/model/ZIMPointOnNuplet.h"

#include <algorithm>
#include <optional>

#include "geometry/ZIMEdgeCurve.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "topology/ZIMEdge.h"

namespace {

/// +1 when the edge runs with the curve of its track.
int OrientationOnTrack(const ZIMEdge* iEdge, const ZIMCurve* iTrackCurve) {
  const ZIMEdgeCurve* curve = iEdge->GetCurve();
  if (!curve) return 0;
  // Two orientations are multiplied, the edge on its curve and that curve on the track's: an edge
  // reversed on a curve that is itself reversed gives -1 * -1 = 1. The 0 above, for an edge
  // without curve, is refused by SetOnTrack.
  return iEdge->GetOrientation() * (curve == iTrackCurve ? 1 : curve->GetOrientation(iTrackCurve));
}

ZIMCrvParam ParamOnTrack(const ZIMPointOnNuplet* iPoint, int iTrack) {
  ZIMCrvParam param = iPoint->GetParam();
  // A point counts its tracks from 1, the geometric section from 0.
  const int own = iPoint->GetTrackIndex() - 1;
  if (own != iTrack) iPoint->GetGeoNuplet()->GetPointOnTrack(own, iPoint->GetParam(), iTrack, param);
  return param;
}

}  // namespace

ZIMPointOnNuplet::ZIMPointOnNuplet(int iNbTracks, ZIMArrayOfPointOnSupport* iTable, int iRow,
                                   ZIMTopRibGeoNuplet* iGeoNuplet) {
  if (iNbTracks <= 0) return;
  _NbTracks = iNbTracks;
  _Table = iTable;
  _Row = iRow;
  _GeoNuplet = iGeoNuplet;
}

void ZIMPointOnNuplet::Absorb(const ZIMPointOnNuplet& iOther) {
  // A row number means nothing in another table.
  if (_Table != iOther._Table) ThrowInternalError(kCodeBadSectionIndex);
  // Kept because _Row may change just below. With 2 tracks in row 3 against 3 tracks in row 5, the
  // merged point takes row 5: columns 0 and 1 are combined, and column 2 stays as the other had
  // it.
  const int ownRow = _Row;
  const int nbCommon = std::min(_NbTracks, iOther._NbTracks);
  if (iOther._NbTracks > _NbTracks) {
    _NbTracks = iOther._NbTracks;
    _Row = iOther._Row;
  }
  ZIM_RETURN_IF_NULL(_Table);

  for (int column = 0; column < nbCommon; ++column) {
    // Both cells are copied first, since the merged cell is one of the two and is overwritten.
    const ZIMPointOnSupport own = _Table->At(ownRow, column);
    const ZIMPointOnSupport other = _Table->At(iOther._Row, column);
    ZIMPointOnSupport& merged = _Table->At(_Row, column);
    // The vertex and its edges come together from one point, this one if it has a vertex. The
    // support is chosen apart, so a border cut known to either point survives.
    merged = own.vertex ? own : other;
    merged.support = own.support ? own.support : other.support;
  }
}

void ZIMPointOnNuplet::SetOnTrack(ZIMTopRibSupport* iSupport, int iTrack, ZIMEdge* iBefore, ZIMEdge* iAfter,
                                  ZIMCurve* iTrackCurve, short iTrackOrientation) {
  if (iTrack < 1 || iTrack > _NbTracks) ThrowInternalError(kCodeBadSupport);
  if (!iBefore && !iAfter) ThrowInternalError(kCodeMissingCell);
  // The point is the start of the piece after it or, at the end of the track, the end of the piece
  // before it.
  const ZIMEdge* edge = iAfter ? iAfter : iBefore;
  const short bound = iAfter ? kSideStart : kSideEnd;
  ZIMVertex* vertex = edge->GetVertex(bound);
  ZIM_RETURN_IF_NULL(vertex && _GeoNuplet && _Table);

  int orientation = OrientationOnTrack(edge, iTrackCurve);
  // Two pieces must run the same way on the track and share the vertex, or they are not
  // consecutive.
  if (iBefore && iAfter) {
    if (OrientationOnTrack(iBefore, iTrackCurve) != orientation) ThrowInternalError(kCodeBadOrientation);
    if (iBefore->GetEndVertex() != vertex) ThrowInternalError(kCodeBadTopology);
  }
  if (orientation == 0) ThrowInternalError(kCodeBadOrientation);
  // From here on the orientation is relative to the common direction of the tracks, no longer to
  // the track's curve.
  if (iTrackOrientation == -1) orientation = -orientation;

  // The point is written only once the parameter is found, so a failure up to here leaves it
  // unchanged.
  const std::optional<ZIMCrvParam> param = edge->GetParamOfPoint(edge->GetPoint(bound), iTrackCurve);
  ZIM_RETURN_IF_NULL(param);
  _Param = *param;
  _TrackIndex = iTrack;
  // The piece kept is the one that starts here in the common direction: iAfter when the
  // orientation is 1, iBefore when it is -1. It is null where the track has no such piece. Any
  // split edge recorded in the cell is reset.
  _Table->At(_Row, iTrack - 1) = {vertex, nullptr, orientation == 1 ? iAfter : iBefore, iSupport};
}

ZIMVertex* ZIMPointOnNuplet::GetVertex(int iTrack) const {
  ZIM_RETURN_IF_NULL(_Table, nullptr);
  return _Table->At(_Row, iTrack - 1).vertex;
}

void ZIMPointOnNuplet::SetVertex(int iTrack, ZIMVertex* iVertex) {
  ZIM_RETURN_IF_NULL(_Table);
  _Table->At(_Row, iTrack - 1).vertex = iVertex;
}

ZIMEdge* ZIMPointOnNuplet::GetSplitEdge(int iTrack) const {
  ZIM_RETURN_IF_NULL(_Table, nullptr);
  return _Table->At(_Row, iTrack - 1).splitEdge;
}

void ZIMPointOnNuplet::SetSplitEdge(int iTrack, ZIMEdge* iEdge) {
  ZIM_RETURN_IF_NULL(_Table);
  _Table->At(_Row, iTrack - 1).splitEdge = iEdge;
}

ZIMEdge* ZIMPointOnNuplet::GetTrackEdge(int iTrack) const {
  ZIM_RETURN_IF_NULL(_Table, nullptr);
  return _Table->At(_Row, iTrack - 1).trackEdge;
}

void ZIMPointOnNuplet::SetTrackEdge(int iTrack, ZIMEdge* iEdge) {
  ZIM_RETURN_IF_NULL(_Table);
  _Table->At(_Row, iTrack - 1).trackEdge = iEdge;
}

ZIMTopRibSupport* ZIMPointOnNuplet::GetSupport(int iTrack) const {
  ZIM_RETURN_IF_NULL(_Table, nullptr);
  return _Table->At(_Row, iTrack - 1).support;
}

int ZIMPointOnNupletOrder::operator()(const ZIMPointOnNuplet* iFirst, const ZIMPointOnNuplet* iSecond) {
  ZIM_RETURN_IF_NULL(iFirst && iSecond, 0);
  ZIMTopRibGeoNuplet* geometry = iFirst->GetGeoNuplet();
  // What is kept below is looked up by track or point alone, which holds only within one geometric
  // section.
  if (!geometry || geometry != iSecond->GetGeoNuplet()) ThrowInternalError(kCodeMissingCell);

  const bool shareTrack = iFirst->GetTrackIndex() == iSecond->GetTrackIndex();
  if (!shareTrack && !_Reference) _Reference = geometry->GetSuppReference();
  const int track = shareTrack ? iFirst->GetTrackIndex() - 1 : *_Reference;
  const double step = shareTrack ? iFirst->GetParam() - iSecond->GetParam()
                                 : GetParamOnReference(iFirst, track) - GetParamOnReference(iSecond, track);
  // For parameters 0.7 and 0.2 on one track the order is 1, and a track orientation of -1 turns it
  // into -1, because the larger parameter then comes first in the common direction.
  const int order = (step > 0) - (step < 0);
  return GetOrientation(*geometry, track) == -1 ? -order : order;
}

ZIMCrvParam ZIMPointOnNupletOrder::GetParamOnReference(const ZIMPointOnNuplet* iPoint, int iReference) {
  // The point's address is key enough, as the reference track is fixed once read.
  for (const OnReference& kept : _OnReference)
    if (kept.point == iPoint) return kept.param;
  const ZIMCrvParam param = ParamOnTrack(iPoint, iReference);
  _OnReference.push_back({iPoint, param});
  return param;
}

short ZIMPointOnNupletOrder::GetOrientation(ZIMTopRibGeoNuplet& iGeometry, int iTrack) {
  for (const TrackOrientation& kept : _Orientations)
    if (kept.track == iTrack) return kept.orientation;
  const short orientation = iGeometry.GetTrackOrientation(iTrack);
  _Orientations.push_back({iTrack, orientation});
  return orientation;
}

void ZIMListPtrZIMPointOnNuplet::MergePoints(int iPosition, int iCount) {
  if (iPosition < 1 || iCount < 1 || iPosition + iCount - 1 > Size()) ThrowInternalError(kCodeImpossibleState);
  // Each removal brings the next point to iPosition + 1, so that position is absorbed every time:
  // from position 2 with a count of 3, the points at 3 and 4 go into 2. A count of 1 changes
  // nothing.
  for (int merged = 1; merged < iCount; ++merged) {
    (*this)[iPosition]->Absorb(*(*this)[iPosition + 1]);
    RemovePosition(iPosition + 1);
  }
}
