#include "topology/ZIMEdge.h"

#include <algorithm>
#include <utility>

#include "base/ZIMError.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMQRXStream.h"
#include "geometry/kept_spans.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexBoxes.h"

ZIM_STREAMABLE(ZIMEdge);

namespace {

const ZIMEdgeCurve& RequireCurve(const ZIMEdge& iEdge) {
  if (!iEdge.GetCurve()) throw ZIMTopObjInternalError("The edge has no curve.");
  return *iEdge.GetCurve();
}

/// The parameter on iOn of a point that lies on another edge curve than iOn, through the edge's curve iCurve.
[[gnu::noinline]] std::optional<ZIMCrvParam> GetParamThroughCurves(const ZIMEdgeCurve* iCurve,
                                                                   const ZIMPointOnEdgeCurve& iPoint,
                                                                   const ZIMCurve* iOn) {
  const ZIMEdgeCurve* carrier = iPoint.GetEdgeCurve();
  // Mostly the curve is a direct component of the edge curve that holds the point, and the transfer is its map alone.
  if (const ZIMEdgeCurve::Member* member = carrier == iCurve ? iCurve->FindMember(iOn) : nullptr) {
    if (const std::optional<ZIMCrvParam> param = iPoint.GetParamOnMember(*member)) return param;
  }
  if (carrier->IsRelatedTo(iOn)) return iPoint.GetParam(iOn);
  // The point and the curve may belong to two different members of a merged curve.
  if (!iCurve || !iCurve->IsRelatedTo(carrier) || !iCurve->IsRelatedTo(iOn)) return std::nullopt;
  return iCurve->GetEquivalentParam(iPoint.GetParam(iCurve), iCurve, iOn);
}

/// `ZIMEdge::GetParam`, inline in the limits, which ask both bounds at every call. Mostly the point lies on the edge's
/// own curve and holds its parameter in a pair there, read here without a call; else as GetParamOfPoint reads it.
[[gnu::always_inline]] inline std::optional<ZIMCrvParam> ParamOfBound(const ZIMEdge& iEdge, short iSide) {
  const ZIMPointOnEdgeCurve* point = iEdge.GetPoint(iSide);
  const ZIMEdgeCurve* curve = iEdge.GetCurve();
  if (point && curve && point->GetEdgeCurve() == curve) {
    for (const ZIMCurveAndParam& pair : point->GetPairs()) {
      if (pair.curve == curve) return pair.param;
    }
    return point->GetParam(curve);
  }
  return iEdge.GetParamOfPoint(point);
}

/// Whether a curve of the point's pairs, or the surface that one is read on, has been relinked since.
bool ArePairsMovedSince(const ZIMPointOnEdgeCurve& iPoint, const ZIMShapeMoment& iMoment) {
  return std::ranges::any_of(iPoint.GetPairs(), [&](const ZIMCurveAndParam& iPair) {
    return ZIMShapeEdits::IsRelinkedSince(iPair.curve, iMoment) ||
           IsLeadingSurfaceRelinkedSince(*iPair.curve, iMoment.time);
  });
}

}  // namespace

// Curve

ZIMGeometry* ZIMEdge::GetGeometry(short* oOrientation) const { return GetCurve(oOrientation); }

void ZIMEdge::SetCurve(ZIMEdgeCurve* iCurve, short iOrientation) {
  const short orientation = iOrientation < 0 ? -1 : 1;
  if (iCurve == _Curve && orientation == _Orientation) return;
  RequireModifiable();
  _Orientation = orientation;
  _Sharpness = kUnknownSharpness;
  Relink(_Curve, iCurve);
  NoteShapeChange();
}

ZIMMathBox ZIMEdge::GetBoundingBox() const {
  ZIMVertexBoxes met;
  return GetBoundingBox(met);
}

