/*
 * Places the end vertex of a track on the faces and edges around it, and measures there how the
 * track meets its link edge. The parameter queries first look for geometry already recorded in the
 * topology and fall back to a projection only when there is none. The sharpness queries share one
 * search for the two faces of the link. The contact holds plain pointers, so the vertex is kept in
 * use only through a separate hold, which AddRefOnEndVertex takes and DestroyVertex gives up.
 */
#include "frame/ZIMSupContact.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/ZIMInlineVector.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMSurface.h"
#include "geoops/distance/ZIMProjection.h"
#include "math/ZIMTolerance.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

namespace {

constexpr int kBadGeometryId = 16;

// The default argument is evaluated at the call, so the error carries the place of the caller and
// not this line.
[[noreturn]] void ThrowBadGeometry(std::source_location iWhere = std::source_location::current()) {
  throw ZIMTopOpIntError(kBadGeometryId, "TopOpIntBadGeometry", kOperatorCatalogue, iWhere);
}

/// An angle outside the range goes to the turn that is nearest to it.
double IntoRange(double iValue, double iLow, double iHigh, double iPeriod) {
  // With a range of 0 to 90 and a period of 360, the value 350 lies 305 from the middle, which
  // rounds to one turn and gives -10, closer to the range than 350. Values within the range are
  // returned first: on a full range of 0 to 360, the value 360 lies exactly half a turn from the
  // middle and would otherwise jump to 0.
  const double tolerance = ZIMGetDefaultTolerance().GetResolution();
  if (iPeriod <= 0 || (iValue >= iLow - tolerance && iValue <= iHigh + tolerance)) return iValue;
  return iValue - iPeriod * std::round((iValue - (iLow + iHigh) / 2) / iPeriod);
}

ZIMSurParam IntoRangeOfFace(const ZIMSurParam& iParam, const ZIMFace& iFace) {
  const ZIMSurface* surface = iFace.GetSurface();
  // A period of 0 marks a direction that is not closed, and IntoRange then returns its value
  // unchanged.
  const double periodU = surface->IsClosedInU() ? surface->GetPeriodU() : 0;
  const double periodV = surface->IsClosedInV() ? surface->GetPeriodV() : 0;
  if (periodU <= 0 && periodV <= 0) return iParam;
  const ZIMSurLimits& range = *iFace.GetLimits();
  return {IntoRange(iParam.GetParamU(), range.GetLowU(), range.GetHighU(), periodU),
          IntoRange(iParam.GetParamV(), range.GetLowV(), range.GetHighV(), periodV)};
}

ZIMSurParam Project(ZIMSoftwareConfiguration* iConfig, const ZIMMathPoint& iPoint, const ZIMFace& iFace) {
  ZIMSurface* surface = iFace.GetSurface();
  // The local inversion starts from a value built on the face's limits, and the general projection
  // runs only when it finds nothing.
  if (const auto foot = surface->InvertNear(iPoint, ZIMSurParam(0.5, 0.5, *iFace.GetLimits()))) return *foot;

  const auto projection = ZIMCreateProjection(iFace.GetFactory(), iConfig, iPoint, surface);
  std::optional<ZIMSurParam> nearest;
  const auto distanceAt = [&](const ZIMSurParam& iAt) { return surface->EvalPoint(iAt).DistanceTo(iPoint); };
  // The projection may give several feet, and the nearest to the point wins: distances 3, 1 and 2
  // keep the second. On a tie the earlier foot stays.
  while (projection->NextPoint()) {
    const ZIMSurParam foot = projection->GetParam();
    if (!nearest || distanceAt(foot) < distanceAt(*nearest)) nearest = foot;
  }
  if (!nearest) ThrowBadGeometry();
  return *nearest;
}

/// The vertex on the edge's curve: its own point there, else its foot. Nothing for a null cell or an edge without
/// curve.
std::optional<ZIMCrvParam> ParamOnEdge(const ZIMVertex* iVertex, const ZIMEdge* iEdge) {
  if (!iVertex || !iEdge || !iEdge->GetCurve()) return std::nullopt;
  ZIMCrvParam param;
  // Recorded geometry comes first, because a computed foot may differ slightly from the point that
  // the topology already uses.
  if (TopologicalBasic::GetGeometryOn(iVertex, iEdge, param)) return param;
  ZIMCrvLimits limits = iEdge->GetCurve()->GetLimits();
  limits.AddInside(iEdge->GetLimits());
  return iEdge->GetCurve()->FindNearestParam(iVertex->GetMathPoint(), limits);
}

/// A link edge between two faces of one shell.
struct Dihedral {
  ZIMEdge* edge = nullptr;
  ZIMFace* first = nullptr;
  ZIMFace* second = nullptr;
  ZIMShell* shell = nullptr;
};

/// Within the body's shell that holds the base cell, else the link; the base cell comes first when it is one of the
/// faces.
std::optional<Dihedral> FindDihedral(const ZIMSupContact& iContact, const ZIMBody* iBody) {
  ZIMEdge* edge = ZIMCast<ZIMEdge>(iContact.GetLinkCell());
  if (!edge) return std::nullopt;
  const ZIMCell* base = iContact.GetBaseCell();
  ZIMDomain* domain = base ? TopologicalBasic::GetDomain(base, iBody, kFaceDimension) : nullptr;
  // The base cell's domain decides which shell is meant when the edge is bounded by faces of more
  // than one; the edge's own domain serves when the base cell is null or gives none.
  ZIMShell* shell = ZIMCast<ZIMShell>(domain ? domain : TopologicalBasic::GetDomain(edge, iBody, kFaceDimension));

  ZIMListPtrZIMFace faces;
  if (shell)
    TopologicalBasic::GetBnddFacesInShell(edge, shell, faces);
  else
    TopologicalBasic::GetBnddFaces(edge, iBody, faces);
  // A border edge with one face, or an edge where three meet, has no single pair to compare, so it
  // gives nothing.
  if (faces.Size() != 2) return std::nullopt;
  // These lists count from 1. A base cell found second is moved to the front, since the sharpness
  // is asked for the faces in this order.
  if (faces[2] == base) faces.Reverse();
  return Dihedral{edge, faces[1], faces[2], shell};
}

}  // namespace

