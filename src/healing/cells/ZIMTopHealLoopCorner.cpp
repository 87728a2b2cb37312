/*
 * Finds, for two consecutive edges of a loop, the parameters on their p-curves at which they meet
 * at the vertex. Run either takes over end parameters that the edges already have or computes them
 * by intersection, projection or smallest distance, going from one method to the next until one
 * succeeds. The attempts share _Param1 and _Param2, which count as a result only once _IsComputed
 * is set. The edges then read them through GetParamOnPCurve to build their end points, so a corner
 * has to be run before UpdatePoecs.
 */
#include "healing/cells/ZIMTopHealLoopCorner.h"

#include <algorithm>
#include <utility>

#include "base/ZIMQRXOutput.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnCurve.h"
#include "geoops/distance/ZIMDistanceMin.h"
#include "geoops/distance/closest_approach.h"
#include "geoops/intersection/ZIMIntersectionCrvCrv.h"
#include "healing/cells/ZIMTopHealEdge.h"
#include "healing/cells/ZIMTopHealVertex.h"
#include "healing/cells/cell_tools.h"
#include "healing/model/ZIMTopHealContainer.h"
#include "healing/model/ZIMTopHealContext.h"
#include "healing/model/dump_output.h"
#include "math/constants.h"
#include "topology/bad_topology.h"

namespace {

/// The distance, in resolutions, that is accepted at a vertex whose gap is unknown.
constexpr double kDefaultReach = 100;
// Bounds the count that is kept and dumped; only a count of exactly 1 is used as a result.
constexpr int kMostIntersections = 100;

/// How far apart the points of a corner may be.
double DistanceThreshold(ZIMTopHealVertex& iVertex) {
  // A known gap never gives less than the resolution. With a resolution of 0.001, a gap of 0.0002
  // gives 0.001, a gap of 0.3 gives 0.3, and an unknown gap gives 0.1.
  return iVertex.HasGap() ? std::max(iVertex.GetGap(), iVertex.GetResolution())
                          : kDefaultReach * iVertex.GetResolution();
}

ZIMMathPoint VertexPoint(ZIMTopHealVertex& iVertex) {
  return iVertex.HasTargetPoint() ? iVertex.GetTargetPoint() : iVertex.GetBarycentre();
}

/// The parameter on iPCurve that the edge already has at the vertex.
ZIMCrvParam KnownEndParam(ZIMTopHealEdge& iEdge, ZIMTopOpVertex* iVertex, ZIMTopOpFace* iFace,
                          const ZIMEdgeCurve* iCurve, const ZIMPCurve* iPCurve) {
  // A healed edge holds its end parameters on the edge curve, so they are converted to the
  // p-curve.
  if (iEdge.IsHealed()) return iCurve->GetEquivalentParam(iEdge.GetParamAtVertex(iVertex), iCurve, iPCurve);
  short orientation = 1;
  ZIMCrvParam low, high;
  iEdge.GetPCurveInFace(iFace, &orientation, &low, &high);
  if (!iEdge.IsStartVertex(iVertex) && !iEdge.IsEndVertex(iVertex)) ThrowBadTopology();
  // The low limit belongs to the start vertex if the p-curve runs with the edge, and to the end
  // vertex if it runs against it. For the end vertex and an orientation of -1, both comparisons
  // are false, hence equal, and low is returned.
  return iEdge.IsStartVertex(iVertex) == (orientation == 1) ? low : high;
}

ZIMCrvLimits UsedLimits(ZIMTopOpEdge& iEdge, const ZIMEdgeCurve& iCurve, const ZIMPCurve* iPCurve) {
  // For a free border the p-curve's own limits are used; otherwise the limits come from the edge
  // curve, which must contain the p-curve.
  if (iEdge.IsFreeBorder()) return iPCurve->GetLimits();
  if (!iCurve.IsContaining(iPCurve)) ThrowBadTopology();
  return iCurve.GetLimitsOn(iPCurve);
}

}  // namespace

