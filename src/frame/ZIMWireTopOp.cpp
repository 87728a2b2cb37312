// The run of the ribbons that follow a wire on a shell, and what it keeps to say where the result comes from.

#include "frame/ZIMWireTopOp.h"

#include <limits>
#include <optional>

#include "base/faults.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geoops/distance/nearest_point.h"
#include "parallel/ribbon/ZIMParallelRib.h"
#include "parallel/ribbon/ZIMWireInit.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMCuttingScope.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexInVolume.h"
#include "topology/ZIMWire.h"
#include "topology/cell_geometry.h"

namespace {

/// The parallel track and the guide track of a geometric section of the parallel family.
constexpr int kGuideTrack = 0;
constexpr int kParallelTrack = 1;
/// The section's supports: the guide, and the shell on which the parallel rolls.
constexpr int kGuideSupport = 1;
constexpr int kRollingSupport = 2;

/// The sections of the window whose parallel track is that cell, in order.
std::vector<ZIMTopRibNuplet*> SectionsWithTrack(const ZIMTopRib* iRibbon, int iFirst, int iLast,
                                                const ZIMCell* iTrack) {
  std::vector<ZIMTopRibNuplet*> sections;
  for (int index = std::max(iFirst, 1); index <= std::min(iLast, iRibbon->GetSize()); ++index) {
    ZIMTopRibNuplet* section = iRibbon->GetNuplet(index);
    if (section && section->GetTrack(kRollingSupport) == iTrack) sections.push_back(section);
  }
  return sections;
}

/// The parameter of a point of space on the edge's curve, nearest to it within the edge.
std::optional<ZIMCrvParam> ParamOnEdgeCurve(const ZIMEdge* iEdge, const ZIMMathPoint& iPoint) {
  ZIMEdgeCurve* curve = iEdge ? iEdge->GetCurve() : nullptr;
  ZIMCrvLimits limits;
  if (!curve || !GetLimits(iEdge, limits)) return std::nullopt;
  return NearestOnCurve(iPoint, curve, limits).param;
}

/// Where a guide vertex lies on the guide edge: its own point there, else its nearest place.
std::optional<ZIMCrvParam> ParamOfVertexOnEdge(const ZIMVertex* iVertex, const ZIMEdge* iEdge) {
  ZIMCrvParam param;
  if (GetParamOnEdge(iVertex, iEdge, param)) return param;
  return ParamOnEdgeCurve(iEdge, iVertex->GetMathPoint());
}

/// Whether the cell is the vertex or one of the cells that carry it, or has one of them on its boundary.
bool HoldsByTopology(ZIMCell* iCell, ZIMVertex* iVertex, const ZIMListPtrZIMCell& iHosts) {
  bool holds = iCell == iVertex || iVertex->IsOnBoundaryOf(iCell);
  for (ZIMCell* host : iHosts) holds = holds || host == iCell || host->IsOnBoundaryOf(iCell);
  return holds;
}

/// Whether the point lies within the resolution of the cell: of its edge, or else of its box.
bool HoldsByGeometry(ZIMCell* iCell, const ZIMMathPoint& iPoint, double iResolution) {
  if (const ZIMEdge* edge = ZIMCast<ZIMEdge>(iCell)) {
    const std::optional<ZIMCrvParam> param = ParamOnEdgeCurve(edge, iPoint);
    return param && edge->EvalPoint(*param).DistanceTo(iPoint) < iResolution;
  }
  return iCell->GetBoundingBox().DistanceTo(iPoint) < iResolution;
}

/// Where a vertex of the result comes from on the guide: the guide edge, the parameter there, and the guide's vertex.
struct GuidePlace {
  ZIMEdge* guide = nullptr;
  std::optional<ZIMCrvParam> param;
  ZIMVertex* vertex = nullptr;
};

/// The vertex that stands for iVertex on the parallel: itself, or the vertex of the track that it lies on.
ZIMVertex* VertexOnTrack(const ZIMCell* iTrack, ZIMVertex* iVertex) {
  ZIMVertex* onTrack = iVertex;
  if (const ZIMEdge* edge = ZIMCast<ZIMEdge>(iTrack)) {
    for (ZIMVertex* end : {edge->GetStartVertex(), edge->GetEndVertex()}) {
      if (end && (end == iVertex || iVertex->LiesOn(end))) onTrack = end;
    }
  }
  return onTrack;
}

/// An end of a section's parallel comes from the same end of its guide track.
std::optional<GuidePlace> PlaceAtSectionEnd(const std::vector<ZIMTopRibNuplet*>& iSections, ZIMVertex* iOnTrack) {
  for (ZIMTopRibNuplet* section : iSections) {
    for (int end : kBothEnds) {
      if (section->GetEndVertex(end, kRollingSupport) != iOnTrack) continue;
      ZIMEdge* guide = ZIMCast<ZIMEdge>(section->GetSupp(kGuideSupport)->GetSuppCell());
      ZIMVertex* guideVertex = section->GetEndVertex(end, kGuideSupport);
      std::optional<ZIMCrvParam> param;
      if (const ZIMPointOnEdgeCurve* point = section->GetEndPointOnEdgeCurve(end, kGuideSupport);
          point && guide && point->GetEdgeCurve() == guide->GetCurve()) {
        param = point->GetParam();
      } else if (guide && guideVertex) {
        param = ParamOfVertexOnEdge(guideVertex, guide);
      }
      if (!param && guide) continue;
      return GuidePlace{guide, param, guideVertex};
    }
  }
  return std::nullopt;
}

/// Inside: the guide's place of the cross-section through the point, in the section whose parallel is nearest.
std::optional<GuidePlace> PlaceInside(const std::vector<ZIMTopRibNuplet*>& iSections, const ZIMMathPoint& iPoint) {
  double nearest = std::numeric_limits<double>::max();
  std::optional<GuidePlace> place;
  for (ZIMTopRibNuplet* section : iSections) {
    ZIMTopRibGeoNuplet* geometry = section->ReadGeoNuplet();
    ZIMEdge* guide = ZIMCast<ZIMEdge>(section->GetSupp(kGuideSupport)->GetSuppCell());
    if (!geometry || !guide || geometry->GetTrackDimension(kParallelTrack) != kEdgeDimension ||
        geometry->GetTrackDimension(kGuideTrack) != kEdgeDimension)
      continue;
    const ZIMCurve* parallelCurve = ZIMTopRibObject::ConvertToCurve(geometry->GetTrack(kParallelTrack));
    const ZIMCurve* guideCurve = ZIMTopRibObject::ConvertToCurve(geometry->GetTrack(kGuideTrack));
    if (!parallelCurve || !guideCurve) continue;
    ZIMCrvParam start, end;
    geometry->GetParamsForInclusionTest(kParallelTrack, start, end);
    const ZIMCurveFoot foot = NearestOnCurve(iPoint, parallelCurve, ZIMCrvLimits(start, end));
    if (foot.distance >= nearest) continue;
    ZIMCrvParam onGuide;
    geometry->GetPointOnTrack(kParallelTrack, foot.param, kGuideTrack, onGuide);
    const std::optional<ZIMCrvParam> param = ParamOnEdgeCurve(guide, guideCurve->EvalPoint(onGuide));
    if (!param) continue;
    nearest = foot.distance;
    place = GuidePlace{guide, param, nullptr};
  }
  return place;
}

/// Where on the guide a vertex of the parallel's track comes from: at a section's end, else inside a section.
std::optional<GuidePlace> FindGuidePlace(const std::vector<ZIMTopRibNuplet*>& iSections, const ZIMCell* iTrack,
                                         ZIMVertex* iVertex) {
  if (std::optional<GuidePlace> place = PlaceAtSectionEnd(iSections, VertexOnTrack(iTrack, iVertex))) return place;
  return PlaceInside(iSections, iVertex->GetMathPoint());
}

}  // namespace

