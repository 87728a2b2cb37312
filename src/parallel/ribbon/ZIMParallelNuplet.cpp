// The parallel section's data, its raw tracks and its geometric section.

#include "parallel/ribbon/ZIMParallelNuplet.h"

#include <optional>
#include <utility>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMCartesianPoint.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geoops/connect/ZIMConnect.h"
#include "geoops/connect/ZIMConnectPiece.h"
#include "math/ZIMTolerance.h"
#include "parallel/ribbon/ZIMParallelGeoNuplet.h"
#include "parallel/ribbon/ZIMParallelMacroTool.h"
#include "parallel/ribbon/ZIMParallelTool.h"
#include "ribbon/model/track_parameters.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_builders.h"
#include "topops/parallel/parallel_utilities.h"

namespace {

constexpr int kGuideTrack = ZIMParallelGeoNuplet::kGuideTrack;

/// The parameter of the vertex on the curve: its own point there, else the nearest place.
std::optional<ZIMCrvParam> ParamOfVertex(const ZIMVertex* iVertex, const ZIMEdgeCurve* iCurve) {
  if (!iVertex || !iCurve) return std::nullopt;
  if (const ZIMMacroPoint* macroPoint = iVertex->GetMacroPoint()) {
    const std::vector<ZIMPointOnEdgeCurve*> points = macroPoint->GetPointsOnCurve(iCurve);
    if (!points.empty()) return TransferTrackParam(points.front()->GetParam(), points.front()->GetEdgeCurve(), iCurve);
  }
  return iCurve->FindNearestParam(iVertex->GetMathPoint(), iCurve->GetMaxLimits());
}

}  // namespace

ZIMParallelNuplet::ZIMParallelNuplet() : ZIMTopRibNuplet(2) {}

ZIMParallelNuplet::~ZIMParallelNuplet() {
  _StartingPoints = nullptr;
  _Connect = nullptr;
  SetImposedGeoNuplet(nullptr);
}

// ---- Context

ZIMParallelTool* ZIMParallelNuplet::GetParallelTool() const { return dynamic_cast<ZIMParallelTool*>(GetTool()); }

ZIMParallelMacroTool* ZIMParallelNuplet::GetParallelMacroTool() const {
  ZIMParallelTool* tool = GetParallelTool();
  ZIM_RETURN_IF_NULL(tool, nullptr);
  ZIMParallelMacroTool* macroTool = tool->GetParallelMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, nullptr);
  return macroTool;
}

ZIMParallelGeoNuplet* ZIMParallelNuplet::GetParallelGeoNuplet() const { return ReadParallelGeoNuplet(); }

ZIMParallelGeoNuplet* ZIMParallelNuplet::ReadParallelGeoNuplet() const {
  return dynamic_cast<ZIMParallelGeoNuplet*>(ReadGeoNuplet());
}

void ZIMParallelNuplet::DropConnect() {
  if (!_Connect) return;
  if (ZIMParallelMacroTool* macroTool = HasTool() ? GetParallelMacroTool() : nullptr)
    macroTool->RemoveConnect(_Connect);
  _Connect = nullptr;
}

// ---- Data of the ribbon

void ZIMParallelNuplet::SetCouplingParams(const ZIMCrvParam& iFirst, const ZIMCrvParam& iSecond) {
  _CouplingFirst = std::make_unique<ZIMCrvParam>(iFirst);
  _CouplingSecond = std::make_unique<ZIMCrvParam>(iSecond);
}

bool ZIMParallelNuplet::GetCouplingParams(ZIMCrvParam& oFirst, ZIMCrvParam& oSecond) const {
  if (!_CouplingFirst || !_CouplingSecond) return false;
  oFirst = *_CouplingFirst;
  oSecond = *_CouplingSecond;
  return true;
}

void ZIMParallelNuplet::SetImposedGeoNuplet(ZIMTopRibGeoNuplet* iGeoNuplet) {
  if (iGeoNuplet == _ImposedGeoNuplet) return;
  if (ZIMTopRibGeoNuplet* former = std::exchange(_ImposedGeoNuplet, nullptr)) {
    former->RemoveUser();
    if (former->GetNbOfUsers() == 0) delete former;
  }
  if (iGeoNuplet) {
    iGeoNuplet->AddUser();
    _ImposedGeoNuplet = iGeoNuplet;
  }
}