ZIMTopHealLoopCorner::ZIMTopHealLoopCorner(ZIMTopHealContainer* iContainer, ZIMTopOpVertex* iVertex,
                                           ZIMTopOpEdge* iEdge1, ZIMTopOpEdge* iEdge2, ZIMTopOpFace* iFace)
    : ZIMTopOpLoopCorner(iContainer, iVertex, iEdge1, iEdge2, iFace), _Res(GetResolution()) {
  _Kind = ZIMTopOpKind::kHeal;
  // Healed geometry comes first: the p-curve given and the curve of the edge are used only where
  // no healed one exists. The choice is made at construction, so an edge healed later does not
  // change this corner.
  const auto chooseCurves = [&](ZIMTopOpEdge* iEdge, ZIMPCurve* iInputPCurve, ZIMPCurve*& oPCurve,
                                ZIMEdgeCurve*& oCurve) {
    ZIMTopHealEdge* edge = ZIMTopHealEdge::Cast(iEdge);
    if (!edge) return;
    ZIMPCurve* healed = edge->GetHealedPCurve(iFace);
    oPCurve = healed ? healed : iInputPCurve;
    oCurve = edge->GetHealedCurve() ? edge->GetHealedCurve() : edge->GetEdgeCurve();
  };
  if (iEdge1 && iEdge2) {
    chooseCurves(iEdge1, _InputPCrv1, _PCrv1, _EdgCrv1);
    chooseCurves(iEdge2, _InputPCrv2, _PCrv2, _EdgCrv2);
  }
  const ZIMTopHealContext* context = ContextOf(*this);
  ZIM_RETURN_IF_NULL(context);
  _Level = context->GetLevel();
  _DbgMode = context->GetDbgMode();
}

ZIMTopHealLoopCorner::~ZIMTopHealLoopCorner() { Clean(); }

void ZIMTopHealLoopCorner::Clean() {
  _XOpe.reset();
  _DistPCrvPCrvOpe.reset();
  _DistPtPCrvOpe1.reset();
  _DistPtPCrvOpe2.reset();
  // The members are set to null as the points are taken out, so a second call, such as the one
  // from the destructor, removes nothing twice.
  for (ZIMPointOnCurve* point : {std::exchange(_Poc1, nullptr), std::exchange(_Poc2, nullptr)})
    if (point) point->GetFactory()->Remove(point);
}

ZIMTopHealLoopCorner* ZIMTopHealLoopCorner::Cast(ZIMTopOpObject* iObject) {
  ZIM_RETURN_IF_NULL(iObject && iObject->IsKind(ZIMTopOpKind::kHeal) && iObject->IsType(ZIMTopOpType::kLoopCorner),
                     nullptr);
  return static_cast<ZIMTopHealLoopCorner*>(iObject);
}

ZIMCrvParam ZIMTopHealLoopCorner::GetParamOnPCurve(const ZIMPCurve* iPCurve) const {
  ZIM_RETURN_IF_NULL(iPCurve, {});
  // Parameters left behind by a failed attempt must not get out, and a p-curve that is not one of
  // this corner's two has no parameter here.
  if (!_IsComputed || (iPCurve != _PCrv1 && iPCurve != _PCrv2)) ThrowBadTopology();
  return iPCurve == _PCrv1 ? _Param1 : _Param2;
}

// ComputePOEC looks up the corners of the vertex and reads their parameters, so this comes after
// Run.
void ZIMTopHealLoopCorner::UpdatePoecs() {
  ZIMTopHealVertex* vertex = ZIMTopHealVertex::Cast(_Vtx);
  for (ZIMTopHealEdge* edge : {ZIMTopHealEdge::Cast(_Edg1), ZIMTopHealEdge::Cast(_Edg2)})
    if (vertex && edge && !edge->IsNtrl()) edge->ComputePOEC(vertex);
}

double ZIMTopHealLoopCorner::GetCornerAngle() {
  // A negative angle means not measured yet; the first measurement is kept.
  if (_CornerAngle >= 0) return _CornerAngle;
  ZIM_RETURN_IF_NULL(_Vtx && _Edg1 && _Edg2, 0);
  _CornerAngle = _Edg1->GetTangentAtVertex(_Vtx).GetAngleTo(_Edg2->GetTangentAtVertex(_Vtx));
  return _CornerAngle;
}

