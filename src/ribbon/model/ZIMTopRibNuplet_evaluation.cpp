// Parameters, points, normals and tangents of a section.

#include <algorithm>

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMPointOnSurface.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_geometry.h"

namespace {

/// The geometric track of the support, when there is one and it is a curve.
ZIMCurve* TrackCurve(const ZIMTopRibNuplet& iSection, int iSupport) {
  // Supports count from 1 and geometric tracks from 0, so support 1 reads track 0.
  ZIMTopRibGeoNuplet* geometry = iSection.ReadGeoNuplet();
  return geometry ? ZIMCast<ZIMCurve>(geometry->GetTrack(iSupport - 1)) : nullptr;
}

/// The first of the vertex's points on the curve, in the order of ZIMMacroPoint::GetPointsOnCurve, and how many there
/// are.
struct PointsOnCurve {
  ZIMPointOnEdgeCurve* first = nullptr;
  int count = 0;
};

PointsOnCurve FindPointsOnCurve(const ZIMVertex* iVertex, const ZIMCurve* iCurve) {
  // A missing vertex, macro point or curve counts as no points, so callers can test the count
  // alone.
  if (!iVertex || !iVertex->GetMacroPoint() || !iCurve) return {};
  PointsOnCurve points;
  points.count = iVertex->GetMacroPoint()->VisitPointsOnCurve(iCurve, [&](ZIMPointOnEdgeCurve* iPoint) {
    if (!points.first) points.first = iPoint;
  });
  return points;
}

/// Finds the parameter of one end of one track, whatever stands for that track.
struct EndParamSearch {
  // The last two members refer to variables of the caller, which is how the const methods below
  // can write their results.
  const ZIMTopRibNuplet& section;
  int end;
  int support;
  ZIMCrvParam& param;
  ZIMCurve*& curve;

  bool OnEdgeTrack() const {
    const ZIMPointOnEdgeCurve* point = section.GetEndPointOnEdgeCurve(end, support);
    curve = TrackCurve(section, support);
    if (!point) {
      // Without a recorded end point, the vertex itself must have a point on the geometric track.
      // An edge track with neither is inconsistent, hence the throws.
      const ZIMVertex* vertex = section.GetEndVertex(end, support);
      if (!vertex) ThrowInternalError(kCodeBadTopology);
      const PointsOnCurve points = FindPointsOnCurve(vertex, curve);
      if (points.count == 0) ThrowInternalError(kCodeBadGeometry);
      param = points.first->GetParam(curve);
      return true;
    }

    param = point->GetParam();
    ZIMEdgeCurve* edgeCurve = point->GetEdgeCurve();
    // The point gives its parameter on its own edge curve. When the geometric track is another
    // curve held by that edge curve, the parameter is converted to it; otherwise the returned
    // curve is switched to the edge curve. Either way param and curve belong together on return.
    if (curve && curve != edgeCurve && edgeCurve->IsContaining(curve)) {
      param = edgeCurve->GetEquivalentParam(param, edgeCurve, curve);
    } else {
      curve = edgeCurve;
    }
    return true;
  }

  bool OnVertexTrack() const {
    const ZIMVertex* vertex = section.GetEndVertex(end, support);
    if (!vertex || !vertex->GetMacroPoint()) return false;
    ZIMCurve* track = TrackCurve(section, support);
    const ZIMPointOnEdgeCurve* first = nullptr;
    for (const ZIMPoint* member : vertex->GetMacroPoint()->ViewPoints()) {
      const auto* point = ZIMCast<ZIMPointOnEdgeCurve>(member);
      // Only a point whose edge curve contains the geometric track gives a parameter that goes
      // with the returned curve.
      if (point && track && point->GetEdgeCurve()->IsContaining(track)) {
        param = point->GetParam(track);
        curve = track;
        return true;
      }
      if (!first) first = point;
    }
    // The parameter of the first curve point is still handed out, but the false answer warns that
    // it is not on the track and that curve was not set.
    if (first) param = first->GetParam();
    return false;
  }

