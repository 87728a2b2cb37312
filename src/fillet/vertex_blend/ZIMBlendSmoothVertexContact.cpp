// A contact at a vertex on the track of one section of a relimitation ribbon, near a vertex blend.

#include "fillet/vertex_blend/ZIMBlendSmoothVertexContact.h"

#include "base/faults.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/vertex_blend/ZIMBlendSmoothIntersect.h"
#include "fillet/vertex_blend/ZIMBlendSmoothIntersectedRib.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/utilities/vertex_geometry.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexInVolume.h"

namespace {

/// The relimitation ribbon of the contact's intersected ribbon, or null (reported).
ZIMRlmRib* RibOf(const ZIMBlendSmoothContact& iContact) {
  ZIMBlendSmoothIntersectedRib* smoothRib = iContact.GetSmoothRib();
  ZIM_RETURN_IF_NULL(smoothRib, nullptr);
  return smoothRib->GetRib();
}

/// The track edge of the section on support 1; anything else is a broken corner.
ZIMEdge* RequireTrackEdge(ZIMTopRibNuplet* iNuplet) {
  ZIMEdge* track = ZIMCast<ZIMEdge>(iNuplet->GetTrack(1));
  if (!track) ThrowInternalError(kCodeBadArgument);
  return track;
}

/// The parameter of the vertex on the curve of the track edge, through its point on that edge curve.
ZIMCrvParam ParamOnTrack(ZIMVertex* iVertex, ZIMEdge* iTrack) {
  auto* macroPoint = ZIMCast<ZIMMacroPoint>(iVertex->GetGeometry());
  if (!macroPoint) ThrowInternalError(kCodeBadArgument);
  ZIMPointOnEdgeCurve* onCurve = macroPoint->GetPointOnCurve(iTrack->GetCurve());
  if (!onCurve) ThrowInternalError(kCodeBadArgument);
  return onCurve->GetParam();
}

ZIMMathPoint RequirePoint(const ZIMVertex* iVertex) {
  auto* point = ZIMCast<ZIMPoint>(iVertex->GetGeometry());
  if (!point) ThrowInternalError(kCodeBadArgument);
  return point->GetMathPoint();
}

/// +1 when the second of two places, the greater one when iSecondIsGreater, comes after the first in a walk of sign
/// iSign; -1 when before.
int Order(bool iSecondIsGreater, int iSign) { return iSecondIsGreater == (iSign > 0) ? 1 : -1; }

}  // namespace

ZIMBlendSmoothVertexContact::ZIMBlendSmoothVertexContact(ZIMBlendSmoothIntersectedRib* iSmoothRib, int iNupletIndex)
    : ZIMBlendSmoothContact(iSmoothRib), _NupletIndex(iNupletIndex) {}

ZIMBlendSmoothVertexContact::~ZIMBlendSmoothVertexContact() {
  if (!_VertexDomain) return;
  // The driver deletes its contacts before it forgets its creation body, so the body is found here in a run; a
  // contact that outlives it leaves the domain to the factory.
  ZIMBlendSmoothIntersectedRib* smoothRib = GetSmoothRib();
  ZIMBlendSmoothIntersect* driver = smoothRib ? smoothRib->GetSmoothIntersect() : nullptr;
  ZIMBody* body = nullptr;
  try {
    if (driver) body = driver->GetCreationBody();
  } catch (const ZIMError&) {
    body = nullptr;
  }
  if (ZIMGeoFactory* factory = body ? body->GetFactory() : nullptr) factory->Remove(_VertexDomain);
  _VertexDomain = nullptr;
  _Vertex = nullptr;
  _LinkCell = nullptr;
}

// ---- Place

ZIMVertex* ZIMBlendSmoothVertexContact::GetVertex() const {
  ZIM_RETURN_IF_NULL(_Vertex, nullptr);
  return _Vertex;
}

void ZIMBlendSmoothVertexContact::SetVertex(ZIMVertex* iVertex) {
  ZIM_RETURN_IF_NULL(iVertex);
  ZIMRlmRib* rib = RibOf(*this);
  ZIMBody* body = rib ? rib->GetCreationBody() : nullptr;
  ZIM_RETURN_IF_NULL(body);
  _Vertex = iVertex;
  // The domain is the vertex's user while the contact lives; it is not one of the body's top-level domains, so the
  // result never shows it.
  _VertexDomain = body->CreateVertexInVolume();
  _VertexDomain->AddCell(iVertex, 1);
}

// ---- Section and supports

ZIMRlmNuplet* ZIMBlendSmoothVertexContact::GetRlmNuplet() const {
  ZIMRlmRib* rib = RibOf(*this);
  ZIM_RETURN_IF_NULL(rib, nullptr);
  return rib->GetRlmNuplet(_NupletIndex);
}

ZIMFace* ZIMBlendSmoothVertexContact::GetFace(int iSupport) const {
  ZIMRlmNuplet* nuplet = GetRlmNuplet();
  ZIM_RETURN_IF_NULL(nuplet, nullptr);
  ZIMTopRibSupport* support = nuplet->GetSupp(iSupport);
  ZIMCell* cell = support ? support->GetSuppCell() : nullptr;
  ZIM_RETURN_IF_NULL(cell, nullptr);
  auto* face = ZIMCast<ZIMFace>(cell);
  if (!face) ThrowInternalError(kCodeBadArgument);
  return face;
}

