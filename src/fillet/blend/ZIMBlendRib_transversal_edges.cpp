// The transversal edge between two faces of a fillet skin re-made on both blend surfaces, and a trace of its defects.

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <ostream>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/blend/blend_section.h"
#include "fillet/blend/hermetic_edges.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMSimCurve.h"
#include "geometry/ZIMSurface.h"
#include "geoops/analysis/ZIMEdgeCurveComputation.h"
#include "geoops/analysis/ZIMEdgeCurveQuality.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topops/cell_measures.h"

namespace {

/// The end points of an edge on its curve, start first; null where a vertex holds no point on it.
std::array<ZIMPointOnEdgeCurve*, 2> EndPoints(ZIMEdge* iEdge) {
  return {TopologicalBasic::GetGeometryOn(iEdge->GetStartVertex(), iEdge),
          TopologicalBasic::GetGeometryOn(iEdge->GetEndVertex(), iEdge)};
}

/// Whether the hermetic edge runs with the transversal edge (1), its start vertex nearer the transversal's start, or
/// against it (-1); raises when the vertices do not tell.
int FindSenseOfHermetic(const ZIMEdge& iTransversal, const ZIMEdge& iHermetic) {
  const ZIMMathPoint p1 = iTransversal.GetStartVertex()->GetMathPoint(),
                     p2 = iTransversal.GetEndVertex()->GetMathPoint();
  const ZIMMathPoint q1 = iHermetic.GetStartVertex()->GetMathPoint(), q2 = iHermetic.GetEndVertex()->GetMathPoint();
  if (p1.DistanceTo(q2) > p1.DistanceTo(q1) && p2.DistanceTo(q1) > p2.DistanceTo(q2)) return 1;
  if (p1.DistanceTo(q1) > p1.DistanceTo(q2) && p2.DistanceTo(q2) > p2.DistanceTo(q1)) return -1;
  ThrowInternalError(kCodeBadArgument);
}

/// The curves of the transversal edge that another edge curve also holds, between the edge's end points: those must
/// stay. The others served this edge alone.
std::vector<ZIMComponent> FindSharedComponents(const ZIMEdgeCurve* iTransversal,
                                               const std::array<ZIMPointOnEdgeCurve*, 2>& iEnds) {
  std::vector<ZIMComponent> shared;
  ZIMEdgeCurveIterator components(iTransversal);
  short componentOrientation = 1;
  while (ZIMCurve* curve = components.Next(&componentOrientation)) {
    if (curve->GetNbParents() <= 1) continue;
    const ZIMCrvLimits limits(iEnds[0]->GetParam(curve), iEnds[1]->GetParam(curve));
    shared.push_back(ZIMComponent{curve, limits, componentOrientation});
  }
  return shared;
}

/// The hermetic curve, between its own vertices, on the transversal edge's curve.
struct HermeticCurve {
  ZIMEdgeCurve* curve;
  ZIMCrvLimits limits;
  short orientation;
};

/// The components that the transversal curve takes: the shared ones and the hermetic curve made into one edge curve
/// when that can be computed, else side by side. oOnlyHermetic tells that none is shared.
std::vector<ZIMComponent> ComponentsWithHermetic(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig,
                                                 const std::vector<ZIMComponent>& iShared,
                                                 const HermeticCurve& iHermetic, bool& oOnlyHermetic) {
  const ZIMComponent hermetic{iHermetic.curve, iHermetic.limits, iHermetic.orientation};
  oOnlyHermetic = iShared.empty();
  if (iShared.empty()) return {hermetic};
  const auto computeWith = [&](ZIMCurve* iCurve, const ZIMCrvLimits& iLimits) -> ZIMEdgeCurve* {
    auto computation = ZIMCreateEdgeCurveComputation(iFactory, iConfig, iCurve, iHermetic.curve);
    if (!computation) ThrowRibbonInternalError();
    try {
      computation->SetLimits(iLimits, iHermetic.limits);
      computation->Run();
      return computation->GetEdgeCurve();
    } catch (const ZIMError&) {
      return nullptr;
    }
  };
  const auto sharedThenHermetic = [&] {
    std::vector<ZIMComponent> components = iShared;
    components.push_back(hermetic);
    return components;
  };
  if (iShared.size() == 1) {
    if (ZIMEdgeCurve* computed = computeWith(iShared.front().curve, iShared.front().limits))
      return {ZIMComponent{computed, computed->GetLimits(), iHermetic.orientation}};
    return sharedThenHermetic();
  }
  std::vector<ZIMCurve*> curves;
  std::vector<short> orientations;
  for (const ZIMComponent& component : iShared) {
    curves.push_back(component.curve);
    orientations.push_back(component.orientation);
  }
  ZIMSimCurve* merged = iFactory->CreateSimCurve(curves, orientations);
  if (!merged) ThrowRibbonInternalError();
  if (ZIMEdgeCurve* computed = computeWith(merged, merged->GetLimits()))
    return {ZIMComponent{computed, computed->GetLimits(), iHermetic.orientation}};
  iFactory->Remove(merged);
  return sharedThenHermetic();
}

/// The curve keeps its p-curves alone, each over the stretch between the curve's own ends; the edge curves that were
/// nested in it go.
void KeepOnlyPCurves(ZIMGeoFactory* iFactory, ZIMEdgeCurve* ioCurve) {
  std::vector<ZIMEdgeCurve*> nested;
  std::vector<ZIMEdgeCurve*> toVisit{ioCurve};
  while (!toVisit.empty()) {
    ZIMEdgeCurve* visited = toVisit.back();
    toVisit.pop_back();
    ZIMEdgeCurveIterator walk(visited);
    while (ZIMCurve* component = walk.Next()) {
      auto* edgeCurve = ZIMCast<ZIMEdgeCurve>(component);
      if (!edgeCurve || edgeCurve == ioCurve || std::ranges::find(nested, edgeCurve) != nested.end()) continue;
      nested.push_back(edgeCurve);
      toVisit.push_back(edgeCurve);
    }
  }
  const ZIMCrvLimits ownLimits = ioCurve->GetLimits();
  std::vector<ZIMComponent> pcurves;
  for (ZIMPCurve* pcurve : ioCurve->GetPCurves())
    pcurves.push_back(ZIMComponent{pcurve, ioCurve->GetEquivalentLimits(ownLimits, ioCurve, pcurve),
                                   ioCurve->GetOrientation(pcurve)});
  ioCurve->SetComponents(pcurves);
  for (ZIMEdgeCurve* edgeCurve : nested) iFactory->Remove(edgeCurve);
}

/// The hermetic edge only carried the curve: it goes with its vertices, their macro points and its end points.
void RemoveHermeticEdge(ZIMGeoFactory* iFactory, ZIMEdge* iHermetic, const std::array<ZIMPointOnEdgeCurve*, 2>& iEnds) {
  const std::array<ZIMVertex*, 2> vertices{iHermetic->GetStartVertex(), iHermetic->GetEndVertex()};
  iFactory->Remove(iHermetic);
  for (ZIMVertex* vertex : vertices) {
    ZIMMacroPoint* macroPoint = vertex->GetMacroPoint();
    iFactory->Remove(vertex);
    if (macroPoint) iFactory->Remove(macroPoint);
  }
  for (ZIMPointOnEdgeCurve* point : iEnds) iFactory->Remove(point);
}

/// The edge takes the components: the one hermetic curve itself when it alone remains, else the transversal curve
/// made of them; its orientation is turned when the curve runs against the expected one on the neighbour's face.
/// Answers the edge's curve.
ZIMEdgeCurve* InstallComponents(ZIMGeoFactory& ioFactory, ZIMSoftwareConfiguration* iConfig, ZIMEdge& ioEdge,
                                ZIMEdgeCurve* ioTransversal, short iTransversalOrientation,
                                const std::vector<ZIMComponent>& iComponents, bool iOnlyHermetic,
                                ZIMPCurve* iOnNeighbour, short iExpected) {
  if (ZIMFatEdgeFixed(iConfig, 1) && iOnlyHermetic && iComponents.size() == 1) {
    auto* single = ZIMCast<ZIMEdgeCurve>(iComponents.front().curve);
    if (!single) ThrowRibbonInternalError();
    ioEdge.SetCurve(single, single->GetOrientation(iOnNeighbour) != iExpected
                                ? static_cast<short>(-iTransversalOrientation)
                                : iTransversalOrientation);
    ioFactory.Remove(ioTransversal);
    return single;
  }
  ioTransversal->SetComponents(iComponents);
  if (ZIMFatEdgeFixed(iConfig, 1)) KeepOnlyPCurves(&ioFactory, ioTransversal);
  if (ioTransversal->GetOrientation(iOnNeighbour) != iExpected)
    ioEdge.SetCurve(ioTransversal, static_cast<short>(-iTransversalOrientation));
  return ioTransversal;
}

/// New points for the two vertices of the edge, start and end, on its new curve, made from the places of the hermetic
/// curve's ends on both surfaces, in place of the transversal points in their macro points.
void MoveVerticesOnto(ZIMGeoFactory& ioFactory, ZIMEdge& ioEdge, const std::array<ZIMVertex*, 2>& iVertices,
                      ZIMEdgeCurve* iCurve, int iSense, const std::array<ZIMPointOnEdgeCurve*, 2>& iHermeticPoints,
                      const std::array<ZIMPointOnEdgeCurve*, 2>& iTransversalPoints, ZIMPCurve* iOnNeighbour,
                      ZIMPCurve* iOnCurrent) {
  for (std::size_t end = 0; end < 2; ++end) {
    ZIMPointOnEdgeCurve* from = iHermeticPoints[iSense == 1 ? end : 1 - end];
    ZIMPointOnEdgeCurve* point = ioFactory.CreatePointOnEdgeCurve(iOnNeighbour, from->GetParam(iOnNeighbour), iCurve);
    point->AddPair(iOnCurrent, from->GetParam(iOnCurrent));
    ZIMVertex* vertex = iVertices[end];
    if (ZIMMacroPoint* macroPoint = vertex->GetMacroPoint()) {
      macroPoint->RemovePoint(iTransversalPoints[end]);
      macroPoint->AddPoint(point);
    }
    ioEdge.SetVertex(vertex, end == 0 ? kSideStart : kSideEnd, point);
  }
}

/// The hermetic edge between the transversal edge's two sections on the two supports; null, traced, when it cannot be
/// computed.
ZIMEdge* ComputeHermeticEdge(ZIMBlendRib* iRib, int iNeighbour, int iNeighbourSide, int iNuplet, int iSide,
                             const std::array<int, 2>& iSupports) {
  ZIMEdge* hermetic = nullptr;
  std::array<ZIMHermetizationInfoForMergeVertices, 2> ends{};
  try {
    ComputeHermeticTransversalEdge(iRib, iNeighbour, iNeighbourSide, iSupports, iRib, iNuplet, iSide, iSupports, false,
                                   hermetic, ends);
  } catch (const ZIMError&) {
    Trace("HERM_TZO_21 : ComputeHermeticTransversalEdge Error");
    hermetic = nullptr;
  }
  if (!hermetic) Trace("HERM_TZO_20 : ComputeHermeticTransversalEdge KO");
  return hermetic;
}

/// The faces of the two sections between the supports, and the hermetic edge's curve with its p-curves on their
/// surfaces.
struct HermeticOnFaces {
  ZIMFace* neighbourFace = nullptr;
  ZIMFace* currentFace = nullptr;
  ZIMEdgeCurve* curve = nullptr;
  ZIMPCurve* onNeighbour = nullptr;
  ZIMPCurve* onCurrent = nullptr;
};

/// Nothing, reported, when a section, a face, a surface, the curve or a p-curve is missing.
std::optional<HermeticOnFaces> HermeticCurveOnFaces(ZIMBlendRib& iRib, int iNeighbour, int iNuplet, int iSupportA,
                                                    int iSupportB, ZIMEdge& iHermetic) {
  auto* neighbour = AsBlend(iRib.GetNuplet(iNeighbour));
  auto* current = AsBlend(iRib.GetNuplet(iNuplet));
  ZIM_RETURN_IF_NULL(neighbour && current, std::nullopt);
  HermeticOnFaces onFaces;
  onFaces.neighbourFace = neighbour->GetFace(iSupportA, iSupportB);
  onFaces.currentFace = current->GetFace(iSupportA, iSupportB);
  ZIM_RETURN_IF_NULL(onFaces.neighbourFace && onFaces.currentFace && onFaces.neighbourFace->GetSurface() &&
                         onFaces.currentFace->GetSurface(),
                     std::nullopt);
  short hermeticOrientation = 1;
  onFaces.curve = iHermetic.GetCurve(&hermeticOrientation);
  ZIM_RETURN_IF_NULL(onFaces.curve, std::nullopt);
  onFaces.onNeighbour = onFaces.curve->GetPCurve(onFaces.neighbourFace->GetSurface());
  onFaces.onCurrent = onFaces.curve->GetPCurve(onFaces.currentFace->GetSurface());
  ZIM_RETURN_IF_NULL(onFaces.onNeighbour && onFaces.onCurrent, std::nullopt);
  return onFaces;
}

}  // namespace

