// Splitting an edge at a point or at its cuttings, and intersecting the guests of a face.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

#include "base/ZIMInlineVector.h"
#include "base/fault_injection.h"
#include "base/stable_sort.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geoops/distance/nearest_point.h"
#include "geoops/intersection/curve_contacts.h"
#include "geoops/intersection/curve_curve_seeds.h"
#include "math/ZIMMathLine.h"
#include "math/ZIMTolerance.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/bad_topology.h"
#include "topology/cell_surgery.h"

namespace {

constexpr short kOnLeft = -1;
constexpr short kOnRight = 1;
constexpr short kAlong = 0;
/// Ends of two traces at one vertex, no farther apart than this part of the resolution, are one point to every test
/// that compares places on the edges.
constexpr double kJoinedEndsShare = 0.01;
/// Two lines that cross at a smaller sine than this are left to the search of contacts.
constexpr double kLeastCrossingSine = 0.1;
/// Places of two traces this many largest gaps apart are far beyond their common tolerance, which is at most one.
constexpr double kApartInLargestGaps = 4;

/// An edge in the (u, v) of a face.
struct Trace {
  ZIMEdge* edge;
  const ZIMPCurve* pcurve = nullptr;
  ZIMCrvLimits limits;
  short orientation = 1;

  Trace(ZIMEdge* iEdge, const ZIMFace* iFace) : edge(iEdge) {
    ZIMCrvParam low, high;
    pcurve = iEdge->GetPCurve(iFace, kSideUnknown, &orientation, &low, &high);
    if (!pcurve) ThrowBadTopology();
    limits = ZIMCrvLimits(low, high);
  }

