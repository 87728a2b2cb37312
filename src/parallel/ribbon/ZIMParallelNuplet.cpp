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
    // The parameter stored with the vertex may refer to another edge curve, so it is transferred
    // to iCurve before use. When several points of the vertex lie on the curve, the first one
    // decides.
    if (!points.empty()) return TransferTrackParam(points.front()->GetParam(), points.front()->GetEdgeCurve(), iCurve);
  }
  // The search runs over the curve's maximum limits, not over the guide edge, so the parameter may
  // fall outside that edge.
  return iCurve->FindNearestParam(iVertex->GetMathPoint(), iCurve->GetMaxLimits());
}

}  // namespace

ZIMParallelNuplet::ZIMParallelNuplet() : ZIMTopRibNuplet(2) {}

// The connect is forgotten, not deleted: the macro tool owns it and may already have deleted it.
// The imposed geometric section is counted by its users, so this section has to give its use back.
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
  // Removal from the macro tool deletes the connect. A section without a tool cannot reach its
  // owner, so it forgets the pointer and leaves the connect where it is.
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
  // The two parameters are set together. Until then the answer is false and the outputs keep their
  // values.
  if (!_CouplingFirst || !_CouplingSecond) return false;
  oFirst = *_CouplingFirst;
  oSecond = *_CouplingSecond;
  return true;
}

