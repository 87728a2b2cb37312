/*
 * Finds where vertices, edges and faces lie in space and measures the distances between those
 * places. EvalOnCell turns a vertex, seen through one cell, into a place on another and passes it
 * to EvalOnFace or EvalOnEdge. ComputeGap does this for two vertices and compares the points,
 * while ComputeGapOnVertex compares the places that one vertex has on its own edges or in its
 * macro point. ComputeGap looks up its first point in a short list held as state in the vertex's
 * factory, which is dropped once the topology clock or the shape edits have moved. The closing
 * functions test edges for their order and faces for being thin or having short edges.
 */
#include "topology/cell_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMSurface.h"
#include "geometry/shape_edits.h"
#include "math/ZIMTolerance.h"
#include "math/quadrature.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/bad_topology.h"
#include "topology/topology_clock.h"

namespace {

using Entry = ZIMCellIterator::Entry;

double GetResolution(const ZIMCell* iCell) { return ZIMGetTolerance(iCell->GetFactory()).GetResolution(); }

/// The vertex's parameter on the edge: its own, else the one that the other cell gives it.
std::optional<ZIMCrvParam> LocateOnEdge(const ZIMVertex* iVertex, const ZIMCell* iThrough, const ZIMEdge* iEdge) {
  if (const auto own = iEdge->GetParamOfPoint(iVertex->GetPointOnEdge(iEdge))) return own;
  if (const ZIMVertex* link = ZIMCast<ZIMVertex>(iThrough)) return iEdge->GetParamOfPoint(link->GetPointOnEdge(iEdge));
  // Neither cell gave an answer as a vertex, so the point that the vertex has on the other edge is
  // tried; it counts when iEdge can give it a parameter.
  return iEdge->GetParamOfPoint(iVertex->GetPointOnEdge(ZIMCast<ZIMEdge>(iThrough)));
}

/// The places of a vertex, of which there are mostly a few.
using Positions = ZIMInlineVector<ZIMMathPoint, 8>;

// Without a macro point the list is empty, which the measures below turn into a distance of 0, not
// into a failure.
Positions GetMacroPositions(const ZIMVertex* iVertex) {
  Positions positions;
  if (!iVertex->GetMacroPoint()) return positions;
  for (const ZIMPoint* point : iVertex->GetMacroPoint()->ViewPoints()) positions.push_back(point->GetMathPoint());
  return positions;
}

/// Where each edge of the vertex ends: on each of its faces, or on its own curve when it has none.
Positions GetEdgeEnds(const ZIMVertex* iVertex, const ZIMBody* iBody, const ZIMDomain* iShell) {
  Positions positions;
  for (const Entry& end : iVertex->GetUsers(iBody)) {
    const ZIMEdge* edge = static_cast<const ZIMEdge*>(end.cell);
    const ZIMPointOnEdgeCurve* point = edge->GetPoint(end.side);
    if (!point) continue;
    const std::vector<Entry> faces = edge->GetUsers(iBody);
    // An edge without faces has no p-curve to be placed on, so its curve stands in. With a shell
    // given it adds nothing, since it lies on no face of that shell.
    if (faces.empty() && !iShell) positions.push_back(point->GetMathPoint());
    for (const Entry& face : faces) {
      if (iShell && !iShell->Contains(face.cell)) continue;
      // The side picks the p-curve, so an edge that a face uses on both sides adds a place for
      // each use. A use whose p-curve or parameter is missing is passed over and does not fail the
      // query.
      const ZIMPCurve* pcurve = edge->GetPCurve(static_cast<const ZIMFace*>(face.cell), face.side);
      const std::optional<ZIMCrvParam> param = pcurve ? edge->GetParamOfPoint(point, pcurve) : std::nullopt;
      if (param) positions.push_back(pcurve->EvalPoint(*param));
    }
  }
  return positions;
}

Positions GetPositions(const ZIMVertex* iVertex, const ZIMBody* iBody, const ZIMDomain* iShell) {
  if (!iVertex) return {};
  // A null body, or one that the vertex is not in, leads to the macro point, and iShell then has
  // no effect.
  return iBody && iVertex->IsInBody(iBody) ? GetEdgeEnds(iVertex, iBody, iShell) : GetMacroPositions(iVertex);
}

double GetFarthest(const ZIMMathPoint& iFrom, std::span<const ZIMMathPoint> iPoints) {
  double distance = 0;
  for (const ZIMMathPoint& point : iPoints) distance = std::max(distance, iFrom.DistanceTo(point));
  return distance;
}

// Gives 0 for no point or a single one. Each pair is measured twice, which is cheap for the few
// places of a vertex.
double GetDiameter(std::span<const ZIMMathPoint> iPoints) {
  double diameter = 0;
  for (const ZIMMathPoint& point : iPoints) diameter = std::max(diameter, GetFarthest(point, iPoints));
  return diameter;
}

// An edge answers with its tolerance. A vertex answers with the larger of two spreads, that of its
// edge ends, taken without a body or shell, and that of its macro point's members. Other cells
// have no gap of their own.
double GetCellGap(const ZIMCell* iCell) {
  if (const ZIMEdge* edge = ZIMCast<ZIMEdge>(iCell)) return edge->GetTolerance();
  const ZIMVertex* vertex = ZIMCast<ZIMVertex>(iCell);
  if (!vertex) return 0;
  return std::max(GetDiameter(GetEdgeEnds(vertex, nullptr, nullptr)), GetDiameter(GetMacroPositions(vertex)));
}

/// The length of the straight path in (u, v), when the two places are about a period apart.
std::optional<double> MeasureWayRound(const ZIMSurface* iSurface, const ZIMSurParam& iFrom, const ZIMSurParam& iTo) {
  constexpr double kLeastShareOfPeriod = 0.9;
  // With a period of 10, a step of 9.5 or -9.5 goes round and one of 8 does not. The test for a
  // positive period keeps out directions that do not repeat, where any step would pass.
  const auto goesRound = [](double step, double period) {
    return period > 0 && std::abs(step) > kLeastShareOfPeriod * period;
  };
  const ZIMMathVector2D step = iTo - iFrom;
  const ZIMSurLimits limits = iSurface->GetLimits();
  // On a closed direction the period is the width of the surface's limits; otherwise it is the
  // period that the surface itself reports.
  const double periodU = iSurface->IsClosedInU() ? limits.GetSizeU() : iSurface->GetPeriodU();
  const double periodV = iSurface->IsClosedInV() ? limits.GetSizeV() : iSurface->GetPeriodV();
  if (!goesRound(step.GetX(), periodU) && !goesRound(step.GetY(), periodV)) return std::nullopt;

  // By the chain rule this is the speed in space of a point that crosses the straight (u, v) step
  // as ratio goes from 0 to 1, so its integral is the length of the path on the surface.
  const auto speed = [&](double ratio) {
    const ZIMSurEvalLocal local = iSurface->Eval(iFrom + step * ratio, 1);
    return (local.GetDerivU() * step.GetX() + local.GetDerivV() * step.GetY()).Norm();
  };
  return IntegrateAdaptive(speed, 0, 1);
}

double GetDistance(const ZIMMathPoint& iPoint, const ZIMEdge* iEdge) {
  // The foot is sought within the edge's limits, so a point past an end is measured to the edge
  // and not to the rest of its curve.
  return iEdge->EvalPoint(iEdge->GetCurve()->FindNearestParam(iPoint, iEdge->GetLimits())).DistanceTo(iPoint);
}

/// Whether a disc of that diameter, touching the edge at that parameter from inside the face, clears the borders.
bool HasRoomAt(const ZIMFace* iFace, const ZIMEdge* iEdge, const ZIMCrvParam& iParam, double iDiameter,
               const ZIMListPtrZIMEdge& iBorders) {
  // A share of the radius. For a diameter of 2 the contact must be more than 0.02 from each other
  // border, and the centre at least 0.99 from every border.
  constexpr double kSlack = 0.01;
  const ZIMPCurve* pcurve = iEdge->GetPCurve(iFace);
  const ZIMEdgeCurve* curve = iEdge->GetCurve();
  ZIMMathVector tangent, normal;
  // The p-curve has its own parameter, hence the conversion before the normal is taken. A spot
  // with no p-curve, tangent or normal counts as having no room, and so cannot stop
  // IsFaceCanBeDegenerated from answering true.
  if (!pcurve || !iEdge->EvalTangent(iParam, tangent) ||
      !iFace->EvalNormal(pcurve->EvalSurParam(curve->GetEquivalentParam(iParam, curve, pcurve)), normal)) {
    return false;
  }
  const double radius = iDiameter / 2;
  const ZIMMathPoint contact = iEdge->EvalPoint(iParam);
  // The cross product lies in the face's tangent plane at right angles to the edge, and the edge's
  // side on the face turns it inwards.
  const ZIMMathPoint center = contact + Cross(normal, tangent) * (iEdge->GetSideOnFace(iFace) * radius);
  return std::ranges::all_of(iBorders, [&](const ZIMEdge* border) {
    // Where the face has no width at all, the disc lies outside it and is clear of everything.
    if (border != iEdge && GetDistance(contact, border) <= 2 * kSlack * radius) return false;
    // The touched edge is tested here too, though not above, where the contact is on it by
    // construction. An edge that bends back on itself can thus take the room away.
    return GetDistance(center, border) >= (1 - kSlack) * radius;
  });
}

}  // namespace

