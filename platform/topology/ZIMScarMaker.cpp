#include "topology/ZIMScarMaker.h"

#include <algorithm>

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPointOnSurface.h"
#include "math/ZIMBoxTree.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_boxes.h"
#include "topology/cell_surgery.h"
#include "topology/edge_chains.h"

namespace {

/// Records an end of the edge in the face, unless it is recorded on the face's border.
void RecordInnerEnd(ZIMVertex* ioVertex, const ZIMEdge* iEdge, ZIMFace* iFace) {
  const auto isOnFace = [&](const ZIMCutting* iRecord) { return iRecord->GetContext() == iFace; };
  ZIMSurParam param;
  if (std::ranges::any_of(ioVertex->GetGuestCuttings(), isOnFace) ||
      !TopologicalBasic::GetGeometryOn(nullptr, iFace, iEdge, ioVertex, param)) {
    return;
  }
  ZIMPointOnSurface* point = iFace->GetFactory()->CreatePointOnSurface(iFace->GetSurface(), param);
  AddPointToVertex(ioVertex, point);
  ZIMTopCutting::Set({.guest = ioVertex, .host = iFace, .context = iFace, .position = point});
}

struct Crossing {
  ZIMStretchInFace stretch;
  std::array<ZIMFace*, 2> faces;  ///< In the order of the stretch's p-curves.
};

/// The ends of crossings inside their faces from which no other crossing goes on.
std::vector<ZIMMathPoint> FindLooseEnds(const std::vector<Crossing>& iCrossings, double iReach) {
  std::vector<ZIMMathPoint> ends, loose;
  for (const auto& [stretch, faces] : iCrossings) {
    if (stretch.along) continue;
    for (const ZIMCrvParam& end : {stretch.limits.GetLow(), stretch.limits.GetHigh()}) {
      ends.push_back(stretch.curve->EvalPoint(end));
    }
  }
  for (const ZIMMathPoint& end : ends) {
    const auto isNear = [&](const ZIMMathPoint& iOther) { return end.SquareDistanceTo(iOther) <= iReach * iReach; };
    if (std::ranges::count_if(ends, isNear) == 1) loose.push_back(end);
  }
  return loose;
}

/// A part of a crossing, which may run along a border where the whole does not.
Crossing TakePart(Crossing iCrossing, const ZIMCrvLimits& iLimits) {
  ZIMStretchInFace& stretch = iCrossing.stretch;
  stretch.limits = iLimits;
  for (const int index : {0, 1}) {
    const ZIMPCurve* pcurve = stretch.curve->GetPCurves()[index];
    const std::vector<ZIMStretchInFace> parts = ClipToFace(stretch.curve, iLimits, pcurve, iCrossing.faces[index]);
    if (!parts.empty() && std::ranges::all_of(parts, &ZIMStretchInFace::along)) stretch.along = parts.front().along;
  }
  return iCrossing;
}

/// Cuts in two each crossing that passes through the point.
void CutAt(const ZIMMathPoint& iPoint, double iTolerance, std::vector<Crossing>& ioCrossings) {
  for (std::size_t index = ioCrossings.size(); index-- > 0;) {
    const Crossing whole = ioCrossings[index];
    const auto& [curve, limits, along] = whole.stretch;
    if (along || !curve->GetBox(limits).IsContaining(iPoint, iTolerance)) continue;
    const auto distanceAt = [&](const ZIMCrvParam& iParam) { return curve->EvalPoint(iParam).DistanceTo(iPoint); };
    if (std::min(distanceAt(limits.GetLow()), distanceAt(limits.GetHigh())) <= 2 * iTolerance) continue;
    const ZIMCrvParam foot = curve->FindNearestParam(iPoint, limits);
    if (distanceAt(foot) > iTolerance) continue;
    ioCrossings[index] = TakePart(whole, {limits.GetLow(), foot});
    ioCrossings.push_back(TakePart(whole, {foot, limits.GetHigh()}));
  }
}

}  // namespace

ZIMScarMaker::ZIMScarMaker(const ZIMTopologicalOperator& iOperator, ZIMBody* iBody, const Operand& iFirst,
                           const Operand& iSecond, double iTolerance)
    : _Operator(iOperator.GetFactory(), {iOperator.GetSoftwareConfiguration()}, iBody),
      _Operands{iFirst, iSecond},
      _Tolerance(iTolerance) {}

