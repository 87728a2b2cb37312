/*
 * Splits the edges of a wire at the vertices of a point body and builds a new wire body from the
 * pieces. A run has two passes: PlaceCutters assigns each point to an edge or an existing vertex,
 * then CreateCutWire sorts the cuts of each edge and makes the pieces. Both passes fill
 * _Corresponding, which GetCorrespondingCell reads, so lookups give vertices only after a run.
 */
#include "topops/ZIMHybDisconnect.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topology/cell_builders.h"
#include "topops/builders/builder_input.h"

/// A cut of one edge: where, along the edge from its start, and for which cutters.
struct ZIMHybDisconnect::Cut {
  // Signed by the edge's orientation, so that sorting on it gives the edge's own direction even
  // where the curve's parameter decreases.
  double along;
  ZIMCrvParam param;
  std::vector<const ZIMCell*> cutters;
};

namespace {

/// The pieces of an edge between the parameters, in the edge's direction and in that order, on its curve; the new
/// vertices are given back.
std::vector<ZIMEdge*> CutEdge(ZIMBody* ioBody, const ZIMSoftwareConfiguration* iConfig, ZIMEdge* iEdge,
                              const std::vector<ZIMCrvParam>& iParams, std::vector<ZIMVertex*>& oVertices) {
  std::vector<ZIMEdge*> pieces;
  ZIMVertex* start = iEdge->GetStartVertex();
  ZIMCrvParam from = *iEdge->GetParam(kSideStart);
  // One pass more than there are parameters, the last one closing at the edge's end: two cuts give
  // passes 0, 1 and 2, hence three pieces and two new vertices. The parameters must already be in
  // the edge's direction, since each piece runs from the previous cut to the next.
  for (std::size_t k = 0; k <= iParams.size(); ++k) {
    ZIMVertex* end =
        k < iParams.size() ? TopologicalBasic::CreateVertexOnEdge(ioBody, iEdge, iParams[k]) : iEdge->GetEndVertex();
    const ZIMCrvParam to = k < iParams.size() ? iParams[k] : *iEdge->GetParam(kSideEnd);
    ZIMEdge* piece = ioBody->CreateEdge();
    piece->SetCurve(iEdge->GetCurve(), iEdge->GetOrientation());
    CreateBorder(ioBody, iConfig, piece, &from, &to, nullptr, &start, &end);
    piece->InheritFlags(iEdge);
    pieces.push_back(piece);
    if (k < iParams.size()) oVertices.push_back(end);
    // The next piece starts at this very vertex, which keeps neighbouring pieces connected.
    start = end;
    from = to;
  }
  return pieces;
}

}  // namespace

ZIMHybDisconnect::ZIMHybDisconnect(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iWire, ZIMBody* iPoints)
    : ZIMTopOperator(iFactory, iData), _Wire(iWire), _Points(iPoints) {}

int ZIMHybDisconnect::RunOperator() {
  // A second run must not answer with vertices from the result of the first.
  _Corresponding.clear();
  ZIMDomain* domain = _Wire ? _Wire->GetDomain(1) : nullptr;
  // The type check also guards the static_cast to ZIMWire below.
  RequireInput(_Factory && domain && domain->IsATypeOf(kWireType), "A wire is disconnected at points.");
  const auto* input = static_cast<ZIMWire*>(domain);
  std::vector<std::vector<Cut>> cuts = PlaceCutters(input);
  SetResult(CreateCutWire(input, cuts));
  return 0;
}

namespace {

/// The first end vertex of the edge within the resolution of the point; null when none is.
ZIMVertex* EndAt(const ZIMEdge& iEdge, const ZIMMathPoint& iPoint, double iResolution) {
  for (ZIMVertex* vertex : {iEdge.GetStartVertex(), iEdge.GetEndVertex()})
    if (vertex && vertex->GetMathPoint().DistanceTo(iPoint) <= iResolution) return vertex;
  return nullptr;
}

/// The place on the edge nearest the point, when it lies within the resolution of it.
std::optional<ZIMCrvParam> FootOn(const ZIMEdge& iEdge, const ZIMMathPoint& iPoint, double iResolution) {
  const ZIMCrvLimits limits = iEdge.GetLimits();
  const ZIMCrvParam param = iEdge.GetCurve()->FindNearestParam(iPoint, limits);
  if (iEdge.EvalPoint(param).DistanceTo(iPoint) > iResolution) return std::nullopt;
  return param;
}

}  // namespace

std::vector<std::vector<ZIMHybDisconnect::Cut>> ZIMHybDisconnect::PlaceCutters(const ZIMWire* iInput) {
  const double resolution = _Factory->GetResolution();
  // One slot per edge, empty ones included: the edge at position k, counted from 1, has its cuts
  // at index k - 1.
  std::vector<std::vector<Cut>> cuts(iInput->GetNbCells());
  const ZIMListPtrZIMVertex cutters = _Points ? _Points->GetVertices() : ZIMListPtrZIMVertex();
  for (ZIMVertex* cutter : cutters) PlaceCutter(cutter, iInput, resolution, cuts);
  return cuts;
}

