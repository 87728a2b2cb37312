// Where the reconfigured ribbon of a twisted zone starts: the borders of the zone on the smoothed support, the common
// circular section through both, or a circular ribbon cut in a zip plane, and whether the zone is planar.

#include <cmath>
#include <memory>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/untwist/ZIMTopRibUnTwistVFill.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMSurface.h"
#include "geoops/analysis/ZIMCurveAffineSupport.h"
#include "math/ZIMMathCircle.h"
#include "math/ZIMMathPlane.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"
#include "relimitation/operator/ZIMCircRib.h"
#include "relimitation/operator/ZIMPlanarRibMaker.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"

namespace {

/// The channel of the displays of the zone's start.
constexpr int kInitChannel = 6;

/// The unit vector, or (1, 0, 0) for a null one.
ZIMMathVector UnitOr(const ZIMMathVector& iVector) { return iVector.Normalized(); }

/// The end vertex on support 1 at the end +1 of the ribbon's last section.
ZIMVertex* CircularEndVertex(ZIMRlmRib* iRib) {
  // A missing ribbon, or one without an end section, gives a null vertex rather than an error;
  // MakeCircularRib tests the vertex before it keeps a reference to it.
  ZIMTopRibNuplet* last = iRib ? iRib->GetEndNuplet(kForward) : nullptr;
  return last ? last->GetEndVertex(kAtEnd, 1) : nullptr;
}

/// The point on the face's surface at the vertex, located through the edge.
bool SurfaceParamAt(ZIMSoftwareConfiguration* iConfig, ZIMFace* iFace, ZIMEdge* iEdge, ZIMVertex* iVertex,
                    ZIMSurParam& oParam) {
  return TopologicalBasic::GetGeometryOn(iConfig, iFace, iEdge, iVertex, oParam);
}

/// The unit direction across a track in its surface, on the side iSign, from the p-curve's and the surface's first
/// derivatives at one place.
ZIMMathVector AcrossTrack(const ZIMPCrvEvalLocal& iLocal, const ZIMSurEvalLocal& iSurface, int iSign) {
  // The track's tangent is du*Su + dv*Sv; a quarter turn of (du, dv) in the parameter plane gives
  // du*Sv - dv*Su. With du = 1 and dv = 0 the result runs along +Sv, with du = 0 and dv = 1 along
  // -Su, and iSign = -1 reverses either. It lies in the tangent plane, but is square to the track
  // only where Su and Sv are orthogonal and equally long.
  const double du = iLocal.GetFirstDeriv().GetX();
  const double dv = iLocal.GetFirstDeriv().GetY();
  return UnitOr(iSign * (du * iSurface.GetDerivV() - dv * iSurface.GetDerivU()));
}

/// Where a zone's end lies elsewhere on the track's curve than its vertex: a vertex of its own at the mapped place of
/// the p-curve, on the curve of the track edge (else of the section's track curve), given in oVertex. False, reported
/// and with oVertex left alone, without a point there.
bool CreateVertexAtMappedPlace(ZIMGeoFactory& ioFactory, ZIMBody& ioBody, ZIMPCurve* iOnSurface,
                               const ZIMCrvParam& iMapped, ZIMCell* iTrack, ZIMEdgeCurve* iSectionCurve,
                               ZIMVertex*& oVertex) {
  auto* trackEdge = ZIMCast<ZIMEdge>(iTrack);
  // The curve of the track edge comes first, so that the new vertex lies on the curve which that
  // edge already uses.
  ZIMEdgeCurve* trackCurve = trackEdge ? trackEdge->GetCurve() : iSectionCurve;
  ZIMPointOnEdgeCurve* point = ioFactory.CreatePointOnEdgeCurve(iOnSurface, iMapped, trackCurve);
  ZIM_RETURN_IF_NULL(point, false);
  // ComputeZoneEndData has already put the section's own end vertex in oVertex; this replaces it.
  oVertex = ioBody.CreateVertex(ioFactory.CreateMacroPoint({point}));
  return true;
}

}  // namespace

// ---- The borders of the zone ----------------------------------------------------------------------------------------

