// The border of a boundary loop against a parameter box: its inside zones, its edges on the seam of a closed surface,
// the edges that fill that seam, and the border of a face built on the box.

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMergedCurve.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMTolerance.h"
#include "relimitation/initialisation/ZIMRelimCandidateFaces.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/bad_topology.h"
#include "topology/cell_builders.h"

namespace {

/// A p-line of the surface along u (at v = iFixed) or along v (at u = iFixed), from iLow to iHigh. Its parameter is
/// the coordinate that varies along it, so that surface values can be used as its curve parameters.
ZIMPLine* CreateIsoPLine(ZIMGeoFactory* iFactory, ZIMSurface* iSurface, bool iIsAlongU, double iFixed, double iLow,
                         double iHigh) {
  const ZIMSurParam start = iIsAlongU ? ZIMSurParam(iLow, iFixed) : ZIMSurParam(iFixed, iLow);
  const ZIMSurParam end = iIsAlongU ? ZIMSurParam(iHigh, iFixed) : ZIMSurParam(iFixed, iHigh);
  return iFactory->CreatePLine(start, end, iSurface, ZIMCrvLimits(iLow, iHigh));
}

/// An edge curve over the first p-line, with the second one, on the other side of a seam, as its second
/// representation. Both p-lines have the same parameter.
ZIMSimCurve* CreateSeamCurve(ZIMGeoFactory* iFactory, ZIMPLine* iFirst, ZIMPLine* iSecond) {
  ZIMSimCurve* curve = iFactory->CreateSimCurve(iFirst);
  if (curve && iSecond) curve->AddCurveWithSameParameter(iSecond);
  return curve;
}

/// The stretches of a seam that border edges already cover, as a list of ends in descending order of parameter: ends
/// 2i - 1 and 2i are the upper and the lower end of stretch i.
struct CoveredStretches {
  std::vector<double> params;
  std::vector<ZIMVertex*> vertices;

  int GetNbEnds() const { return static_cast<int>(params.size()); }

  /// Adds the stretch (iA, iB); where it meets a listed stretch at a shared vertex, the two become one.
  void Merge(double iA, ZIMVertex* iVertexA, double iB, ZIMVertex* iVertexB) {
    if (iA == iB) ThrowBadTopology();
    const bool isAscending = iA < iB;
    const std::pair<double, ZIMVertex*> low = isAscending ? std::pair{iA, iVertexA} : std::pair{iB, iVertexB};
    const std::pair<double, ZIMVertex*> high = isAscending ? std::pair{iB, iVertexB} : std::pair{iA, iVertexA};

    // In front of the first stretch that lies wholly below it; else behind the last one, which it must not overlap.
    std::size_t position = params.size();
    for (std::size_t upper = 0; upper < params.size(); upper += 2) {
      if (params[upper] <= low.first) {
        position = upper;
        break;
      }
    }
    if (position == params.size() && !params.empty() && high.first > params.back()) ThrowBadTopology();

    // The lower end first, so that the upper one ends up in front of it.
    for (const auto& [param, vertex] : {low, high}) {
      const auto listed = std::find(vertices.begin(), vertices.end(), vertex);
      if (listed != vertices.end()) {
        const auto index = static_cast<std::size_t>(listed - vertices.begin());
        vertices.erase(listed);
        params.erase(params.begin() + static_cast<std::ptrdiff_t>(index));
        if (index < position) --position;
      } else {
        vertices.insert(vertices.begin() + static_cast<std::ptrdiff_t>(position), vertex);
        params.insert(params.begin() + static_cast<std::ptrdiff_t>(position), param);
      }
    }
  }
};

/// The side of the box that the seam lies on, told by the first frontier edge: the high side when both lie on the
/// seam. 0 when the edge is not on the seam, or the box not at it.
int ChooseFrontierSide(int iKind, const ZIMSurParam& iStart, const ZIMSurLimits& iBox, const ZIMSurLimits& iLimits,
                       double iTolerance) {
  const bool isU = iKind == ZIMRelimCandidateFaces::kFrontierU;
  const double low = isU ? iLimits.GetLowU() : iLimits.GetLowV();
  const double high = isU ? iLimits.GetHighU() : iLimits.GetHighV();
  const auto isOnSeam = [&](double iValue) {
    return std::abs(iValue - low) <= iTolerance || std::abs(iValue - high) <= iTolerance;
  };
  int side = 0;
  if (!isOnSeam(isU ? iStart.GetParamU() : iStart.GetParamV())) return side;
  if (isOnSeam(isU ? iBox.GetLowU() : iBox.GetLowV())) side = isU ? kLowU : kLowV;
  if (isOnSeam(isU ? iBox.GetHighU() : iBox.GetHighV())) side = isU ? kHighU : kHighV;
  return side;
}

/// One side of a face's border on a box, in the order bottom, right, top, left.
struct BoxSide {
  ZIMListPtrZIMEdge* edges;
  int code;
  /// Whether it runs along u, and the v (or u) it lies at.
  bool isAlongU;
  double fixed;
  /// The edges' orientation in the loop is the face's orientation times this.
  short turn;
  /// The given edges go in from the last to the first.
  bool isReversed;
  ZIMVertex* start = nullptr;
  ZIMVertex* end = nullptr;
};

/// The new edges of a face's border on a box, one along each side that has none, on the face's surface.
struct BoxBorder {
  ZIMBody* body;
  ZIMSoftwareConfiguration* config;
  ZIMFace* face;
  ZIMLoop* loop;
  ZIMSurface* surface;
  /// The surface's limits and the parameter tolerance, which tell its seams.
  ZIMSurLimits limits;
  double tolerance;
  const ZIMSurLimits& box;