void ZIMScarMaker::AddCrossings() {
  std::vector<Crossing> crossings;
  for (const auto& [first, second] : FindNearPairs(_Operands[0].faces, _Operands[1].faces, _Tolerance)) {
    for (const ZIMStretchInFace& stretch : FindFaceCrossings(first, second, true)) {
      crossings.push_back({stretch, {first, second}});
    }
  }
  // Where an edge grazes the other shell, one of its faces may see two crossings and the other a mere touch.
  for (const ZIMMathPoint& end : FindLooseEnds(crossings, 2 * _Tolerance)) CutAt(end, _Tolerance, crossings);
  for (const auto& [stretch, faces] : crossings) {
    if (!stretch.along) Add(stretch, faces);
  }
  // As a rule the border edge itself has given the others; but not one that only grazes.
  for (const auto& [stretch, faces] : crossings) {
    if (stretch.along && BridgesLooseEnds(stretch)) Add(stretch, faces);
  }
}

bool ZIMScarMaker::BridgesLooseEnds(const ZIMStretchInFace& iStretch) const {
  const auto pointAt = [&](double iRatio) { return iStretch.curve->EvalPoint(ZIMCrvParam(iRatio, iStretch.limits)); };
  const ZIMVertex *start = FindVertexAt(pointAt(0)), *end = FindVertexAt(pointAt(1));
  if (!start || !end || start == end || start->GetAllEdges().size() != 1 || end->GetAllEdges().size() != 1)
    return false;
  const ZIMMathPoint middle = pointAt(0.5);
  return std::ranges::none_of(_Edges, [&](const ZIMEdge* iEdge) { return PassesThrough(iEdge, middle); });
}

bool ZIMScarMaker::PassesThrough(const ZIMEdge* iEdge, const ZIMMathPoint& iPoint) const {
  const ZIMCrvParam foot = iEdge->GetCurve()->FindNearestParam(iPoint, iEdge->GetLimits());
  return iEdge->EvalPoint(foot).DistanceTo(iPoint) <= 2 * _Tolerance;
}

void ZIMScarMaker::AddEdgesOf(int iOperand, bool iExistingGeometryOnly) {
  const Operand& own = _Operands[iOperand];
  ZIMListPtrZIMEdge edges;
  for (const ZIMFace* face : own.faces) edges.Append(face->GetEdges());
  edges.RemoveDuplicates();
  for (const auto& [edge, face] : FindNearPairs(edges, _Operands[1 - iOperand].faces, _Tolerance)) {
    std::array<ZIMFace*, 2> faces{face, face};
    ZIMTopTools::GetBnddFacesOnShell(edge, own.shell, nullptr, &faces[iOperand], 1);
    for (const ZIMStretchInFace& stretch : FindEdgeOnFace(edge, face, _Tolerance, iExistingGeometryOnly))
      Add(stretch, faces);
  }
}

void ZIMScarMaker::Add(const ZIMStretchInFace& iStretch, const std::array<ZIMFace*, 2>& iFaces) {
  ZIMEdgeCurve* curve = iStretch.curve;
  const ZIMCrvParam low = iStretch.limits.GetLow();
  const ZIMCrvParam high = iStretch.limits.GetHigh();
  const ZIMCrvParam middle(0.5, iStretch.limits);
  if (curve->GetLength(low, high) <= 2 * _Tolerance) return;
  ZIMVertex* start = GetVertexAt(curve->EvalPoint(low));
  ZIMVertex* end = GetVertexAt(curve->EvalPoint(high));
  if (start == end) {
    Add({curve, {low, middle}}, iFaces);
    return Add({curve, {middle, high}}, iFaces);
  }
  if (IsKnown(start, end, curve->EvalPoint(middle))) return;

  ZIMPointOnEdgeCurve* startPoint = EnsurePointOnCurve(start, curve, low);
  ZIMEdge* edge = _Operator.GetBody()->CreateEdge(curve, start, startPoint, end, EnsurePointOnCurve(end, curve, high));
  for (ZIMEdge* onFirst : Record(edge, iFaces[0], _Operands[0].shell)) {
    for (ZIMEdge* onBoth : Record(onFirst, iFaces[1], _Operands[1].shell)) _Edges.Append(onBoth);
  }
}

ZIMVertex* ZIMScarMaker::FindVertexAt(const ZIMMathPoint& iPoint) const {
  for (const auto& [point, vertex] : _Vertices) {
    if (point.SquareDistanceTo(iPoint) <= 4 * _Tolerance * _Tolerance) return vertex;
  }
  return nullptr;
}

ZIMVertex* ZIMScarMaker::GetVertexAt(const ZIMMathPoint& iPoint) {
  if (ZIMVertex* known = FindVertexAt(iPoint)) return known;
  return _Vertices.emplace_back(iPoint, _Operator.GetBody()->CreateVertex()).second;
}