bool ZIMTopRibUnTwistVFill::ComputeZoneEndData(ZIMTopRibNuplet* iNuplet, int iDirection, ZIMVertex*& oVertex,
                                               unsigned char& oMoved, ZIMCell*& oTrack, ZIMFace*& oFace,
                                               ZIMSurParam& oParam, ZIMSurface*& oSurface, ZIMMathVector& oDirection) {
  // These two outputs get a value before the first exit because ReadZoneEnds reads them even after
  // a false return. The other outputs are filled step by step and may be untouched on failure.
  oMoved = false;
  oVertex = nullptr;
  ZIM_RETURN_IF_NULL(iNuplet && _CreationBody && _Factory, false);

  ZIMTopRibSupport* support = iNuplet->GetSupp(_SmoothSupport);
  // The geometric section counts its tracks from 0.
  const int trackIndex = _SmoothSupport - 1;
  ZIMTopRibGeoNuplet* geometry = iNuplet->ReadGeoNuplet();
  auto* edgeCurve = geometry ? ZIMCast<ZIMEdgeCurve>(geometry->GetTrack(trackIndex)) : nullptr;
  if (!edgeCurve) return false;
  const short commonOrientation = geometry->GetCommonTrackOrientation();
  ZIMCrvParam endParam;
  ZIMCurve* endCurve = nullptr;
  if (!iNuplet->GetEndParam(iDirection, _SmoothSupport, endParam, &endCurve)) return false;

  oFace = support->HasSuppCell() ? ZIMCast<ZIMFace>(support->GetSuppCell()) : nullptr;
  if (!oFace) {
    // Without a supporting face there is no surface to take a direction from, so this end fails.
    // The vertex and oMoved are set all the same, and ReadZoneEnds still steps to the neighbouring
    // section before it reports the failure.
    oVertex = iNuplet->GetEndVertex(iDirection, _SmoothSupport);
    oMoved = true;
    return false;
  }

  short faceOrientation = 1;
  oSurface = oFace->GetSurface(&faceOrientation);
  const int surfaceOrientation = faceOrientation * support->GetOrientation();
  ZIMPCurve* onSurface = oSurface ? edgeCurve->GetPCurve(oSurface) : nullptr;
  // One error covers both a face without a surface and a track without a p-curve on it. Both break
  // what the steps below rely on, so they throw instead of returning false like an unsuitable
  // zone.
  if (!onSurface) ThrowInternalError(kCodeBadSectionIndex);
  const ZIMCurve* from = endCurve ? endCurve : edgeCurve;
  if (!edgeCurve->IsContaining(from)) ThrowInternalError(kCodeBadSectionIndex);
  // The end parameter may refer to another curve than the section's track curve, so it is carried
  // over to the p-curve before anything is evaluated there.
  const ZIMCrvParam mapped = edgeCurve->GetEquivalentParam(endParam, from, onSurface);
  int trackOrientation = 1;
  oTrack = iNuplet->GetTrack(_SmoothSupport, &trackOrientation);
  // A null track is accepted, and the section's own curve then carries a new vertex; a track that
  // exists but is no edge is refused.
  if (oTrack && !ZIMCast<ZIMEdge>(oTrack)) return false;

  // Across the track, in the surface, towards the side that the ribbon leaves.
  const ZIMPCrvEvalLocal local = onSurface->EvalUVAt(mapped.GetValue(), 1);
  oParam = local.GetSurParam();
  const ZIMSurEvalLocal surface = oSurface->Eval(oParam, 1);
  // The factor 3 - 2 * _SmoothSupport is +1 for support 1 and -1 for support 2, and every reversed
  // orientation flips the sign once more. On support 2 with one orientation at -1 and the others
  // at +1, the product is +1 and the direction stays du*Sv - dv*Su.
  const int sign = ZIMSignOf((3 - 2 * _SmoothSupport) * edgeCurve->GetOrientation(onSurface) * surfaceOrientation *
                             geometry->GetTrackOrientation(trackIndex) * commonOrientation);
  oDirection = AcrossTrack(local, surface, sign);

  oVertex = iNuplet->GetEndVertex(iDirection, _SmoothSupport);
  // If the end value, read directly on the p-curve, is not distinct from the mapped place, the
  // section's own vertex serves. oMoved then tells ReadZoneEnds to take the border from the
  // neighbouring section.
  if (onSurface->CompareParams(onSurface->CreateParam(endParam.GetValue()), mapped) != ZIMParamRelation::kDistinct) {
    oMoved = true;
    return true;
  }
  return CreateVertexAtMappedPlace(*_Factory, *_CreationBody, onSurface, mapped, oTrack, edgeCurve, oVertex);
}

