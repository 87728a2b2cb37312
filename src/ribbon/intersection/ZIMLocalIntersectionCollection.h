#pragma once

#include <memory>
#include <vector>

#include "ribbon/intersection/ZIMLocalIntersection.h"

/// The local intersections of one run, which it owns, asked the same questions in the order in which they were added.
/// A null entry ends a loop with the neutral answer, and is reported.
class ZIMLocalIntersectionCollection : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMLocalIntersectionCollection);

  ZIMLocalIntersectionCollection() = default;
  ZIMLocalIntersectionCollection(const ZIMLocalIntersectionCollection&) = delete;
  ZIMLocalIntersectionCollection& operator=(const ZIMLocalIntersectionCollection&) = delete;
  /// Deletes the local intersections; the couples that they handed out go with them.
  ~ZIMLocalIntersectionCollection() override;

  void AddLocalIntersection(std::unique_ptr<ZIMLocalIntersection> iLocal);

  /// True when every one answers true, asking until the first false; true when empty.
  bool IsRibRibIntersectionNeeded(ZIMRlmRib* iRibbon1, ZIMRlmRib* iRibbon2);
  void IntersectTracks(ZIMBlendRlm* iRelimitation);
  void CreateIntersectionRibs(std::vector<std::unique_ptr<ZIMRlmRib>>& ioRibs, ZIMRawCollint& ioDirections,
                              ZIMRawCollint& ioEndStates);
  void GetCouples(ZIMListPtrZIMRibContactCouple& ioCouples);
  /// Whether the collection holds one.
  bool HasIntersection() const;
  /// True as soon as one says so; false when empty.
  bool IsContactInvalid(ZIMRibContactCouple* iCouple);
  bool HasAnIntersectionOnVertex(ZIMVertex* iVertex);

 private:
  std::vector<std::unique_ptr<ZIMLocalIntersection>> _LocalIntersections;
};