bool ZIMBlendRib::HermetiseTransversalEdge(ZIMGeoFactory* iFactory, int iNeighbour, int iNeighbourSide, int iNuplet,
                                           int iSide, int iSupportA, int iSupportB, ZIMEdge* iEdge) {
  ZIM_RETURN_IF_NULL(iEdge && iFactory, false);
  short transversalOrientation = 1;
  ZIMEdgeCurve* transversal = iEdge->GetCurve(&transversalOrientation);
  ZIM_RETURN_IF_NULL(transversal, false);
  const double res = ZIMGetTolerance(iFactory).GetResolution();
  if (transversal->GetGap() < res) return false;
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();

  ZIMEdge* hermetic = ComputeHermeticEdge(this, iNeighbour, iNeighbourSide, iNuplet, iSide, {iSupportA, iSupportB});
  if (!hermetic) return false;
  const std::optional<HermeticOnFaces> onFaces =
      HermeticCurveOnFaces(*this, iNeighbour, iNuplet, iSupportA, iSupportB, *hermetic);
  if (!onFaces) return false;
  ZIMFace* neighbourFace = onFaces->neighbourFace;
  ZIMFace* currentFace = onFaces->currentFace;
  ZIMEdgeCurve* hermeticCurve = onFaces->curve;
  ZIMPCurve* onNeighbour = onFaces->onNeighbour;
  ZIMPCurve* onCurrent = onFaces->onCurrent;
  if (!ZIMCast<ZIMSimCurve>(transversal)) ThrowInternalError(kCodeBadArgument);

  // Which hermetic vertex stands for which vertex of the transversal edge.
  ZIMVertex* startVertex = iEdge->GetStartVertex();
  ZIMVertex* endVertex = iEdge->GetEndVertex();
  ZIM_RETURN_IF_NULL(hermetic->GetStartVertex() && hermetic->GetEndVertex() && startVertex && endVertex, false);
  const int sense = FindSenseOfHermetic(*iEdge, *hermetic);
  const int orientation = sense * transversalOrientation;
  const std::array<ZIMPointOnEdgeCurve*, 2> hermeticPoints = EndPoints(hermetic);
  const std::array<ZIMPointOnEdgeCurve*, 2> transversalPoints = EndPoints(iEdge);
  ZIM_RETURN_IF_NULL(hermeticPoints[0] && hermeticPoints[1] && transversalPoints[0] && transversalPoints[1], false);
  const short expected = static_cast<short>(hermeticCurve->GetOrientation(onNeighbour) * (orientation == 1 ? 1 : -1));

  // The components that served this edge alone give way to the hermetic curve.
  const HermeticCurve hermeticOnEdge{hermeticCurve,
                                     ZIMCrvLimits(hermeticPoints[0]->GetParam(), hermeticPoints[1]->GetParam()),
                                     static_cast<short>(orientation)};
  bool onlyHermetic = false;
  const std::vector<ZIMComponent> result = ComponentsWithHermetic(
      iFactory, config, FindSharedComponents(transversal, transversalPoints), hermeticOnEdge, onlyHermetic);
  transversal = InstallComponents(*iFactory, config, *iEdge, transversal, transversalOrientation, result, onlyHermetic,
                                  onNeighbour, expected);

  MoveVerticesOnto(*iFactory, *iEdge, {startVertex, endVertex}, transversal, sense, hermeticPoints, transversalPoints,
                   onNeighbour, onCurrent);
  iEdge->SetPCurve(currentFace, iSide == kAtStart ? 1 : -1, onCurrent);
  iEdge->SetPCurve(neighbourFace, iNeighbourSide == kAtStart ? 1 : -1, onNeighbour);
  RemoveHermeticEdge(iFactory, hermetic, hermeticPoints);
  return true;
}