bool ZIMTopRibUnTwistVFill::InitZoneBorders() {
  // Puts the zone's own borders back as the start and forgets the candidates of a circular ribbon.
  // It reads _BorderVertex and _BorderNuplet, so ReadZoneEnds must have filled them. RunFallback
  // calls it again, because a failed search may have changed the start vertices, edges and
  // domains.
  _DefaultInit = true;
  _CandidateEdges.RemoveAll();
  _CandidateFaces.RemoveAll();
  _Candidate = 0;
  if (!_Rib) return true;
  for (int side = 0; side < kSides; ++side) {
    _StartVertex[side] = _BorderVertex[side];
    auto* nuplet = ToBlendNuplet(_Rib->GetNuplet(_BorderNuplet[side]));
    ZIM_RETURN_IF_NULL(nuplet, false);
    ZIMCell* track = nuplet->GetTrack(_SmoothSupport);
    if (track && !ZIMCast<ZIMEdge>(track)) return false;
    _BorderEdge[side] = ZIMCast<ZIMEdge>(track);
    _BorderFaceOfBlend[side] = nuplet->GetFace(_SmoothSupport, _PartnerSupport, track);
    if (!_BorderFaceOfBlend[side]) return false;
    _BorderDomain[side] = _Shell;
  }
  return true;
}

// ---- The common circular section --------------------------------------------------------------------------------

bool ZIMTopRibUnTwistVFill::CheckInitForReconfig(ZIMVertex** iVertices, ZIMCell** iEdges, ZIMFace** iFaces) {
  std::array<ZIMSurEvalLocal, kSides> local;
  // The steps build on each other: points and normals, then signs, radius, spine and slope.
  // Members are overwritten on the way, so after a false return they may hold the values of a
  // refused start.
  if (!ReadBorderFrames(iVertices, iEdges, iFaces, local)) return false;
  const ZIMMathPoint& p0 = _BorderPoint[0];
  const ZIMMathPoint& p1 = _BorderPoint[1];
  const ZIMMathVector& n0 = _BorderNormal[0];
  const ZIMMathVector& n1 = _BorderNormal[1];
  // Each sign turns the normal of its border towards the other border's point, so the centre is
  // looked for on that side.
  _NormalSign[0] = ZIMSignOf(Dot(p1 - p0, n0));
  _NormalSign[1] = ZIMSignOf(Dot(p0 - p1, n1));

  // The ball touches both borders when both points lie at one distance R from one centre, along their normals.
  const ZIMMathVector w = _NormalSign[0] * n0 - _NormalSign[1] * n1;
  const double squareW = w.SquareNorm();
  const double length = ZIMGetTolerance(_Factory).GetLengthEpsilon();
  // A nearly null w means that the signed normals agree, and then no radius follows from them.
  // Leaving here also keeps a zero out of the divisions by squareW, here and in the slope.
  if (squareW <= length * length) return false;
  // One common centre means p0 + s0*R*n0 = p1 + s1*R*n1, hence R*w = p1 - p0, and projecting on w
  // gives R. For p0 = (5, 0, 0), p1 = (0, 5, 0), n0 = (1, 0, 0) and n1 = (0, 1, 0), both signs are
  // -1, w = (-1, 1, 0) and R = 10 / 2 = 5, with both centres at the origin.
  _Radius = Dot(p1 - p0, w) / squareW;
  DebugStop(kInitChannel, "Check Init for reconfig", iEdges[0], iEdges[1], iFaces[0], iFaces[1]);
  const ZIMMathPoint c0 = p0 + _NormalSign[0] * _Radius * n0;
  const ZIMMathPoint c1 = p1 + _NormalSign[1] * _Radius * n1;
  // The projection yields an R even if no ball touches both points, since it ignores the part of
  // p1 - p0 across w. Only the comparison of the two centres reveals that.
  if ((c1 - c0).Norm() > _Factory->GetResolution(ZIMResolutionKind::kLength)) return false;

  const ZIMMathVector spine = Cross(n0, n1);
  // The sense of the cross product depends on the order of the normals; the sign keeps the spine
  // on the side of the earlier estimate, so that "ahead" keeps its meaning.
  _SpineDirection = UnitOr(ZIMSignOf(Dot(spine, _SpineDirection)) * spine);

  _RadiusSlope = RadiusSlopeAlongSpine(local, w);
  const double angular = _Factory->GetResolution(ZIMResolutionKind::kAngle);
  _VariableRadius = std::abs(_RadiusSlope) > angular;
  // Added after the test, so the margin alters the slope that is handed on but not the choice
  // between a constant and a variable radius.
  if (_VariableRadius) _RadiusSlope += 0.75 * angular;
  return true;
}

