/*
 * Answers questions about cells by following links: upwards to the cells and domains that use a
 * cell, sideways between two cells, and from a vertex to its parameters on a curve, p-curve or
 * surface. The Locate helpers return an empty Place when they find nothing, so that GetGeometryOn
 * can try one after another and write its output only at the end. GetAllBnddCell reads lists kept
 * in the factory's state when cell and body are both frozen and live, and walks the links
 * otherwise. The continuity checks compare directions evaluated at the vertex.
 */
#include "topology/TopologicalBasic.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMPointOnSurface.h"
#include "geometry/ZIMSurface.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_geometry.h"
#include "topology/cell_users.h"
#include "topology/frozen_answers.h"

namespace {

using Entry = ZIMCellIterator::Entry;
using Place = std::optional<ZIMSurParam>;

// Evaluates the edge's p-curve on the face at the vertex's parameter. Empty when there is no such
// p-curve, or when the vertex has no parameter on it.
Place LocateThroughEdge(const ZIMVertex* iVertex, const ZIMEdge* iEdge, const ZIMFace* iFace) {
  ZIMCrvParam param;
  const ZIMPCurve* pcurve = TopologicalBasic::GetGeometryOn(nullptr, iVertex, iEdge, iFace, param);
  return pcurve ? Place(pcurve->EvalSurParam(param)) : std::nullopt;
}

// Tries the vertex's edges that bound the face; the first that gives a place decides, even where
// another would give a different (u, v).
Place LocateOnBorder(const ZIMVertex* iVertex, const ZIMFace* iFace) {
  for (const ZIMEdge* edge : iVertex->GetAllEdges()) {
    if (!edge->IsOnBoundaryOf(iFace)) continue;
    if (const Place place = LocateThroughEdge(iVertex, edge, iFace)) return place;
  }
  return std::nullopt;
}

// A host edge gives the place through its p-curve, a host vertex through its own edges on the
// face's border. A recorded point counts only on the very surface of the face, as its (u, v) means
// nothing on another.
Place LocateByRecords(const ZIMVertex* iVertex, const ZIMFace* iFace) {
  for (const ZIMCutting* record : iVertex->GetGuestCuttings()) {
    Place place;
    if (const ZIMEdge* edge = ZIMCast<ZIMEdge>(record->GetHost())) {
      place = LocateThroughEdge(iVertex, edge, iFace);
    } else if (const ZIMVertex* vertex = ZIMCast<ZIMVertex>(record->GetHost())) {
      place = LocateOnBorder(vertex, iFace);
    } else if (const ZIMPointOnSurface* point = record->GetPointOnSurface()) {
      if (point->GetSurface() == iFace->GetSurface()) place = point->GetParam();
    }
    if (place) return place;
  }
  return std::nullopt;
}

/// Through a point of the vertex on a curve that no edge of it uses.
Place LocateByPoints(const ZIMMacroPoint* iPoints, const ZIMSurface* iSurface) {
  for (const ZIMPoint* member : iPoints->GetPoints()) {
    const ZIMPointOnEdgeCurve* point = ZIMCast<ZIMPointOnEdgeCurve>(member);
    // Members of another kind, and curves without a p-curve on this surface, both end as null here
    // and are passed over.
    const ZIMPCurve* pcurve = point ? point->GetEdgeCurve()->GetPCurve(iSurface) : nullptr;
    if (pcurve) return pcurve->EvalSurParam(point->GetParam(pcurve));
  }
  return std::nullopt;
}

// The order matters: a point on the surface itself, then the edges that bound the face, then any
// edge of the vertex, then its cuttings, and last its points on other curves.
Place LocateAnyhow(const ZIMVertex* iVertex, const ZIMFace* iFace) {
  const ZIMSurface* surface = iFace->GetSurface();
  const ZIMMacroPoint* points = iVertex->GetMacroPoint();
  if (const ZIMPointOnSurface* point = points ? points->GetPointOnSurface(surface) : nullptr) {
    // On a closed surface that point may be the one of the face across the seam, a period away.
    const bool isPeriodic = surface->GetPeriodU() > 0 || surface->GetPeriodV() > 0;
    // With a period of 10, a point at u = 0 and a border p-curve that reaches the vertex at u =
    // 10, the answer is 10. Without a place on the border, the point's own 0 stands.
    return (isPeriodic ? LocateOnBorder(iVertex, iFace) : std::nullopt).value_or(point->GetParam());
  }
  if (const Place place = LocateOnBorder(iVertex, iFace)) return place;
  for (const ZIMEdge* edge : iVertex->GetAllEdges()) {
    if (const Place place = LocateThroughEdge(iVertex, edge, iFace)) return place;
  }
  if (const Place place = LocateByRecords(iVertex, iFace)) return place;
  return points ? LocateByPoints(points, surface) : std::nullopt;
}

// The direction is used as the normal of a face and as the tangent of an edge. False when it
// cannot be evaluated at the vertex.
bool EvalDirection(const ZIMVertex* iVertex, const ZIMCell* iOn, ZIMMathVector& oDirection) {
  return EvalOnCell(nullptr, iVertex, iOn, iOn, kCellDirection, nullptr, &oDirection);
}

}  // namespace