  /// A new edge of the body along the side, in the loop of the face with its p-line; null, after a report, when its
  /// geometry cannot be made.
  ZIMEdge* CreateEdgeAlong(const BoxSide& iSide, short iSideOrientation) const {
    ZIMGeoFactory* factory = body->GetFactory();
    const double low = iSide.isAlongU ? box.GetLowU() : box.GetLowV();
    const double high = iSide.isAlongU ? box.GetHighU() : box.GetHighV();
    ZIMPLine* pline = CreateIsoPLine(factory, surface, iSide.isAlongU, iSide.fixed, low, high);
    ZIM_RETURN_IF_NULL(pline, nullptr);
    ZIMPLine* opposite = CreateSeamTwin(iSide, low, high);
    ZIMSimCurve* curve = CreateSeamCurve(factory, pline, opposite);
    ZIM_RETURN_IF_NULL(curve, nullptr);
    ZIMEdge* edge = body->CreateEdge();
    edge->SetCurve(curve, 1);
    face->AddEdge(edge, iSideOrientation, loop);
    edge->SetPCurve(face, iSideOrientation, pline);
    CreateBorder(body, config, edge);
    return edge;
  }

  /// The iso p-line of the side on the seam's other side, where the side lies on a seam of a closed surface; null
  /// elsewhere.
  ZIMPLine* CreateSeamTwin(const BoxSide& iSide, double iLow, double iHigh) const {
    if (!(iSide.isAlongU ? surface->IsClosedInV() : surface->IsClosedInU())) return nullptr;
    const double seamLow = iSide.isAlongU ? limits.GetLowV() : limits.GetLowU();
    const double seamHigh = iSide.isAlongU ? limits.GetHighV() : limits.GetHighU();
    if (std::abs(iSide.fixed - seamLow) <= tolerance)
      return CreateIsoPLine(body->GetFactory(), surface, iSide.isAlongU, seamHigh, iLow, iHigh);
    if (std::abs(iSide.fixed - seamHigh) <= tolerance)
      return CreateIsoPLine(body->GetFactory(), surface, iSide.isAlongU, seamLow, iLow, iHigh);
    return nullptr;
  }
};

}  // namespace

// ---- Inside zones --------------------------------------------------------------------------------------------------