// The hold is not touched: a vertex taken by AddRefOnEndVertex stays in use after the contact is
// emptied. SetLinkCell also clears the upper link cell and the confused mark.
void ZIMSupContact::Clear() {
  _EndVertex = nullptr;
  _TrackCell = _BaseCell = nullptr;
  _Type = kContactNoLink;
  SetLinkCell(nullptr);
}

bool ZIMSupContact::operator==(const ZIMSupContact& iOther) const {
  // The upper link cell, the confused mark and the hold do not count, so a copy equals its source
  // although it holds no vertex.
  return _EndVertex == iOther._EndVertex && _LinkCell == iOther._LinkCell && _TrackCell == iOther._TrackCell &&
         _BaseCell == iOther._BaseCell && _Type == iOther._Type;
}

void ZIMSupContact::SwapCell(ZIMCell* iOld, ZIMCell* iNew) {
  // Without this test a null iOld would match each empty field and fill it with iNew.
  if (!iOld) return;
  // If the new cell is not a vertex, the cast leaves the end vertex null. The hold stays on the
  // former vertex.
  if (_EndVertex == iOld) _EndVertex = ZIMCast<ZIMVertex>(iNew);
  // The fields are written directly because SetLinkCell would lose the upper link cell and the
  // confused mark.
  for (ZIMCell** cell : {&_LinkCell, &_TrackCell, &_BaseCell, &_UpperLinkCell})
    if (*cell == iOld) *cell = iNew;
}

// Geometry at the end vertex