  // The sources are tried from the surest down: the only point of the vertex on the track, then
  // another track when there are several, then the recorded or natural end of the curve.
  bool WithoutTrack(ZIMRawCollint* ioVisited) const {
    ZIMCurve* track = TrackCurve(section, support);
    if (!track) return false;
    curve = track;

    const PointsOnCurve points = FindPointsOnCurve(section.GetEndVertex(end, support), track);
    if (points.count == 1) {
      param = points.first->GetParam(track);
      return true;
    }
    if (points.count > 1 && BorrowFromOtherSupport(ioVisited)) return true;
    // A search nested in that of another support fails here instead of falling back on the curve's
    // end, so that the outer search goes on to the next support and does not borrow a guess.
    if (ioVisited) return false;
    param = EndOfGeometricTrack();
    return true;
  }

  /// On a closed track the vertex has a point at both ends, and only another track can tell which is meant.
  bool BorrowFromOtherSupport(ZIMRawCollint* ioVisited) const {
    ZIMRawCollint ownVisited{support};
    // The outermost search owns the list, and nested ones share it. Each support enters it once,
    // so two closed tracks cannot go on asking each other without end.
    ZIMRawCollint& visited = ioVisited ? *ioVisited : ownVisited;
    for (int other = 1; other <= section.GetDimension(); ++other) {
      ZIMCrvParam onOther;
      if (!visited.AppendIfAbsent(other) || !section.GetEndParam(end, other, onOther, nullptr, &visited)) continue;
      // The parameter found on the other track is carried to this one by the geometric section,
      // which settles which end of the closed track is meant.
      section.GetGeoNuplet()->GetPointOnTrack(other - 1, onOther, support - 1, param);
      return true;
    }
    return false;
  }

  ZIMCrvParam EndOfGeometricTrack() const {
    ZIMTopRibGeoNuplet* geometry = section.GetGeoNuplet();
    // The end is first turned into the common sense of the tracks, in which recorded parameters
    // are filed. For the natural limit, the sense of the track itself is applied too: with both
    // orientations at -1 the reversals cancel, and the end asked is the end of the curve.
    const int commonEnd = geometry->GetCommonTrackOrientation() * end;
    if (const ZIMCrvParam* recorded = geometry->GetEndParam(support - 1, commonEnd)) return *recorded;
    return commonEnd * geometry->GetTrackOrientation(support - 1) == kAtEnd ? curve->GetEndLimit()
                                                                            : curve->GetStartLimit();
  }
};

/// What a track is evaluated on: a vertex's point, else the geometric track, else the track edge's curve.
const ZIMGeometry* TrackGeometry(const ZIMTopRibNuplet& iSection, int iSupport) {
  const ZIMCell* track = iSection.GetTrack(iSupport);
  ZIMTopRibGeoNuplet* geoNuplet = iSection.ReadGeoNuplet();
  const ZIMGeometry* geometry = nullptr;
  // A track collapsed to a vertex is evaluated at that vertex even when a geometric track exists,
  // since the curve would need a parameter that the vertex may not have.
  if (geoNuplet && !ZIMCast<ZIMVertex>(track)) {
    geometry = geoNuplet->GetTrack(iSupport - 1);
  } else if (track) {
    geometry = track->GetGeometry();
  }
  if (!geometry) ThrowInternalError(kCodeMissingGeometry);
  return geometry;
}

ZIMCrvParam ParamOnSupportCurve(const ZIMGeometry* iTrack, const ZIMCrvParam& iParam, const ZIMCurve* iCurve) {
  // A parameter on a curve track is taken as it is for the support edge. A point track has none of
  // its own, so its point on the support curve supplies it, and iParam is ignored.
  if (iTrack->GetDimension() == kEdgeDimension) return iParam;
  const auto* macroPoint = ZIMCast<ZIMMacroPoint>(iTrack);
  const ZIMPointOnEdgeCurve* point = macroPoint ? macroPoint->GetPointOnCurve(iCurve) : nullptr;
  if (!point) ThrowInternalError(kCodeBadCellKind);
  return point->GetParam(iCurve);
}

/// A point track on the surface: directly, or through the p-curve of the geometric track that it has collapsed from.
std::optional<ZIMSurParam> LocatePointTrack(const ZIMMacroPoint& iPoint, const ZIMSurface* iSurface,
                                            const ZIMEdgeCurve* iTrackCurve) {
  // A point recorded on the surface is preferred, as it needs no curve. With neither such a point
  // nor a p-curve on this surface, the place is unknown and the answer empty.
  if (const ZIMPointOnSurface* onSurface = iPoint.GetPointOnSurface(iSurface)) return onSurface->GetParam();
  const ZIMPCurve* pcurve = iTrackCurve ? iTrackCurve->GetPCurve(iSurface) : nullptr;
  if (!pcurve) return std::nullopt;

  std::optional<ZIMSurParam> place;
  for (const ZIMPoint* member : iPoint.ViewPoints()) {
    const auto* point = ZIMCast<ZIMPointOnEdgeCurve>(member);
    // Each point is tested for an edge curve that contains the p-curve, because only then can it
    // give a parameter there. If several pass, the last one stays.
    if (point && point->GetEdgeCurve()->IsContaining(pcurve)) place = pcurve->EvalSurParam(point->GetParam(pcurve));
  }
  return place;
}

std::optional<ZIMSurParam> LocateCurveTrack(const ZIMEdgeCurve& iTrack, const ZIMCrvParam& iParam,
                                            const ZIMSurface* iSurface) {
  const ZIMPCurve* pcurve = iTrack.GetPCurve(iSurface);
  ZIM_RETURN_IF_NULL(pcurve, std::nullopt);
  // The p-curve may be parameterized differently from the edge curve, so the parameter is
  // converted before it is evaluated.
  return pcurve->EvalSurParam(iTrack.GetEquivalentParam(iParam, &iTrack, pcurve));
}

ZIMMathVector TangentAt(const ZIMVertex* iVertex, const ZIMEdge* iEdge) {
  ZIMCrvParam param;
  TopologicalBasic::GetGeometryOn(iVertex, iEdge, param);
  return iEdge->EvalDerivative(param);
}

}  // namespace