bool ZIMRelimCandidateFaces::FindInsideZonesWithinBoxLimits(const ZIMSurLimits& iBox, double iTolerance) {
  bool isSplit = false;
  for (int element = 1; element <= GetNumberOfBorderEdges(); ++element) {
    ZIM_RETURN_IF_NULL(_Body, false);
    ZIMFace* initialFace = _InitialFaces[element];
    int startCode = 0;
    int endCode = 0;
    ZIMSurParam start;
    ZIMSurParam end;
    const int location = ZIMTopRibSupport::GetEdgeLocationVsSurfaceBoxLimits(
        _Body->GetFactory(), _Config, _BorderEdges[element], initialFace, iBox, iTolerance, &startCode, &endCode,
        &start, &end);
    if (!_ZoneSurface) {
      _ZoneSurface = initialFace ? initialFace->GetSurface() : nullptr;
      ZIM_RETURN_IF_NULL(_ZoneSurface, false);
    }
    const int direction = GetBrdrEdgeOrient(element);

    if (location != 0) {
      // An edge on a side of the box ends the zone; on the seam of a closed surface it lies on the frontier.
      isSplit = true;
      ZIMSurface* surface = initialFace->GetSurface();
      if (surface && surface->IsClosedInU() && (location == kLowU || location == kHighU)) _FrontierU.Append(element);
      if (surface && surface->IsClosedInV() && (location == kLowV || location == kHighV)) _FrontierV.Append(element);
      continue;
    }

    // A run goes on through an inside vertex, and is split where it is entered at a vertex on the boundary of the box
    // or beyond it. An element run backwards splits it only when its own start vertex lies inside: one that lies on or
    // beyond the boundary at both ends carries the run on.
    const bool isForward = direction == kForward;
    const bool continuesRun = !_InsideZones.empty() && _InsideZones.back().last == element - 1;
    constexpr int kInside = ZIMTopRibSupport::kInsideLimits;
    const bool splitsRun = isForward ? startCode != kInside : startCode == kInside && endCode != kInside;
    if (continuesRun && !splitsRun) {
      InsideZone& zone = _InsideZones.back();
      zone.last = element;
      zone.endCode = isForward ? endCode : startCode;
      zone.end = isForward ? end : start;
      continue;
    }
    if (continuesRun) isSplit = true;
    InsideZone zone;
    zone.first = element;
    zone.last = element;
    zone.startCode = isForward ? startCode : endCode;
    zone.endCode = isForward ? endCode : startCode;
    zone.start = isForward ? start : end;
    zone.end = isForward ? end : start;
    _InsideZones.push_back(zone);
  }
  return isSplit;
}

int ZIMRelimCandidateFaces::GetNbInsideZones() const { return static_cast<int>(_InsideZones.size()); }

const ZIMRelimCandidateFaces::InsideZone& ZIMRelimCandidateFaces::GetInsideZoneData(int iZone) const {
  if (iZone < 1 || iZone > GetNbInsideZones()) ThrowBadTopology();
  return _InsideZones[static_cast<std::size_t>(iZone - 1)];
}

void ZIMRelimCandidateFaces::SetInsideZoneIsUsed(int iZone) {
  if (iZone < 1 || iZone > GetNbInsideZones()) ThrowBadTopology();
  _InsideZones[static_cast<std::size_t>(iZone - 1)].isUsed = true;
}

bool ZIMRelimCandidateFaces::AreFirstAndLastInsideZonesConnected() const {
  ZIM_RETURN_IF_NULL(!_InsideZones.empty(), false);
  const InsideZone& first = _InsideZones.front();
  return IsClosed() && first.first == 1 && _InsideZones.back().last == GetNumberOfBorderEdges() &&
         first.startCode == ZIMTopRibSupport::kInsideLimits;
}

// ---- The closure frontier ------------------------------------------------------------------------------------------