ZIMMathBox ZIMEdge::GetBoundingBox(ZIMVertexBoxes& ioMet) const {
  // A frozen curve may still take a component, which may widen its gap; its edges are then given new stamps. A frozen
  // vertex may still gain points, the surface that the curve is read on spans, and the curve measure its gap anew once
  // a component has grown, under no new stamp, which the links tell.
  if (_FrozenBox && _BoxKey.stamp == GetShapeStamp() && !ZIMShapeEdits::IsRelinkedSince(_Curve, _BoxKey.moment)) {
    if (!ZIMShapeEdits::IsFrozenPlaceRelinkedSince(this, _BoxKey.moment)) return *_FrozenBox;
    if (AreLinksUnchangedSince(_BoxKey.moment, true)) {
      ZIMShapeEdits::Renew(this, _BoxKey.moment);
      return *_FrozenBox;
    }
  }
  if (!IsRemoved() && IsUnchangedSince(_BoxKey) && AreLinksUnchangedSince(_BoxKey.moment, true)) {
    ZIMShapeEdits::Renew(this, _BoxKey.moment);
    // One kept from before the edge was frozen is the one it would work out now.
    if (!IsModifiable()) _FrozenBox = _KeptBox;
    return _KeptBox;
  }
  const ShapeKey key = GetShapeKey();
  ZIMMathBox box;
  if (_Curve) {
    const ZIMCrvLimits limits = GetLimits();
    box = _Curve->GetBox(limits.IsEmpty() ? _Curve->GetLimits() : limits);
    box.Inflate(_Curve->GetGap());
  }
  for (const Bound& bound : _Bounds) {
    if (bound.vertex) box.AddInside(ioMet.Of(bound.vertex));
  }
  // Geometry may be moved in place under a modifiable edge: it keeps the box under a key.
  if (!IsModifiable()) {
    _FrozenBox = box;
    _BoxKey = key;
  } else if (!IsRemoved()) {
    _BoxKey = key;
    _KeptBox = box;
  }
  return box;
}

bool ZIMEdge::AreLinksUnchangedSince(const ZIMShapeMoment& iMoment, bool iWithVertices) const {
  // Each object carries the time of its last change, which is quicker to ask than the factory's log of edits: the log
  // is read only when one of them has changed since, as the change of an object made after the moment does not count.
  const auto isRelinked = [&] {
    if (ZIMShapeEdits::IsRelinkedSince(_Curve, iMoment)) return true;
    // A box reads the points of the curve past the end of the surface that they are read on, which gaining spans there
    // moves.
    if (iWithVertices && _Curve && IsLeadingSurfaceRelinkedSince(*_Curve, iMoment.time)) return true;
    for (const Bound& bound : _Bounds) {
      if (ZIMShapeEdits::IsRelinkedSince(bound.point, iMoment)) return true;
      const ZIMMacroPoint* macroPoint = iWithVertices && bound.vertex ? bound.vertex->GetMacroPoint() : nullptr;
      if (!macroPoint) continue;
      if (ZIMShapeEdits::IsRelinkedSince(macroPoint, iMoment)) return true;
      for (const ZIMPoint* point : macroPoint->ViewPoints()) {
        if (ZIMShapeEdits::IsRelinkedSince(point, iMoment)) return true;
      }
    }
    // A vertex's box evaluates the curves of its points' pairs, and a curve or surface grown past its former end
    // evaluates a point there a rounding apart: those are asked only once something has grown.
    return iWithVertices && ZIMShapeEdits::IsAnyGrownSince(this, iMoment) && ArePlacesOfVerticesMovedSince(iMoment);
  };
  // The gap, which a box and a border read, widens with spans gained under any of the curve's p-curves.
  if (ZIMShapeEdits::GetSpansGained() != 0 && _Curve && _Curve->IsGapMovedSince(iMoment.time)) return false;
  return !isRelinked() || !ZIMShapeEdits::IsAnyChangedSince(this, iMoment);
}

bool ZIMEdge::ArePlacesOfVerticesMovedSince(const ZIMShapeMoment& iMoment) const {
  for (const Bound& bound : _Bounds) {
    const ZIMMacroPoint* macroPoint = bound.vertex ? bound.vertex->GetMacroPoint() : nullptr;
    if (!macroPoint) continue;
    for (const ZIMPoint* point : macroPoint->ViewPoints()) {
      const auto* onCurves = ZIMCast<ZIMPointOnEdgeCurve>(point);
      if (onCurves && ArePairsMovedSince(*onCurves, iMoment)) return true;
    }
  }
  return false;
}

// Bounds

std::vector<ZIMCellIterator::Entry> ZIMEdge::GetBoundary() const {
  std::vector<ZIMCellIterator::Entry> boundary;
  for (const short side : {kSideStart, kSideEnd}) {
    if (ZIMVertex* vertex = GetVertex(side)) boundary.push_back({vertex, side, nullptr});
  }
  return boundary;
}

void ZIMEdge::GetVertices(ZIMVertex*& oStart, ZIMVertex*& oEnd) const {
  oStart = GetStartVertex();
  oEnd = GetEndVertex();
}

ZIMPointOnEdgeCurve* ZIMEdge::TakePointOfVertex(short iSide) const {
  ZIMPointOnEdgeCurve* point = FindPointOfVertex(iSide);
  if (point) {
    // The bound stood for this point all along, so taking it changes nothing that a caller can see.
    const_cast<ZIMEdge*>(this)->SetBound(iSide, GetVertex(iSide), point);
    if (!IsModifiable()) point->Freeze();
  }
  return point;
}