// Gives -1 while there is no result, so that it cannot be taken for a gap of zero.
double ZIMTopHealLoopCorner::GetGapCorner() const { return _IsComputed ? MeasureGap() : -1; }

// Works on the current parameters whether or not they are accepted, as the attempts use it to
// judge their own candidates.
double ZIMTopHealLoopCorner::MeasureGap() const {
  ZIM_RETURN_IF_NULL(_PCrv1 && _PCrv2, 0);
  return _PCrv1->EvalPoint(_Param1).DistanceTo(_PCrv2->EvalPoint(_Param2));
}

bool ZIMTopHealLoopCorner::IsTangentCorner() {
  // Tangents that nearly coincide and tangents that are nearly opposite both count. With a
  // tolerance of 0.01, an angle of 3.135 leaves about 0.0066 to pi and is tangent.
  return std::min(GetCornerAngle(), ZIMPI - GetCornerAngle()) < GetAngularTolerance();
}

bool ZIMTopHealLoopCorner::FollowsNewerRule() const {
  const ZIMTopHealContext* context = ContextOf(*this);
  return _Level >= ZIMQRXVersionLevel_TopHeal_R17SP3 || (context && context->GetSASMode());
}

void ZIMTopHealLoopCorner::Run() {
  if (_IsRun) ThrowBadTopology();
  ZIMTopHealVertex* vertex = ZIMTopHealVertex::Cast(_Vtx);
  ZIMTopHealEdge *edge1 = ZIMTopHealEdge::Cast(_Edg1), *edge2 = ZIMTopHealEdge::Cast(_Edg2);
  ZIM_RETURN_IF_NULL(_PCrv1 && _PCrv2 && _EdgCrv1 && _EdgCrv2 && vertex && ContextOf(*this) && edge1 && edge2);

  // Known end parameters can replace a computation only at a complete vertex. With two edges
  // there, one healed sharp edge that has its parameter is enough; with any other number, both
  // edges of the corner must be healed and have theirs.
  if (FollowsNewerRule() && vertex->IsComplete()) {
    if (vertex->GetNbEdges() == 2)
      _LightFor2EDges = (edge1->IsHealedSharp() && edge1->HasParamAtVertex(vertex)) ||
                        (edge2->IsHealedSharp() && edge2->HasParamAtVertex(vertex));
    else
      _LightForHealedEdges =
          edge1->IsHealed() && edge2->IsHealed() && edge1->HasParamAtVertex(vertex) && edge2->HasParamAtVertex(vertex);
  }
  if (vertex->IsBorder() || _LightFor2EDges || _LightForHealedEdges)
    RunLight();
  else
    RunStandard();
}

// Reads the end parameters that the edges already have and checks only how far apart the two
// points are.
void ZIMTopHealLoopCorner::RunLight() {
  _Param1 = KnownEndParam(*ZIMTopHealEdge::Cast(_Edg1), _Vtx, _Fac, _EdgCrv1, _PCrv1);
  _Param2 = KnownEndParam(*ZIMTopHealEdge::Cast(_Edg2), _Vtx, _Fac, _EdgCrv2, _PCrv2);
  const double gap = MeasureGap();
  if (gap > DistanceThreshold(*ZIMTopHealVertex::Cast(_Vtx))) {
    if (_DbgMode) Trace("\nLoopC : Gros pb pour vtx ", _Vtx->GetCellTag(), " : dist importante - Dist = ", gap);
    // Points too far apart send the corner to the full computation, which overwrites these
    // parameters. In the case of two edges they are kept in spite of the distance.
    if (!_LightFor2EDges) return RunStandard();
    if (_DbgMode) Trace("   Ceci en mode _LightFor2EDges");
  } else if (_DbgMode && gap > _Res) {
    Trace("\nLoopC : Dist avec Light = ", gap);
  } else if (_DbgMode) {
    Trace("\nLoopC : OK avec Light");
  }
  _IsComputed = _IsRun = true;
}