namespace {

/// Reads a border edge of the frontier on the initial face: the surface of the frontier, which every edge shares, and
/// the parameters of the edge's ends on it. False when the face across lies on the same surface, where the seam is
/// already inside the shell, or, reported, at missing geometry; another surface throws "TopOpIntBadTopology".
bool ReadFrontierEdge(ZIMEdge* iEdge, ZIMFace* iInitialFace, ZIMShell* iShell, ZIMBody* iBody,
                      ZIMSoftwareConfiguration* iConfig, ZIMSurface*& ioSurface, ZIMSurLimits& ioLimits,
                      ZIMSurParam oEnds[2]) {
  ZIMFace* faces[2] = {nullptr, nullptr};
  ZIMTopTools::GetBnddFacesOnShell(iEdge, iShell, iBody, faces, 2);
  ZIMFace* other = faces[0] == iInitialFace ? faces[1] : faces[1] == iInitialFace ? faces[0] : nullptr;
  ZIM_RETURN_IF_NULL(iInitialFace && other, false);
  if (other->GetSurface() == iInitialFace->GetSurface()) return false;

  if (!ioSurface) {
    ioSurface = iInitialFace->GetSurface();
    ZIM_RETURN_IF_NULL(ioSurface, false);
    ioLimits = ioSurface->GetLimits();
  } else if (iInitialFace->GetSurface() != ioSurface) {
    ThrowBadTopology();
  }

  ZIMVertex* vertices[2] = {iEdge->GetStartVertex(), iEdge->GetEndVertex()};
  for (int end = 0; end < 2; ++end) {
    ZIMCrvParam param;
    const ZIMPCurve* pcurve = TopologicalBasic::GetGeometryOn(iConfig, vertices[end], iEdge, iInitialFace, param);
    ZIM_RETURN_IF_NULL(pcurve, false);
    oEnds[end] = pcurve->EvalSurParam(param);
  }
  return true;
}

/// One edge on the seam curve in each gap between the covered stretches, from the top of the seam down to its bottom.
void CreateGapEdges(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, ZIMSimCurve* iCurve,
                    const CoveredStretches& iCovered, double iLow, double iHigh, ZIMListPtrZIMEdge& oEdges) {
  const int nbEnds = iCovered.GetNbEnds();
  const double resolution = iBody->GetFactory()->GetResolution();
  const auto at = [](int iEnd) { return static_cast<std::size_t>(iEnd - 1); };
  for (int gap = 1; gap <= nbEnds + 1; gap += 2) {
    const double upper = gap == 1 ? iHigh : iCovered.params[at(gap - 1)];
    ZIMVertex* upperVertex = gap == 1 ? nullptr : iCovered.vertices[at(gap - 1)];
    const double lower = gap == nbEnds + 1 ? iLow : iCovered.params[at(gap)];
    ZIMVertex* lowerVertex = gap == nbEnds + 1 ? nullptr : iCovered.vertices[at(gap)];
    const ZIMCrvParam upperParam = iCurve->CreateParam(upper);
    const ZIMCrvParam lowerParam = iCurve->CreateParam(lower);
    if (iCurve->EvalPoint(upperParam).DistanceTo(iCurve->EvalPoint(lowerParam)) < resolution) continue;
    ZIMEdge* edge = iBody->CreateEdge();
    edge->SetCurve(iCurve, 1);
    CreateBorder(iBody, iConfig, edge, &lowerParam, &upperParam, nullptr, &lowerVertex, &upperVertex);
    oEdges.Append(edge);
  }
}

}  // namespace