bool ZIMTopRibUnTwistVFill::ReadBorderFrames(ZIMVertex** iVertices, ZIMCell** iEdges, ZIMFace** iFaces,
                                             std::array<ZIMSurEvalLocal, kSides>& oLocal) {
  ZIMSoftwareConfiguration* config = _MacroTool->GetSoftwareConfiguration();
  for (int side = 0; side < kSides; ++side) {
    ZIMEdge* edge = ZIMCast<ZIMEdge>(iEdges[side]);
    ZIMFace* face = iFaces[side];
    ZIMSurface* surface = face ? face->GetSurface() : nullptr;
    if (!edge || !edge->GetCurve() || !surface || !TopologicalBasic::GetGeometryOn(config, edge, face))
      ThrowInternalError(kCodeMissingCurve);
    ZIMSurParam param;
    if (!SurfaceParamAt(config, face, edge, iVertices[side], param)) return false;
    // The point and the normal need first derivatives only; the second ones are for
    // RadiusSlopeAlongSpine, which receives these same evaluations.
    oLocal[side] = surface->Eval(param, 2);
    _BorderPoint[side] = oLocal[side].GetPoint();
    _BorderNormal[side] = UnitOr(Cross(oLocal[side].GetDerivU(), oLocal[side].GetDerivV()));
  }
  return true;
}

double ZIMTopRibUnTwistVFill::RadiusSlopeAlongSpine(const std::array<ZIMSurEvalLocal, kSides>& iLocal,
                                                    const ZIMMathVector& iW) const {
  std::array<ZIMMathVector, kSides> tangent;
  std::array<ZIMMathVector, kSides> normalDerivative;
  const bool derivativeV2 = _Level >= ZIMQRXVersionLevel_TobRibUntwistVFill_RadiusDerivativeV2;
  for (int side = 0; side < kSides; ++side) {
    const ZIMMathVector su = iLocal[side].GetDerivU();
    const ZIMMathVector sv = iLocal[side].GetDerivV();
    // The aim is a step on the surface that advances by 1 along the spine, made with the one
    // parameter that runs more along it. With a = 2 and b = 0.5, du = 0.5 and dv = 0, and the step
    // advances 0.5 * 2 = 1. If both are zero, the step stays null and no division takes place.
    const double a = Dot(su, _SpineDirection);
    const double b = Dot(sv, _SpineDirection);
    double du = 0;
    double dv = 0;
    if (std::abs(a) > std::abs(b))
      du = 1 / a;
    else if (b != 0)
      dv = 1 / b;
    tangent[side] = du * su + dv * sv;
    // x and y are the changes of Su and Sv over that step, by the chain rule.
    const ZIMMathVector x = du * iLocal[side].GetDerivUU() + dv * iLocal[side].GetDerivUV();
    const ZIMMathVector y = du * iLocal[side].GetDerivUV() + dv * iLocal[side].GetDerivVV();
    // From the V2 level on this is the product rule for the derivative of Su x Sv. Lower levels
    // use another expression, so the slope of the same zone can differ with _Level.
    const ZIMMathVector derivative = derivativeV2 ? Cross(x, sv) + Cross(su, y) : Cross(Cross(x, su + sv), y);
    // The normal before it is normed, so that the derivative keeps its scale.
    normalDerivative[side] = ZIMDerivNormedVector(Cross(su, sv), derivative);
  }
  // Differentiating R*w = p1 - p0 along the spine gives R'*w = (t1 - t0) - R*w', where t0 and t1
  // are the two steps; projecting on w gives this quotient. It needs _Radius and _NormalSign of
  // the same start.
  return -Dot((_NormalSign[0] * normalDerivative[0] - _NormalSign[1] * normalDerivative[1]) * _Radius +
                  (tangent[0] - tangent[1]),
              iW) /
         iW.SquareNorm();
}