ZIMEdgeCurve* GetParamOnEdge(const ZIMVertex* iVertex, const ZIMEdge* iEdge, ZIMCrvParam& oParam) {
  if (!iVertex || !iEdge) return nullptr;
  const std::optional<ZIMCrvParam> param = iEdge->GetParamOfPoint(iVertex->GetPointOnEdge(iEdge));
  if (!param) return nullptr;
  oParam = *param;
  return iEdge->GetCurve();
}

bool GetLimits(const ZIMEdge* iEdge, ZIMCrvLimits& oLimits, const ZIMCurve* iCurve) {
  if (!iEdge) return false;
  const std::optional<ZIMCrvParam> start = iEdge->GetParamOfPoint(iEdge->GetPoint(kSideStart), iCurve);
  const std::optional<ZIMCrvParam> end = iEdge->GetParamOfPoint(iEdge->GetPoint(kSideEnd), iCurve);
  if (!start || !end) return false;
  oLimits.SetExtremities(*start, *end);
  return true;
}

// Evaluation

bool EvalOnFace(const ZIMFace* iFace, const ZIMSurParam& iParam, int iMask, ZIMMathPoint* oPoint,
                ZIMMathVector* oNormal, ZIMMathVector* oDu, ZIMMathVector* oDv) {
  if (!iFace || !iFace->GetSurface()) return false;
  // The normal is the one step here that can fail, so it comes before the other outputs are
  // written; a false answer then leaves them alone.
  if ((iMask & kCellDirection) && oNormal && !iFace->EvalNormal(iParam, *oNormal)) return false;
  const bool wantsPoint = (iMask & kCellPoint) && oPoint;
  // The mask governs the point and the normal alone. A derivative is written whenever its pointer
  // is given.
  if (!wantsPoint && !oDu && !oDv) return true;
  // The surface gives its point alone by the same operations as its evaluation.
  if (!oDu && !oDv) {
    *oPoint = iFace->GetSurface()->EvalPoint(iParam);
    return true;
  }
  const ZIMSurEvalLocal local = iFace->GetSurface()->Eval(iParam, oDu || oDv ? 1 : 0);
  if (wantsPoint) *oPoint = local.GetPoint();
  if (oDu) *oDu = local.GetDerivU();
  if (oDv) *oDv = local.GetDerivV();
  return true;
}