  ZIMCrvParam GetEnd(short iSide) const { return iSide * orientation > 0 ? limits.GetLow() : limits.GetHigh(); }
  ZIMCrvParam ToEdgeCurve(const ZIMCrvParam& iParam) const {
    return edge->GetCurve()->GetEquivalentParam(iParam, pcurve, edge->GetCurve());
  }
};

double GetCommonTolerance(const Trace& iFirst, const Trace& iSecond) {
  const ZIMTolerance& tolerances = ZIMGetTolerance(iFirst.edge->GetFactory());
  return std::clamp(std::max(iFirst.edge->GetTolerance(), iSecond.edge->GetTolerance()), tolerances.GetResolution(),
                    tolerances.GetMaxGap());
}

/// The side of the other edge to which a trace goes, from a place where they meet towards another place of its own. It
/// is read where they first come apart, since they may be tangent.
short GetLeavingSide(const Trace& iTrace, const ZIMCrvParam& iFrom, const ZIMCrvParam& iTowards, const Trace& iOther) {
  const double tolerance = GetCommonTolerance(iTrace, iOther);
  for (const double ratio : {0.001, 0.01, 0.1, 0.5, 0.9}) {
    const ZIMCrvParam param(ratio, iFrom, iTowards);
    const ZIMCurveFoot foot = NearestOnCurve(iTrace.pcurve->EvalPoint(param), iOther.pcurve, iOther.limits);
    if (foot.distance <= tolerance) continue;
    const ZIMPCrvEvalLocal local = iOther.pcurve->EvalUV(foot.param, ZIMCrvEvalCommand::EvalFirstDerivative);
    const ZIMMathVector2D step = iTrace.pcurve->EvalSurParam(param) - local.param;
    const double offset = Cross(local.first.Normalized(), step.Normalized()) * foot.distance * iOther.orientation;
    if (std::abs(offset) > tolerance) return offset > 0 ? kOnLeft : kOnRight;
    if (ratio >= 0.5) return kSideUnknown;  // It goes straight on beyond the other's end.
  }
  return kAlong;
}

bool Crosses(const Trace& iTrace, const ZIMCrvParam& iAt, const Trace& iOther) {
  return GetLeavingSide(iTrace, iAt, iTrace.limits.GetLow(), iOther) *
             GetLeavingSide(iTrace, iAt, iTrace.limits.GetHigh(), iOther) ==
         kOnLeft * kOnRight;
}

/// Whether two traces are arcs of one circle on either side of the two vertices they share, ending at one point at each
/// of them: they touch only there, where the two edges join, so that IntersectCuttingEdges finds nothing. Circles about
/// one centre have no meeting of their own, so that the contacts of two such traces are among their ends and the
/// nearest places to their ends; here these all lie at the two vertices, which are farther apart than a tolerance, and
/// the traces do not run together from one vertex to the other, their middles being apart as for arcs on either side.
/// (An edge between two vertices is less than a turn.)
bool MeetOnlyAtSharedEnds(const Trace& iFirst, const Trace& iSecond) {
  const ZIMTolerance& tolerances = ZIMGetTolerance(iFirst.edge->GetFactory());
  const double apart = kApartInLargestGaps * tolerances.GetMaxGap();
  const double joined = kJoinedEndsShare * tolerances.GetResolution();
  const std::array<const ZIMVertex*, 2> vertices{iFirst.edge->GetStartVertex(), iFirst.edge->GetEndVertex()};
  if (!vertices[0] || !vertices[1] || vertices[0] == vertices[1]) return false;
  const auto sideOnSecond = [&](const ZIMVertex* iVertex) {
    if (iSecond.edge->GetStartVertex() == iVertex) return kSideStart;
    return iSecond.edge->GetEndVertex() == iVertex ? kSideEnd : kSideUnknown;
  };
  const std::array<short, 2> otherSides{sideOnSecond(vertices[0]), sideOnSecond(vertices[1])};
  if (otherSides[0] == kSideUnknown || otherSides[1] == kSideUnknown) return false;
  if (!AreConcentricCircles(*iFirst.pcurve, *iSecond.pcurve)) return false;

  const std::array<short, 2> sides{kSideStart, kSideEnd};
  for (std::size_t at = 0; at < 2; ++at) {
    const ZIMMathPoint end = iFirst.pcurve->EvalPoint(iFirst.GetEnd(sides[at]));
    if (end.DistanceTo(iSecond.pcurve->EvalPoint(iSecond.GetEnd(otherSides[at]))) > joined ||
        end.DistanceTo(iSecond.pcurve->EvalPoint(iSecond.GetEnd(otherSides[1 - at]))) <= apart)
      return false;
  }
  const ZIMMathPoint middle = iFirst.pcurve->EvalPoint(ZIMCrvParam(0.5, iFirst.limits));
  return middle.DistanceTo(iSecond.pcurve->EvalPoint(ZIMCrvParam(0.5, iSecond.limits))) > apart;
}

/// Whether two straight traces meet only at the one vertex they share, ending there within the join, so that
/// IntersectCuttingEdges finds nothing. Two lines that cross steeply meet at one place, which lies by that vertex (its
/// two ends are within the join, and at this slope the lines cross within ten times as much of them); and the other end
/// of each is farther from the other's line than any tolerance, so that no place of either, away from the vertex, comes
/// near the other: the contacts of the traces, found from their ends, the feet of their ends and that crossing, are
/// then all at the vertex, where the two edges join.
bool CrossOnlyAtSharedEnd(const Trace& iFirst, const Trace& iSecond) {
  const ZIMTolerance& tolerances = ZIMGetTolerance(iFirst.edge->GetFactory());
  const double apart = kApartInLargestGaps * tolerances.GetMaxGap();
  const double joined = kJoinedEndsShare * tolerances.GetResolution();
  std::optional<std::pair<short, short>> shared;
  for (const short side : {kSideStart, kSideEnd}) {
    const ZIMVertex* vertex = iFirst.edge->GetVertex(side);
    for (const short otherSide : {kSideStart, kSideEnd}) {
      if (!vertex || iSecond.edge->GetVertex(otherSide) != vertex) continue;
      if (shared) return false;
      shared = std::pair(side, otherSide);
    }
  }
  if (!shared) return false;
  const std::optional<ZIMMathLine> line1 = iFirst.pcurve->GetMathLine();
  const std::optional<ZIMMathLine> line2 = line1 ? iSecond.pcurve->GetMathLine() : std::nullopt;
  if (!line2 || Cross(line1->GetDirection(), line2->GetDirection()).Norm() < kLeastCrossingSine) return false;

  const auto [side, otherSide] = *shared;
  const ZIMMathPoint end = iFirst.pcurve->EvalPoint(iFirst.GetEnd(side));
  if (!(end.DistanceTo(iSecond.pcurve->EvalPoint(iSecond.GetEnd(otherSide))) < joined)) return false;
  return Distance(iFirst.pcurve->EvalPoint(iFirst.GetEnd(static_cast<short>(-side))), *line2) > apart &&
         Distance(iSecond.pcurve->EvalPoint(iSecond.GetEnd(static_cast<short>(-otherSide))), *line1) > apart;
}

bool IsSeenFrom(const ZIMCutting* iRecord, const ZIMFace* iFace) {
  return iRecord->IsActive() && (!iFace || iRecord->GetContext() == iFace);
}

/// The vertices recorded strictly between the ends of the edge, in its direction; of those within the resolution of
/// each other, the first. A vertex at an end is recorded on that end instead. An edge is mostly cut at a few, which
/// these lists hold inside them.
using EdgeCuts = ZIMInlineVector<ZIMEdgeCut, 4>;
EdgeCuts GatherCuts(const ZIMFace* iFace, ZIMEdge* iEdge) {
  struct Place {
    ZIMCrvParam param;
    ZIMVertex* vertex;
  };
  ZIMInlineVector<Place, 4> places;
  // A copy to walk, since a record at an end moves there.
  const ZIMInlineVector<ZIMCutting*, 8> hosted(iEdge->GetHostedCuttings().begin(), iEdge->GetHostedCuttings().end());
  for (ZIMCutting* record : hosted) {
    ZIMVertex* vertex = ZIMCast<ZIMVertex>(record->GetGuest());
    if (!vertex || !IsSeenFrom(record, iFace)) continue;
    const ZIMCrvParam param = GetParamOnHost(record);
    if (ZIMVertex* end = FindEndAt(iEdge, param)) {
      ZIMTopCutting::Move(record, {vertex, end, record->GetContext()});
    } else if (iEdge->GetLimits().IsContaining(param)) {
      places.push_back({param, vertex});
    }
  }
  StableSortByKey(places, [&](const Place& iPlace) { return iPlace.param.GetValue() * iEdge->GetOrientation(); });

  ZIMEdgeCurve* curve = iEdge->GetCurve();
  EdgeCuts cuts;
  for (const auto& [param, vertex] : places) {
    if (!cuts.empty() && (cuts.back().vertex == vertex ||
                          curve->CompareParams(cuts.back().point->GetParam(), param) != ZIMParamRelation::kDistinct))
      continue;
    cuts.push_back({vertex, EnsurePointOnCurve(vertex, curve, param)});
  }
  return cuts;
}

short GetPositionFromRecords(const ZIMEdge* iEdge, const ZIMFace* iFace) {
  short position = kPositionOutside;
  for (const ZIMCutting* record : iEdge->GetGuestCuttings()) {
    if (!IsSeenFrom(record, iFace)) continue;
    if (!record->GetContext() || record->GetHost()->IsOnBoundaryOf(record->GetContext())) return kPositionOnBorder;
    position = kPositionInside;
  }
  return position;
}

/// Another edge that passes through a cut vertex, and the face in which it does.
struct Splitter {
  ZIMEdge* edge = nullptr;
  const ZIMFace* face = nullptr;
};

Splitter FindSplitter(const ZIMVertex* iVertex, const ZIMEdge* iSplit, const ZIMFace* iFace) {
  Splitter found;
  const auto consider = [&](ZIMEdge* edge, const ZIMFace* face) {
    if (edge == iSplit || !face || edge->IsRetired() || !edge->GetCurve() || !edge->GetPCurve(face)) return;
    // A guest goes before a border edge.
    if (!found.edge || !edge->IsOnBoundaryOf(face)) found = {edge, face};
  };
  for (const ZIMCutting* record : iVertex->GetGuestCuttings()) {
    if (!IsSeenFrom(record, iFace)) continue;
    if (ZIMEdge* host = ZIMCast<ZIMEdge>(record->GetHost())) consider(host, record->GetContext());
    const ZIMVertex* end = record->GetHost() == iSplit ? iVertex : ZIMCast<ZIMVertex>(record->GetHost());
    if (!end || end->IsOnBoundaryOf(iSplit)) continue;
    for (ZIMEdge* edge : end->GetAllEdges()) consider(edge, record->GetContext());
  }
  return found;
}

/// An intersection that falls on an end of the edge leaves a bare vertex standing on that end. It is merged into the
/// end, so that it is not taken for a later one.
Splitter TakeSplitterAtEnd(ZIMTopologicalOperator& ioOperator, const ZIMEdge* iEdge, short iSide,
                           const ZIMFace* iFace) {
  ZIMVertex* end = iEdge->GetVertex(iSide);
  if (!end) return {};
  for (const ZIMCutting* record : end->GetHostedCuttings()) {
    auto* standing = static_cast<ZIMVertex*>(record->GetGuest());
    if (!IsSeenFrom(record, iFace) || standing->IsUsed()) continue;
    const Splitter splitter = FindSplitter(standing, iEdge, iFace);
    if (!splitter.edge) continue;
    ioOperator.MergeVertices(end, standing);
    return splitter;
  }
  return {};
}

short GetSideOfPiece(ZIMEdge* iPiece, const Splitter& iAtStart, const Splitter& iAtEnd) {
  for (const short side : {kSideStart, kSideEnd}) {
    const Splitter& splitter = side == kSideStart ? iAtStart : iAtEnd;
    if (!splitter.edge || !iPiece->GetPCurve(splitter.face)) continue;
    const Trace trace(iPiece, splitter.face);
    const short found = GetLeavingSide(trace, trace.GetEnd(side), trace.GetEnd(static_cast<short>(-side)),
                                       Trace(splitter.edge, splitter.face));
    if (found != kSideUnknown) return found;
  }
  return kSideUnknown;
}

/// Gives the vertex a point on the edge, and records it there or on the end where it falls.
void RecordOnTrace(ZIMVertex* ioVertex, ZIMFace* iFace, const Trace& iTrace, const ZIMCrvParam& iParam) {
  const ZIMCrvParam param = iTrace.ToEdgeCurve(iParam);
  ZIMPointOnEdgeCurve* point = EnsurePointOnCurve(ioVertex, iTrace.edge->GetCurve(), param);
  if (ZIMVertex* end = FindEndAt(iTrace.edge, param)) {
    ZIMTopCutting::Set({ioVertex, end, iFace});
  } else {
    ZIMTopCutting::Set({ioVertex, iTrace.edge, iFace, kSideUnknown, point});
  }
}

}  // namespace

