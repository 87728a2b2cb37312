#pragma once

#include "fillet/vertex_blend/ZIMBlendSmoothSupportLink.h"

/// The link between the setback contacts of two pointed fillet ends that turn back on each other. Its generated
/// contacts are cut by the extremity plane of the first blend edge on each blend edge's side, and its track is the cut
/// of the support shell by that plane, without tangents.
///
/// The plane shell is made once, in the creation body, on the first BuildTrack; until then GetIntersectionShell
/// answers null with a report.
class ZIMBlendSmoothTurnBackLink : public ZIMBlendSmoothSupportLink {
 public:
  ZIM_POOLED_ALLOCATION(ZIMBlendSmoothTurnBackLink);

  /// The sides are 1 or 2: the side of each blend edge that faces the other.
  ZIMBlendSmoothTurnBackLink(ZIMBlendSmoothCorner* iCorner, ZIMBlendSmoothContact* iFirst,
                             ZIMBlendSmoothEdge* iFirstEdge, int iFirstSide, ZIMBlendSmoothContact* iSecond,
                             ZIMBlendSmoothEdge* iSecondEdge, int iSecondSide);

  /// Makes the plane shell and, at each end without one, the contact that its blend edge cuts there; once.
  void BuildVertexOnEdgeContacts() override;
  ZIMShell* GetIntersectionShell() override;

 private:
  std::array<ZIMBlendSmoothEdge*, 2> _Edges{};
  std::array<int, 2> _Sides{};
  ZIMShell* _PlaneShell = nullptr;
  bool _IsBuilt = false;
};