// Upwards

void TopologicalBasic::GetBnddFaces(const ZIMEdge* iEdge, const ZIMBody* iBody, ZIMListPtrZIMFace& oFaces) {
  if (!iEdge) return;
  // An edge mostly bounds two faces.
  if (oFaces.IsEmpty()) oFaces.Reserve(2);
  // A face that uses the edge twice is visited twice but listed once. The cast rests on an edge
  // having faces alone as users.
  VisitUsers(iEdge, iBody, [&](const Entry& user) { oFaces.AppendIfAbsent(static_cast<ZIMFace*>(user.cell)); });
}

void TopologicalBasic::GetBnddFacesInShell(const ZIMEdge* iEdge, const ZIMDomain* iShell, ZIMListPtrZIMFace& oFaces) {
  if (!iEdge || !iShell) return;
  if (oFaces.IsEmpty()) oFaces.Reserve(2);
  // The edge's users in the order in which GetBnddFaces visits them.
  for (const ZIMCellUse* use : iEdge->GetUses()) {
    for (ZIMCell* face : use->domain->GetBoundedCells()) {
      if (iShell->Owns(face)) oFaces.AppendIfAbsent(static_cast<ZIMFace*>(face));
    }
  }
}

void TopologicalBasic::GetBnddCells(const ZIMCell* iCell, const ZIMBody* iBody, ZIMListPtrZIMCell& oCells) {
  if (!iCell) return;
  // Set even when the user is already in oCells: otherwise a caller's list that held all the users
  // would send a used cell on to its carriers.
  bool isUsed = false;
  VisitUsers(iCell, iBody, [&](const Entry& user) {
    isUsed = true;
    oCells.AppendIfAbsent(user.cell);
  });
  if (!isUsed && !iCell->IsInBody(iBody) && !iCell->IsFreeIn(iBody)) iCell->GetCarriers(iBody, oCells);
}

namespace {

/// The cells that a frozen cell of a live frozen body bounds there, as GetAllBnddCell lists them. A frozen body holds
/// frozen domains alone, whose cells keep their links, so a frozen cell of it bounds the same cells of it until a
/// frozen edit takes a domain out of it, or revives it with its cells, whose users then come in the order of the
/// revival.
struct KeptBoundedCells {
  // Cell and body together are the key, as one cell can bound different cells in different bodies.
  const ZIMCell* cell;
  const ZIMBody* body;
  ZIMListPtrZIMCell bounded;
};
using KeptBounded = ZIMFrozenAnswers<KeptBoundedCells, 256>;

// Lists all direct users before it climbs from any of them, so a vertex gets its edges ahead of
// the faces. At the corner of a box, three edges come first; they then lead to six visits of
// faces, of which three are appended. Faces end the climb.
void GatherBounded(const ZIMCell* iCell, const ZIMBody* iBody, ZIMListPtrZIMCell& oCells) {
  if (iCell->GetDimension() >= kFaceDimension) return;
  const std::vector<Entry> users = iCell->GetUsers(iBody);
  for (const Entry& user : users) oCells.AppendIfAbsent(user.cell);
  for (const Entry& user : users) GatherBounded(user.cell, iBody, oCells);
}

/// What the frozen cell bounds in the live frozen body, kept or listed now.
const ZIMListPtrZIMCell& FindBounded(const ZIMCell* iCell, const ZIMBody* iBody, ZIMListPtrZIMCell& ioListed) {
  KeptBounded& kept = iBody->GetFactory()->GetState<KeptBounded>();
  for (const KeptBoundedCells& found : kept.GetHolding(iBody, false)) {
    // The reference leads into the kept list itself, which the caller copies from at once.
    if (found.cell == iCell && found.body == iBody) return found.bounded;
  }
  // A cell outside the body would have its users created by the body read, which no frozen edit tells of.
  if (!iCell->IsInBody(iBody)) {
    GatherBounded(iCell, iBody, ioListed);
    // The list belongs to the caller, so the reference stays good after the return although
    // nothing was kept.
    return ioListed;
  }
  // Gathered before it is kept, so that a gathering cut short by a lack of memory leaves no part of a list kept.
  const KeptBounded::Start start = KeptBounded::Begin(iBody);
  ZIMListPtrZIMCell bounded;
  GatherBounded(iCell, iBody, bounded);
  return kept.Keep(start, {iCell, iBody, std::move(bounded)}).bounded;
}

}  // namespace