ZIMPointOnEdgeCurve* ZIMEdge::FindPointOfVertex(short iSide) const {
  const ZIMVertex* vertex = GetVertex(iSide);
  if (!vertex) return nullptr;
  std::vector<ZIMPointOnEdgeCurve*> points = vertex->GetPointsOnCurve(_Curve);
  const short side = iSide == kSideEnd ? kSideEnd : kSideStart;
  if (IsClosed()) std::erase(points, GetBound(-side).point);
  if (points.size() <= 1) return points.empty() ? nullptr : points.front();
  // At the closing point of a curve, an edge starts at the first of the two points that it meets and ends at the last.
  return *std::ranges::min_element(points, {}, [&](const ZIMPointOnEdgeCurve* point) {
    return side * _Orientation * point->GetParam(_Curve).GetValue();
  });
}

void ZIMEdge::GetPoints(ZIMPointOnEdgeCurve*& oStart, ZIMPointOnEdgeCurve*& oEnd) const {
  oStart = GetPoint(kSideStart);
  oEnd = GetPoint(kSideEnd);
}

std::optional<ZIMCrvParam> ZIMEdge::GetParam(short iSide) const { return ParamOfBound(*this, iSide); }

std::optional<ZIMCrvParam> ZIMEdge::GetParamOfPoint(const ZIMPointOnEdgeCurve* iPoint, const ZIMCurve* iOn) const {
  if (!iOn) iOn = _Curve;
  if (!iPoint || !iOn) return std::nullopt;
  if (iPoint->GetEdgeCurve() == iOn) return iPoint->GetParam(iOn);
  return GetParamThroughCurves(_Curve, *iPoint, iOn);
}

bool ZIMEdge::GetParams(ZIMCrvParam& oStart, ZIMCrvParam& oEnd) const {
  const std::optional<ZIMCrvParam> start = ParamOfBound(*this, kSideStart), end = ParamOfBound(*this, kSideEnd);
  if (!start || !end) return false;
  oStart = *start;
  oEnd = *end;
  return true;
}

ZIMCrvLimits ZIMEdge::GetLimits() const {
  const std::optional<ZIMCrvParam> start = ParamOfBound(*this, kSideStart), end = ParamOfBound(*this, kSideEnd);
  return start && end ? ZIMCrvLimits(*start, *end) : ZIMCrvLimits();
}

void ZIMEdge::SetVertex(ZIMVertex* iVertex, short iSide, ZIMPointOnEdgeCurve* iPoint) {
  RequireModifiable();
  if (iSide != kSideStart && iSide != kSideEnd) iSide = GetStartVertex() ? kSideEnd : kSideStart;
  SetBound(iSide, iVertex, iPoint);
  // An edge without a curve yet, as one made to hold a vertex, has no point of it to take.
  if (!iPoint && _Curve) GetPoint(iSide);
}

void ZIMEdge::ReplaceVertex(const ZIMVertex* iOld, ZIMVertex* iNew) {
  if (!iOld || iOld == iNew) return;
  for (const short side : {kSideStart, kSideEnd}) {
    if (GetVertex(side) != iOld) continue;
    RequireModifiable();
    SetBound(side, iNew, iNew ? GetPoint(side) : nullptr);
  }
}

void ZIMEdge::RemoveVertex(const ZIMVertex* iVertex) { ReplaceVertex(iVertex, nullptr); }

void ZIMEdge::SetBound(short iSide, ZIMVertex* iVertex, ZIMPointOnEdgeCurve* iPoint) {
  const auto holds = [&](const ZIMVertex* vertex) { return GetStartVertex() == vertex || GetEndVertex() == vertex; };
  Use(iVertex);
  Use(iPoint);
  if (iVertex && !IsRemoved() && !holds(iVertex)) {
    // A vertex of a solid holds three edges or four: room for them at once, rather than growing by doubling.
    if (iVertex->_Edges.capacity() == 0) iVertex->_Edges.reserve(4);
    iVertex->_Edges.push_back(this);
  }
  const Bound old = std::exchange(GetBound(iSide), Bound{iVertex, iPoint});
  if (old.vertex && !holds(old.vertex)) std::erase(old.vertex->_Edges, this);
  Unuse(old.vertex);
  Unuse(old.point);
  NoteShapeChange();
}

// Evaluation

ZIMMathPoint ZIMEdge::EvalPoint(const ZIMCrvParam& iParam) const { return RequireCurve(*this).EvalPoint(iParam); }

ZIMMathVector ZIMEdge::EvalDerivative(const ZIMCrvParam& iParam) const {
  return RequireCurve(*this).EvalFirstAt(iParam.GetValue()) * _Orientation;
}