void ZIMSupContact::GetSurParam(ZIMSoftwareConfiguration* iConfig, ZIMFace* iFace, ZIMSurParam& oParam) const {
  if (!_EndVertex || !iFace || !iFace->GetSurface()) ThrowBadGeometry();
  ZIMSurParam param;
  const auto locateThrough = [&](const ZIMCell* iCell) {
    return TopologicalBasic::GetGeometryOn(iConfig, iFace, iCell, _EndVertex, param);
  };
  const auto locateThroughEdge = [&](const ZIMCell* iCell) { return ZIMCast<ZIMEdge>(iCell) && locateThrough(iCell); };

  // The first success stops the chain: track edge, link edge, then link vertex. The point is
  // projected only when all three fail.
  if (!locateThroughEdge(_TrackCell) && !locateThroughEdge(_LinkCell) && !locateThrough(ZIMCast<ZIMVertex>(_LinkCell)))
    param = Project(iConfig, _EndVertex->GetMathPoint(), *iFace);
  oParam = IntoRangeOfFace(param, *iFace);
}

void ZIMSupContact::GetCrvParam(ZIMEdge* iEdge, ZIMCrvParam& oParam) const {
  if (!_EndVertex || !iEdge || !iEdge->GetCurve()) ThrowBadGeometry();
  if (TopologicalBasic::GetGeometryOn(_EndVertex, iEdge, oParam)) return;

  const ZIMEdge* track = ZIMCast<ZIMEdge>(_TrackCell);
  const ZIMVertex* corner = ZIMCast<ZIMVertex>(_LinkCell);
  // When the vertex has no point on this edge, its point on the track is tried, then the place of
  // the link vertex, and last the nearest foot on the curve.
  if (const auto param = iEdge->GetParamOfPoint(track ? TopologicalBasic::GetGeometryOn(_EndVertex, track) : nullptr)) {
    oParam = *param;
  } else if (!corner || !TopologicalBasic::GetGeometryOn(corner, iEdge, oParam)) {
    oParam = *ParamOnEdge(_EndVertex, iEdge);
  }
}

bool ZIMSupContact::EvalAngleOfIncidence(double& oRadians, ZIMMathVector* oNormal) const {
  const auto evalTangent = [this](const ZIMCell* iCell, ZIMMathVector& oTangent) {
    const ZIMEdge* edge = ZIMCast<ZIMEdge>(iCell);
    const std::optional<ZIMCrvParam> param = ParamOnEdge(_EndVertex, edge);
    return param && edge->EvalTangent(*param, oTangent);
  };
  ZIMMathVector alongLink, alongTrack;
  if (!evalTangent(_LinkCell, alongLink) || !evalTangent(_TrackCell, alongTrack)) return false;

  const ZIMMathVector normal = Cross(alongTrack, alongLink);
  // The absolute value folds the angle into 0 to pi/2: tangents at 150 degrees give 30. Both
  // arguments grow with the lengths of the tangents, so these need not be unit vectors.
  oRadians = std::atan2(normal.Norm(), std::abs(Dot(alongTrack, alongLink)));
  if (oNormal && oRadians >= ZIMGetDefaultTolerance().GetAngleEpsilon()) *oNormal = normal.Normalized();
  return true;
}

double ZIMSupContact::EvalGapOnLink() const {
  const ZIMEdge* edge = ZIMCast<ZIMEdge>(_LinkCell);
  const std::optional<ZIMCrvParam> param = ParamOnEdge(_EndVertex, edge);
  if (!param) return 0;

  ZIMListPtrZIMFace faces;
  // The null body leaves the search unrestricted by a particular body.
  TopologicalBasic::GetBnddFaces(edge, nullptr, faces);
  const ZIMEdgeCurve* curve = edge->GetCurve();
  ZIMInlineVector<ZIMMathPoint, 4> points;
  double gap = 0;
  for (const ZIMFace* face : faces) {
    const ZIMPCurve* pcurve = edge->GetPCurve(face);
    if (!pcurve) continue;
    // The parameter belongs to the edge's curve and must be converted before the face's own curve
    // is evaluated.
    const ZIMMathPoint point = pcurve->EvalPoint(curve->GetEquivalentParam(*param, curve, pcurve));
    // Each point is compared with the earlier ones before it is stored, so each pair is measured
    // once. Points at 0, 0.1 and 0.3 on a line give 0.3, and a single point gives 0.
    for (const ZIMMathPoint& other : points) gap = std::max(gap, point.DistanceTo(other));
    points.push_back(point);
  }
  return gap;
}