void TopologicalBasic::GetAllBnddCell(const ZIMCell* iCell, const ZIMBody* iBody, ZIMListPtrZIMCell& oCells) {
  if (!iCell || iCell->GetDimension() >= kFaceDimension) return;
  // A modifiable cell or body can change between two calls without a frozen edit, so its answer is
  // walked anew each time.
  if (!iBody || iBody->IsModifiable() || iBody->IsRemoved() || iCell->IsModifiable() || iCell->IsRemoved())
    return GatherBounded(iCell, iBody, oCells);
  ZIMListPtrZIMCell listed;
  const ZIMListPtrZIMCell& bounded = FindBounded(iCell, iBody, listed);
  // The cells come after those given, in the order of the walk, each once.
  oCells.IsEmpty() ? oCells.Append(bounded) : oCells.AppendMissing(bounded);
}

void TopologicalBasic::GetBoundedCellsOnSide(const ZIMCell* iCell, short iSide, const ZIMBody* iBody,
                                             ZIMListPtrZIMCell& oCells) {
  if (!iCell) return;
  for (const Entry& user : iCell->GetUsers(iBody)) {
    // Opposite sides differ in sign: for a vertex and side -1, the users with side 1 are taken,
    // which are the edges that start there.
    if (user.side == -iSide) oCells.AppendIfAbsent(user.cell);
  }
  const ZIMVertex* vertex = ZIMCast<ZIMVertex>(iCell);
  // Free edges are found through their end vertices, so any other cell, or a side that is neither
  // end, is finished here.
  if (!vertex || (iSide != kSideStart && iSide != kSideEnd)) return;
  for (ZIMEdge* edge : vertex->GetAllEdges()) {
    const bool isOnThatSide = edge->GetVertex(static_cast<short>(-iSide)) == vertex;
    if (isOnThatSide && edge->GetCurve() && !edge->IsRetired() && edge->IsFreeIn(iBody)) oCells.AppendIfAbsent(edge);
  }
}

// Climbs through the users until the cell has the dimension asked for, then takes the first domain
// of the body among its uses. A loop is only held back as a fallback, and is returned when the
// whole search meets no other kind.
ZIMDomain* TopologicalBasic::GetDomain(const ZIMCell* iCell, const ZIMBody* iBody, int iDimension) {
  if (!iCell || iCell->GetDimension() > iDimension) return nullptr;
  ZIMDomain* loop = nullptr;
  // Tells whether the search can stop. The first loop met is remembered; a null domain changes
  // nothing.
  const auto isFinal = [&](ZIMDomain* domain) {
    if (domain && !domain->IsATypeOf(kLoopType)) return true;
    if (!loop) loop = domain;
    return false;
  };
  if (iCell->GetDimension() == iDimension) {
    for (const ZIMCellUse* use : iCell->GetUses()) {
      if (use->domain->IsInBody(iBody) && isFinal(use->domain)) return use->domain;
    }
    return loop;
  }
  for (const Entry& user : iCell->GetUsers(iBody)) {
    // The inner call may answer with its own fallback loop, which isFinal holds back again. So
    // when the first edge of a vertex is only in a loop and the second is in a wire, the wire is
    // returned.
    ZIMDomain* domain = GetDomain(user.cell, iBody, iDimension);
    if (isFinal(domain)) return domain;
  }
  return loop;
}

