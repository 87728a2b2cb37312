#include "topology/cell_surgery.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "geometry/ZIMCartesianPoint.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geoops/intersection/curve_contacts.h"
#include "math/ZIMTolerance.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMVertex.h"
#include "topology/bad_topology.h"

namespace {

/// A copy of an edge's records, to walk while they move: an edge hosts a few as a rule, which the copy holds inside it.
using RecordsCopy = ZIMInlineVector<ZIMCutting*, 8>;
/// Edges that a guest runs along, or pieces of an edge: a few.
using FewEdges = ZIMInlineVector<ZIMEdge*, 4>;

ZIMCrvLimits RequireLimits(const ZIMEdge* iEdge) {
  const ZIMCrvLimits limits = iEdge->GetLimits();
  if (limits.IsEmpty()) ThrowBadTopology();
  return limits;
}

ZIMCrvParam FootOnEdge(const ZIMMathPoint& iPoint, const ZIMEdge* iEdge) {
  return iEdge->GetCurve()->FindNearestParam(iPoint, RequireLimits(iEdge));
}

double DistanceToEdge(const ZIMMathPoint& iPoint, const ZIMEdge* iEdge) {
  return iPoint.DistanceTo(iEdge->EvalPoint(FootOnEdge(iPoint, iEdge)));
}

ZIMMathPoint MiddleOf(const ZIMEdge* iEdge) { return iEdge->EvalPoint(ZIMCrvParam(0.5, RequireLimits(iEdge))); }

double GetCommonTolerance(const ZIMEdge* iFirst, const ZIMEdge* iSecond) {
  return std::max({iFirst->GetFactory()->GetResolution(), iFirst->GetTolerance(), iSecond->GetTolerance()});
}

/// Those of the candidates that have a stretch in common with the edge; failing any, the nearest.
FewEdges SelectAlong(const ZIMEdge* iEdge, std::span<ZIMEdge* const> iCandidates) {
  if (iCandidates.size() <= 1) return {iCandidates.begin(), iCandidates.end()};
  FewEdges along;
  for (ZIMEdge* other : iCandidates) {
    const ZIMCurveContacts contacts = IntersectCurves(iEdge->GetCurve(), RequireLimits(iEdge), other->GetCurve(),
                                                      RequireLimits(other), GetCommonTolerance(iEdge, other));
    if (!contacts.overlaps.empty()) along.push_back(other);
  }
  if (!along.empty()) return along;
  const ZIMMathPoint middle = MiddleOf(iEdge);
  return {
      *std::ranges::min_element(iCandidates, {}, [&](const ZIMEdge* other) { return DistanceToEdge(middle, other); })};
}

/// A vertex that splits a guest running along an edge lies on that edge too.
void RecordJointOnHost(ZIMVertex* ioJoint, const ZIMCutting* iAlong) {
  auto* host = static_cast<ZIMEdge*>(iAlong->GetHost());
  ZIMCuttingData data{ioJoint, host, iAlong->GetContext(), iAlong->GetSide(), nullptr, 1, iAlong->IsActive()};
  for (const ZIMCell* cell :
       std::initializer_list<const ZIMCell*>{host, host->GetStartVertex(), host->GetEndVertex()}) {
    if (cell == ioJoint || ZIMTopCutting::Find(ioJoint, cell, data.context)) return;
  }
  const ZIMCrvParam foot = FootOnEdge(ioJoint->GetMathPoint(), host);
  if (ZIMVertex* end = FindEndAt(host, foot)) {
    data.host = end;
  } else {
    data.position = EnsurePointOnCurve(ioJoint, host->GetCurve(), foot);
  }
  ZIMTopCutting::Derive(iAlong, data);
}

void InheritGuestRecords(const ZIMEdge* iEdge, ZIMEdge* ioPiece) {
  for (const ZIMCutting* record : iEdge->GetGuestCuttings()) {
    // A guest may span several edges of one border, of which the piece then meets only some.
    FewEdges hosts;
    for (const ZIMCutting* other : iEdge->GetGuestCuttings()) {
      ZIMEdge* host = ZIMCast<ZIMEdge>(other->GetHost());
      if (host && other->GetContext() == record->GetContext()) hosts.push_back(host);
    }
    const bool isAlong = record->GetHost()->IsATypeOf(kEdgeType);
    if (isAlong && std::ranges::count(SelectAlong(ioPiece, hosts), record->GetHost()) == 0) continue;

    ZIMCuttingData data = record->GetData();
    data.guest = ioPiece;
    const ZIMCutting* inherited = ZIMTopCutting::Derive(record, data);
    if (!isAlong || !inherited) continue;
    for (const short side : {kSideStart, kSideEnd}) {
      ZIMVertex* end = ioPiece->GetVertex(side);
      if (end && end != iEdge->GetVertex(side)) RecordJointOnHost(end, inherited);
    }
  }
}

void PassHostedVertex(ZIMCutting* iRecord, std::span<ZIMEdge* const> iPieces) {
  const ZIMCrvParam param = GetParamOnHost(iRecord);
  ZIMEdge* piece = *std::ranges::min_element(iPieces, {}, [&](const ZIMEdge* candidate) {
    const ZIMCrvLimits limits = candidate->GetLimits();
    return std::max(limits.GetLow() - param, param - limits.GetHigh());
  });
  ZIMCuttingData data = iRecord->GetData();
  data.host = piece;
  if (ZIMVertex* end = FindEndAt(piece, param)) {
    data.host = end;
    data.position = nullptr;
  }
  ZIMTopCutting::Move(iRecord, data);
}

void PassHostedEdge(ZIMCutting* iRecord, std::span<ZIMEdge* const> iPieces) {
  for (ZIMEdge* piece : SelectAlong(static_cast<const ZIMEdge*>(iRecord->GetGuest()), iPieces)) {
    ZIMCuttingData data = iRecord->GetData();
    data.host = piece;
    ZIMTopCutting::Derive(iRecord, data);
  }
  ZIMTopCutting::Unset(iRecord);
}

/// The parameters on the host's curve of the low and the high end of an edge that lies along it. They are approached
/// from the middle, since an end may be the closing point of that curve.
std::pair<ZIMCrvParam, ZIMCrvParam> FollowAlongHost(const ZIMEdge* iEdge, const ZIMEdge* iHost) {
  constexpr int kStepsToEnd = 4;
  const ZIMEdgeCurve* hostCurve = iHost->GetCurve();
  const ZIMCrvLimits limits = RequireLimits(iEdge);
  const ZIMCrvParam middle(0.5, limits);
  const ZIMCrvParam middleFoot = FootOnEdge(iEdge->EvalPoint(middle), iHost);
  const auto follow = [&](const ZIMCrvParam& end) {
    ZIMCrvParam foot = middleFoot;
    for (int step = 1; step <= kStepsToEnd; ++step) {
      const ZIMMathPoint point = iEdge->EvalPoint(ZIMCrvParam(static_cast<double>(step) / kStepsToEnd, middle, end));
      foot = hostCurve->FindNearestParam(point, hostCurve->GetMaxLimits(), foot);
    }
    return foot;
  };
  return {follow(limits.GetLow()), follow(limits.GetHigh())};
}

}  // namespace