ZIMWireTopOp::ZIMWireTopOp(ZIMSoftwareConfiguration* iConfig, ZIMGeoFactory* iFactory, ZIMQRXJournalList* iJournal,
                           ZIMBody* ioResult)
    : ZIMRibTopOp(iConfig, iJournal, ioResult) {
  if (!_Factory) _Factory = iFactory;
}

// The initialisations and their ribbons stay alive for the queries after the run: their creator deletes them.
ZIMWireTopOp::~ZIMWireTopOp() = default;

// ---- The run --------------------------------------------------------------------------------------------------------

void ZIMWireTopOp::Run(int iComplete) {
  ZIM_RETURN_IF_NULL(_Body);
  const ZIMCuttingScope cuttings(_Factory);
  _CompleteBody = iComplete;
  _Exported.clear();
  try {
    if (RunInitialisations()) {
      RunRibbons();
      ExportRibbons();
    }
  } catch (...) {
    CleanInitialisationBodies();
    throw;
  }
  CleanInitialisationBodies();
  if (iComplete == kLeaveIncomplete) return;
  ZIMTopologicalOperator::CleanNewerUnused(_Body);
  _Body->Completed(true, "ZIMWireTopOp", {_Config, _Journal});
}

bool ZIMWireTopOp::RunInitialisations() {
  for (ZIMRibInit* init : _RibInits) {
    ZIMWireInit* wireInit = dynamic_cast<ZIMWireInit*>(init);
    ZIM_RETURN_IF_NULL(wireInit, false);
    wireInit->CheckBodies();
    // An initialisation that finds no start leaves the result empty: the caller reads that as no parallel.
    if (!wireInit->Run()) return false;
    wireInit->SetDone();
  }
  return true;
}

void ZIMWireTopOp::RunRibbons() {
  for (ZIMRibInit* init : _RibInits) {
    // The next ribbon is asked for only once this one ran: an initial solution that it covers is not used again.
    while (ZIMTopRib* ribbon = init->GetNextRib()) {
      Append(ribbon);
      ZIMParallelRib* parallel = dynamic_cast<ZIMParallelRib*>(ribbon);
      ZIM_RETURN_IF_NULL(parallel);
      parallel->Run();
    }
  }
}