int ZIMTopRibUnTwistVFill::ComputeCircularDirections(ZIMSurface* iSurface, const ZIMSurParam& iParam, double* oRadii,
                                                     ZIMMathDirection* oFirst, ZIMMathDirection* oSecond) {
  // Returns how many entries it wrote, from 0 to 2, and leaves the remaining ones alone, so the
  // three arrays must have room for two.
  ZIM_RETURN_IF_NULL(iSurface, 0);
  const ZIMSurEvalLocal local = iSurface->Eval(iParam, 2);
  const ZIMMathVector normal = UnitOr(Cross(local.GetDerivU(), local.GetDerivV()));
  const double e = local.GetDerivU().SquareNorm();
  const double g = local.GetDerivV().SquareNorm();
  // Curvature of an iso line is the second derivative's part along the normal over the squared
  // speed. On a circle of radius 5 run by its angle, with the normal along the radius, that is 5 /
  // 25 = 0.2. A direction with zero speed counts as flat.
  const double ku = e > 0 ? std::abs(Dot(local.GetDerivUU(), normal) / e) : 0;
  const double kv = g > 0 ? std::abs(Dot(local.GetDerivVV(), normal) / g) : 0;

  // Kind 1 runs along v (u constant), kind 2 along u.
  std::vector<ZIMIsoDirection> kinds;
  switch (iSurface->GetCircularDirections()) {
    case ZIMIsoDirection::kNotIso: return 0;
    case ZIMIsoDirection::kConstantU: kinds = {ZIMIsoDirection::kConstantU}; break;
    case ZIMIsoDirection::kConstantV: kinds = {ZIMIsoDirection::kConstantV}; break;
    case ZIMIsoDirection::kBothIso:
      if (kv > ku)
        kinds = {ZIMIsoDirection::kConstantU, ZIMIsoDirection::kConstantV};
      else
        kinds = {ZIMIsoDirection::kConstantV, ZIMIsoDirection::kConstantU};
      break;
  }
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const bool alongV = kinds[k] == ZIMIsoDirection::kConstantU;
    const double curvature = alongV ? kv : ku;
    // A radius of 0 marks a direction without curvature, not a tiny circle.
    oRadii[k] = curvature > 0 ? 1 / curvature : 0;
    oFirst[k] = ZIMMathDirection(alongV ? local.GetDerivV() : local.GetDerivU());
    oSecond[k] = ZIMMathDirection(alongV ? local.GetDerivVV() : local.GetDerivUU());
    // Where the surface can name the iso circle itself, its radius replaces the estimate, which
    // sees only the curvature along the normal.
    if (const std::optional<ZIMMathCircle> circle = iSurface->GetIsoCircle(kinds[k], iParam))
      oRadii[k] = circle->GetRadius();
  }
  return static_cast<int>(kinds.size());
}

// ---- The search ---------------------------------------------------------------------------------------------------

bool ZIMTopRibUnTwistVFill::SearchInitialization() {
  ZIM_RETURN_IF_NULL(_Factory && _Rib && _MacroTool, false);
  if (GetTraceOption()) Trace("ZIMTopRibUnTwist: Start Searching for initialization...");
  std::array<ZIMSurParam, kSides> params;
  std::array<ZIMSurface*, kSides> surfaces{};
  // Has to come before InitZoneBorders, which copies the border vertices and sections found here.
  if (!ReadZoneEnds(params, surfaces)) return false;

  _SideAhead = 0;
  _Synchronous = true;
  _ZipPath = true;
  if (!InitZoneBorders()) return false;
  if (_MacroTool->GetEdgeSharpnessOnSupport(_SmoothSupport) != kSmoothTracks) return false;

  ZIMCell* tracks[kSides] = {_BorderTrack[0], _BorderTrack[1]};
  if (CheckInitForReconfig(_BorderVertex.data(), tracks, _BorderFace.data())) {
    if (GetTraceOption()) Trace("ZIMTopRibUnTwist: Default init has been checked successfully.");
    // With the ribbon's end before the zone's last section the planarity test is left out, and
    // _ZipPath keeps the true set above.
    if (_Rib->GetEndOfRib() < _LastNuplet) return true;
    CheckZonePlanarity();
    return true;
  }

  if (GetTraceOption())
    Trace("ZIMTopRibUnTwist: Default init has not been checked successfully. Start searching for other init ...");
  const bool found = SearchCircularInitialization(surfaces, params);
  // Borders in one circular plane need no circular ribbon: the zone's own borders stay the start.
  if (found && _Synchronous) return true;
  // Clearing _DefaultInit makes ComputeFillEdgesForRlm take the circular ribbon's tracks as the
  // border, and lets DestroyInnerTrackEdges remove the zone's own tracks on the smoothed support
  // as well.
  if (!found)
    _FailureType = kNoCircularityFound;
  else
    _DefaultInit = false;
  if (GetTraceOption()) Trace("ZIMTopRibUnTwist: Initialization ", found ? "" : "not ", "found.");
  return found;
}

