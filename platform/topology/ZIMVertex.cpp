/*
 * Ties a vertex to its macro point and to the points that bound its edges. A point on an edge is
 * sought first at the edge's bounds, then in the cutting records, and last among the macro point's
 * members, where points on related curves serve only if none lies on the curve itself. The
 * position comes from the macro point, with the edges as fallback. Changes to a bound are made on
 * the edge, so it is the edge that must be modifiable.
 */
#include "topology/ZIMVertex.h"

#include <algorithm>

#include "base/ZIMError.h"
#include "base/ZIMInlineVector.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMQRXStream.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopCutting.h"

ZIM_STREAMABLE(ZIMVertex);

namespace {

/// The bound of the edge that holds the vertex and fits the side, or failing that the other; 0 when none holds it.
short FindBound(const ZIMVertex* iVertex, const ZIMEdge* iEdge, short iSide) {
  // Any side other than the end tries the start first, so a closed edge with this vertex at both
  // bounds yields its start when the side is unknown. Negating a side gives the opposite one.
  const short first = iSide == kSideEnd ? kSideEnd : kSideStart;
  if (iEdge->GetVertex(first) == iVertex) return first;
  return iEdge->GetVertex(-first) == iVertex ? -first : 0;
}

/// The macro point's points on edge curves related to iCurve, for a vertex that has none on iCurve itself.
void VisitPointsOnRelatedCurves(const ZIMMacroPoint& iMacroPoint, const ZIMEdgeCurve* iCurve,
                                ZIMFunctionRef<void(ZIMPointOnEdgeCurve*)> iVisit) {
  for (ZIMPoint* member : iMacroPoint.ViewPoints()) {
    ZIMPointOnEdgeCurve* point = ZIMCast<ZIMPointOnEdgeCurve>(member);
    if (point && point->GetEdgeCurve()->IsRelatedTo(iCurve)) iVisit(point);
  }
}

/// Of the vertex's points on the edge's curve, the nearest to the edge: a closed curve has two at its closing point.
ZIMPointOnEdgeCurve* FindNearestPoint(const ZIMVertex* iVertex, const ZIMEdge* iEdge) {
  const ZIMMacroPoint* macro = iVertex->GetMacroPoint();
  const ZIMEdgeCurve* curve = iEdge->GetCurve();
  if (!macro || !curve) return nullptr;
  // Mostly the macro point holds one point on the curve or on a curve containing it, which is the answer, found in
  // one pass over its points.
  ZIMPointOnEdgeCurve* only = nullptr;
  int count = 0;
  for (ZIMPoint* member : macro->ViewPoints()) {
    auto* point = ZIMCast<ZIMPointOnEdgeCurve>(member);
    if (point && point->GetEdgeCurve()->IsContaining(curve)) {
      only = point;
      // Two hits already rule out the shortcut, so the scan stops; `only` is trusted when the
      // count is exactly 1.
      if (++count > 1) break;
    }
  }
  if (count == 1) return only;
  ZIMInlineVector<ZIMPointOnEdgeCurve*, 4> points;
  const auto keep = [&](ZIMPointOnEdgeCurve* iPoint) { points.push_back(iPoint); };
  if (count == 0)
    VisitPointsOnRelatedCurves(*macro, curve, keep);
  else
    macro->VisitPointsOnCurve(curve, keep);
  if (points.size() <= 1) return points.empty() ? nullptr : points[0];
  const ZIMCrvLimits limits = iEdge->GetLimits();
  // Without limits there is no distance to compare, so the first point found wins.
  if (limits.IsEmpty()) return points[0];
  return *std::ranges::min_element(points, {}, [&](const ZIMPointOnEdgeCurve* point) {
    const ZIMCrvParam param = point->GetParam(iEdge->GetCurve());
    // The distance is how far the parameter falls outside the limits, and 0 inside them. With
    // limits 2 to 5, parameters 0 and 5 score 2 and 0, so the second is chosen; on a tie the
    // earlier point wins.
    return std::max({0.0, limits.GetLow() - param, param - limits.GetHigh()});
  });
}

}  // namespace

ZIMGeometry* ZIMVertex::GetGeometry(short* oOrientation) const {
  if (oOrientation) *oOrientation = 1;
  return _MacroPoint;
}

ZIMMathBox ZIMVertex::GetBoundingBox() const { return _MacroPoint ? _MacroPoint->GetBox() : ZIMMathBox(); }