void ZIMWireTopOp::ExportRibbons() {
  for (ZIMTopRib* ribbon : _Ribs) {
    ZIMParallelRib* parallel = dynamic_cast<ZIMParallelRib*>(ribbon);
    ZIM_RETURN_IF_NULL(parallel);
    // Each export moves the window forward; a window that stays put has nothing more to give.
    for (int round = 0; round <= parallel->GetSize() && parallel->HasSolutions() > 0 && parallel->NextWire(1);
         ++round) {
      int first = 0, last = 0;
      if (!parallel->PartToExport(kAtStart, first, last)) break;
      const int startBefore = parallel->GetStartOfRib();
      const int endBefore = parallel->GetEndOfRib();
      ExportWindow(parallel, first, last);
      if (parallel->GetStartOfRib() == startBefore && parallel->GetEndOfRib() == endBefore) break;
    }
  }
}

void ZIMWireTopOp::ExportWindow(ZIMParallelRib* iParallel, int iFirst, int iLast) {
  ZIMWire* wire = _Body->CreateWire();
  ZIMVertexInVolume* point = _Body->CreateVertexInVolume();
  iParallel->GetWire(_Journal, wire, point);

  ExportedDomain exported;
  if (wire->GetNbCells() > 0) {
    _Body->AddDomain(wire, ZIMLocation::kFull);
    exported.domain = wire;
    for (int position = 1; position <= wire->GetNbCells(); ++position)
      exported.sections.push_back(SectionsWithTrack(iParallel, iFirst, iLast, wire->GetCell(position)));
    _Factory->Remove(point);
  } else if (point->GetNbCells() > 0) {
    _Body->AddDomain(point, ZIMLocation::kFull);
    exported.domain = point;
    exported.sections.push_back(SectionsWithTrack(iParallel, iFirst, iLast, point->GetCell(1)));
    _Factory->Remove(wire);
  } else {
    _Factory->Remove(wire);
    _Factory->Remove(point);
  }
  if (!exported.domain) return;
  if (const ZIMRawCollint* twisted = iParallel->GetTwistedEdgesOfWire()) exported.twistedEdges = *twisted;
  _Exported.push_back(std::move(exported));
}

void ZIMWireTopOp::CleanInitialisationBodies() {
  for (ZIMRibInit* init : _RibInits) {
    if (ZIMWireInit* wireInit = dynamic_cast<ZIMWireInit*>(init)) wireInit->CleanBodies();
  }
}

// ---- After the run --------------------------------------------------------------------------------------------------

void ZIMWireTopOp::GetTwistedEdges(int iDomain, ZIMRawCollint& oEdges) const {
  oEdges.RemoveAll();
  if (iDomain < 1 || iDomain > static_cast<int>(_Exported.size())) return;
  oEdges = _Exported[iDomain - 1].twistedEdges;
}

bool ZIMWireTopOp::LocateVertex(ZIMVertex* iVertex, int& oDomain, int& oPosition) const {
  ZIMListPtrZIMCell hosts;
  iVertex->GetCarriers(_Body, hosts);
  const double resolution = _Factory ? _Factory->GetResolution() : 0;
  const ZIMMathPoint point = iVertex->GetMathPoint();
  // By topology first: a cell of the result, or a vertex lying on one; then by geometry.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t domain = 0; domain < _Exported.size(); ++domain) {
      const ZIMDomain* exported = _Exported[domain].domain;
      for (int position = 1; position <= exported->GetNbCells(); ++position) {
        ZIMCell* cell = exported->GetCell(position);
        const bool holds = pass == 0 ? HoldsByTopology(cell, iVertex, hosts) : HoldsByGeometry(cell, point, resolution);
        if (!holds) continue;
        oDomain = static_cast<int>(domain) + 1;
        oPosition = position;
        return true;
      }
    }
  }
  return false;
}

bool ZIMWireTopOp::ReportVertex(ZIMVertex* iVertex, int& oDomain, int& oPosition, ZIMCrvParam& oParam,
                                ZIMEdgeCurve** oCurve, ZIMEdge** oInputEdge, ZIMVertex** oInputVertex) const {
  ZIM_RETURN_IF_NULL(iVertex, false);
  int domain = 0, position = 0;
  if (!LocateVertex(iVertex, domain, position)) return false;
  const ExportedDomain& exported = _Exported[domain - 1];
  const std::vector<ZIMTopRibNuplet*>& sections = exported.sections[position - 1];
  if (sections.empty()) return false;

  const std::optional<GuidePlace> place = FindGuidePlace(sections, exported.domain->GetCell(position), iVertex);
  if (!place) return false;
  oDomain = domain;
  oPosition = position;
  if (place->param) oParam = *place->param;
  if (oCurve) *oCurve = place->guide ? place->guide->GetCurve() : nullptr;
  if (oInputEdge) *oInputEdge = place->guide;
  if (oInputVertex) *oInputVertex = place->vertex;
  return true;
}