bool EvalOnEdge(const ZIMEdge* iEdge, const ZIMCrvParam& iParam, int iMask, ZIMMathPoint* oPoint,
                ZIMMathVector* oTangent) {
  if (!iEdge || !iEdge->GetCurve()) return false;
  if ((iMask & kCellDirection) && oTangent && !iEdge->EvalTangent(iParam, *oTangent)) return false;
  if ((iMask & kCellPoint) && oPoint) *oPoint = iEdge->EvalPoint(iParam);
  return true;
}

bool EvalOnEdge(const ZIMEdge* iEdge, const ZIMVertex* iVertex, int iMask, ZIMMathPoint* oPoint,
                ZIMMathVector* oTangent) {
  ZIMCrvParam param;
  return GetParamOnEdge(iVertex, iEdge, param) && EvalOnEdge(iEdge, param, iMask, oPoint, oTangent);
}

bool EvalLeavingTangent(const ZIMEdge* iEdge, const ZIMVertex* iVertex, ZIMMathVector& oTangent) {
  ZIMCrvParam param;
  if (!TopologicalBasic::GetGeometryOn(iVertex, iEdge, param) || !iEdge->EvalTangent(param, oTangent)) return false;
  // EvalTangent runs from start to end, so it is turned round at the end vertex. On a closed edge,
  // whose one vertex is also its start, the answer is the direction leaving the start.
  if (iEdge->GetStartVertex() != iVertex) oTangent = -oTangent;
  return true;
}