void ZIMBlendRib::AnalyseTransversalEdge(ZIMEdge* iEdge, bool iWithAngle, const std::array<ZIMSurface*, 2>* iSurfaces,
                                         std::optional<double> iGapTol, std::optional<double> iAngleTol) const {
  if (!GetTraceOption(kBlendTraceChannel) || !iEdge) return;
  ZIMGeoFactory* factory = GetFactory();
  const double gapTolerance = iGapTol.value_or(ZIMGetTolerance(factory).GetResolution());
  const double angleTolerance = iAngleTol.value_or(ZIMGetTolerance(factory).GetAngularResolution());
  double gap = 0.;
  double angle = 0.;
  bool defect = false;
  if (!iSurfaces) {
    std::unique_ptr<ZIMCheckAttribute> check = ZIMCreateCheckAttribute(iEdge, GetCreationBody());
    if (!check) return;
    check->SetGapTolerance(gapTolerance);
    if (iWithAngle) check->SetAngleTolerance(angleTolerance);
    gap = check->GetMaxGap();
    angle = check->GetMaxAngle();
    defect = check->GetNumberOfDefects() > 0;
  } else {
    ZIMEdgeCurve* curve = iEdge->GetCurve();
    const std::array<ZIMPointOnEdgeCurve*, 2> points = EndPoints(iEdge);
    ZIMPCurve* first = curve ? curve->GetPCurve((*iSurfaces)[0]) : nullptr;
    ZIMPCurve* second = curve ? curve->GetPCurve((*iSurfaces)[1]) : nullptr;
    if (curve && first && second && points[0] && points[1]) {
      const ZIMEdgeCurveQuality quality(factory, curve, points[0], points[1], first, second);
      gap = quality.ComputeMaxGap();
      if (iWithAngle) {
        double low = 0., high = 0.;
        quality.ComputeMinMaxAngle(low, high);
        angle = std::max(std::abs(low), std::abs(high));
      }
      defect = gap > gapTolerance || (iWithAngle && angle > angleTolerance);
      if (defect)
        ZIMQRXOutput::GetOut() << "Si ya un probleme c'est qu'il y a une raison G0 : " << gap << "  et G1 : " << angle
                               << std::endl;
    }
  }
  if (!defect) return;
  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  out << " ZIMBlendRib::AnalyseTransversalEdge - Results !!!" << std::endl;
  out << " Edge #" << iEdge->GetTag() << (gap > gapTolerance ? " has a gap higher than " : " has a gap lower than ")
      << gapTolerance << std::endl;
  if (iWithAngle)
    out << " Edge #" << iEdge->GetTag()
        << (angle > angleTolerance ? " has a sharpness angle higher than " : " has a sharpness angle lower than ")
        << angleTolerance * ZIMRadianToDegree << std::endl;
}
