// The owners of a crossing of two relimitation ribbons at a vertex blend.

#include "fillet/vertex_blend/ZIMBlendSmoothIntersectionContact.h"

void ZIMBlendSmoothIntersectionContact::AddOwner(ZIMBlendSmoothEdge* iEdge) {
  if (!_Owners.Contains(iEdge)) _Owners.Append(iEdge);
}

bool ZIMBlendSmoothIntersectionContact::IsOwner(ZIMBlendSmoothEdge* iEdge) const { return _Owners.Contains(iEdge); }