// Splitting

ZIMEdgePieces CreateEdgePieces(ZIMBody* iBody, const ZIMEdge* iEdge, std::span<const ZIMEdgeCut> iCuts) {
  ZIMEdgePieces pieces;
  pieces.reserve(iCuts.size() + 1);
  ZIMEdgeCut start{iEdge->GetStartVertex(), iEdge->GetPoint(kSideStart)};
  const auto addPieceUpTo = [&](const ZIMEdgeCut& end) {
    ZIMEdge* piece = iBody->CreateEdge();
    pieces.push_back(piece);
    piece->SetCurve(iEdge->GetCurve(), iEdge->GetOrientation());
    piece->SetVertex(start.vertex, kSideStart, start.point);
    piece->SetVertex(end.vertex, kSideEnd, end.point);
    piece->InheritFlags(iEdge);
    start = end;
  };
  std::ranges::for_each(iCuts, addPieceUpTo);
  addPieceUpTo({iEdge->GetEndVertex(), iEdge->GetPoint(kSideEnd)});
  return pieces;
}

void ReplaceEdgeByPieces(const ZIMBody* iBody, const ZIMEdge* iEdge, std::span<ZIMEdge* const> iPieces,
                         const ZIMDomain* iOnlyIn) {
  // An edge has a few uses and is cut into a few pieces as a rule: both lists are kept without an allocation. The uses
  // are copied, since replacing one edits the edge's own list.
  const ZIMInlineVector<const ZIMCellUse*, 4> uses(iEdge->GetUses().begin(), iEdge->GetUses().end());
  for (const ZIMCellUse* use : uses) {
    if (iOnlyIn ? use->domain != iOnlyIn : !use->domain->IsOwnedBy(iBody)) continue;
    ZIMInlineVector<ZIMOrientedCell, 4> cells;
    for (ZIMEdge* piece : iPieces) cells.push_back({piece, use->orientation, use->pcurve});
    if (use->orientation < 0) std::ranges::reverse(cells);
    use->domain->ReplaceUse(use->position, cells);
  }
}

