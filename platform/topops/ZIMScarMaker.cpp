/*
 * Gathers the edges along which two operands meet and chains them into scars. Crossings of face
 * pairs, and edges of one operand that lie on faces of the other, all go through Add, which ends
 * them on shared vertices, drops short or repeated stretches and has Record split and register the
 * rest on both sides. The lists of vertices and edges grow over all these calls, so a stretch is
 * compared with what earlier calls left. GetScars only reads the edges gathered so far and belongs
 * after the last addition.
 */
#include "topops/ZIMScarMaker.h"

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
  // The point joins the vertex first, because the cutting then names it as the vertex's position
  // in the face.
  AddPointToVertex(ioVertex, point);
  ZIMTopCutting::Set({.guest = ioVertex, .host = iFace, .context = iFace, .position = point});
}

}  // namespace

ZIMScarMaker::ZIMScarMaker(const ZIMTopologicalOperator& iOperator, ZIMBody* iBody, const Operand& iFirst,
                           const Operand& iSecond, double iTolerance)
    : _Operator(iOperator.GetFactory(), {iOperator.GetSoftwareConfiguration()}, iBody),
      _Operands{iFirst, iSecond},
      _Tolerance(iTolerance) {}

void ZIMScarMaker::AddCrossings() {
  for (const auto& [first, second] : FindNearPairs(_Operands[0].faces, _Operands[1].faces, _Tolerance)) {
    for (const ZIMStretchInFace& crossing : FindFaceCrossings(first, second)) Add(crossing, {first, second});
  }
}

void ZIMScarMaker::AddEdgesOf(int iOperand, bool iExistingGeometryOnly) {
  const Operand& own = _Operands[iOperand];
  ZIMListPtrZIMEdge edges;
  for (const ZIMFace* face : own.faces) edges.Append(face->GetEdges());
  edges.RemoveDuplicates();
  for (const auto& [edge, face] : FindNearPairs(edges, _Operands[1 - iOperand].faces, _Tolerance)) {
    // Both slots start as the other operand's face; the next call puts a face of the edge's own
    // shell into the own slot. One face is enough there, since Record reaches the neighbours
    // through the border edge.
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
  // This also stops the recursion below: each halving shortens the stretch until it falls to this
  // length.
  if (curve->GetLength(low, high) <= 2 * _Tolerance) return;
  ZIMVertex* start = GetVertexAt(curve->EvalPoint(low));
  ZIMVertex* end = GetVertexAt(curve->EvalPoint(high));
  if (start == end) {
    // Both ends fell on one vertex, as on a closed curve: a full circle becomes two half circles
    // that meet at a second vertex.
    Add({curve, {low, middle}}, iFaces);
    return Add({curve, {middle, high}}, iFaces);
  }
  if (IsKnown(start, end, curve->EvalPoint(middle))) return;

  ZIMPointOnEdgeCurve* startPoint = EnsurePointOnCurve(start, curve, low);
  ZIMEdge* edge = _Operator.GetBody()->CreateEdge(curve, start, startPoint, end, EnsurePointOnCurve(end, curve, high));
  // Only pieces kept on the first face are offered to the second, so what reaches _Edges lies on
  // both.
  for (ZIMEdge* onFirst : Record(edge, iFaces[0], _Operands[0].shell)) {
    for (ZIMEdge* onBoth : Record(onFirst, iFaces[1], _Operands[1].shell)) _Edges.Append(onBoth);
  }
}

// Takes the first vertex within twice the tolerance, not the nearest, or makes one without
// geometry, which the caller adds. With a tolerance of 0.001, ends 0.0015 apart share a vertex.
// The stored point stays that of the first end, so later ends do not shift it.
ZIMVertex* ZIMScarMaker::GetVertexAt(const ZIMMathPoint& iPoint) {
  for (const auto& [point, vertex] : _Vertices) {
    if (point.SquareDistanceTo(iPoint) <= 4 * _Tolerance * _Tolerance) return vertex;
  }
  return _Vertices.emplace_back(iPoint, _Operator.GetBody()->CreateVertex()).second;
}

// Two edges may join the same vertices, as the halves of a closed curve do, so the middle has to
// match as well. The direction of the edge does not matter.
bool ZIMScarMaker::IsKnown(const ZIMVertex* iStart, const ZIMVertex* iEnd, const ZIMMathPoint& iMiddle) const {
  return std::ranges::any_of(iStart->GetAllEdges(), [&](const ZIMEdge* iEdge) {
    return iEnd->IsOnBoundaryOf(iEdge) &&
           iEdge->EvalPoint(iEdge->GetCurve()->FindNearestParam(iMiddle, iEdge->GetLimits())).DistanceTo(iMiddle) <=
               2 * _Tolerance;
  });
}

/// Records the edge in the face and, where it runs along the border, in the shell's other faces there. It has been cut
/// at the border already, so it comes back whole as a rule.
std::vector<ZIMEdge*> ZIMScarMaker::Record(ZIMEdge* iEdge, ZIMFace* iFace, ZIMShell* iShell) {
  std::vector<short> sides;
  std::vector<ZIMEdge*> recorded;
  const std::vector<ZIMEdge*> pieces = _Operator.SplitEdge(iEdge, iFace, &sides);
  for (std::size_t index = 0; index < pieces.size(); ++index) {
    ZIMEdge* piece = pieces[index];
    if (sides[index] == kPositionOutside) {
      _Operator.DestroyEdge(piece);
      continue;
    }
    recorded.push_back(piece);
    for (ZIMVertex* end : {piece->GetStartVertex(), piece->GetEndVertex()}) RecordInnerEnd(end, piece, iFace);
    ZIMEdge* host = ZIMCast<ZIMEdge>(_Operator.GetCellSupport(piece, iFace));
    // Without an edge under it the piece runs inside the face, and no other face of the shell is
    // concerned.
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
    // Negating the last orientation gives the far end of the last edge; a chain that closes has
    // the same vertex at both ends.
    scars.push_back(
        {edges, edges.First()->GetVertex(orientations.front()), edges.Last()->GetVertex(-orientations.back())});
  }
  return scars;
}
