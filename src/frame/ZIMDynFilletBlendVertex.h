#pragma once

#include "base/ZIMList.h"

ZIM_DECLARE_LIST(ZIMDynFilletBlendVertexSpec);

/// The public form of one edge of a vertex blend: the library's specification derives from it.
class ZIMDynFilletBlendVertexSpec {
 public:
  virtual ~ZIMDynFilletBlendVertexSpec() = default;

 protected:
  ZIMDynFilletBlendVertexSpec() = default;
  ZIMDynFilletBlendVertexSpec(const ZIMDynFilletBlendVertexSpec&) = default;
  ZIMDynFilletBlendVertexSpec& operator=(const ZIMDynFilletBlendVertexSpec&) = default;
};

/// The public form of a vertex blend, the corner patch where fillet ribbons meet at a vertex: the library's vertex
/// blend derives from it.
class ZIMDynFilletBlendVertex {
 public:
  /// Whether the corner is made, and whether its failure fails the fillet.
  enum class CornerMode : int { kDisabled = 0, kEnabledMustSucceed = 1, kEnabledMayFail = 2 };

  virtual ~ZIMDynFilletBlendVertex() = default;

  virtual void SetCornerMode(CornerMode iMode) = 0;
  virtual void SetMultiConvexityMode(bool iIsOn) = 0;
  virtual void SetTangentCorrectionMode(bool iIsOn) = 0;

 protected:
  ZIMDynFilletBlendVertex() = default;
  ZIMDynFilletBlendVertex(const ZIMDynFilletBlendVertex&) = default;
  ZIMDynFilletBlendVertex& operator=(const ZIMDynFilletBlendVertex&) = default;
};