bool ZIMTopRibUnTwistVFill::ReadZoneEnds(std::array<ZIMSurParam, kSides>& oParams,
                                         std::array<ZIMSurface*, kSides>& oSurfaces) {
  std::array<ZIMMathVector, kSides> directions;
  bool found = true;
  const std::array<int, kSides> ends{_FirstNuplet, _LastNuplet};
  for (int side = 0; side < kSides; ++side) {
    const int direction = side == 0 ? -1 : 1;
    unsigned char moved = false;
    const bool sideFound =
        ComputeZoneEndData(_Rib->GetNuplet(ends[side]), direction, _BorderVertex[side], moved, _BorderTrack[side],
                           _BorderFace[side], oParams[side], oSurfaces[side], directions[side]);
    // A failed end does not stop the loop, so the border section is set at both ends whatever the
    // result.
    found = found && sideFound;
    _BorderNuplet[side] = ends[side];
    if (moved) {
      // The border is the outer neighbour's end, on the first neighbour whose track there is an edge.
      for (int next = _Rib->GetAdjacentNupletIndex(direction, _BorderNuplet[side], true); next != 0;
           next = _Rib->GetAdjacentNupletIndex(direction, next, true)) {
        _BorderNuplet[side] = next;
        if (ZIMCast<ZIMEdge>(_Rib->GetNuplet(next)->GetTrack(_SmoothSupport))) break;
        // Coming back to the starting section ends the walk on a closed ribbon, as index 0 does on
        // an open one. For a zone from section 3 to 5 whose neighbours both have edge tracks, the
        // borders become sections 2 and 6.
        if (next == ends[side]) break;
      }
    }
    _SpineDirection = side == 0 ? UnitOr(directions[0]) : UnitOr(-0.5 * (directions[1] + directions[0]));
  }
  return found;
}

void ZIMTopRibUnTwistVFill::CheckZonePlanarity() {
  // The zone's tracks on the smoothed support tell whether it is planar: a planar zone is zipped, in that plane.
  std::vector<ZIMCurve*> curves;
  std::vector<ZIMCrvLimits> limits;
  int index = _FirstNuplet;
  // Counting the steps keeps the walk finite on a closed ribbon, even if _LastNuplet is not met.
  for (int walked = 0; index != 0 && walked < _Rib->GetSize(); ++walked) {
    if (ZIMEdge* edge = ZIMCast<ZIMEdge>(_Rib->GetNuplet(index)->GetTrack(_SmoothSupport))) {
      curves.push_back(edge->GetCurve());
      limits.push_back(edge->GetLimits());
    }
    if (index == _LastNuplet) break;
    index = _Rib->GetAdjacentNupletIndex(kForward, index, true);
  }
  std::unique_ptr<ZIMCurveAffineSupport> affine = ZIMCreateCurveAffineSupport(
      _Factory, _MacroTool->GetSoftwareConfiguration(), std::move(curves), std::move(limits));
  affine->Run();
  // Any dimension but 2 sends the zone to the fill, and _PlaneNormal is then left as it was.
  _ZipPath = affine->GetDimension() == 2;
  if (GetTraceOption()) Trace("ZIMTopRibUnTwist: Planar Circularity at init check returned ", _ZipPath ? 1 : 0);
  if (_ZipPath) _PlaneNormal = UnitOr(affine->GetPlane().GetNormal());
}

bool ZIMTopRibUnTwistVFill::SearchCircularInitialization(const std::array<ZIMSurface*, 2>& iSurfaces,
                                                         const std::array<ZIMSurParam, 2>& iParams) {
  double radii[2] = {0, 0};
  ZIMMathDirection first[2];
  ZIMMathDirection second[2];
  const int count = ComputeCircularDirections(iSurfaces[0], iParams[0], radii, first, second);
  const std::array<ZIMMathPoint, kSides> points{iSurfaces[0]->EvalPoint(iParams[0]),
                                                iSurfaces[1] ? iSurfaces[1]->EvalPoint(iParams[1]) : ZIMMathPoint()};
  const double resolution = _Factory->GetResolution(ZIMResolutionKind::kLength);

  for (int k = 0; k < count; ++k) {
    ZIMMathVector planeNormal = Cross(first[k], second[k]);
    // Oriented along the spine, so that the sign of the distance below tells which end lies
    // further on.
    _PlaneNormal = UnitOr(ZIMSignOf(Dot(planeNormal, _SpineDirection)) * planeNormal);
    const double along = Dot(points[1] - points[0], _PlaneNormal);
    _Synchronous = std::abs(along) < resolution;
    if (_Synchronous) return true;
    // If the second point lies 3 behind the first along the normal, side 1 is ahead; if it lies 3
    // beyond, side 0 is. The circular ribbon starts at the side chosen here and runs to the level
    // of the other one.
    _SideAhead = along <= 0 ? 1 : 0;
    const int ahead = _SideAhead;
    const int other = 1 - ahead;
    double aheadRadii[2] = {0, 0};
    ZIMMathDirection aheadFirst[2];
    ZIMMathDirection aheadSecond[2];
    const int aheadCount =
        ComputeCircularDirections(iSurfaces[ahead], iParams[ahead], aheadRadii, aheadFirst, aheadSecond);
    // k is a rank in the list of each end, and the end ahead may have fewer circular directions
    // than the first one.
    if (k >= aheadCount) continue;
    ZIMMathVector a = aheadFirst[k];
    const ZIMMathVector b = aheadSecond[k];
    _PlaneNormal = Cross(a, b);
    // The ribbon must set off towards the other border, so a first direction that points away from
    // it is turned round.
    if (Dot(points[other] - points[ahead], a) < 0) a = -1 * a;
    DebugStop(kInitChannel, "Start Circular Rib", _BorderVertex[ahead]);
    try {
      if (MakeCircularRib(a, b) && CheckCircularStart()) return true;
    } catch (const ZIMError& error) {
      // The half-built ribbon and its candidates go before the error is judged, so nothing of them
      // remains whether the loop goes on or the error is thrown again.
      CleanCircRib();
      if (!FilteredFlush(error)) throw;
    }
  }
  return false;
}