// Within a face, and between cells

ZIMLoop* TopologicalBasic::GetDomainOfBorderCell(const ZIMCell* iCell, const ZIMFace* iFace) {
  if (const ZIMEdge* edge = ZIMCast<ZIMEdge>(iCell)) {
    const ZIMCellUse* use = edge->GetUseOnFace(iFace);
    return use ? static_cast<ZIMLoop*>(use->domain) : nullptr;
  }
  if (const ZIMVertex* vertex = ZIMCast<ZIMVertex>(iCell)) {
    // A vertex is in a loop through its edges alone. Where two loops of the face touch at it, the
    // first edge found on the face decides between them.
    for (const ZIMEdge* edge : vertex->GetAllEdges()) {
      if (ZIMLoop* loop = GetDomainOfBorderCell(edge, iFace)) return loop;
    }
  }
  return nullptr;
}

bool TopologicalBasic::IsOnBorder(const ZIMCell* iCell, const ZIMCell* iBounded) {
  return iCell && iCell->IsOnBoundaryOf(iBounded);
}

void TopologicalBasic::GetCommonBorderCells(const ZIMCell* iCell1, const ZIMCell* iCell2, int iDepth,
                                            ZIMListPtrZIMCell& oCells) {
  if (!iCell1 || !iCell2) return;
  // Levels count down from the lower dimension. Two faces give 2, so level 1 asks for edges and
  // level 2 for vertices; a face and an edge give 1, so level 1 asks for vertices already.
  const int dimension = std::min(iCell1->GetDimension(), iCell2->GetDimension());
  // Kept apart from oCells, so that cells the caller's list held before do not cause a new one to
  // be dropped as part of them.
  ZIMListPtrZIMCell found;
  for (int level = 1; level <= std::min(iDepth, dimension); ++level) {
    ZIMListPtrZIMCell cells;
    iCell1->GetCommonBoundary(iCell2, dimension - level, cells);
    // A cell that bounds a shared cell of higher dimension is part of that one, not a border of its own.
    cells.RemoveIf([&](const ZIMCell* iCell) {
      return std::ranges::any_of(found, [&](const ZIMCell* iShared) { return iCell->IsOnBoundaryOf(iShared); });
    });
    found.AppendMissing(cells);
  }
  oCells.AppendMissing(found);
}

short TopologicalBasic::GetGoodOrientation(const ZIMFace* iFace1, const ZIMFace* iFace2, const ZIMEdge* iEdge) {
  if (!iFace1 || !iFace2) return 0;
  if (!iEdge) {
    ZIMListPtrZIMCell common;
    iFace1->GetCommonBoundary(iFace2, kEdgeDimension, common);
    if (common.IsEmpty()) return 0;
    iEdge = static_cast<const ZIMEdge*>(common.First());
  }
  const ZIMCellUse* use1 = iEdge->GetUseOnFace(iFace1);
  // The opposite orientation is asked for because a seam has two uses on one face, which must be
  // told apart. The use found is compared again below.
  const ZIMCellUse* use2 = use1 ? iEdge->GetUseOnFace(iFace2, static_cast<short>(-use1->orientation)) : nullptr;
  if (!use2) return 0;
  // Uses of 1 and -1 run the edge in opposite ways, which means that the normals agree: 1. Uses of
  // 1 and 1 give -1. A face agrees with itself in any case.
  return iFace1 == iFace2 || use1->orientation != use2->orientation ? 1 : -1;
}

// Geometry of one cell on another

ZIMPointOnEdgeCurve* TopologicalBasic::GetGeometryOn(const ZIMVertex* iVertex, const ZIMEdge* iEdge) {
  return iVertex ? iVertex->GetPointOnEdge(iEdge) : nullptr;
}

ZIMEdgeCurve* TopologicalBasic::GetGeometryOn(const ZIMVertex* iVertex, const ZIMEdge* iEdge, ZIMCrvParam& oParam) {
  return GetParamOnEdge(iVertex, iEdge, oParam);
}