ZIMEdgePieces ZIMTopologicalOperator::SplitEdge(ZIMEdge* iEdge, ZIMPointOnEdgeCurve* iPoint) {
  ZIM_FAULT_POINT(ZIMFaultKind::kBadTopology);
  if (!iEdge) return {};
  const std::optional<ZIMCrvParam> param = iEdge->GetParamOfPoint(iPoint);
  const ZIMCrvLimits limits = iEdge->GetLimits();
  if (!param || limits.IsEmpty() || !(limits.GetLow() < *param && *param < limits.GetHigh())) ThrowBadTopology();

  ZIMBody* body = GetBodyFor(iEdge);
  ZIMVertex* vertex = body->CreateVertex();
  AddPointToVertex(vertex, iPoint);
  const ZIMEdgeCut cut{vertex, EnsurePointOnCurve(vertex, iEdge->GetCurve(), *param)};
  ZIMEdgePieces pieces = SplitEdgeAtCuts(body, iEdge, {&cut, 1});
  ReportImages(iEdge, pieces);
  return pieces;
}

ZIMEdgePieces ZIMTopologicalOperator::SplitEdge(ZIMEdge* iEdge, const ZIMCrvParam& iParam) {
  if (!iEdge) return {};
  return SplitEdge(iEdge, iEdge->GetFactory()->CreatePointOnEdgeCurve(iEdge->GetCurve(), iParam));
}