bool ZIMParallelNuplet::GetFacesAroundCell(ZIMCell* iEdge, ZIMFace*& ioFirst, ZIMFace*& oSecond) {
  auto* edge = ZIMCast<ZIMEdge>(iEdge);
  ZIM_RETURN_IF_NULL(edge, false);
  ZIMFace* faces[2] = {nullptr, nullptr};
  const int count =
      ZIMTopTools::GetBnddFacesOnShell(edge, GetSupportDomain(kRolling), GetSupportBody(kRolling), faces, 2);
  if (count < 2) return false;
  if (!ioFirst) ioFirst = faces[0];
  oSecond = ioFirst == faces[0] ? faces[1] : faces[0];
  return true;
}

bool ZIMParallelNuplet::GetFacesAroundCell(ZIMCell* iEdge) {
  ZIMFace* first = nullptr;
  ZIMFace* second = nullptr;
  return GetFacesAroundCell(iEdge, first, second);
}

// ---- Supports

void ZIMParallelNuplet::SetSupport(int iSupport, const ZIMTopRibSupport& iModel) {
  // Another support asks for another connect, which the next computation builds.
  if (HasLevel(ZIMQRXVersionLevel_Parallel_Hermetisation, HasTool() ? GetSoftwareConfiguration() : nullptr,
               "ZIMParallelNuplet::SetSupport"))
    DropConnect();
  ZIMTopRibNuplet::SetSupport(iSupport, iModel);
}

void ZIMParallelNuplet::DuplicateContents(ZIMTopRibNuplet* iFrom) {
  ZIM_RETURN_IF_NULL(iFrom);
  ZIMTopRibNuplet::DuplicateContents(iFrom);
  if (const auto* other = dynamic_cast<const ZIMParallelNuplet*>(iFrom)) _Twisted = other->_Twisted;
}

short ZIMParallelNuplet::ComputeConventionalOrientation() {
  const short orientation = ZIMTopRibNuplet::ComputeConventionalOrientation();
  if (orientation == -1 && _IsConnection &&
      HasLevel(ZIMQRXVersionLevel_Parallel_MissingSolTask, GetSoftwareConfiguration(),
               "ZIMParallelNuplet::ComputeConventionalOrientation"))
    return 1;
  return orientation;
}

bool ZIMParallelNuplet::DegenerateTrackEdgeMustBeFixed(int iSupport, bool iUseSectionEnds) {
  if (iSupport != kRolling) return false;
  return ZIMTopRibNuplet::DegenerateTrackEdgeMustBeFixed(iSupport, iUseSectionEnds);
}

// ---- Raw tracks

bool ZIMParallelNuplet::CreateRawTracks(int iDirection, bool iCheckTangents) {
  if (!ZIMTopRibNuplet::CreateRawTracks(iDirection, iCheckTangents)) return false;
  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMTopRibGeoNuplet* geometry = GetGeoNuplet();

  if (HasLevel(ZIMQRXVersionLevel_Parallel_Hermetisation, config, "ZIMParallelNuplet::CreateRawTracks") &&
      IsVertexTrack(kRolling)) {
    // A parallel reduced to a point is of no use where the guide is a point too, or where it does not move.
    if (IsVertexTrack(kGuide)) return false;
    if (const ZIMEdge* guide = GetTrackEdge(kGuide)) {
      ZIMCrvParam start, end;
      if (guide->GetParams(start, end) && geometry->IsDegenerate(GetSoftwareConfiguration(), kGuideTrack, start, end))
        return false;
    }
  }

  if (HasLevel(ZIMQRXVersionLevel_Parallel_MissingSolTask, config, "ZIMParallelNuplet::CreateRawTracks")) {
    const ZIMParallelGeoNuplet* parallel = ReadParallelGeoNuplet();
    ZIMEdge* track = GetTrackEdge(kRolling);
    // A parallel imposed along an edge of the shell bridges its neighbours.
    if (parallel && parallel->HasExplicitLimits() && track && ZIMCast<ZIMEdge>(GetSupp(kRolling)->GetSuppCell()) &&
        !track->IsJunction())
      track->SetJunction(true);
  }
  return true;
}