void PassRecordsToPieces(const ZIMEdge* iEdge, std::span<ZIMEdge* const> iPieces, bool iEdgeLivesOn) {
  if (iPieces.empty()) return;
  for (ZIMEdge* piece : iPieces) InheritGuestRecords(iEdge, piece);
  for (ZIMCutting* record : RecordsCopy(iEdge->GetHostedCuttings().begin(), iEdge->GetHostedCuttings().end())) {
    if (iEdgeLivesOn && !record->IsActive()) continue;
    if (record->GetGuest()->IsATypeOf(kVertexType)) {
      PassHostedVertex(record, iPieces);
    } else {
      PassHostedEdge(record, iPieces);
    }
  }
}

ZIMEdgePieces SplitEdgeAtCuts(ZIMBody* iBody, ZIMEdge* iEdge, std::span<const ZIMEdgeCut> iCuts) {
  if (iCuts.empty()) return {iEdge};
  const bool livesOn = !iEdge->IsModifiable() || (!iEdge->IsOwnedBy(iBody) && iEdge->IsInBody(nullptr));
  // Not const, so that the list is handed back in place, not copied.
  ZIMEdgePieces pieces = CreateEdgePieces(iBody, iEdge, iCuts);
  // The records go first: an edge whose removal is waiting loses them with its last use.
  PassRecordsToPieces(iEdge, pieces, livesOn);
  ReplaceEdgeByPieces(iBody, iEdge, pieces);
  if (!livesOn) iEdge->Retire();
  return pieces;
}

// Points

void AddPointToVertex(ZIMVertex* ioVertex, ZIMPoint* iPoint) {
  if (!iPoint) return;
  ZIMMacroPoint* macroPoint = ioVertex->GetMacroPoint();
  if (!macroPoint) {
    // A vertex with no place yet takes one made with the point, rather than an empty one that gains it. A frozen one
    // refuses it before the macro point is made, which would hold the point.
    if (!ioVertex->IsModifiable()) ThrowBadTopology();
    return ioVertex->SetMacroPoint(ioVertex->GetFactory()->CreateMacroPoint({iPoint}));
  }
  if (macroPoint != iPoint) macroPoint->AddPoint(iPoint);
}

ZIMPointOnEdgeCurve* EnsurePointOnCurve(ZIMVertex* ioVertex, ZIMEdgeCurve* iCurve, const ZIMCrvParam& iParam) {
  // Only the points on the curve itself can be the one; they are read in place.
  if (const ZIMMacroPoint* macroPoint = ioVertex->GetMacroPoint()) {
    for (ZIMPoint* member : macroPoint->ViewPoints()) {
      auto* point = ZIMCast<ZIMPointOnEdgeCurve>(member);
      if (point && point->GetEdgeCurve() == iCurve &&
          iCurve->CompareParams(point->GetParam(), iParam) == ZIMParamRelation::kSame)
        return point;
    }
  }
  ZIMPointOnEdgeCurve* point = ioVertex->GetFactory()->CreatePointOnEdgeCurve(iCurve, iParam);
  AddPointToVertex(ioVertex, point);
  return point;
}

bool CentreAmidItsPoints(ZIMVertex* ioVertex) {
  // Within that spread, in resolutions, every point is within the resolution of the centre.
  constexpr double kLargestSpreadToCentre = 2;
  ZIMMacroPoint* macroPoint = ioVertex->GetMacroPoint();
  if (!ioVertex->IsModifiable() || !macroPoint || !macroPoint->IsModifiable() || macroPoint->GetNbPoints() == 0)
    return false;
  ZIMGeoFactory* factory = ioVertex->GetFactory();
  const ZIMMathBox spread = macroPoint->GetBox();
  if (spread.GetDiagonal() > kLargestSpreadToCentre * ZIMGetTolerance(factory).GetResolution()) return false;
  ZIMPoint* centre = factory->CreateCartesianPoint(spread.GetCenter());
  macroPoint->SetPoints(std::vector<ZIMPoint*>{centre, macroPoint});
  return true;
}