bool ZIMRelimCandidateFaces::CreateEdgesOnClosureFrontier(const ZIMSurLimits& iBox, int iKind, int& oSide,
                                                          ZIMListPtrZIMEdge& oEdges) {
  ZIM_RETURN_IF_NULL(_Body, false);
  ZIMGeoFactory* factory = _Body->GetFactory();
  const double tolerance = ZIMGetTolerance(factory).GetParameterTolerance();
  const bool isU = iKind == kFrontierU;
  ZIMRawCollint listed;
  if (iKind == kFrontierU) listed = _FrontierU;
  if (iKind == kFrontierV) listed = _FrontierV;

  ZIMSurface* surface = nullptr;
  ZIMSurLimits limits;
  int side = 0;
  CoveredStretches covered;
  for (int pos = 1; pos <= listed.Size(); ++pos) {
    const int element = listed[pos];
    ZIM_RETURN_IF_NULL(element >= 1 && element <= GetNumberOfBorderEdges(), false);
    ZIMEdge* edge = _BorderEdges[element];
    ZIMFace* initialFace = _InitialFaces[element];
    ZIM_RETURN_IF_NULL(edge, false);

    ZIMSurParam ends[2];
    ZIMVertex* vertices[2] = {edge->GetStartVertex(), edge->GetEndVertex()};
    if (!ReadFrontierEdge(edge, initialFace, _Shell, _Body, _Config, surface, limits, ends)) return false;
    if (pos == 1) side = ChooseFrontierSide(iKind, ends[0], iBox, limits, tolerance);
    const int along = isU ? 1 : 0;
    covered.Merge(ends[0][along], vertices[0], ends[1][along], vertices[1]);
  }
  ZIM_RETURN_IF_NULL(side == kLowU || side == kHighU || side == kLowV || side == kHighV, false);
  oSide = side;

  // The two sides of the seam, each as a p-line that has the frontier's coordinate as its parameter.
  const double low = isU ? limits.GetLowV() : limits.GetLowU();
  const double high = isU ? limits.GetHighV() : limits.GetHighU();
  double onBox = 0;
  double across = 0;
  switch (side) {
    case kLowU: onBox = iBox.GetLowU(), across = limits.GetHighU(); break;
    case kHighU: onBox = iBox.GetHighU(), across = limits.GetLowU(); break;
    case kLowV: onBox = iBox.GetLowV(), across = limits.GetHighV(); break;
    default: onBox = iBox.GetHighV(), across = limits.GetLowV(); break;
  }
  ZIMPLine* first = CreateIsoPLine(factory, surface, !isU, onBox, low, high);
  ZIMPLine* second = CreateIsoPLine(factory, surface, !isU, across, low, high);
  ZIM_RETURN_IF_NULL(first && second, false);
  ZIMSimCurve* curve = CreateSeamCurve(factory, first, second);
  ZIM_RETURN_IF_NULL(curve, false);

  CreateGapEdges(_Body, _Config, curve, covered, low, high, oEdges);
  return true;
}

bool ZIMRelimCandidateFaces::CreateEdgesOnBoxLimits(const ZIMSurLimits& iBox, int& oUSide, ZIMListPtrZIMEdge& oUEdges,
                                                    int& oVSide, ZIMListPtrZIMEdge& oVEdges) {
  bool isCreated = false;
  if (!_FrontierU.IsEmpty()) isCreated = CreateEdgesOnClosureFrontier(iBox, kFrontierU, oUSide, oUEdges);
  if (!_FrontierV.IsEmpty()) isCreated = CreateEdgesOnClosureFrontier(iBox, kFrontierV, oVSide, oVEdges);
  return isCreated;
}

// ---- A face's border on the box ------------------------------------------------------------------------------------

bool ZIMRelimCandidateFaces::CreateBorderOnBoxLimits(const ZIMSurLimits& iBox, ZIMListPtrZIMEdge& ioBottom,
                                                     ZIMListPtrZIMEdge& ioRight, ZIMListPtrZIMEdge& ioTop,
                                                     ZIMListPtrZIMEdge& ioLeft, ZIMLoop* ioLoop, ZIMFace* ioFace) {
  ZIM_RETURN_IF_NULL(ioLoop && ioFace && _Body, false);
  short orientation = 1;
  ZIMSurface* surface = ioFace->GetSurface(&orientation);
  ZIM_RETURN_IF_NULL(surface, false);
  ZIMGeoFactory* factory = _Body->GetFactory();
  const double tolerance = ZIMGetTolerance(factory).GetParameterTolerance();
  const BoxBorder border{_Body, _Config, ioFace, ioLoop, surface, surface->GetLimits(), tolerance, iBox};

  std::array<BoxSide, 4> sides = {
      BoxSide{&ioBottom, kLowV, true, iBox.GetLowV(), 1, true},
      BoxSide{&ioRight, kHighU, false, iBox.GetHighU(), 1, true},
      BoxSide{&ioTop, kHighV, true, iBox.GetHighV(), -1, false},
      BoxSide{&ioLeft, kLowU, false, iBox.GetLowU(), -1, false},
  };
  for (BoxSide& side : sides) {
    const auto sideOrientation = static_cast<short>(orientation * side.turn);
    ZIMListPtrZIMEdge& edges = *side.edges;
    if (!edges.IsEmpty()) {
      if (!AddEdgeInLoopAndPCInEdge(iBox, edges, ioFace, ioLoop, sideOrientation, side.isReversed, side.code))
        return false;
      const bool isBottom = side.code == kLowV;
      side.start = isBottom ? edges.First()->GetStartVertex() : edges.Last()->GetStartVertex();
      side.end = isBottom ? edges.Last()->GetEndVertex() : edges.First()->GetEndVertex();
      continue;
    }

    // One new edge along the side; across a seam it also lies on the seam's other side.
    ZIMEdge* edge = border.CreateEdgeAlong(side, sideOrientation);
    if (!edge) return false;
    edges.Append(edge);
    side.start = edge->GetStartVertex();
    side.end = edge->GetEndVertex();
  }

  // The corners: bottom to right, right to top, top to left and left to bottom.
  const auto& [bottom, right, top, left] = sides;
  ZIMTopologicalOperator topOperator(factory, ZIMTopData(_Config), _Body);
  topOperator.MergeVertices(bottom.end, right.start);
  topOperator.MergeVertices(right.end, top.end);
  topOperator.MergeVertices(top.start, left.end);
  topOperator.MergeVertices(left.start, bottom.start);
  ioLoop->Close();
  return true;
}

