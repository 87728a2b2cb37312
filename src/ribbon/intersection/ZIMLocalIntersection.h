#pragma once

#include <memory>
#include <vector>

#include "frame/ZIMTopRibObject.h"
#include "ribbon/intersection/ZIMRibContactCouple.h"

class ZIMBlendRlm;
class ZIMRlmRib;

/// A place where ribbons of one operator cross in a way that the general self-intersection must not treat by itself,
/// such as a sharp edge that a fillet variant ignores. Each operator family defines its own kinds; the collection that
/// owns them asks all of them the same questions.
class ZIMLocalIntersection : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMLocalIntersection);

  ZIMLocalIntersection() = default;
  ZIMLocalIntersection(const ZIMLocalIntersection&) = delete;
  ZIMLocalIntersection& operator=(const ZIMLocalIntersection&) = delete;
  ~ZIMLocalIntersection() override = default;

  /// Whether the two relimitation ribbons must still be intersected by the general self-intersection.
  virtual bool IsRibRibIntersectionNeeded(ZIMRlmRib* iRibbon1, ZIMRlmRib* iRibbon2) = 0;
  /// Intersects the tracks that this local intersection is responsible for.
  virtual void IntersectTracks(ZIMBlendRlm* iRelimitation) = 0;
  /// Appends its own intersection ribbons, each with a direction and an end state, as the self-intersection lists its
  /// self-relimitation ribbons; the self-intersection owns them.
  virtual void CreateIntersectionRib(std::vector<std::unique_ptr<ZIMRlmRib>>& ioRibs, ZIMRawCollint& ioDirections,
                                     ZIMRawCollint& ioEndStates) = 0;
  /// Appends the couples that it found, which stay its own.
  virtual void GetCouples(ZIMListPtrZIMRibContactCouple& ioCouples) = 0;
  /// Whether a couple found elsewhere is invalid.
  virtual bool IsContactInvalid(ZIMRibContactCouple* /*iCouple*/) { return false; }

  bool HasIntersection() const { return true; }
  /// Whether one of its couples uses the vertex. A null vertex or couple is reported, and gives false.
  bool IsUsingVertex(ZIMVertex* iVertex);
};

ZIM_DECLARE_LIST(ZIMLocalIntersection);