ZIMPCurve* TopologicalBasic::GetGeometryOn(const ZIMSoftwareConfiguration*, const ZIMEdge* iEdge, const ZIMFace* iFace,
                                           short* oOrientation) {
  // No side is named, so on a seam, with its two p-curves on one face, the choice is left to
  // GetPCurve.
  return iEdge ? iEdge->GetPCurve(iFace, kSideUnknown, oOrientation) : nullptr;
}

ZIMPCurve* TopologicalBasic::GetGeometryOn(const ZIMSoftwareConfiguration*, const ZIMVertex* iVertex,
                                           const ZIMEdge* iEdge, const ZIMFace* iFace, ZIMCrvParam& oParam) {
  if (!iVertex || !iEdge) return nullptr;
  // A cutting that records the vertex on this edge and face names the side, which selects the
  // p-curve on a seam.
  const ZIMCutting* record = ZIMTopCutting::Find(iVertex, iEdge, iFace);
  ZIMPCurve* pcurve = iEdge->GetPCurve(iFace, record ? record->GetSide() : kSideUnknown);
  if (!pcurve) return nullptr;
  const std::optional<ZIMCrvParam> param = iEdge->GetParamOfPoint(iVertex->GetPointOnEdge(iEdge), pcurve);
  if (!param) return nullptr;
  oParam = *param;
  return pcurve;
}

bool TopologicalBasic::GetGeometryOn(const ZIMSoftwareConfiguration*, const ZIMFace* iFace, const ZIMCell* iThrough,
                                     const ZIMVertex* iVertex, ZIMSurParam& oParam) {
  if (!iVertex || !iFace || !iFace->GetSurface()) return false;
  const ZIMEdge* edge = ZIMCast<ZIMEdge>(iThrough);
  // An edge given as the way through is binding: when it yields no place, no other edge is tried.
  Place place = edge ? LocateThroughEdge(iVertex, edge, iFace) : LocateAnyhow(iVertex, iFace);
  // A vertex given as iThrough stands in only when iVertex has no place of its own; the answer is
  // then the place of that other vertex.
  if (const ZIMVertex* link = ZIMCast<ZIMVertex>(iThrough); !place && link) place = LocateAnyhow(link, iFace);
  if (place) oParam = *place;
  return place.has_value();
}

// Continuity at a vertex

short TopologicalBasic::CheckNormalContinuity(const ZIMSoftwareConfiguration*, const ZIMFace* iFace1,
                                              const ZIMFace* iFace2, const ZIMVertex* iVertex, short& oOrientation) {
  ZIMMathVector normal1, normal2;
  if (!EvalDirection(iVertex, iFace1, normal1) || !EvalDirection(iVertex, iFace2, normal2)) return kUnknownSharpness;
  // Set for a sharp answer too. Normals (0, 0, 1) and (0, 0, -1) have the product -1 and give -1;
  // perpendicular ones give 1.
  oOrientation = Dot(normal1, normal2) < 0 ? -1 : 1;
  return normal1.IsParallel(normal2, ZIMHalfDegree) ? kSmooth : kSharp;
}

short TopologicalBasic::CheckTangencyContinuity(const ZIMSoftwareConfiguration*, const ZIMFace* iFace,
                                                const ZIMEdge* iEdge, const ZIMBody*, const ZIMVertex* iVertex) {
  ZIMMathVector normal, tangent;
  if (!EvalDirection(iVertex, iFace, normal) || !EvalDirection(iVertex, iEdge, tangent)) return kUnknownSharpness;
  // A tangent in the face's plane is perpendicular to the normal. For unit vectors the product is
  // the sine of the lean out of that plane: 1 degree gives about 0.0175, above the 0.0087 of half
  // a degree, and so is sharp.
  return std::abs(Dot(normal, tangent)) <= std::sin(ZIMHalfDegree) ? kSmooth : kSharp;
}

bool TopologicalBasic::CheckTangencyContinuity(const ZIMEdge* iEdge1, const ZIMEdge* iEdge2, const ZIMVertex* iVertex,
                                               double& oAngle) {
  // A sharp turn and one that cannot be evaluated both answer false.
  return iVertex && iVertex->EvalSharpness(iEdge1, iEdge2, &oAngle) == kSmooth;
}