ZIMCrvParam GetParamOnHost(const ZIMCutting* iRecord) {
  const auto* vertex = static_cast<const ZIMVertex*>(iRecord->GetGuest());
  const auto* host = static_cast<const ZIMEdge*>(iRecord->GetHost());
  std::optional<ZIMCrvParam> param = host->GetParamOfPoint(iRecord->GetPointOnEdgeCurve());
  if (!param) param = host->GetParamOfPoint(vertex->GetPointOnEdge(host));
  return param ? *param : FootOnEdge(vertex->GetMathPoint(), host);
}

ZIMVertex* FindEndAt(const ZIMEdge* iEdge, const ZIMCrvParam& iParam) {
  return FindEndAt(iEdge, iEdge->GetLimits(), iParam);
}

ZIMVertex* FindEndAt(const ZIMEdge* iEdge, const ZIMCrvLimits& iLimits, const ZIMCrvParam& iParam) {
  if (iLimits.IsEmpty()) ThrowBadTopology();
  const bool isLow = iParam < ZIMCrvParam(0.5, iLimits);
  const ZIMCrvParam end = isLow ? iLimits.GetLow() : iLimits.GetHigh();
  if (iEdge->GetCurve()->CompareParams(end, iParam) == ZIMParamRelation::kDistinct) return nullptr;
  return iEdge->GetVertex(isLow == (iEdge->GetOrientation() > 0) ? kSideStart : kSideEnd);
}

// Edges along edges

short FindDirectionAlong(const ZIMEdge* iEdge, const ZIMEdge* iHost) {
  const ZIMCrvParam middle(0.5, RequireLimits(iEdge));
  const ZIMCrvParam foot = FootOnEdge(iEdge->EvalPoint(middle), iHost);
  return Dot(iEdge->EvalDerivative(middle), iHost->EvalDerivative(foot)) < 0 ? -1 : 1;
}

void NoteEdgesOnCurve(ZIMEdgeCurve* iCurve) {
  std::vector<const ZIMEdgeCurve*> curves{iCurve};
  for (std::size_t next = 0; next < curves.size(); ++next) {
    for (const ZIMEdgeCurve* parent : curves[next]->GetParents())
      if (std::ranges::find(curves, parent) == curves.end()) curves.push_back(parent);
  }
  for (ZIMGeometry* object : iCurve->GetFactory()->GetObjectsSince(0)) {
    ZIMEdge* edge = ZIMCast<ZIMEdge>(object);
    if (edge && std::ranges::find(curves, edge->GetCurve()) != curves.end()) edge->NoteShapeChange();
  }
}

void MergeCurveWithHost(ZIMEdge* ioEdge, const ZIMEdge* iHost, short iDirection) {
  ZIMEdgeCurve* curve = ioEdge->GetCurve();
  ZIMEdgeCurve* hostCurve = iHost->GetCurve();
  if (!curve || !hostCurve || curve->IsContaining(hostCurve)) return;
  const ZIMCrvLimits limits = RequireLimits(ioEdge);
  const auto [lowOnHost, highOnHost] = FollowAlongHost(ioEdge, iHost);
  const auto orientation = static_cast<short>(iDirection * ioEdge->GetOrientation() * iHost->GetOrientation());
  const ZIMComponent component{hostCurve, ZIMCrvLimits(lowOnHost, highOnHost), orientation};
  if (!ioEdge->IsModifiable()) {
    if (hostCurve->IsContaining(curve)) return;
    curve->AddCurve(component, limits);
    // The gap of the curve, which the traces and boxes of its edges read, may have grown: so it may for each edge that
    // shares the curve.
    ioEdge->NoteShapeChange();
    NoteEdgesOnCurve(curve);
    return;
  }

  ZIMEdgeCurve* merged = ioEdge->GetFactory()->CreateMergedCurve({ZIMComponent{curve, limits, 1}, component});
  if (!merged) ThrowBadTopology();
  ioEdge->SetCurve(merged, ioEdge->GetOrientation());
  for (const short side : {kSideStart, kSideEnd}) {
    ZIMVertex* vertex = ioEdge->GetVertex(side);
    if (!vertex) continue;
    const ZIMCrvParam param = side * ioEdge->GetOrientation() > 0 ? limits.GetLow() : limits.GetHigh();
    ioEdge->SetVertex(vertex, side, EnsurePointOnCurve(vertex, merged, param));
  }
}