short ZIMTopRibNuplet::GetCommonTrackOrientation() const { return GetGeoNuplet()->GetCommonTrackOrientation(); }

bool ZIMTopRibNuplet::GetEndParam(int iEnd, int iSupport, ZIMCrvParam& oParam, ZIMCurve** oCurve,
                                  ZIMRawCollint* ioVisited) const {
  ZIMCurve* unwanted = nullptr;
  // The search writes its curve in any case, so a caller that passes no oCurve gets a local
  // variable bound in its place.
  const EndParamSearch search{*this, iEnd, iSupport, oParam, oCurve ? *oCurve : unwanted};
  // The track edge is tested first, then a track of another kind, then none at all. Only the last
  // case can ask other supports, so only it takes ioVisited.
  if (GetTrackEdge(iSupport)) return search.OnEdgeTrack();
  return GetTrack(iSupport) ? search.OnVertexTrack() : search.WithoutTrack(ioVisited);
}

void ZIMTopRibNuplet::GetEndParam(int iEnd, ZIMCrvParam& oParam, int* oSupport) const {
  ZIMTopRibGeoNuplet* geometry = GetGeoNuplet();
  // The geometric section numbers its reference track from 0, while oSupport reports it from 1.
  const int reference = geometry->GetSuppReference() + 1;
  if (oSupport) *oSupport = reference;

  // A vertex track has no reliable parameter of its own. The first other track that has an edge
  // and a parameter at this end is carried over to the reference; if none has, the search below
  // runs on the reference itself.
  if (SlotOf(reference).isVertexTrack) {
    for (int other = 1; other <= GetDimension(); ++other) {
      ZIMCrvParam onOther;
      if (GetTrackEdge(other) && GetEndParam(iEnd, other, onOther))
        return geometry->GetPointOnTrack(other - 1, onOther, reference - 1, oParam);
    }
  }
  GetEndParam(iEnd, reference, oParam);
}