void ZIMTopHealLoopCorner::RunStandard() {
  const ZIMTopHealContext* context = ContextOf(*this);
  ZIM_RETURN_IF_NULL(context);
  // Done before any attempt, so that the methods below work on the edges as Extrapolate leaves
  // them.
  if (!context->GetSTEPMode())
    for (ZIMTopOpEdge* edge : {_Edg1, _Edg2}) ZIMTopHealEdge::Cast(edge)->Extrapolate(ZIMTopHealVertex::Cast(_Vtx));

  // Nearly parallel curves have a badly defined crossing, so a tangent corner starts with
  // projections of the vertex. Elsewhere the intersection comes first and the smallest distance
  // last. If all attempts fail, _IsRun is still set but _IsComputed stays false.
  if (IsTangentCorner())
    _IsComputed = _IsComputed || TryRunDistPtPCrv() || TryRunSpecialX();
  else
    _IsComputed = TryRunXPCrvPCrv() || TryRunSpecialX() || FallBackOnDistance();
  _IsRun = true;
}

// The last resort at a corner that is not tangent: it takes the closest pair of points, with no
// limit on their distance.
bool ZIMTopHealLoopCorner::FallBackOnDistance() {
  if (_DbgMode) Trace("\nAppel de RunDistPCrvPCrv en rattrap des XPCrvPCrv\n");
  return TryRunDistPCrvPCrv();
}

bool ZIMTopHealLoopCorner::TryRunXPCrvPCrv() {
  return Succeeds([this] { return RunXPCrvPCrv(); });
}

bool ZIMTopHealLoopCorner::TryRunSpecialX() {
  return Succeeds([this] { return RunSpecialX(); });
}

bool ZIMTopHealLoopCorner::TryRunDistPtPCrv() {
  return Succeeds([this] { return RunDistPtPCrv(); });
}

bool ZIMTopHealLoopCorner::TryRunDistPCrvPCrv() {
  return Succeeds([this] { return RunDistPCrvPCrv(); });
}

template <class Make>
void ZIMTopHealLoopCorner::KeepDebugPoints(const Make& iMake) {
  if (!WantsDebugPoints()) return;
  _Poc1 = iMake(_PCrv1);
  _Poc2 = iMake(_PCrv2);
}

void ZIMTopHealLoopCorner::KeepIntersectionPoints() {
  KeepDebugPoints([this](ZIMPCurve* iPCurve) { return _XOpe->GetPointOnCurve(iPCurve); });
}

bool ZIMTopHealLoopCorner::RunXPCrvPCrv() {
  ZIM_RETURN_IF_NULL(_Edg1 && _Edg2 && _PCrv1 && _PCrv2 && _Vtx, false);
  // The operator of an earlier intersection must have been released before another is made.
  if (_XOpe) ThrowBadTopology();
  _XOpe = ZIMCreateIntersection(GetFactory(), GetSoftwareConfiguration(), _PCrv1, UsedLimits(*_Edg1, *_EdgCrv1, _PCrv1),
                                _PCrv2, UsedLimits(*_Edg2, *_EdgCrv2, _PCrv2), ZIMSkillValue::kRunAtCreation);
  ZIM_RETURN_IF_NULL(_XOpe, false);
  _NbX = std::min(_XOpe->GetNumberOfPoints(), kMostIntersections);
  // With no crossing, or with several and no means to choose, the parameters are left alone and
  // the caller goes on to the next method.
  if (_NbX != 1) return false;

  // The iterator has to stand on the single point before its parameters can be read.
  _XOpe->BeginningPoint();
  _XOpe->NextPoint();
  _Param1 = _XOpe->GetCurveParam(1);
  _Param2 = _XOpe->GetCurveParam(2);
  KeepIntersectionPoints();
  if (!FollowsNewerRule() || !_CheckDist || IsNearVertex()) return true;

  // Recovery may intersect again, which throws if the operator is still held. With _CheckDist off,
  // that second intersection is accepted without the distance test, so the recovery cannot start
  // itself again.
  _XOpe.reset();
  _CheckDist = false;
  RecoverFromRejectedX();
  return _IsComputed;
}