bool EvalOnCell(const ZIMSoftwareConfiguration* iConfig, const ZIMVertex* iVertex, const ZIMCell* iThrough,
                const ZIMCell* iOn, int iMask, ZIMMathPoint* oPoint, ZIMMathVector* oDirection) {
  if (!iVertex) return false;
  if (const ZIMFace* face = ZIMCast<ZIMFace>(iOn)) {
    ZIMSurParam place;
    return TopologicalBasic::GetGeometryOn(iConfig, face, iThrough, iVertex, place) &&
           EvalOnFace(face, place, iMask, oPoint, oDirection);
  }
  if (const ZIMEdge* edge = ZIMCast<ZIMEdge>(iOn)) {
    const std::optional<ZIMCrvParam> param = LocateOnEdge(iVertex, iThrough, edge);
    return param && EvalOnEdge(edge, *param, iMask, oPoint, oDirection);
  }
  const ZIMVertex* vertex = ZIMCast<ZIMVertex>(iOn);
  const ZIMMacroPoint* points = vertex ? vertex->GetMacroPoint() : nullptr;
  // For a vertex the answer is the point of its own macro point, and iThrough plays no part. The
  // call succeeds even when a direction was asked for, and oDirection is then left unwritten.
  if (!points || points->GetNbPoints() == 0) return false;
  if ((iMask & kCellPoint) && oPoint) *oPoint = points->GetMathPoint();
  return true;
}

// Gaps

namespace {

/// The point of `EvalOnCell`; on a face, also the place in the face's (u, v) that it was evaluated at.
bool EvalPointOnCell(const ZIMSoftwareConfiguration* iConfig, const ZIMVertex* iVertex, const ZIMCell* iThrough,
                     const ZIMCell* iOn, ZIMMathPoint& oPoint, ZIMSurParam& oPlace) {
  const ZIMFace* face = ZIMCast<ZIMFace>(iOn);
  // On this path oPlace is not written, so callers may read it only when iOn is a face.
  if (!iVertex || !face) return EvalOnCell(iConfig, iVertex, iThrough, iOn, kCellPoint, &oPoint, nullptr);
  return TopologicalBasic::GetGeometryOn(iConfig, face, iThrough, iVertex, oPlace) &&
         EvalOnFace(face, oPlace, kCellPoint, &oPoint, nullptr);
}

/// The points of the gaps last measured in a factory, with the places they were evaluated at. The continuity of one
/// section with each section of another measures from the same ends again and again. A point reads the vertex, its
/// points and records, the cells it is evaluated on and through, and their geometry: the points hold while neither the
/// topology (the topology clock, which also moves with every change of a record) nor the geometry (the factory's
/// in-place edits, which a macro point's new member moves too) has changed.
struct KeptGapPoints : ZIMFactoryState {
  // The first four members are the key, compared by address, and the last two are the answer.
  struct Entry {
    const ZIMSoftwareConfiguration* config = nullptr;
    const ZIMVertex* vertex = nullptr;
    const ZIMCell* through = nullptr;
    const ZIMCell* on = nullptr;
    ZIMMathPoint point;
    ZIMSurParam place;
  };
  static constexpr std::size_t kCapacity = 4;