namespace {

/// The sharpness of the link at the end vertex, and its angle; false without a place on the link's curve.
bool EvalSharpnessAt(const ZIMVertex* iVertex, const Dihedral& iLink, ZIMTopSharpness& oSharpness, double& oRadians) {
  const std::optional<ZIMCrvParam> param = ParamOnEdge(iVertex, iLink.edge);
  if (!param) return false;
  // Only the size of the angle is returned; its sign is dropped.
  oRadians = std::abs(iLink.edge->EvalSharpness(*param, iLink.first, iLink.second, &oSharpness, nullptr, iLink.shell));
  return true;
}

}  // namespace

bool ZIMSupContact::EvalSharpnessOnLink(ZIMTopRibMacroTool* iMacroTool, ZIMTopSharpness& oSharpness,
                                        double& oRadians) const {
  ZIM_RETURN_IF_NULL(iMacroTool, false);
  const std::optional<Dihedral> link = FindDihedral(*this, iMacroTool->GetCreationBody());
  return link && EvalSharpnessAt(_EndVertex, *link, oSharpness, oRadians);
}

bool ZIMSupContact::EvalSharpnessOnAndOfLink(ZIMTopRibMacroTool* iMacroTool, ZIMTopSharpness& oSharpness,
                                             double& oRadians, ZIMTopSharpness& oGlobal) const {
  ZIM_RETURN_IF_NULL(iMacroTool, false);
  const std::optional<Dihedral> link = FindDihedral(*this, iMacroTool->GetCreationBody());
  if (!link || !EvalSharpnessAt(_EndVertex, *link, oSharpness, oRadians)) return false;
  oGlobal = link->edge->GetSharpness(link->first, link->second, link->shell);
  return true;
}

bool ZIMSupContact::EvalGlobalSharpnessOfLink(ZIMTopRibMacroTool* iMacroTool, ZIMTopSharpness& oSharpness) const {
  ZIM_RETURN_IF_NULL(iMacroTool, false);
  const std::optional<Dihedral> link = FindDihedral(*this, iMacroTool->GetCreationBody());
  // This needs no end vertex, unlike the two queries above. Without a link of two faces oSharpness
  // is left as it was.
  if (link) oSharpness = link->edge->GetSharpness(link->first, link->second, link->shell);
  return link.has_value();
}

// Keeping the end vertex

void ZIMSupContact::Hold::Reset(ZIMVertex* iVertex) {
  // The new use is added before the former is released, so resetting to the same vertex never
  // leaves it unused in between.
  if (iVertex) iVertex->AddUse();
  if (ZIMVertex* former = std::exchange(_Vertex, iVertex)) former->ReleaseUse();
}

// The hold does not follow later changes of the end vertex. Calling this with a null end vertex
// releases what was held.
void ZIMSupContact::AddRefOnEndVertex(ZIMTopRibMacroTool* /*iMacroTool*/, bool) { _Hold.Reset(_EndVertex); }

void ZIMSupContact::DestroyVertex() {
  ZIMVertex* vertex = std::exchange(_EndVertex, nullptr);
  // The contact's own use must go before IsUsed is asked, or it would keep the vertex alive by
  // itself.
  _Hold.Reset(nullptr);
  if (vertex && !vertex->IsRemoved() && !vertex->IsUsed())
    ZIMTopologicalOperator(vertex->GetFactory(), {}).DestroyVertex(vertex);
}

void ZIMSupContact::UnsetCuttingOnEdgeForEV() {
  if (!_EndVertex || !ZIMCast<ZIMEdge>(_LinkCell)) return;
  // Only on the contact's own face: the same vertex may also cut that edge on other faces, as where a self-relimitation
  // ribbon ends on the border of a skin face, and those cuts stay.
  const ZIMFace* face = ZIMCast<ZIMFace>(_BaseCell);
  const std::span<ZIMCutting* const> guestOf = _EndVertex->GetGuestCuttings();
  // The records are copied because unsetting one may change the list that the span looks at.
  const std::vector<ZIMCutting*> records(guestOf.begin(), guestOf.end());
  for (ZIMCutting* record : records)
    if (record->GetHost() == _LinkCell && (!face || record->GetContext() == face)) ZIMTopCutting::Unset(record);
}