bool ZIMVertex::IsInBody(const ZIMBody* iBody) const {
  return std::ranges::any_of(_Edges, [&](const ZIMEdge* edge) { return edge->IsInBody(iBody); }) ||
         ZIMCell::IsInBody(iBody);
}

void ZIMVertex::SetMacroPoint(ZIMMacroPoint* iMacroPoint) {
  // Setting the same macro point again returns before the check, so it does not throw even on a
  // frozen vertex.
  if (iMacroPoint == _MacroPoint) return;
  RequireModifiable();
  Relink(_MacroPoint, iMacroPoint);
  NoteShapeChange();
}

ZIMMathPoint ZIMVertex::GetMathPoint() const {
  if (_MacroPoint && _MacroPoint->GetNbPoints() > 0) return _MacroPoint->GetMathPoint();
  for (const ZIMEdge* edge : _Edges) {
    if (const ZIMPointOnEdgeCurve* point = GetPointOnEdge(edge)) return point->GetMathPoint();
  }
  throw ZIMTopObjInternalError("The vertex has no position.");
}

short ZIMVertex::GetSideOnEdge(const ZIMEdge* iEdge) const {
  short side = kSideUnknown;
  IsOnBoundaryOf(iEdge, &side);
  return side;
}

ZIMPointOnEdgeCurve* ZIMVertex::GetPointOnEdge(const ZIMEdge* iEdge, short iSide) const {
  if (!iEdge) return nullptr;
  // A bounding vertex gets the bound's point as it stands, even null; the records and the macro
  // point are not searched then.
  if (const short bound = FindBound(this, iEdge, iSide)) return iEdge->GetPoint(bound);
  for (const ZIMCutting* record : GetGuestCuttings()) {
    if (record->GetHost() == iEdge && record->GetPointOnEdgeCurve()) return record->GetPointOnEdgeCurve();
  }
  return FindNearestPoint(this, iEdge);
}

void ZIMVertex::SetPointOnEdge(ZIMEdge* iEdge, ZIMPointOnEdgeCurve* iPoint, short iSide) {
  ZIM_RETURN_IF_NULL(iEdge);
  const short bound = FindBound(this, iEdge, iSide);
  // A vertex that does not bound the edge changes nothing and raises no error, and an unchanged
  // point skips the check for a frozen edge.
  if (bound == 0 || iEdge->GetBound(bound).point == iPoint) return;
  iEdge->RequireModifiable();
  iEdge->SetBound(bound, this, iPoint);
}

std::vector<ZIMPointOnEdgeCurve*> ZIMVertex::GetPointsOnCurve(const ZIMEdgeCurve* iCurve) const {
  std::vector<ZIMPointOnEdgeCurve*> points;
  VisitPointsOnCurve(iCurve, [&](ZIMPointOnEdgeCurve* iPoint) { points.push_back(iPoint); });
  return points;
}

void ZIMVertex::VisitPointsOnCurve(const ZIMEdgeCurve* iCurve,
                                   ZIMFunctionRef<void(ZIMPointOnEdgeCurve*)> iVisit) const {
  if (!_MacroPoint || !iCurve) return;
  // The count of visited points decides: one hit on the curve is enough to keep the related curves
  // out.
  if (_MacroPoint->VisitPointsOnCurve(iCurve, iVisit) > 0) return;
  VisitPointsOnRelatedCurves(*_MacroPoint, iCurve, iVisit);
}

bool ZIMVertex::CheckOwnData() const {
  // A vertex without edges passes the second test, but one without a point in its macro point
  // fails.
  return _MacroPoint && _MacroPoint->GetNbPoints() > 0 &&
         std::ranges::all_of(_Edges, [&](const ZIMEdge* edge) { return IsOnBoundaryOf(edge); });
}

void ZIMVertex::VisitUsed(const ZIMGeometryVisitor& iVisit) const { iVisit(_MacroPoint); }

ZIMGeometry* ZIMVertex::Duplicate(const ZIMImages& iImages) const {
  ZIMVertex* clone = MakeClone<ZIMVertex>();
  // Only the macro point's image is set here; the clone's edge list is not filled from the
  // original's.
  clone->SetMacroPoint(iImages(_MacroPoint));
  return clone;
}

void ZIMVertex::Write(ZIMQRXStream& ioStream) const { ioStream.WriteLink(_MacroPoint); }

void ZIMVertex::Read(ZIMQRXStream& ioStream) { _MacroPoint = ioStream.ReadOptionalLink<ZIMMacroPoint>(); }
