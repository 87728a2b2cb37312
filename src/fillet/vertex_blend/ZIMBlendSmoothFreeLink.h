#pragma once

#include "fillet/vertex_blend/ZIMBlendSmoothSupportLink.h"

/// A support link between two setback contacts, or between the contacts of two tangent fillet ends that share a
/// support. The setback manager gives it its own setback contacts as generated contacts (SpecifyVertexOnEdgeContact);
/// between tangent ends the generated contacts come from the linkees.
///
/// It will never build a contact at an end other than one it was given: WillNeverBuildAnyContact answers false only
/// for its own generated contacts.
class ZIMBlendSmoothFreeLink : public ZIMBlendSmoothSupportLink {
 public:
  ZIM_POOLED_ALLOCATION(ZIMBlendSmoothFreeLink);

  ZIMBlendSmoothFreeLink(ZIMBlendSmoothCorner* iCorner, ZIMBlendSmoothContact* iFirst, ZIMBlendSmoothContact* iSecond);

  bool WillNeverBuildAnyContact(ZIMBlendSmoothContact* iEnd) override;
  /// iGenerated becomes the generated contact of end iEnd; throws when iEnd is not an end.
  void SpecifyVertexOnEdgeContact(ZIMBlendSmoothContact* iEnd, ZIMBlendSmoothVertexOnEdgeContact* iGenerated);
};