bool ZIMTopRibUnTwistVFill::MakeCircularRib(const ZIMMathVector& iFirst, const ZIMMathVector& iSecond) {
  const int ahead = _SideAhead;
  const int other = 1 - ahead;
  if (GetTraceOption()) Trace("ZIMTopRibUnTwist: Circularity found. Start intersecting with zip plane...");
  // This may run once for each circular direction; the ribbon and candidates of the previous
  // attempt must not mix with the new ones.
  CleanCircRib();
  _CircRibMaker = std::make_unique<ZIMPlanarRibMaker>(_MacroTool->GetSoftwareConfiguration(), nullptr, _SupportBody,
                                                      _SupportDomain, 1, _CreationBody, iFirst, 1, true);
  _CircRibMaker->SetSecondDirection(iSecond);
  _CircRibMaker->ForceCircularity();
  _CircRibMaker->SetInit(_BorderVertex[ahead], _BorderFace[ahead], nullptr, nullptr, 1);
  _CircRibMaker->Run(true);
  _CircRib = _CircRibMaker->GetRib();
  ZIM_RETURN_IF_NULL(_CircRib, false);
  _CircRib->UpdateExportedPart(0, _CircRib->GetStartOfRib(), _CircRib->GetEndOfRib(), false);
  _DefaultInit = true;
  if (GetTraceOption())
    Trace("ZIMTopRibUnTwist: Intersecting with zip plane has been successful. Circular Rib generated.");

  _StartVertex[ahead] = _BorderVertex[ahead];
  _StartVertex[other] = CircularEndVertex(_CircRib.get());
  if (_StartVertex[other]) {
    // The vertex comes from the circular ribbon, which can be dropped while the vertex is still
    // the start. This reference keeps it until the destructor releases _KeptGeometry.
    _StartVertex[other]->AddRef();
    _KeptGeometry.Append(_StartVertex[other]);
  }
  auto* circular = dynamic_cast<ZIMCircRib*>(_CircRib.get());
  ZIM_RETURN_IF_NULL(circular, false);
  circular->GetNextSupports(_StartVertex[other], _CandidateEdges, _CandidateFaces);
  ZIMEdge* lastEdge = nullptr;
  ZIMFace* lastFace = nullptr;
  if (!circular->GetLastSupport(kForward, lastEdge, lastFace)) ThrowInternalError(kCodeBadSectionIndex);
  _BorderTrack[other] = lastEdge;
  _BorderFace[other] = lastFace;

  auto* nuplet = ToBlendNuplet(_Rib->GetNuplet(_BorderNuplet[ahead]));
  ZIM_RETURN_IF_NULL(nuplet, false);
  ZIMCell* track = nuplet->GetTrack(_SmoothSupport);
  _BorderEdge[ahead] = ZIMCast<ZIMEdge>(track);
  _BorderFaceOfBlend[ahead] = nuplet->GetFace(_SmoothSupport, _PartnerSupport, track);
  _BorderDomain[ahead] = _Shell;
  if (_CandidateEdges.Size() > 0) {
    // The candidate lists count from 1. The first candidate becomes the border now, and
    // LoopOnCandidates moves on to the next ones if the ribbon fails from it.
    _BorderEdge[other] = _CandidateEdges[1];
    _BorderFaceOfBlend[other] = _CandidateFaces[1];
    _Candidate = 1;
  }
  // The circular ribbon ran on the support, so its end is looked up in the support's domain, while
  // the side ahead stays in the ribbon's shell.
  _BorderDomain[other] = _SupportDomain;
  return true;
}

bool ZIMTopRibUnTwistVFill::CheckCircularStart() {
  const int ahead = _SideAhead;
  const int other = 1 - ahead;
  ZIMCell* tracks[kSides];
  ZIMFace* faces[kSides];
  tracks[ahead] = _BorderTrack[ahead];
  faces[ahead] = _BorderFace[ahead];
  tracks[other] = _BorderTrack[other];
  faces[other] = _BorderFace[other];
  // Tests _StartVertex, not _BorderVertex, and so replaces the radius, spine and slope of the
  // refused default start by those of the new one.
  const bool found = CheckInitForReconfig(_StartVertex.data(), tracks, faces);
  if (found && GetTraceOption()) Trace("ZIMTopRibUnTwist: init found with Circular Rib has been checked successfully.");
  return found;
}

