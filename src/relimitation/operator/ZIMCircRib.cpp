// The relimitation ribbon that follows a circular cross-section only.

#include "relimitation/operator/ZIMCircRib.h"

#include <cmath>
#include <optional>

#include "base/faults.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMScopedGeometry.h"
#include "geometry/ZIMSurface.h"
#include "geoops/analysis/ZIMLocalAnalysis.h"
#include "math/ZIMMathCircle.h"
#include "math/ZIMTolerance.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

namespace {

/// Below it a radius or a curvature counts as none.
double SmallThreshold() { return ZIMGetDefaultTolerance().GetScalarEpsilon(); }
/// Two radii are one when they differ by less than that share of the reference.
double RelativeThreshold() { return ZIMGetDefaultTolerance().GetCurvatureTolerance(); }

}  // namespace

// The direction is given here, but the radius to compare with is not: IsNextRolling measures it
// when it finds it near zero.
ZIMCircRib::ZIMCircRib(ZIMRlmMacroTool* iMacroTool, const ZIMMathDirection& iReference)
    : ZIMRlmRib(nullptr, 0), _ReferenceDirection(iReference) {
  SetMacroTool(iMacroTool);
}

ZIMCircRib::~ZIMCircRib() = default;

// Measures the radius of the face's iso curve through the vertex, taken across the reference
// direction. A missing face, curve or surface, or a surface not circular that way, gives 0, which
// IsNextRolling treats as no match.
double ZIMCircRib::CheckCircularity(ZIMVertex* iVertex, ZIMEdge* iEdge, ZIMFace* iFace) const {
  if (!iFace) return 0;
  ZIMCrvParam onCurve;
  ZIMPCurve* pcurve = TopologicalBasic::GetGeometryOn(GetSoftwareConfiguration(), iVertex, iEdge, iFace, onCurve);
  if (!pcurve) return 0;
  ZIMSurface* surface = iFace->GetSurface();
  if (!surface) return 0;
  const ZIMSurParam param = pcurve->EvalSurParam(onCurve);
  const ZIMSurEvalLocal local = surface->Eval(param, 1);
  const ZIMMathVector reference(_ReferenceDirection);
  // The iso curve runs along the parameter whose derivative has the smaller component on the
  // reference. With components 1 for U and 0 for V, U is held constant and the curve follows V. A
  // tie holds V constant.
  const bool acrossV = std::abs(Dot(local.GetDerivU(), reference)) > std::abs(Dot(local.GetDerivV(), reference));
  const ZIMIsoDirection direction = acrossV ? ZIMIsoDirection::kConstantU : ZIMIsoDirection::kConstantV;

  const ZIMIsoDirection circular = surface->GetCircularDirections();
  if (circular == ZIMIsoDirection::kNotIso || (circular != direction && circular != ZIMIsoDirection::kBothIso))
    return 0;
  // A surface that can name its circle answers directly; otherwise the radius comes from the
  // curvature of an iso curve built for the purpose.
  if (const std::optional<ZIMMathCircle> circle = surface->GetIsoCircle(direction, param)) return circle->GetRadius();

  // A temporary curve, removed on every way out.
  const ZIMScopedGeometry<ZIMCurve> iso(surface->CreateIsoCurve(direction, param));
  if (!iso.Get()) return 0;
  const ZIMCrvParam onIso = iso->GetLimits().GetEquivalentParam(param, surface->GetLimits(), direction);
  const double curvature = ZIMLocalAnalysis1D(iso, onIso).GetCurvature();
  // A curvature of 0.2 gives a radius of 5. One below the threshold is returned as it is, which
  // avoids dividing by almost nothing. The sign is kept, so a negative curvature gives a negative
  // radius, which IsNextRolling rejects.
  return std::abs(curvature) >= SmallThreshold() ? 1 / curvature : curvature;
}

bool ZIMCircRib::IsNextRolling(int, ZIMTopRibNuplet* iNuplet, int iSupport, ZIMSupContact* iContact,
                               ZIMCell* iCandidate, bool, int& oOrientation) {
  if (iSupport != kFirstSupport) return false;
  ZIM_RETURN_IF_NULL(iContact, false);
  ZIMVertex* vertex = iContact->GetEndVertex();
  // The reference is measured once, on the face the section now lies on, and kept for later calls.
  // If it comes out as 0, the strict comparison below accepts no candidate, and the next call
  // measures again.
  if (std::abs(_ReferenceRadius) <= SmallThreshold()) {
    ZIM_RETURN_IF_NULL(iNuplet, false);
    auto* face = ZIMCast<ZIMFace>(iNuplet->GetSupp(kFirstSupport)->GetSuppCell());
    auto* link = ZIMCast<ZIMEdge>(iContact->GetLinkCell());
    if (!face || !link) ThrowInternalError(kCodeBadTopology);
    _ReferenceRadius = CheckCircularity(vertex, link, face);
  }
  auto* edge = ZIMCast<ZIMEdge>(iContact->GetLinkCell());
  auto* candidate = ZIMCast<ZIMFace>(iCandidate);
  if (!edge || !candidate) ThrowInternalError(kCodeBadTopology);

  const double radius = CheckCircularity(vertex, edge, candidate);
  // The tolerance is a share of the reference: if the share were 0.01, a reference of 10 would
  // accept radii strictly between 9.9 and 10.1.
  if (radius > 0 && std::abs(_ReferenceRadius - radius) < _ReferenceRadius * RelativeThreshold()) {
    // The orientation is 1 when the edge reports the same side on both faces and -1 otherwise.
    // Without a base cell, onBase stays 0.
    short onCandidate = 0;
    short onBase = 0;
    edge->IsOnBoundaryOf(candidate, &onCandidate);
    if (ZIMCell* base = iContact->GetBaseCell()) edge->IsOnBoundaryOf(base, &onBase);
    oOrientation = onCandidate == onBase ? 1 : -1;
    return true;
  }
  // The three lists grow together, so that one index describes one refused crossing;
  // GetNextSupports depends on this.
  _StoppedFaces.Append(candidate);
  _StoppedEdges.Append(edge);
  _StoppedVertices.Append(vertex);
  return false;
}

void ZIMCircRib::GetNextSupports(ZIMVertex* iVertex, ZIMListPtrZIMEdge& ioEdges, ZIMListPtrZIMFace& ioFaces) const {
  // A vertex may have stopped the ribbon more than once, so the search goes on after a match.
  // Results are added behind what the caller's lists already hold, edge and face in step.
  for (int i = 1; i <= _StoppedVertices.Size(); ++i) {
    if (_StoppedVertices[i] != iVertex) continue;
    ioEdges.Append(_StoppedEdges[i]);
    ioFaces.Append(_StoppedFaces[i]);
  }
}

bool ZIMCircRib::GetLastSupport(int iDir, ZIMEdge*& oEdge, ZIMFace*& oFace) const {
  ZIMTopRibNuplet* end = GetEndNuplet(iDir);
  ZIM_RETURN_IF_NULL(end, false);
  const ZIMSupContact contact = end->GetSupContact(iDir, kFirstSupport);
  oFace = ZIMCast<ZIMFace>(contact.GetBaseCell());
  oEdge = ZIMCast<ZIMEdge>(contact.GetLinkCell());
  // Both outputs are assigned before this test, so false can come with one of them set. Without an
  // end section they are left untouched.
  return oFace && oEdge;
}