// Accepts an intersection if its two points are close to each other and each is close to the
// vertex. The second test is needed because curves may cross exactly, yet far from this vertex.
bool ZIMTopHealLoopCorner::IsNearVertex() {
  ZIMTopHealVertex& vertex = *ZIMTopHealVertex::Cast(_Vtx);
  const double threshold = DistanceThreshold(vertex);
  if (const double gap = MeasureGap(); gap > threshold) {
    if (_DbgMode) Trace("\nLoopC : pb pour vtx ", vertex.GetCellTag(), " : dMP1MP2 important =  ", gap);
    return false;
  }
  const ZIMMathPoint point = VertexPoint(vertex);
  const double distance1 = _PCrv1->EvalPoint(_Param1).DistanceTo(point);
  const double distance2 = _PCrv2->EvalPoint(_Param2).DistanceTo(point);
  if (distance1 <= threshold && distance2 <= threshold) return true;
  if (_DbgMode)
    Trace("\nLoopC : pb pour vtx ", vertex.GetCellTag(), " : dMPMPi important =  ", distance1, " - ", distance2);
  return false;
}

// Tries the other methods first and repeats the plain intersection only after them. Unlike
// RunStandard, it throws if nothing succeeds.
void ZIMTopHealLoopCorner::RecoverFromRejectedX() {
  _IsComputed = _IsComputed || TryRunSpecialX() ||
                (IsTangentCorner() ? TryRunDistPtPCrv() : TryRunXPCrvPCrv() || FallBackOnDistance());
  if (!_IsComputed) ThrowBadTopology();
}

bool ZIMTopHealLoopCorner::RunSpecialX() {
  ZIM_RETURN_IF_NULL(_PCrv1 && _PCrv2, false);
  // The projection is run for the values it leaves in _Param1 and _Param2, where the iteration
  // starts. Its failure is only traced, since a point beyond reach can still serve as a start.
  if (!TryRunDistPtPCrv() && _DbgMode) Trace("\nRunDistPtPCrv KO en prepro de RunSpecialX\n");
  if (ZIMSpecialPCrvPCrvInitReconv(GetSoftwareConfiguration(), _PCrv1, _PCrv2, _PCrv1->GetLimits(), _PCrv2->GetLimits(),
                                   _Param1, _Param2) != 0)
    return false;

  // A gap above 100 resolutions is refused unless the vertex had at least as large a gap to begin
  // with. With a resolution of 0.001, a result of 0.15 passes at a vertex with a gap of 0.2 and
  // fails at one with no known gap.
  if (const double gap = MeasureGap(); gap > kDefaultReach * _Res) {
    ZIMTopHealVertex* vertex = ZIMTopHealVertex::Cast(_Vtx);
    ZIM_RETURN_IF_NULL(vertex, false);
    if (!vertex->HasGap() || gap > vertex->GetGap()) {
      if (_DbgMode)
        Trace("\nSpecXisKO trouve des pts distants de +100*Tol", vertex->HasGap() ? " et + gap initial \n" : "\n");
      return false;
    }
  }
  // The debug points come from the intersection, which a corner that was taken for tangent never made.
  ZIM_RETURN_IF_NULL(!WantsDebugPoints() || _XOpe, false);
  KeepIntersectionPoints();
  return true;
}