ZIMEdgePieces ZIMTopologicalOperator::SplitCuttingEdge(ZIMFace* iFace, ZIMEdge* iEdge, ZIMPieceSides* oSides,
                                                       int iMode) {
  if (oSides) oSides->clear();
  if (!iEdge) return {};
  const EdgeCuts cuts = GatherCuts(iFace, iEdge);
  const short position = GetPositionFromRecords(iEdge, iFace);
  // One at each end and at each cut.
  ZIMInlineVector<Splitter, 6> splitters;
  if (iMode == kSideOfOtherGuest) {
    splitters.push_back(TakeSplitterAtEnd(*this, iEdge, kSideStart, iFace));
    for (const ZIMEdgeCut& cut : cuts) splitters.push_back(FindSplitter(cut.vertex, iEdge, iFace));
    splitters.push_back(TakeSplitterAtEnd(*this, iEdge, kSideEnd, iFace));
  }

  // Not const, so that the list is handed back in place, not copied.
  ZIMEdgePieces pieces = cuts.empty() ? ZIMEdgePieces{iEdge} : SplitEdgeAtCuts(GetBodyFor(iEdge), iEdge, cuts);
  ReportImages(iEdge, pieces);
  for (std::size_t i = 0; oSides && i < pieces.size(); ++i) {
    oSides->push_back(splitters.empty() ? position : GetSideOfPiece(pieces[i], splitters[i], splitters[i + 1]));
  }
  return pieces;
}