void ZIMHybDisconnect::PlaceCutter(ZIMVertex* iCutter, const ZIMWire* iInput, double iResolution,
                                   std::vector<std::vector<Cut>>& ioCuts) {
  const ZIMMathPoint position = iCutter->GetMathPoint();
  for (int k = 1; k <= iInput->GetNbCells(); ++k) {
    ZIMEdge* edge = iInput->GetEdge(k);
    // The ends are tested before the curve, so a point within the resolution of an end makes no
    // cut and no tiny piece there. The pieces reuse the edge's end vertices, so this vertex still
    // serves if the edge is split by another point.
    if (ZIMVertex* end = EndAt(*edge, position, iResolution)) {
      _Corresponding[iCutter] = end;
      return;
    }
    const std::optional<ZIMCrvParam> foot = FootOn(*edge, position, iResolution);
    if (!foot) continue;
    const ZIMCrvParam& param = *foot;
    // For an edge that runs from parameter 10 down to 4 with orientation -1, a foot at 7 gives (7
    // - 10) * -1 = 3.
    const double along = (param - *edge->GetParam(kSideStart)) * edge->GetOrientation();
    std::vector<Cut>& edgeCuts = ioCuts[k - 1];
    // Points that fall together share one cut, which stays where the first of them put it; the
    // others are only added to its cutters and later get the same vertex.
    const auto same = std::ranges::find_if(
        edgeCuts, [&](const Cut& iCut) { return edge->EvalPoint(iCut.param).DistanceTo(position) <= iResolution; });
    if (same != edgeCuts.end()) {
      same->cutters.push_back(iCutter);
    } else {
      edgeCuts.push_back({along, param, {iCutter}});
    }
    // The first edge that takes the point wins, so a point near two edges cuts just one.
    return;
  }
}

ZIMBody* ZIMHybDisconnect::CreateCutWire(const ZIMWire* iInput, std::vector<std::vector<Cut>>& ioCuts) {
  ZIMBody* body = _Factory->CreateBody();
  ZIMWire* wire = body->CreateWire();
  for (int k = 1; k <= iInput->GetNbCells(); ++k) {
    short orientation = 1;
    ZIMEdge* edge = iInput->GetEdge(k, &orientation);
    std::vector<Cut>& edgeCuts = ioCuts[k - 1];
    if (edgeCuts.empty()) {
      // An uncut edge goes in as it is, so the result shares it with the input.
      wire->AddCell(edge, orientation);
      continue;
    }
    // Cuts were added in the order of the point body's vertices, whereas CutEdge needs them from
    // start to end.
    std::ranges::sort(edgeCuts, {}, &Cut::along);
    std::vector<ZIMCrvParam> params;
    for (const Cut& cut : edgeCuts) params.push_back(cut.param);
    std::vector<ZIMVertex*> made;
    std::vector<ZIMEdge*> pieces = CutEdge(body, GetSoftwareConfiguration(), edge, params, made);
    for (std::size_t cut = 0; cut < edgeCuts.size(); ++cut) {
      // CutEdge returns its vertices in the order of the parameters, so made[cut] belongs to
      // edgeCuts[cut]. Each point merged into that cut gets the same vertex.
      for (const ZIMCell* cutter : edgeCuts[cut].cutters) _Corresponding[cutter] = made[cut];
    }
    // The wire travels the pieces in its own direction.
    if (orientation < 0) std::ranges::reverse(pieces);
    for (ZIMEdge* piece : pieces) wire->AddCell(piece, orientation);
    if (_Journal) {
      ZIMListPtrZIMGeometry images;
      for (ZIMEdge* piece : pieces) images.Append(piece);
      _Journal->Report(ZIMQRXJournal::kSubdivision, {edge}, images);
      for (ZIMVertex* vertex : made) _Journal->ReportCreation({edge}, vertex);
    }
  }
  body->AddDomain(wire);
  body->Completed(false, "ZIMHybDisconnect", GetTopData());
  return body;
}

ZIMVertex* ZIMHybDisconnect::GetCorrespondingCell(const ZIMCell* iCutter) const {
  const auto found = _Corresponding.find(iCutter);
  // Null covers both a point too far from the wire and a cell that was not among the points.
  return found == _Corresponding.end() ? nullptr : found->second;
}

std::unique_ptr<ZIMHybDisconnect> ZIMCreateTopDisconnectWire(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                             ZIMBody* iWire, ZIMBody* iPoints) {
  // A null point body is accepted: PlaceCutters then finds no cutters, and the result is a new
  // wire made of the input's own edges.
  if (!iFactory || !iWire) return nullptr;
  return std::make_unique<ZIMHybDisconnect>(iFactory, iData, iWire, iPoints);
}