// Projects one point of the vertex onto both p-curves, each on its own, so the two results need
// not coincide. The parameters are stored even when the distances make it return false;
// RunSpecialX builds on that.
bool ZIMTopHealLoopCorner::RunDistPtPCrv() {
  ZIMTopHealVertex* vertex = ZIMTopHealVertex::Cast(_Vtx);
  ZIM_RETURN_IF_NULL(vertex && _Edg1 && _Edg2 && _PCrv1 && _PCrv2, false);
  // The operators of a projection that failed are still there.
  if (_DistPtPCrvOpe1 || _DistPtPCrvOpe2) ThrowBadTopology();
  // Below this level the barycentre is used even if the vertex has a target point.
  const ZIMMathPoint point =
      _Level < ZIMQRXVersionLevel_TopHeal_AvoidInvalidElt ? vertex->GetBarycentre() : VertexPoint(*vertex);
  _DistPtPCrvOpe1 = ZIMCreateDistanceMin(GetFactory(), GetSoftwareConfiguration(), point, _PCrv1);
  _DistPtPCrvOpe2 = ZIMCreateDistanceMin(GetFactory(), GetSoftwareConfiguration(), point, _PCrv2);
  ZIM_RETURN_IF_NULL(_DistPtPCrvOpe1 && _DistPtPCrvOpe2, false);
  _DistPtPCrvOpe1->Run();
  _DistPtPCrvOpe2->Run();
  _distMin1 = _DistPtPCrvOpe1->GetDistance();
  _distMin2 = _DistPtPCrvOpe2->GetDistance();
  KeepDebugPoints([this](const ZIMPCurve* iPCurve) {
    return (iPCurve == _PCrv1 ? _DistPtPCrvOpe1 : _DistPtPCrvOpe2)->GetPointOnCurve();
  });
  _Param1 = _DistPtPCrvOpe1->GetParam();
  _Param2 = _DistPtPCrvOpe2->GetParam();
  // Released so that the next projection passes the check at the top; a tangent corner can project
  // twice, directly and then through RunSpecialX.
  _DistPtPCrvOpe1.reset();
  _DistPtPCrvOpe2.reset();

  double reach = kDefaultReach * _Res;
  // A large known gap is added to the reach. With a resolution of 0.001 the reach is 0.1; a gap of
  // 0.5 raises it to 0.6, while a gap of 0.05 leaves it as it is.
  if (_Level >= ZIMQRXVersionLevel_Fillet_R18SP3 && vertex->HasGap() && vertex->GetGap() > reach)
    reach += vertex->GetGap();
  return _distMin1 <= reach && _distMin2 <= reach;
}

// Succeeds whatever the distance found, which is kept in _distMin. GetGapCorner tells afterwards
// how far apart the two points are.
bool ZIMTopHealLoopCorner::RunDistPCrvPCrv() {
  if (_DistPCrvPCrvOpe) ThrowBadTopology();
  _DistPCrvPCrvOpe =
      ZIMCreateDistanceMin(GetFactory(), GetSoftwareConfiguration(), _PCrv1, _PCrv2, ZIMSkillValue::kRunAtCreation);
  ZIM_RETURN_IF_NULL(_DistPCrvPCrvOpe, false);
  _distMin = _DistPCrvPCrvOpe->GetDistance();
  _Param1 = _DistPCrvPCrvOpe->GetParam(_PCrv1);
  _Param2 = _DistPCrvPCrvOpe->GetParam(_PCrv2);
  KeepDebugPoints([this](ZIMPCurve* iPCurve) { return _DistPCrvPCrvOpe->GetPointOnCurve(iPCurve); });
  return true;
}

void ZIMTopHealLoopCorner::Dump() {
  ZIMTopOpLoopCorner::Dump();
  const DumpOutput dump(*this, _DumpLevel);
  if (!dump.IsOn()) return;
  ZIMQRXOutput& out = dump.Get();
  // The angle is printed as stored, so it is negative if nothing has asked for it yet; the gap is
  // -1 for a corner without a result.
  out << "\n                                               -- HealCorner --"
      << "\n  _CornerAngle  : " << _CornerAngle * ZIMRadianToDegree << "\n  _distMin      : " << _distMin
      << "\n  _distMin1     : " << _distMin1 << "\n  _distMin2     : " << _distMin2 << "\n  _NbX          : " << _NbX
      << "\n  Gap Corner    : " << GetGapCorner();
  if (_Poc1) out << "\n  tag de _Poc1  : " << _Poc1->GetTag();
  if (_Poc2) out << "\n  tag de _Poc2  : " << _Poc2->GetTag();
}
