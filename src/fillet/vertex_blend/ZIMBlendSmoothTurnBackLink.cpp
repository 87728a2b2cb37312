/*
 * Gives a link between two blend edges its setback contacts and its cutting shell, all drawn from
 * one plane shell made on the first edge. BuildVertexOnEdgeContacts must run before
 * GetIntersectionShell, because it alone fills the shared _PlaneShell.
 */
#include "fillet/vertex_blend/ZIMBlendSmoothTurnBackLink.h"

#include "base/faults.h"
#include "fillet/vertex_blend/ZIMBlendSmoothEdge.h"

ZIMBlendSmoothTurnBackLink::ZIMBlendSmoothTurnBackLink(ZIMBlendSmoothCorner* iCorner, ZIMBlendSmoothContact* iFirst,
                                                       ZIMBlendSmoothEdge* iFirstEdge, int iFirstSide,
                                                       ZIMBlendSmoothContact* iSecond, ZIMBlendSmoothEdge* iSecondEdge,
                                                       int iSecondSide)
    : ZIMBlendSmoothSupportLink(iCorner, iFirst, iSecond),
      _Edges{iFirstEdge, iSecondEdge},
      _Sides{iFirstSide, iSecondSide} {}

void ZIMBlendSmoothTurnBackLink::BuildVertexOnEdgeContacts() {
  if (_IsBuilt) return;
  ZIM_RETURN_IF_NULL(_Edges[0] && !_PlaneShell);
  // Both blend edges cut their setback on the extremity plane of the first.
  _PlaneShell = _Edges[0]->CreateExtremityPlaneShell();
  for (int end = 0; end < 2; ++end) {
    ZIM_RETURN_IF_NULL(_Edges[end]);
    // An end that already has a generated contact keeps it. The index pairs each edge with its own
    // side, while the shell is the same for both.
    if (!_Generated[end])
      _Generated[end] =
          _Edges[end]->CreateSetbackContactFromIntersectionShell(_Sides[end], _PlaneShell, nullptr, nullptr);
  }
  _IsBuilt = true;
}

ZIMShell* ZIMBlendSmoothTurnBackLink::GetIntersectionShell() {
  ZIM_RETURN_IF_NULL(_PlaneShell, nullptr);
  return _PlaneShell;
}