namespace {

/// The p-curve that a border edge gets on a face of the box when its curve has none there: on each of the two
/// representations of its curve that is a p-line on the face's surface, the stretch of the edge is laid onto the box
/// side, and the representation becomes the merged curve of the two. False when a representation runs against the
/// edge's curve; the p-curve is null when no representation lies on the surface.
struct BoxSidePCurveBuilder {
  ZIMGeoFactory* factory;
  const ZIMSurLimits& box;
  ZIMSurface* surface;
  int sideCode;
  double tolerance;

  bool Build(ZIMEdge* ioEdge, ZIMPCurve*& oPCurve) const {
    oPCurve = nullptr;
    ZIMEdgeCurve* curve = ioEdge->GetCurve();
    if (!curve || curve->GetNbComponents() != 2) return false;
    ZIMPointOnEdgeCurve* startPoint = nullptr;
    ZIMPointOnEdgeCurve* endPoint = nullptr;
    ioEdge->GetPoints(startPoint, endPoint);
    ZIMCrvParam startParam;
    ZIMCrvParam endParam;
    ZIM_RETURN_IF_NULL(startPoint && endPoint && ioEdge->GetParams(startParam, endParam), false);
    double first = startParam.GetValue();
    double last = endParam.GetValue();
    if (last <= first) std::swap(first, last);

    std::vector<ZIMComponent> components;
    ZIMPLine* laid[2] = {nullptr, nullptr};
    for (int index = 1; index <= 2; ++index) {
      ZIMComponent component = curve->GetComponent(index);
      auto* pline = ZIMCast<ZIMPLine>(component.curve);
      if (pline) {
        const double low = curve->GetEquivalentValue(first, curve, pline);
        const double high = curve->GetEquivalentValue(last, curve, pline);
        if ((first - last) * (low - high) <= -tolerance) return false;
        if (IsOnSurface(pline)) {
          laid[index - 1] = LayOnSide(pline, low, high);
          ZIM_RETURN_IF_NULL(laid[index - 1], false);
          ZIMMergedCurve* merged =
              factory->CreateMergedCurve(pline, ZIMCrvLimits(low, high), laid[index - 1], laid[index - 1]->GetLimits());
          ZIM_RETURN_IF_NULL(merged, false);
          component.limits = merged->GetEquivalentLimits(component.limits, pline, merged);
          component.curve = merged;
        } else {
          component.limits = ZIMCrvLimits(low, high);
        }
      }
      components.push_back(component);
    }
    curve->SetComponents(components);
    curve->Update();
    ioEdge->SetVertex(ioEdge->GetStartVertex(), kSideStart, factory->CreatePointOnEdgeCurve(curve, startParam));
    ioEdge->SetVertex(ioEdge->GetEndVertex(), kSideEnd, factory->CreatePointOnEdgeCurve(curve, endParam));
    oPCurve = laid[1] ? laid[1] : laid[0];
    return true;
  }