void ZIMParallelNuplet::SetImposedGeoNuplet(ZIMTopRibGeoNuplet* iGeoNuplet) {
  // Setting the same geometric section again must stop here. If this section were its one user,
  // the count would fall from 1 to 0 below and the object would be deleted just before being taken
  // again.
  if (iGeoNuplet == _ImposedGeoNuplet) return;
  if (ZIMTopRibGeoNuplet* former = std::exchange(_ImposedGeoNuplet, nullptr)) {
    former->RemoveUser();
    // The last user deletes the geometric section; while others still count on it, it stays alive.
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
  // An edge with fewer than two faces on the shell, such as one on a free border, gives false and
  // leaves both outputs as they were.
  if (count < 2) return false;
  if (!ioFirst) ioFirst = faces[0];
  // The second face is the one across the edge from the first: if the caller passes faces[1] as
  // ioFirst, oSecond becomes faces[0]. With a null ioFirst the result is faces[0] and then
  // faces[1].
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
  // The twisted flag has to follow the copy, because CreateRawTrack and CreateGeoNuplet treat a
  // twisted section differently. A source of another kind gives just what the base copies.
  if (const auto* other = dynamic_cast<const ZIMParallelNuplet*>(iFrom)) _Twisted = other->_Twisted;
}

short ZIMParallelNuplet::ComputeConventionalOrientation() {
  const short orientation = ZIMTopRibNuplet::ComputeConventionalOrientation();
  // From this level on, a connection turns the base's -1 into 1; other sections and other values
  // pass unchanged.
  if (orientation == -1 && _IsConnection &&
      HasLevel(ZIMQRXVersionLevel_Parallel_MissingSolTask, GetSoftwareConfiguration(),
               "ZIMParallelNuplet::ComputeConventionalOrientation"))
    return 1;
  return orientation;
}

bool ZIMParallelNuplet::DegenerateTrackEdgeMustBeFixed(int iSupport, bool iUseSectionEnds) {
  // The guide's track is not put to the base's test, whatever its shape; the shell's is.
  if (iSupport != kRolling) return false;
  return ZIMTopRibNuplet::DegenerateTrackEdgeMustBeFixed(iSupport, iUseSectionEnds);
}

// ---- Raw tracks

bool ZIMParallelNuplet::CreateRawTracks(int iDirection, bool iCheckTangents) {
  // The tests below read the tracks and the geometric section, so the base has to succeed first. A
  // false returned after this point rejects the section although its tracks have been laid.
  if (!ZIMTopRibNuplet::CreateRawTracks(iDirection, iCheckTangents)) return false;
  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMTopRibGeoNuplet* geometry = GetGeoNuplet();

  if (HasLevel(ZIMQRXVersionLevel_Parallel_Hermetisation, config, "ZIMParallelNuplet::CreateRawTracks") &&
      IsVertexTrack(kRolling)) {
    // A parallel reduced to a point is of no use where the guide is a point too, or where it does not move.
    if (IsVertexTrack(kGuide)) return false;
    if (const ZIMEdge* guide = GetTrackEdge(kGuide)) {
      ZIMCrvParam start, end;
      // The guide is examined between its own end parameters. When there is no guide edge, or its
      // parameters cannot be read, the section is not rejected here.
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
    // Without the twisted flag a missing track is returned as null. With it, the start vertex
    // stands in for the track, and CreateRawTracks then sees a vertex track on the shell, which
    // from the hermetisation level on it accepts only where the guide moves.
    if (track || !_Twisted) return track;
    // A twisted parallel that cannot be laid stays at its start.
    ZIMVertex* vertex = GetEndVertex(kAtStart, iSupport);
    // Without a start vertex nothing is added, and the caller gets null as for any track that
    // could not be made.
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

/// The ends of a guide track, in the new edge's direction: their parameters and vertices, whether the section gave
/// them, and the guide edge's own side at each.
struct ZIMParallelNuplet::GuideEnds {
  ZIMPerEnd<std::optional<ZIMCrvParam>> params;
  ZIMPerEnd<ZIMVertex*> vertices{nullptr, nullptr};
  // An end marked here keeps its vertex in KeepGuideVertices, with no comparison against the
  // guide's own.
  ZIMPerEnd<bool> isGiven{false, false};
  ZIMPerEnd<short> guideSides{kSideStart, kSideEnd};
};

ZIMEdge* ZIMParallelNuplet::CreateGuideTrack(ZIMEdge* iGuide, ZIMTopRibGeoNuplet& ioGeometry) {
  ZIMBody* body = GetCreationBody();
  auto* curve = ZIMCast<ZIMEdgeCurve>(ioGeometry.GetTrack(kGuideTrack));
  // A geometric track that is a point, or that does not lie on an edge curve, gives no guide edge.
  // This is settled before anything is created in the body.
  if (ioGeometry.GetTrackDimension(kGuideTrack) != kEdgeDimension || !curve || !body) return nullptr;

  // The track runs as the section does, along the common direction of the tracks.
  const short common = ioGeometry.GetCommonTrackOrientation();
  const int inCommonDirection = GetOrientation() * common;
  // The section's orientation, the common direction and the track's own orientation are
  // multiplied. With -1, 1 and -1, inCommonDirection is -1 and the orientation is 1, so the new
  // edge runs along its curve although the section runs backward.
  const auto orientation = static_cast<short>(inCommonDirection * ioGeometry.GetTrackOrientation(kGuideTrack));
  ZIMEdge* edge = body->CreateEdge();
  edge->SetCurve(curve, orientation);

  std::optional<GuideEnds> ends = FindGuideEnds(iGuide, ioGeometry, curve, orientation, inCommonDirection);
  if (!ends) return nullptr;
  // This step reads both parameters without testing them, which holds because FindGuideEnds
  // returns a value only when both are filled. It may set a vertex to null, so it has to run
  // before the border is built.
  KeepGuideVertices(iGuide, ioGeometry, curve, *ends);

  // The border is built along the guide's p-curve on the face that carries it.
  ZIMPCurve* pcurve = ioGeometry.GetReference(kGuideTrack);
  ZIMFace* face = nullptr;
  // The search for a face is needed only when the geometric section brings no p-curve. Otherwise
  // the face stays null and CreateBorder works from the p-curve given.
  if (!pcurve) {
    ZIMGeometry* onFace = nullptr;
    face = FindFaceSupportInShell(iGuide, GetSupportBody(kRolling), ZIMCast<ZIMShell>(GetSupportDomain(kRolling)),
                                  &onFace);
    pcurve = ZIMCast<ZIMPCurve>(onFace);
  }
  CreateBorder(body, GetSoftwareConfiguration(), edge, &*ends->params.start, &*ends->params.end, face,
               &ends->vertices.start, &ends->vertices.end, pcurve);
  AddTrack(edge, kGuide);
  for (const int end : kBothEnds) AddEndVertex(end, nullptr, kGuide);
  return edge;
}

std::optional<ZIMParallelNuplet::GuideEnds> ZIMParallelNuplet::FindGuideEnds(ZIMEdge* iGuide,
                                                                             ZIMTopRibGeoNuplet& iGeometry,
                                                                             ZIMEdgeCurve* iCurve, short iOrientation,
                                                                             int iInCommonDirection) {
  // Those of the geometric section, cut by the section's own end vertices.
  GuideEnds ends;
  const ZIMCrvParam* first = iGeometry.GetEndParam(kGuideTrack, kAtStart);
  const ZIMCrvParam* second = iGeometry.GetEndParam(kGuideTrack, kAtEnd);
  // The ends are wanted in the new edge's order, so for a section that runs backward its end
  // parameter becomes the first one.
  if (iInCommonDirection == kBackward) std::swap(first, second);
  ends.params = {first ? std::optional(*first) : std::nullopt, second ? std::optional(*second) : std::nullopt};
  ends.vertices = {GetVertexInNuplet(kAtStart, kGuide), GetVertexInNuplet(kAtEnd, kGuide)};
  if (GetOrientation() == -1) std::swap(ends.vertices.start, ends.vertices.end);

  // The guide edge's own vertices and parameters on each side of the new edge.
  short guideOnCurve = 1;
  iGuide->GetCurve(&guideOnCurve);
  const bool sameWay = guideOnCurve == iOrientation;
  // When the two edges run opposite ways on the curve, say 1 for the guide and -1 for the new
  // edge, the new edge's start lies at the guide's end and the sides are crossed.
  ends.guideSides = {sameWay ? kSideStart : kSideEnd, sameWay ? kSideEnd : kSideStart};
  for (const int end : kBothEnds) {
    // A vertex of the section outranks the geometric parameter, so that the edge is cut where the
    // vertex stands. Without one, the guide's own vertex is put in provisionally, and
    // KeepGuideVertices decides whether it may stay.
    if (const std::optional<ZIMCrvParam> onVertex = ParamOfVertex(ends.vertices[end], iCurve)) {
      ends.params[end] = *onVertex;
      ends.isGiven[end] = true;
    } else {
      ends.vertices[end] = iGuide->GetVertex(ends.guideSides[end]);
    }
  }
  const bool lacksParam = !ends.params.start || !ends.params.end;
  if (lacksParam ||
      !HasLevel(ZIMQRXVersionLevel_Parallel_CreateRawTrackFix, GetSoftwareConfiguration(), "Parallel_SurfaceToCurve")) {
    // With both marks cleared, KeepGuideVertices decides both ends afresh: each gets the guide's
    // vertex or null, even where the section had a vertex.
    ends.isGiven = {false, false};
    if (lacksParam) {
      // One missing parameter replaces both, so the new edge then spans the whole guide edge
      // instead of mixing two sources. If the guide lacks one too, there is no result.
      for (const int end : kBothEnds) ends.params[end] = iGuide->GetParam(ends.guideSides[end]);
      if (!ends.params.start || !ends.params.end) return std::nullopt;
    }
  }
  return ends;
}

void ZIMParallelNuplet::KeepGuideVertices(ZIMEdge* iGuide, ZIMTopRibGeoNuplet& iGeometry, ZIMEdgeCurve* iCurve,
                                          GuideEnds& ioEnds) {
  // An end that the section does not give keeps the guide's vertex only where that vertex stands at the end.
  const bool isStrict =
      HasLevel(ZIMQRXVersionLevel_Parallel_LogicForSmallEdge, GetSoftwareConfiguration(), "Parallel_SurfaceToCurve");
  for (const int end : kBothEnds) {
    if (ioEnds.isGiven[end]) continue;
    ZIMVertex* own = iGuide->GetVertex(ioEnds.guideSides[end]);
    const std::optional<ZIMCrvParam> ownParam = iGuide->GetParam(ioEnds.guideSides[end]);
    // Without a vertex and a parameter on the guide there is nothing to compare, so the end is
    // left without vertex.
    if (!own || !ownParam) {
      ioEnds.vertices[end] = nullptr;
      continue;
    }
    const ZIMParamRelation relation =
        iCurve->CompareParams(*ioEnds.params[end], TransferTrackParam(*ownParam, iCurve, iCurve));
    int side = 0;
    const bool hasLink = end == kAtStart ? iGeometry.GetStartLink(side) : iGeometry.GetEndLink(side);
    // A relation that is neither kSame nor kDistinct keeps the guide's vertex at an ordinary end.
    // At a linked end, from the small-edge level on, it does not: there only kSame will do.
    const bool keeps =
        isStrict && hasLink ? relation == ZIMParamRelation::kSame : relation != ZIMParamRelation::kDistinct;
    ioEnds.vertices[end] = keeps ? own : nullptr;
  }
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
    // The geometric section gets a Cartesian point here. Any other kind of point, such as a macro
    // point, is replaced by a new one at the same position. The orientation passed is 1.
    if (!ZIMCast<ZIMCartesianPoint>(point)) point = factory->CreateCartesianPoint(point->GetMathPoint());
    return new ZIMParallelGeoNuplet(iSolution, factory, point, 1);
  }

  auto* guide = ZIMCast<ZIMEdge>(cell);
  ZIM_RETURN_IF_NULL(guide, nullptr);
  short curveOrientation = 1;
  ZIMEdgeCurve* curve = guide->GetCurve(&curveOrientation);
  ZIM_RETURN_IF_NULL(curve, nullptr);
  // The curve's orientation in the edge and the edge's orientation in the wire are multiplied at
  // the end: -1 and -1 give 1, so the section follows the curve's own direction.
  const short inWire = GetSupportDomain(kGuide)->GetCellOrientation(guide);

  // Without a solution there is no start to compare, and transitions and twisted sections keep
  // their orientation whatever the previous section did.
  if (iSolution && !IsTransition() && !_Twisted &&
      HasLevel(ZIMQRXVersionLevel_Parallel_DegenerateNupletOrientationFix, GetSoftwareConfiguration(),
               "Parallel_DegenerateNupletOrientationFix")) {
    // A solution that does not move along the guide and starts where the previous one did is the previous one
    // run the other way.
    const auto* previous = dynamic_cast<const ZIMParallelNuplet*>(tool->GetPrevNuplet());
    const ZIMEdge* previousGuide = previous ? ZIMCast<ZIMEdge>(previous->GetSupp(kGuide)->GetSuppCell()) : nullptr;
    const ZIMEdge* previousTrack = previous ? previous->GetTrackEdge(kRolling) : nullptr;
    const auto* parallel = ZIMCast<ZIMCurve>(iSolution->GetTrack(1));
    // The comparison makes sense only when both sections follow the same guide curve and the
    // previous one has a track on the shell. A missing piece leaves the orientation as it is.
    if (previousGuide && previousTrack && parallel && !previous->IsTransition() && !previous->IsTwisted() &&
        previousGuide->GetCurve() == curve && previousTrack->GetCurve()) {
      const ZIMEdgeCurve* previousCurve = previousTrack->GetCurve();
      const ZIMMathPoint p1 = previousCurve->EvalPoint(previousCurve->GetStartLimit());
      const ZIMMathPoint p2 = parallel->EvalPoint(iSolution->GetStartParam(1));
      // The first coordinate must be exactly equal at both ends, so the slightest move along the
      // guide prevents the flip, while the two starting points may differ by less than the
      // resolution. With a curve orientation of 1 and an edge at 1 in the wire, the flip makes the
      // product below -1.
      if (iSolution->GetStartPoint()[0] == iSolution->GetEndPoint()[0] &&
          p1.DistanceTo(p2) < ZIMGetTolerance(factory).GetResolution())
        curveOrientation = static_cast<short>(-curveOrientation);
    }
  }
  return new ZIMParallelGeoNuplet(iSolution, factory, curve, curveOrientation * inWire);
}