ZIMFace* ZIMBlendSmoothVertexContact::GetSupportFace() const {
  ZIMBlendSmoothIntersectedRib* smoothRib = GetSmoothRib();
  ZIM_RETURN_IF_NULL(smoothRib, nullptr);
  return GetFace(smoothRib->GetSupp());
}

ZIMFace* ZIMBlendSmoothVertexContact::GetBlendFace() const {
  ZIMBlendSmoothIntersectedRib* smoothRib = GetSmoothRib();
  ZIM_RETURN_IF_NULL(smoothRib, nullptr);
  return GetFace(3 - smoothRib->GetSupp());
}

ZIMShell* ZIMBlendSmoothVertexContact::GetSupportShell() const {
  ZIMRlmRib* rib = RibOf(*this);
  ZIMTopRibMacroTool* macroTool = rib ? rib->GetMacroTool() : nullptr;
  ZIM_RETURN_IF_NULL(macroTool, nullptr);
  ZIMDomain* domain = macroTool->GetSupportDomain(GetSmoothRib()->GetSupp(), nullptr, 0);
  ZIM_RETURN_IF_NULL(domain, nullptr);
  auto* shell = ZIMCast<ZIMShell>(domain);
  if (!shell) ThrowInternalError(kCodeBadArgument);
  return shell;
}

ZIMBlendNuplet* ZIMBlendSmoothVertexContact::RetrieveBlendNuplet() const {
  ZIMBlendSmoothIntersectedRib* smoothRib = GetSmoothRib();
  ZIMBlendRib* blendRib = smoothRib ? smoothRib->GetBlendRib() : nullptr;
  ZIMRlmNuplet* nuplet = blendRib ? GetRlmNuplet() : nullptr;
  ZIM_RETURN_IF_NULL(nuplet, nullptr);
  // A vertex track has no parameter to look the fillet section up by.
  ZIMEdge* track = ZIMCast<ZIMEdge>(nuplet->GetTrack(1));
  if (!track) return nullptr;
  ZIMCrvParam param;
  GetParam(param);
  const int index = blendRib->FindNupletFromParam(1, blendRib->GetSize(), smoothRib->GetBlendSupp(), track, param);
  if (index == 0) return nullptr;
  return ToBlendNuplet(blendRib->GetNuplet(index));
}

// ---- Geometry

void ZIMBlendSmoothVertexContact::GetMathPoint(ZIMMathPoint& oPoint) const {
  ZIM_RETURN_IF_NULL(_Vertex);
  oPoint = RequirePoint(_Vertex);
}

void ZIMBlendSmoothVertexContact::GetParam(ZIMCrvParam& oParam) const {
  ZIMRlmNuplet* nuplet = _Vertex ? GetRlmNuplet() : nullptr;
  ZIM_RETURN_IF_NULL(nuplet);
  oParam = ParamOnTrack(_Vertex, RequireTrackEdge(nuplet));
}

// ---- Order and merge

int ZIMBlendSmoothVertexContact::CompareWithContact(ZIMBlendSmoothVertexContact* iOther, int iDirection,
                                                    double iTolerance) const {
  if (!iOther || iOther->GetSmoothRib() != GetSmoothRib() || !IsADirection(iDirection))
    ThrowInternalError(kCodeBadArgument);
  ZIMVertex* vertex = GetVertex();
  ZIMVertex* otherVertex = iOther->GetVertex();
  if (!vertex || !otherVertex) return 0;

  // The tolerance is compared with the squared distance.
  if (iTolerance >= RequirePoint(vertex).SquareDistanceTo(RequirePoint(otherVertex))) return 0;
  if (iOther->_NupletIndex != _NupletIndex) return Order(iOther->_NupletIndex > _NupletIndex, iDirection);

  // On one section the parameters on the track's curve decide, read in the section's direction.
  ZIMRlmNuplet* nuplet = GetRlmNuplet();
  ZIM_RETURN_IF_NULL(nuplet, 0);
  ZIMEdge* track = RequireTrackEdge(nuplet);
  short curveOrientation = 0;
  track->GetCurve(&curveOrientation);
  const auto sign = static_cast<short>(nuplet->GetOrientation() * iDirection * curveOrientation);
  if (!IsADirection(sign)) ThrowInternalError(kCodeBadArgument);
  const ZIMCrvParam param = GetVertexPointOnCurve(vertex, track)->GetParam();
  const ZIMCrvParam otherParam = GetVertexPointOnCurve(otherVertex, track)->GetParam();
  if (otherParam.GetValue() == param.GetValue()) ThrowInternalError(kCodeBadArgument);
  return Order(otherParam.GetValue() > param.GetValue(), sign);
}

void ZIMBlendSmoothVertexContact::MergeInto(ZIMBlendSmoothVertexContact* iTarget, ZIMTopologicalOperator* iOperator) {
  ZIM_RETURN_IF_NULL(iTarget && iOperator && _Vertex && iTarget->_Vertex);
  iOperator->MergeVertices(iTarget->_Vertex, _Vertex);
  _Vertex = iTarget->_Vertex;
}