  // One pair of stamps covers all entries, so entries from different states must never be held
  // together.
  std::uint64_t topology = 0;
  std::uint64_t shapes = 0;
  std::array<Entry, kCapacity> entries{};
  std::size_t size = 0;
  std::size_t next = 0;

  /// The cells they name may be freed.
  void OnCollect(const ZIMGeoFactory&) override { size = 0; }
};

/// EvalPointOnCell, kept in the factory of iVertex while nothing has changed.
bool EvalGapPoint(const ZIMSoftwareConfiguration* iConfig, const ZIMVertex* iVertex, const ZIMCell* iThrough,
                  const ZIMCell* iOn, ZIMMathPoint& oPoint, ZIMSurParam& oPlace) {
  ZIMGeoFactory* factory = iVertex ? iVertex->GetFactory() : nullptr;
  if (!factory) return EvalPointOnCell(iConfig, iVertex, iThrough, iOn, oPoint, oPlace);
  KeptGapPoints& kept = factory->GetState<KeptGapPoints>();
  // Both stamps are read before the evaluation, so that they can be compared again after it.
  const std::uint64_t topology = ZIMTopologyClock();
  const std::uint64_t shapes = ZIMShapeEdits::Now(iVertex).time;
  // Setting the size to 0 is enough to forget the entries, since the search stops at the size.
  if (kept.topology != topology || kept.shapes != shapes) kept.size = 0;
  for (std::size_t index = 0; index < kept.size; ++index) {
    const KeptGapPoints::Entry& entry = kept.entries[index];
    if (entry.vertex == iVertex && entry.through == iThrough && entry.on == iOn && entry.config == iConfig) {
      oPoint = entry.point;
      oPlace = entry.place;
      return true;
    }
  }
  // A failure is not kept, so the same question is evaluated afresh next time.
  if (!EvalPointOnCell(iConfig, iVertex, iThrough, iOn, oPoint, oPlace)) return false;
  // An evaluation that changed something itself is not kept.
  if (ZIMTopologyClock() != topology || ZIMShapeEdits::Now(iVertex).time != shapes) return true;
  // The stamps are set when the first entry goes into an empty list; entries that are already
  // there have passed the comparison above with the same values.
  if (kept.size == 0) {
    kept.topology = topology;
    kept.shapes = shapes;
    kept.next = 0;
  }
  kept.entries[kept.next] = {iConfig, iVertex, iThrough, iOn, oPoint, oPlace};
  // The slots are filled in a ring. A fifth point overwrites slot 0, the oldest, which leaves next
  // at 1 and the size at 4.
  kept.next = (kept.next + 1) % KeptGapPoints::kCapacity;
  kept.size = std::min(kept.size + 1, KeptGapPoints::kCapacity);
  return true;
}

}  // namespace

bool ComputeGap(const ZIMSoftwareConfiguration* iConfig, const ZIMVertex* iVertex1, const ZIMCell* iThrough1,
                const ZIMCell* iOn1, const ZIMVertex* iVertex2, const ZIMCell* iThrough2, const ZIMCell* iOn2,
                double& oGap, double& oCellGap, bool* oAcrossSeam, double* oSeamGap) {
  ZIMMathPoint point1, point2;
  ZIMSurParam place1, place2;
  if (!EvalGapPoint(iConfig, iVertex1, iThrough1, iOn1, point1, place1) ||
      !EvalPointOnCell(iConfig, iVertex2, iThrough2, iOn2, point2, place2)) {
    ThrowBadTopology();
  }
  oCellGap = iThrough1 == iThrough2 ? GetCellGap(iThrough1) : 0;
  // The cell's gap is taken as one side of a right triangle: points 5 apart with a cell gap of 3
  // leave a gap of 4. A cell gap larger than the distance would make the root's argument negative,
  // so it is held at 0.
  oGap = std::sqrt(std::max(0.0, point1.SquareDistanceTo(point2) - oCellGap * oCellGap));

  // The way round is measured between the places at which the points were evaluated.
  std::optional<double> wayRound;
  // Places can be compared only in the (u, v) of one shared surface. The test for two faces also
  // keeps places that were never set from being read.
  const ZIMFace *face1 = ZIMCast<ZIMFace>(iOn1), *face2 = ZIMCast<ZIMFace>(iOn2);
  if ((oAcrossSeam || oSeamGap) && face1 && face2 && face1->GetSurface() == face2->GetSurface())
    wayRound = MeasureWayRound(face1->GetSurface(), place1, place2);
  if (oAcrossSeam) *oAcrossSeam = wayRound.has_value();
  if (oSeamGap) *oSeamGap = wayRound.value_or(0);
  return oGap <= GetResolution(iVertex1);
}