bool ZIMEdge::EvalTangent(const ZIMCrvParam& iParam, ZIMMathVector& oTangent) const {
  ZIMMathDirection tangent;
  if (!_Curve || !TangentToCurve(_Curve, iParam, tangent)) return false;
  oTangent = tangent.AsVector() * _Orientation;
  return true;
}

std::optional<ZIMMathVector> ZIMEdge::GetLeavingTangent(short iSide) const {
  const std::optional<ZIMCrvParam> param = GetParam(iSide);
  ZIMMathVector tangent;
  if (!param || !EvalTangent(*param, tangent)) return std::nullopt;
  return iSide == kSideEnd ? -tangent : tangent;
}

double ZIMEdge::GetLength() const {
  ZIMCrvParam start, end;
  return GetParams(start, end) ? _Curve->GetLength(start, end) : 0;
}

double ZIMEdge::GetTolerance() const { return _Curve ? _Curve->GetGap() : 0; }

// Flags

void ZIMEdge::InheritFlags(const ZIMEdge* iOriginal) {
  ZIM_RETURN_IF_NULL(iOriginal);
  _IsJunction = iOriginal->_IsJunction;
  // Through SetSharpness, so that what is kept of the cells hears of a kind taken over as of one stored.
  if (_Sharpness != iOriginal->_Sharpness) SetSharpness(nullptr, nullptr, iOriginal->_Sharpness, kNoConvexity);
}

void ZIMEdge::Retire() {
  if (!IsModifiable()) return;
  _IsRetired = true;
  NoteShapeChange();
  // Most edges that are given up hold no record, as the tracks of the sections that go.
  if (!GetGuestCuttings().empty() || !GetHostedCuttings().empty()) ZIMTopCutting::UnsetAll(this);
  GetFactory()->Remove(this, ZIMRemoveMode::kWithDependencies);
}

bool ZIMEdge::CheckOwnData() const {
  return std::ranges::all_of(std::array{kSideStart, kSideEnd}, [&](short side) {
    const ZIMVertex* vertex = GetVertex(side);
    return vertex && std::ranges::count(vertex->GetAllEdges(), this) == 1 && GetParam(side);
  });
}

// Lifetime, cloning and streaming

void ZIMEdge::VisitUsed(const ZIMGeometryVisitor& iVisit) const {
  iVisit(_Curve);
  for (const Bound& bound : _Bounds) {
    iVisit(bound.vertex);
    iVisit(bound.point);
  }
}

ZIMGeometry* ZIMEdge::Duplicate(const ZIMImages& iImages) const {
  ZIMEdge* clone = MakeClone<ZIMEdge>();
  clone->SetCurve(iImages(_Curve), _Orientation);
  for (const short side : {kSideStart, kSideEnd}) {
    clone->SetBound(side, iImages(GetVertex(side)), iImages(GetPoint(side)));
  }
  clone->InheritFlags(this);
  return clone;
}

void ZIMEdge::Write(ZIMQRXStream& ioStream) const {
  ioStream.WriteLink(_Curve);
  ioStream.PutInt(_Orientation);
  for (const Bound& bound : _Bounds) {
    ioStream.WriteLink(bound.vertex);
    ioStream.WriteLink(bound.point);
  }
  ioStream.PutInt(_Sharpness);
  ioStream.PutInt(_IsJunction);
}

void ZIMEdge::Read(ZIMQRXStream& ioStream) {
  _Curve = ioStream.ReadOptionalLink<ZIMEdgeCurve>();
  _Orientation = ioStream.TakeSign();
  for (Bound& bound : _Bounds) {
    bound.vertex = ioStream.ReadOptionalLink<ZIMVertex>();
    bound.point = ioStream.ReadOptionalLink<ZIMPointOnEdgeCurve>();
  }
  _Sharpness = static_cast<short>(ioStream.TakeInt(kUnknownSharpness, kSmooth));
  _IsJunction = ioStream.TakeInt(0, 1) == 1;
}

void ZIMEdge::OnRevived() {
  if (ZIMVertex* start = GetStartVertex()) start->_Edges.push_back(this);
  if (ZIMVertex* end = GetEndVertex(); end && !IsClosed()) end->_Edges.push_back(this);
  // Edits of its vertices did not reach it while it was removed.
  NoteShapeChange();
}

void ZIMEdge::OnRemoved() {
  for (const Bound& bound : _Bounds) {
    if (bound.vertex) std::erase(bound.vertex->_Edges, this);
  }
  ZIMCell::OnRemoved();
}

void ZIMEdge::OnFrozen() {
  _IsDisconnector = false;
  ZIMCell::OnFrozen();
}