  bool IsOnSurface(const ZIMPCurve* iPCurve) const {
    ZIMSurface* on = iPCurve->GetSurface();
    return on == surface || (on && surface->HasSameGeometry(on));
  }

  /// The p-line on the box side over the stretch from iLow to iHigh of the representation, with the same parameter.
  ZIMPLine* LayOnSide(const ZIMPLine* iPLine, double iLow, double iHigh) const {
    const ZIMSurParam from = iPLine->EvalSurParam(iLow);
    const ZIMSurParam to = iPLine->EvalSurParam(iHigh);
    ZIMSurParam start;
    ZIMSurParam end;
    switch (sideCode) {
      case kLowU: start = {box.GetLowU(), from.GetParamV()}, end = {box.GetLowU(), to.GetParamV()}; break;
      case kHighU: start = {box.GetHighU(), from.GetParamV()}, end = {box.GetHighU(), to.GetParamV()}; break;
      case kLowV: start = {from.GetParamU(), box.GetLowV()}, end = {to.GetParamU(), box.GetLowV()}; break;
      case kHighV: start = {from.GetParamU(), box.GetHighV()}, end = {to.GetParamU(), box.GetHighV()}; break;
      default: ZIMQRXnull(); return nullptr;
    }
    return factory->CreatePLine(start, end, surface, ZIMCrvLimits(iLow, iHigh));
  }
};

/// The first p-curve of the curve on the surface whose box meets the box; null when none does.
ZIMPCurve* PCurveMeetingBox(const ZIMEdgeCurve& iCurve, ZIMSurface* iSurface, const ZIMSurLimits& iBox,
                            double iResolution) {
  for (ZIMPCurve* candidate : iCurve.GetPCurves(iSurface)) {
    if (candidate->GetUVBox(candidate->GetLimits()).IsIntersecting(iBox, iResolution)) return candidate;
  }
  return nullptr;
}

}  // namespace

bool ZIMRelimCandidateFaces::AddEdgeInLoopAndPCInEdge(const ZIMSurLimits& iBox, const ZIMListPtrZIMEdge& iEdges,
                                                      ZIMFace* ioFace, ZIMLoop* ioLoop, short iOrientation,
                                                      bool iReverse, int iSideCode) {
  ZIM_RETURN_IF_NULL(ioFace && ioLoop && _Body, false);
  ZIMSurface* surface = ioFace->GetSurface();
  ZIM_RETURN_IF_NULL(surface, false);
  ZIMGeoFactory* factory = _Body->GetFactory();
  const double resolution = factory->GetResolution();
  const BoxSidePCurveBuilder builder{factory, iBox, surface, iSideCode,
                                     ZIMGetTolerance(factory).GetParameterTolerance()};

  const int nbEdges = iEdges.Size();
  for (int count = 1; count <= nbEdges; ++count) {
    ZIMEdge* edge = iEdges[iReverse ? nbEdges + 1 - count : count];
    ZIM_RETURN_IF_NULL(edge, false);

    // A border edge of this loop is travelled the other way round than on its initial face.
    const int element = _BorderEdges.Locate(edge);
    short orientation = iOrientation;
    if (element != 0) {
      const short onInitial = edge->GetSideOnFace(_InitialFaces[element]);
      ZIM_RETURN_IF_NULL(onInitial == 1 || onInitial == -1, false);
      orientation = static_cast<short>(-onInitial);
    }
    ioFace->AddEdge(edge, orientation, ioLoop);

    // Only a p-curve that the new use has of its own counts: the edge's general answer would fall back on its curve's
    // first p-curve on the surface, which for an edge on a seam may lie on the other side of it, out of the box.
    const ZIMCellUse* use = edge->GetUseOnFace(ioFace, orientation);
    ZIMPCurve* pcurve = use ? use->pcurve : nullptr;
    if (!pcurve && edge->GetCurve()) pcurve = PCurveMeetingBox(*edge->GetCurve(), surface, iBox, resolution);
    if (!pcurve && element != 0 && !builder.Build(edge, pcurve)) return false;
    if (pcurve) edge->SetPCurve(ioFace, orientation, pcurve);
  }
  return true;
}
