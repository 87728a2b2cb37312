// A setback point of a blend edge, and what it tells its relimitation ribbon.

#include "fillet/vertex_blend/ZIMBlendSmoothVertexOnEdgeContact.h"

#include "base/faults.h"
#include "fillet/vertex_blend/ZIMBlendSmoothEdge.h"
#include "fillet/vertex_blend/ZIMBlendSmoothIntersectedRib.h"
#include "relimitation/ribbons/ZIMRlmRib.h"

ZIMBlendSmoothVertexOnEdgeContact::~ZIMBlendSmoothVertexOnEdgeContact() {
  _BlendEdge = nullptr;
  _ConstructionCell = nullptr;
}

void ZIMBlendSmoothVertexOnEdgeContact::SetTangent(const ZIMMathVector& iTangent) {
  _Tangent = std::make_unique<ZIMMathVector>(iTangent);
}

void ZIMBlendSmoothVertexOnEdgeContact::SetCurvature(const ZIMMathVector& iCurvature) {
  _Curvature = std::make_unique<ZIMMathVector>(iCurvature);
}

int ZIMBlendSmoothVertexOnEdgeContact::GetDirection() const {
  ZIMBlendSmoothIntersectedRib* smoothRib = GetSmoothRib();
  ZIMRlmRib* rib = smoothRib ? smoothRib->GetRib() : nullptr;
  ZIM_RETURN_IF_NULL(_BlendEdge && rib, 0);
  return _BlendEdge->GetBlendVsSmoothEdgeOri() * rib->GetRelativeOrientation();
}

void ZIMBlendSmoothVertexOnEdgeContact::UnsetRlmRibDirection() {
  ZIMBlendSmoothIntersectedRib* smoothRib = GetSmoothRib();
  ZIMRlmRib* rib = smoothRib ? smoothRib->GetRib() : nullptr;
  ZIM_RETURN_IF_NULL(_BlendEdge && rib);
  const int away = rib->GetRelativeOrientation() * _BlendEdge->GetBlendVsSmoothEdgeOri();
  ZIM_RETURN_IF_NULL(IsADirection(away));
  // The ribbon's sections lead away from the corner in that direction; the other one runs into the corner.
  rib->UnsetDirection(-away);
}