// ---- Planar zone ----------------------------------------------------------------------------------------------------

void ZIMTopRibUnTwistVFill::CheckPlanarZip() {
  if (!_ZipPath || !_Factory || !_Rib || !_MacroTool) return;
  const double resolution = _Factory->GetResolution(ZIMResolutionKind::kLength);
  const ZIMMathVector& n0 = _BorderNormal[0];
  const ZIMMathVector n1 = (_NormalSign[0] * _NormalSign[1]) * _BorderNormal[1];
  const double alpha = n0.GetAngleTo(n1);
  // Measures how far the section's arc bulges out of the zip plane: with an angle of 0.02 between
  // the normals, a radius of 10 and n0 along the plane's normal, (1 - cos 0.01) * 10 is about
  // 0.0005. The zone may be zipped if that stays within the length resolution.
  _ZipPath = resolution >= (1 - std::cos(alpha / 2)) * std::abs(_NormalSign[0] * _Radius * Dot(n0, _PlaneNormal));
  // A start that already rests on a circular ribbon keeps it; only the zone's own borders go on to
  // the planar attempt below.
  if (_ZipPath || !_DefaultInit) return;

  // A planar ribbon from one border towards the other may still find a plane in which the zone closes.
  CleanCircRib();
  const ZIMMathVector u = _BorderPoint[1] - _BorderPoint[0];
  _CircRibMaker = std::make_unique<ZIMPlanarRibMaker>(_MacroTool->GetSoftwareConfiguration(), nullptr, _SupportBody,
                                                      _SupportDomain, 1, _CreationBody, u, 1, true);
  _CircRibMaker->SetSecondDirection(Cross(u, _SpineDirection));
  _CircRibMaker->SetInit(_StartVertex[0], _BorderFace[0], nullptr, nullptr, 1);
  const ZIMSupContact exit = _Rib->GetNuplet(_LastNuplet)->GetSupContact(kAtEnd, _SmoothSupport);
  _CircRibMaker->SetExit(exit);
  _CircRibMaker->Run(true);
  if (_CircRibMaker->WasExitReached(nullptr)) {
    _CircRib = _CircRibMaker->GetRib();
    if (_CircRib) _CircRib->UpdateExportedPart(0, _CircRib->GetStartOfRib(), _CircRib->GetEndOfRib(), false);
    // The ribbon reached the far border in the plane across the spine. From here on it plays the
    // part of a circular ribbon, and its tracks become the border of the fill.
    _PlaneNormal = _SpineDirection;
    _DefaultInit = false;
    _ZipPath = true;
    return;
  }
  // Without a fill function zipping is the only way left, so it is tried even though the bulge is
  // too large.
  _ZipPath = !_FillFunction;
  CleanCircRib();
}

// ---- Splitting edges ------------------------------------------------------------------------------------------------

void ZIMTopRibUnTwistVFill::CollectSplittingEdges(int iFrom, int iTo) {
  ZIM_RETURN_IF_NULL(_MacroTool && _Rib);
  const int side = _MacroTool->GetSideToKeep(_SmoothSupport);
  for (int index = iFrom; index <= iTo; ++index) {
    auto* nuplet = ToBlendNuplet(_Rib->GetNuplet(index));
    if (!nuplet) continue;
    ZIMTopRibSupport* support = nuplet->GetSupp(_SmoothSupport);
    ZIMFace* face = support->HasSuppCell() ? ZIMCast<ZIMFace>(support->GetSuppCell()) : nullptr;
    // A section counts only if its support is a face, the blend has a face beside it, and the
    // solution type includes kSolIn.
    if (!face || !nuplet->GetFace(_SmoothSupport, _PartnerSupport) || !(support->GetSolType() & kSolIn)) continue;
    int trackOrientation = 1;
    ZIMEdge* edge = ZIMCast<ZIMEdge>(nuplet->GetTrack(_SmoothSupport, &trackOrientation));
    if (!edge) continue;
    // The three lists run in parallel and must grow together. The side is a product of signs: a
    // side of 1 with a reversed track and a reversed support gives 1 * -1 * -1 = 1.
    _SplittingFaces.Append(face);
    _SplittingEdges.Append(edge);
    _SplittingSides.Append(side * trackOrientation * support->GetOrientation());
  }
}
