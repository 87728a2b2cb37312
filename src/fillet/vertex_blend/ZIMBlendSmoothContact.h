#pragma once

#include "fillet/vertex_blend/vertex_blend_lists.h"
#include "frame/ZIMTopRibObject.h"

/// A place of a corner's construction on one intersected ribbon: the bare contact knows only that ribbon. Alone it
/// marks an end of a free link between two tangent ribbons; its derived classes add a vertex on a track.
///
/// The contact does not own its ribbon; the vertex-blend driver owns every contact and deletes it. Everything else a
/// contact is asked about (relimitation ribbon, support, fillet ribbon) is read through the intersected ribbon.
class ZIMBlendSmoothContact : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMBlendSmoothContact);

  explicit ZIMBlendSmoothContact(ZIMBlendSmoothIntersectedRib* iSmoothRib) : _SmoothRib(iSmoothRib) {}
  ZIMBlendSmoothContact(const ZIMBlendSmoothContact&) = default;
  ZIMBlendSmoothContact& operator=(const ZIMBlendSmoothContact&) = default;
  ~ZIMBlendSmoothContact() override { _SmoothRib = nullptr; }

  ZIMBlendSmoothIntersectedRib* GetSmoothRib() const { return _SmoothRib; }

 private:
  ZIMBlendSmoothIntersectedRib* _SmoothRib;
};