ZIMCell* ZIMParallelNuplet::CreateRawTrack(int iSupport) {
  ZIMTopRibGeoNuplet* geometry = ReadGeoNuplet();
  ZIM_RETURN_IF_NULL(geometry, nullptr);

  if (iSupport != kGuide) {
    ZIMCell* track = ZIMTopRibNuplet::CreateRawTrack(iSupport);
    if (track || !_Twisted) return track;
    // A twisted parallel that cannot be laid stays at its start.
    ZIMVertex* vertex = GetEndVertex(kAtStart, iSupport);
    if (vertex) AddTrack(vertex, iSupport);
    return vertex;
  }

  ZIMCell* cell = GetSupp(kGuide)->GetSuppCell();
  ZIM_RETURN_IF_NULL(cell, nullptr);
  auto* guide = ZIMCast<ZIMEdge>(cell);
  if (!guide) {
    // The guide of a wire reduced to a point is its vertex.
    AddTrack(cell, kGuide);
    return cell;
  }
  return CreateGuideTrack(guide, *geometry);
}

ZIMEdge* ZIMParallelNuplet::CreateGuideTrack(ZIMEdge* iGuide, ZIMTopRibGeoNuplet& ioGeometry) {
  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMBody* body = GetCreationBody();
  auto* curve = ZIMCast<ZIMEdgeCurve>(ioGeometry.GetTrack(kGuideTrack));
  if (ioGeometry.GetTrackDimension(kGuideTrack) != 1 || !curve || !body) return nullptr;

  // The track runs as the section does, along the common direction of the tracks.
  const short common = ioGeometry.GetCommonTrackOrientation();
  const int inCommonDirection = GetOrientation() * common;
  const auto orientation = static_cast<short>(inCommonDirection * ioGeometry.GetTrackOrientation(kGuideTrack));
  ZIMEdge* edge = body->CreateEdge();
  edge->SetCurve(curve, orientation);

  // The ends in the new edge's direction: those of the geometric section, cut by the section's own end vertices.
  const ZIMCrvParam* first = ioGeometry.GetEndParam(kGuideTrack, kAtStart);
  const ZIMCrvParam* second = ioGeometry.GetEndParam(kGuideTrack, kAtEnd);
  if (inCommonDirection == -1) std::swap(first, second);
  ZIMPerEnd<std::optional<ZIMCrvParam>> params{first ? std::optional(*first) : std::nullopt,
                                               second ? std::optional(*second) : std::nullopt};
  ZIMPerEnd<ZIMVertex*> vertices{GetVertexInNuplet(kAtStart, kGuide), GetVertexInNuplet(kAtEnd, kGuide)};
  if (GetOrientation() == -1) std::swap(vertices.start, vertices.end);

  // The guide edge's own vertices and parameters on each side of the new edge.
  short guideOnCurve = 1;
  iGuide->GetCurve(&guideOnCurve);
  const bool sameWay = guideOnCurve == orientation;
  const ZIMPerEnd<short> guideSides{sameWay ? kSideStart : kSideEnd, sameWay ? kSideEnd : kSideStart};
  ZIMPerEnd<bool> isGiven{false, false};
  for (const int end : kBothEnds) {
    if (const std::optional<ZIMCrvParam> onVertex = ParamOfVertex(vertices[end], curve)) {
      params[end] = *onVertex;
      isGiven[end] = true;
    } else {
      vertices[end] = iGuide->GetVertex(guideSides[end]);
    }
  }
  const bool lacksParam = !params.start || !params.end;
  if (lacksParam || !HasLevel(ZIMQRXVersionLevel_Parallel_CreateRawTrackFix, config, "Parallel_SurfaceToCurve")) {
    isGiven = {false, false};
    if (lacksParam) {
      for (const int end : kBothEnds) params[end] = iGuide->GetParam(guideSides[end]);
      if (!params.start || !params.end) return nullptr;
    }
  }

  // An end that the section does not give keeps the guide's vertex only where that vertex stands at the end.
  const bool isStrict = HasLevel(ZIMQRXVersionLevel_Parallel_LogicForSmallEdge, config, "Parallel_SurfaceToCurve");
  for (const int end : kBothEnds) {
    if (isGiven[end]) continue;
    ZIMVertex* own = iGuide->GetVertex(guideSides[end]);
    const std::optional<ZIMCrvParam> ownParam = iGuide->GetParam(guideSides[end]);
    if (!own || !ownParam) {
      vertices[end] = nullptr;
      continue;
    }
    const ZIMParamRelation relation = curve->CompareParams(*params[end], TransferTrackParam(*ownParam, curve, curve));
    int side = 0;
    const bool hasLink = end == kAtStart ? ioGeometry.GetStartLink(side) : ioGeometry.GetEndLink(side);
    const bool keeps =
        isStrict && hasLink ? relation == ZIMParamRelation::kSame : relation != ZIMParamRelation::kDistinct;
    vertices[end] = keeps ? own : nullptr;
  }

  // The border is built along the guide's p-curve on the face that carries it.
  ZIMPCurve* pcurve = ioGeometry.GetReference(kGuideTrack);
  ZIMFace* face = nullptr;
  if (!pcurve) {
    ZIMGeometry* onFace = nullptr;
    face = FindFaceSupportInShell(iGuide, GetSupportBody(kRolling), ZIMCast<ZIMShell>(GetSupportDomain(kRolling)),
                                  &onFace);
    pcurve = ZIMCast<ZIMPCurve>(onFace);
  }
  CreateBorder(body, config, edge, &*params.start, &*params.end, face, &vertices.start, &vertices.end, pcurve);
  AddTrack(edge, kGuide);
  for (const int end : kBothEnds) AddEndVertex(end, nullptr, kGuide);
  return edge;
}