int ZIMTopologicalOperator::IntersectCuttingEdges(ZIMFace* iFace, ZIMEdge* iEdge1, ZIMEdge* iEdge2,
                                                  ZIMListPtrZIMVertex& oVertices, bool iWithConfusion, bool iNoTangent,
                                                  ZIMListPtrZIMEdge* oEdges) {
  if (!iFace || !iEdge1 || !iEdge2 || iEdge1 == iEdge2) return 0;
  ZIM_FAULT_POINT(ZIMFaultKind::kGeometric);
  const Trace first(iEdge1, iFace), second(iEdge2, iFace);
  if (MeetOnlyAtSharedEnds(first, second) || CrossOnlyAtSharedEnd(first, second)) return 0;
  const ZIMCurveContacts contacts =
      IntersectPCurves(first.pcurve, first.limits, second.pcurve, second.limits, GetCommonTolerance(first, second));
  const int nbBefore = oVertices.Size();
  const auto getBody = [&] { return GetBodyFor(iEdge1->IsModifiable() ? iEdge1 : iEdge2); };
  const auto addVertex = [&](const ZIMCurveContact& contact) {
    ZIMVertex* vertex = getBody()->CreateVertex();
    RecordOnTrace(vertex, iFace, first, contact.param1);
    RecordOnTrace(vertex, iFace, second, contact.param2);
    oVertices.Append(vertex);
    return ZIMEdgeCut{vertex, EnsurePointOnCurve(vertex, iEdge1->GetCurve(), first.ToEdgeCurve(contact.param1))};
  };

  for (const ZIMCurveContact& contact : contacts.points) {
    const ZIMVertex* end = FindEndAt(iEdge1, first.ToEdgeCurve(contact.param1));
    const ZIMVertex* otherEnd = FindEndAt(iEdge2, second.ToEdgeCurve(contact.param2));
    const bool isJoint = end && end == otherEnd;
    // Only a touch between the insides of both edges can fail to cross: an edge that ends on the other joins it, at
    // whatever angle, and a trace has no side to leave to at its own end.
    const bool isTouch = contact.tangent && !end && !otherEnd && !Crosses(first, contact.param1, second);
    if (isJoint || (iNoTangent && isTouch)) continue;
    addVertex(contact);
  }
  for (std::size_t i = 0; iWithConfusion && i < contacts.overlaps.size(); ++i) {
    const ZIMEdgeCut start = addVertex(contacts.overlaps[i].start);
    const ZIMEdgeCut end = addVertex(contacts.overlaps[i].end);
    if (!oEdges) continue;
    ZIMEdge* common = getBody()->CreateEdge(iEdge1->GetCurve(), start.vertex, start.point, end.vertex, end.point);
    MergeCurveWithHost(common, iEdge2, FindDirectionAlong(common, iEdge2));
    oEdges->Append(common);
  }
  return oVertices.Size() - nbBefore;
}