bool ZIMScarMaker::IsKnown(const ZIMVertex* iStart, const ZIMVertex* iEnd, const ZIMMathPoint& iMiddle) const {
  return std::ranges::any_of(iStart->GetAllEdges(), [&](const ZIMEdge* iEdge) {
    return iEnd->IsOnBoundaryOf(iEdge) && PassesThrough(iEdge, iMiddle);
  });
}

/// A piece inside the face that crosses a guest edge already active there (not one of the scars) is split at the
/// crossing, and the crossing vertex stays recorded on the guest: the two tracks share it.
void ZIMScarMaker::SplitAtGuestCrossings(ZIMFace* iFace, ZIMEdgePieces& ioPieces, ZIMPieceSides& ioSides) {
  ZIMListPtrZIMCell guests;
  _Operator.DumpCutting(iFace, guests);
  guests.RemoveIf([&](const ZIMCell* iGuest) {
    return _Edges.Contains(static_cast<const ZIMEdge*>(iGuest)) ||
           std::ranges::find(ioPieces, iGuest) != ioPieces.end();
  });
  if (guests.IsEmpty()) return;
  ZIMEdgePieces pieces;
  ZIMPieceSides sides;
  for (std::size_t index = 0; index < ioPieces.size(); ++index)
    SplitPiece(iFace, ioPieces[index], ioSides[index], guests, pieces, sides);
  ioPieces = std::move(pieces);
  ioSides = std::move(sides);
}

/// Appends the piece, or its parts when it lies inside the face and crosses the guests, each with the piece's side. The
/// crossing vertices are known from then on.
void ZIMScarMaker::SplitPiece(ZIMFace* iFace, ZIMEdge* iPiece, short iSide, const ZIMListPtrZIMCell& iGuests,
                              ZIMEdgePieces& ioPieces, ZIMPieceSides& ioSides) {
  ZIMListPtrZIMVertex crossings;
  if (iSide == kPositionInside) {
    for (ZIMCell* guest : iGuests)
      _Operator.IntersectCuttingEdges(iFace, iPiece, static_cast<ZIMEdge*>(guest), crossings, false, true);
  }
  if (crossings.IsEmpty()) {
    ioPieces.push_back(iPiece);
    ioSides.push_back(iSide);
    return;
  }
  for (ZIMVertex* crossing : crossings) {
    if (!FindVertexAt(crossing->GetMathPoint())) _Vertices.emplace_back(crossing->GetMathPoint(), crossing);
  }
  for (ZIMEdge* part : _Operator.SplitCuttingEdge(iFace, iPiece)) {
    ioPieces.push_back(part);
    ioSides.push_back(iSide);
  }
}

/// Records the edge in the face and, where it runs along the border, in the shell's other faces there. It has been cut
/// at the border already, so it comes back whole as a rule.
ZIMEdgePieces ZIMScarMaker::Record(ZIMEdge* iEdge, ZIMFace* iFace, ZIMShell* iShell) {
  ZIMPieceSides sides;
  ZIMEdgePieces recorded;
  ZIMEdgePieces pieces = _Operator.SplitEdge(iEdge, iFace, &sides);
  SplitAtGuestCrossings(iFace, pieces, sides);
  for (std::size_t index = 0; index < pieces.size(); ++index) {
    ZIMEdge* piece = pieces[index];
    if (sides[index] == kPositionOutside) {
      _Operator.DestroyEdge(piece);
      continue;
    }
    recorded.push_back(piece);
    for (ZIMVertex* end : {piece->GetStartVertex(), piece->GetEndVertex()}) RecordInnerEnd(end, piece, iFace);
    ZIMEdge* host = ZIMCast<ZIMEdge>(_Operator.GetCellSupport(piece, iFace));
    if (!host) continue;
    const auto hostOf = [&](const ZIMVertex* iEnd) { return _Operator.GetCellSupport(iEnd, host); };
    _Operator.SetCutting(iShell, nullptr, host, kSideUnknown, piece, hostOf(piece->GetStartVertex()),
                         hostOf(piece->GetEndVertex()), piece->GetStartVertex()->GetPointOnEdge(host),
                         piece->GetEndVertex()->GetPointOnEdge(host));
  }
  return recorded;
}

std::vector<ZIMScar> ZIMScarMaker::GetScars() const {
  std::vector<ZIMScar> scars;
  for (const auto& [edges, orientations] : GetEdgeChains(_Edges)) {
    scars.push_back(
        {edges, edges.First()->GetVertex(orientations.front()), edges.Last()->GetVertex(-orientations.back())});
  }
  return scars;
}