// ---- Geometric section

ZIMParallelGeoNuplet* ZIMParallelNuplet::CreateGeoNuplet(ZIMConnectPiece* iSolution) {
  ZIMParallelTool* tool = Required(GetParallelTool());
  ZIMParallelMacroTool* macroTool = GetParallelMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, nullptr);
  ZIMGeoFactory* factory = macroTool->GetCreationBody()->GetFactory();
  ZIM_RETURN_IF_NULL(factory, nullptr);
  ZIMCell* cell = GetSupp(kGuide)->GetSuppCell();
  ZIM_RETURN_IF_NULL(cell, nullptr);

  if (auto* vertex = ZIMCast<ZIMVertex>(cell)) {
    ZIMPoint* point = vertex->GetMacroPoint();
    ZIM_RETURN_IF_NULL(point, nullptr);
    if (!ZIMCast<ZIMCartesianPoint>(point)) point = factory->CreateCartesianPoint(point->GetMathPoint());
    return new ZIMParallelGeoNuplet(iSolution, factory, point, 1);
  }

  auto* guide = ZIMCast<ZIMEdge>(cell);
  ZIM_RETURN_IF_NULL(guide, nullptr);
  short curveOrientation = 1;
  ZIMEdgeCurve* curve = guide->GetCurve(&curveOrientation);
  ZIM_RETURN_IF_NULL(curve, nullptr);
  const short inWire = GetSupportDomain(kGuide)->GetCellOrientation(guide);

  if (iSolution && !IsTransition() && !_Twisted &&
      HasLevel(ZIMQRXVersionLevel_Parallel_DegenerateNupletOrientationFix, GetSoftwareConfiguration(),
               "Parallel_DegenerateNupletOrientationFix")) {
    // A solution that does not move along the guide and starts where the previous one did is the previous one
    // run the other way.
    const auto* previous = dynamic_cast<const ZIMParallelNuplet*>(tool->GetPrevNuplet());
    const ZIMEdge* previousGuide = previous ? ZIMCast<ZIMEdge>(previous->GetSupp(kGuide)->GetSuppCell()) : nullptr;
    const ZIMEdge* previousTrack = previous ? previous->GetTrackEdge(kRolling) : nullptr;
    const auto* parallel = ZIMCast<ZIMCurve>(iSolution->GetTrack(1));
    if (previousGuide && previousTrack && parallel && !previous->IsTransition() && !previous->IsTwisted() &&
        previousGuide->GetCurve() == curve && previousTrack->GetCurve()) {
      const ZIMEdgeCurve* previousCurve = previousTrack->GetCurve();
      const ZIMMathPoint p1 = previousCurve->EvalPoint(previousCurve->GetStartLimit());
      const ZIMMathPoint p2 = parallel->EvalPoint(iSolution->GetStartParam(1));
      if (iSolution->GetStartPoint()[0] == iSolution->GetEndPoint()[0] &&
          p1.DistanceTo(p2) < ZIMGetTolerance(factory).GetResolution())
        curveOrientation = static_cast<short>(-curveOrientation);
    }
  }
  return new ZIMParallelGeoNuplet(iSolution, factory, curve, curveOrientation * inWire);
}
