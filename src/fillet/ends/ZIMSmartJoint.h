#pragma once

#include <array>

#include "fillet/ends/ZIMSmartTargetRibEnd.h"
#include "geometry/ZIMSurParam.h"

/// The ribbon-end strategy that closes the stopped end of an open fillet by two border edges, one on each support face,
/// which meet at a joint vertex. Only its construction, as the end of a stopped ribbon builds it, is declared so far.
/// Sides count from 0, as in the target base.
class ZIMSmartJoint : public ZIMSmartTargetRibEnd {
 public:
  ZIM_POOLED_ALLOCATION(ZIMSmartJoint);

  /// The last section, end vertex, support face, the border's parameters at start and end, and whether the side is
  /// a target, for each side; the edge chain, the joint vertex, the size given to a spline, and the spline mode.
  ZIMSmartJoint(ZIMBlendRib* iRib, int iDirection, const std::array<int, 2>& iLast,
                const std::array<ZIMVertex*, 2>& iEndVertices, const std::array<ZIMFace*, 2>& iFaces,
                const std::array<ZIMSurParam, 4>& iParams, const std::array<bool, 2>& iTargets,
                ZIMEdgeRibbon* iEdgeRibbon, ZIMVertex* iJointVertex, double iSize, bool iSplineMode);
  ~ZIMSmartJoint() override;

  int GetType() const override;
  int ComputeTargetDef() override;
  int PrepareRibbon() override;

  /// Copies component iComponent (1 for u, 2 for v) of iSource into oTarget; another component throws 0x20016.
  static void CopySurParamComponent(ZIMSurParam& oTarget, const ZIMSurParam& iSource, int iComponent);
};