bool ZIMTopRibNuplet::EvalOnNuplet(int iSupport, const ZIMCrvParam& iParam, ZIMMathPoint* oPoint,
                                   ZIMMathVector* oNormal, ZIMMathVector* oDu, ZIMMathVector* oDv,
                                   ZIMSurParam* oSurParam) const {
  // With neither a point nor a normal asked, the call succeeds before the support is even read,
  // and the derivatives are not computed.
  if (!oPoint && !oNormal) return true;
  const ZIMTopRibSupport* support = GetSupp(iSupport);
  const ZIMCell* cell = support->GetSuppCell();
  if (!cell) return false;
  const ZIMGeometry* track = TrackGeometry(*this, iSupport);

  if (const auto* vertex = ZIMCast<ZIMVertex>(cell)) {
    ZIM_RETURN_IF_NULL(!oPoint || vertex->GetMacroPoint(), false);
    if (oPoint) *oPoint = vertex->GetMathPoint();
    return true;
  }
  if (const auto* edge = ZIMCast<ZIMEdge>(cell)) {
    const ZIMCrvParam param = ParamOnSupportCurve(track, iParam, edge->GetCurve());
    if (oPoint) *oPoint = edge->EvalPoint(param);
    // An edge has no single normal, so asking for one gives false, although the point has been
    // written.
    return !oNormal;
  }

  const auto* face = ZIMCast<ZIMFace>(cell);
  const auto* point = ZIMCast<ZIMMacroPoint>(track);
  const auto* curve = ZIMCast<ZIMEdgeCurve>(track);
  if (!face || (!point && !curve)) ThrowInternalError(kCodeBadCellKind);
  // Both branches lead to a parameter on the surface of the face: a curve track uses iParam, while
  // a point track uses its own points and ignores it.
  const std::optional<ZIMSurParam> place =
      curve ? LocateCurveTrack(*curve, iParam, face->GetSurface())
            : LocatePointTrack(*point, face->GetSurface(), ZIMCast<ZIMEdgeCurve>(TrackCurve(*this, iSupport)));
  // A point track with no place on the surface still yields its own position, but the answer is
  // false because neither a normal nor a surface parameter goes with it.
  if (!place) {
    if (point && !oPoint) ThrowInternalError(kCodeBadCellKind);
    if (point) *oPoint = point->GetMathPoint();
    return false;
  }

  const int asked = (oPoint ? kCellPoint : 0) | (oNormal ? kCellDirection : 0);
  const bool isEvaluated = EvalOnFace(face, *place, asked, oPoint, oNormal, oDu, oDv);
  // The normal of the face is turned to the side of the support. oDu and oDv stay as the surface
  // gives them, so their cross product need not agree with the returned normal.
  if (isEvaluated && oNormal && support->GetOrientation() == -1) *oNormal = -*oNormal;
  if (oSurParam) *oSurParam = *place;
  return isEvaluated;
}

bool ZIMTopRibNuplet::EvalOnNuplet(int iEnd, int iSupport, int iAsked, ZIMMathPoint& oPoint, ZIMMathVector& oNormal,
                                   ZIMMathVector* oDu, ZIMMathVector* oDv) const {
  if (iAsked == 0) return true;
  ZIMCrvParam param;
  GetEndParam(iEnd, iSupport, param);  // A point track has none, and needs none.
  // A bit that is not asked becomes a null pointer, so the reference behind it is left unchanged.
  return EvalOnNuplet(iSupport, param, iAsked & kAskPoint ? &oPoint : nullptr, iAsked & kAskNormal ? &oNormal : nullptr,
                      oDu, oDv);
}

bool ZIMTopRibNuplet::EvalTangentOnNuplet(int iEnd, int iSupport, ZIMMathVector& oTangent) const {
  const ZIMEdge* edge = GetTrackEdge(iSupport);
  if (!edge || !edge->GetCurve()) return false;
  // The parameter comes from the end point of the section, not from the limits of the edge.
  const std::optional<ZIMCrvParam> param = edge->GetParamOfPoint(GetEndPointOnEdgeCurve(iEnd, iSupport));
  ZIM_RETURN_IF_NULL(param, false);

  oTangent = edge->GetCurve()->Eval(*param, ZIMCrvEvalCommand::EvalFirstDerivative).first;
  // Reversals by the section, by the edge and by the end multiply, so two of them cancel. With
  // both orientations at 1, the tangent is reversed at end -1 and kept at end 1, which makes it
  // point out of the section at both.
  if (_Orientation * edge->GetOrientation() * iEnd == -1) oTangent = -oTangent;
  return true;
}

