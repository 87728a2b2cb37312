#pragma once

#include "fillet/vertex_blend/ZIMBlendSmoothVertexContact.h"

/// A vertex contact where two relimitation ribbons of a corner cross; its twin is the same crossing seen from the
/// other ribbon. It is owned, in the sense of a corner's construction, by the blend edges whose sides meet there; that
/// list holds each edge once. Neither the twin nor the blend edges are owned in memory.
class ZIMBlendSmoothIntersectionContact : public ZIMBlendSmoothVertexContact {
 public:
  ZIM_POOLED_ALLOCATION(ZIMBlendSmoothIntersectionContact);

  ZIMBlendSmoothIntersectionContact(ZIMBlendSmoothIntersectedRib* iSmoothRib, int iNupletIndex)
      : ZIMBlendSmoothVertexContact(iSmoothRib, iNupletIndex) {}
  ~ZIMBlendSmoothIntersectionContact() override { _Twin = nullptr; }

  ZIMBlendSmoothIntersectionContact* GetTwin() const { return _Twin; }
  void SetTwin(ZIMBlendSmoothIntersectionContact* iTwin) { _Twin = iTwin; }

  /// Appends the edge unless it is there already.
  void AddOwner(ZIMBlendSmoothEdge* iEdge);
  bool IsOwner(ZIMBlendSmoothEdge* iEdge) const;
  /// The list itself.
  ZIMListPtrZIMBlendSmoothEdge* GetOwners() { return &_Owners; }

 private:
  ZIMBlendSmoothIntersectionContact* _Twin = nullptr;
  ZIMListPtrZIMBlendSmoothEdge _Owners;
};
