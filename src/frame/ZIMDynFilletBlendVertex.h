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
  /// How the setback points are placed: modes 0 and 1 place one on each specification's edge from its ratio; any
  /// other value places none.
  enum class SpecMode : int { kRatio = 0, kRatioOther = 1 };

  virtual ~ZIMDynFilletBlendVertex() = default;

  virtual void SetCornerMode(CornerMode iMode) = 0;
  virtual void SetMultiConvexityMode(bool iIsOn) = 0;
  virtual void SetTangentCorrectionMode(bool iIsOn) = 0;

 protected:
  ZIMDynFilletBlendVertex() = default;
  ZIMDynFilletBlendVertex(const ZIMDynFilletBlendVertex&) = default;
  ZIMDynFilletBlendVertex& operator=(const ZIMDynFilletBlendVertex&) = default;
};

class ZIMBody;

/// The public form of the outcome of a vertex blend's corner: whether the patch was made and how well it joins.
class ZIMDynBlendVertexDiag {
 public:
  virtual ~ZIMDynBlendVertexDiag() = default;

  /// The largest gap to the neighbouring faces, in model units.
  virtual double GetG0Deviation() const = 0;
  /// The largest angle to the neighbouring faces, in degrees.
  virtual double GetG1Deviation() const = 0;
  virtual bool GetIsOffsetabilityAcceptable() const = 0;
  /// 1 when the patch was made, else 0.
  virtual int HasBeenCreated() const = 0;
  /// The body that holds the patch; the argument is not consulted.
  virtual ZIMBody* GetBody(int iIndex) const = 0;

 protected:
  ZIMDynBlendVertexDiag() = default;
  ZIMDynBlendVertexDiag(const ZIMDynBlendVertexDiag&) = default;
  ZIMDynBlendVertexDiag& operator=(const ZIMDynBlendVertexDiag&) = default;
};