void ComputeGapOnVertex(const ZIMSoftwareConfiguration*, const ZIMVertex* iVertex, const ZIMBody* iBody, double& oGap,
                        const ZIMDomain* iShell) {
  oGap = GetDiameter(GetPositions(iVertex, iBody, iShell));
}

void ComputeGapOnVertex(const ZIMSoftwareConfiguration*, const ZIMVertex* iVertex, const ZIMMathPoint& iPoint,
                        const ZIMBody* iBody, double& oGap, const ZIMDomain* iShell) {
  // This is measured from the given point and not between the places: with two places 1 away on
  // opposite sides of it, the gap is 1, where the overload above gives 2.
  oGap = GetFarthest(iPoint, GetPositions(iVertex, iBody, iShell));
}

// Degenerate cells

void CheckEdgeIsValid(const ZIMEdge* iEdge, bool& oValid) {
  ZIMCrvParam start, end;
  // An edge from parameter 5 to 2 with orientation -1 gives 3 and is valid; with orientation 1 it
  // gives -3 and is not. Equal ends give 0 and fail as well.
  oValid = iEdge && iEdge->GetParams(start, end) && (end - start) * iEdge->GetOrientation() > 0;
}

// Tries discs as wide as the tolerance at seven spots along each border; a single one that fits
// proves the face wide enough and ends the search.
bool IsFaceCanBeDegenerated(const ZIMFace* iFace, double iTolerance, const ZIMBody*, const ZIMSoftwareConfiguration*) {
  constexpr int kNbStretches = 8;
  if (!iFace || !iFace->GetSurface() || iFace->IsInfinite()) return false;
  ZIMListPtrZIMEdge borders = iFace->GetEdges();
  // A seam has the face on both sides, so no side is the inside for a disc, and an edge of almost
  // no length gives no useful spot. Neither counts as a border for the other edges.
  borders.RemoveIf([&](const ZIMEdge* edge) {
    const bool isSeam = edge->GetSideOnFace(iFace) == kSideUnknown;
    return isSeam || edge->GetLength() <= ZIMGetTolerance(iFace->GetFactory()).GetLengthEpsilon();
  });
  // With no border left to touch, the size of the whole face decides.
  if (borders.IsEmpty()) return iFace->GetBoundingBox().GetDiagonal() < iTolerance;
  for (const ZIMEdge* edge : borders) {
    // The spots run from 1/8 to 7/8 of the edge. The ends are left out because a neighbouring
    // border meets the edge there, and the contact test would refuse any disc.
    for (int index = 1; index < kNbStretches; ++index) {
      const ZIMCrvParam param(static_cast<double>(index) / kNbStretches, edge->GetLimits());
      if (HasRoomAt(iFace, edge, param, iTolerance, borders)) return false;
    }
  }
  return true;
}

bool CheckFace(const ZIMBody*, const ZIMTopData&, const ZIMFace* iFace, ZIMListPtrZIMEdge& oEdges) {
  if (!iFace) return false;
  ZIMListPtrZIMEdge edges = iFace->GetEdges();
  // What remains in this local list are the short edges. The answer depends on it and not on
  // oEdges, so it is true even when the caller's list held them all before.
  edges.RemoveIf([&](const ZIMEdge* edge) { return edge->GetLength() >= GetResolution(iFace); });
  oEdges.AppendMissing(edges);
  return !edges.IsEmpty();
}