bool ZIMTopRibNuplet::PositionVsSE(int iEnd, ZIMFace* iFace, ZIMEdge* iEdge, ZIMEdge* iSplittingEdge, short iSide,
                                   int& oSolType) const {
  ZIM_RETURN_IF_NULL(iFace && iEdge && iSplittingEdge, false);
  // The vertex is the one by which iEdge joins this end of the section; the orientation decides
  // whether that is its start or its end.
  const ZIMVertex* vertex = iEdge->GetVertex(_Orientation * iEnd == kAtEnd ? kSideStart : kSideEnd);
  ZIM_RETURN_IF_NULL(vertex, false);
  ZIMListPtrZIMCell hosts;
  GetTopologicalOperator()->GetAllCellSupports(vertex, hosts);
  // The vertex has to lie on the splitting edge or on one of its two vertices; otherwise the sides
  // of that edge say nothing about it.
  if (!hosts.Contains(iSplittingEdge) && !hosts.Contains(iSplittingEdge->GetStartVertex()) &&
      !hosts.Contains(iSplittingEdge->GetEndVertex()))
    return false;

  // The sign follows the choice of the vertex above, so the vector points from the vertex into
  // iEdge whether it was entered by its start or by its end.
  const ZIMMathVector leaving = TangentAt(vertex, iEdge) * (_Orientation * iEnd);
  const ZIMMathVector splitting = TangentAt(vertex, iSplittingEdge);
  ZIMCrvParam param;
  const ZIMPCurve* pcurve = TopologicalBasic::GetGeometryOn(GetSoftwareConfiguration(), vertex, iEdge, iFace, param);
  ZIM_RETURN_IF_NULL(pcurve, false);
  ZIMMathVector normal;
  // The normal fixes the sense in which the angle is measured; without it, left and right of the
  // splitting edge could not be told apart.
  if (!IsADirection(iSide) || !iFace->EvalNormal(pcurve->EvalSurParam(param), normal)) return false;

  const double beyondHalfTurn = splitting.GetAngleTo(leaving, normal) - ZIMPI;
  if (std::abs(beyondHalfTurn) <= ZIMGetTolerance(GetFactory()).GetAngleEpsilon()) return false;
  // An angle below a half turn means the left of the splitting edge. At a quarter turn the
  // difference is negative, so the solution is in when iSide is left and out when it is right; at
  // three quarters the answers swap.
  oSolType = (beyondHalfTurn < 0) == (iSide == kSideLeft) ? kSolIn : kSolOut;
  return true;
}

bool ZIMTopRibNuplet::GetGapMax(int iEnd, int iSupport, double& oGap) {
  double angularGap = 0;
  // Only the point is asked, so the angular gap is a placeholder for the longer overload and is
  // dropped.
  return GetGapMax(iEnd, iSupport, kAskPoint, oGap, angularGap);
}

bool ZIMTopRibNuplet::ComputeMaxGap(int iEnd, const ZIMMathSetOfLongs& iSupports, const ZIMMathSetOfVectors& iPoints,
                                    const ZIMMathSetOfVectors& iTangents, const ZIMMathSetOfVectors& iNormals,
                                    ZIMRawColldouble& oGaps) const {
  // The section must already have its geometry: this method does not build it.
  if (!_GeoNuplet || iSupports.IsEmpty()) return false;
  ZIMMathSetOfLongs tracks;
  std::vector<ZIMCrvParam> params;
  for (const int support : iSupports) {
    // The new item is filled in place, before the next one can move the storage. Parameters and
    // tracks are added together, so item n of both concerns the same support.
    GetEndParam(iEnd, support, params.emplace_back());
    tracks.Add(support - 1);
  }
  return _GeoNuplet->ComputeMaxGap(tracks, params, iPoints, iTangents, iNormals, oGaps);
}

double ZIMTopRibNuplet::MinimalDistanceBetweenEndVerticesAndPoint(const ZIMMathPoint& iPoint) const {
  // This starting value is also the answer when no end vertex has a point, so a caller can compare
  // it with a real distance without a special case.
  double distance = ZIMGetTolerance(GetFactory()).GetInfiniteLength();
  for (int support = 1; support <= GetDimension(); ++support) {
    for (const int end : kBothEnds) {
      const ZIMVertex* vertex = GetEndVertex(end, support);
      // Supports may lack a vertex at an end, or have one with no point yet; these are skipped.
      if (vertex && vertex->GetMacroPoint()) distance = std::min(distance, vertex->GetMathPoint().DistanceTo(iPoint));
    }
  }
  return distance;
}
