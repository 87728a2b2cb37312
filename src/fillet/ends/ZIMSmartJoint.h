#pragma once

#include <array>

#include "fillet/ends/ZIMSmartTargetRibEnd.h"
#include "geometry/ZIMSurParam.h"

class ZIMMathPoint;
class ZIMPLine;
class ZIMTopologicalOperator;

/// The ribbon-end strategy that closes the stopped end of an open fillet by two border edges, one on each support face,
/// which run from the ribbon's last sections to a common joint vertex; in spline mode they run to two vertices that a
/// spline on the support shell then joins. A side marked as target gets the border edge's start as the target of its
/// smoothing: the vertex, the face's edge it lies on, the support face and the direction towards the joint.
///
/// Only the end of a stopped ribbon builds it (ZIMSmartRibEndCreateOnStop), and analyses it at once. The analysis
/// answers 0 or one of the refusals below; a missing ribbon or factory is reported and refused with kNoNewEdge
/// (answering 0 would make it apply). The clone of the joint vertex, the border edges and the spline's edges stay in
/// the creation body. Sides count from 0, as in the target base.
class ZIMSmartJoint : public ZIMSmartTargetRibEnd {
 public:
  ZIM_POOLED_ALLOCATION(ZIMSmartJoint);

  // The refusals of the analysis.

  static constexpr int kNoNewEdge = 2;
  /// A border edge does not clip on its face.
  static constexpr int kNotClipped = 3;
  /// A target vertex does not lie on an edge of the face.
  static constexpr int kTargetNotOnEdge = 4;
  /// The support cell of a target side is missing or not a face.
  static constexpr int kSupportNotFace = 5;
  /// In spline mode, an end of a border edge does not lie on an edge of the face.
  static constexpr int kSplineEndNotOnEdge = 6;
  static constexpr int kNoSupportShell = 7;
  /// In spline mode, no p-curve at an end.
  static constexpr int kNoPCurve = 8;
  /// No spline ribbon, or one that crosses a sharp edge.
  static constexpr int kNoSpline = 9;

  /// The refusal of PrepareRibbon: a last section in does not end at the given end vertex.
  static constexpr int kNotAtEndVertex = 1;

  /// The last section, end vertex, support face, the border's parameters at start and end (iParams[2 k] and
  /// iParams[2 k + 1] for side k), and whether the side is a target, for each side; the edge chain, the joint vertex,
  /// the size given to a spline, and the spline mode.
  ZIMSmartJoint(ZIMBlendRib* iRib, int iDirection, const std::array<int, 2>& iLast,
                const std::array<ZIMVertex*, 2>& iEndVertices, const std::array<ZIMFace*, 2>& iFaces,
                const std::array<ZIMSurParam, 4>& iParams, const std::array<bool, 2>& iTargets,
                ZIMEdgeRibbon* iEdgeRibbon, ZIMVertex* iJointVertex, double iSize, bool iSplineMode);
  ~ZIMSmartJoint() override;

  /// kJoint.
  int GetType() const override;
  /// Builds the two border edges (and the spline) and the targets; the border edges become the entries, side 0 first.
  int ComputeTargetDef() override;
  /// The last section in on each support becomes its last index and must end at the given end vertex; the start index
  /// is the section after the nearer of them. 0, or kNotAtEndVertex with the start index left alone.
  int PrepareRibbon() override;

  /// Copies into oTarget the component of iSource that stays constant along iComponent's iso curves: u for kConstantU,
  /// v for kConstantV; another direction throws 0x20016.
  static void CopySurParamComponent(ZIMSurParam& oTarget, const ZIMSurParam& iSource, ZIMIsoDirection iComponent);

 private:
  /// The border edge of a side, and the p-line it was made on.
  struct Border {
    ZIMEdge* edge = nullptr;
    ZIMPLine* line = nullptr;
  };
  /// In spline mode, the end of a side's border, the edge of the face that it lies on and the face beyond that edge.
  struct SplineEnd {
    ZIMVertex* vertex = nullptr;
    ZIMEdge* edge = nullptr;
    ZIMFace* face = nullptr;
  };
  /// The border edge of side iSide on its face, from its last section towards the joint, and for a target side its
  /// target. kApplies with oBorder left empty when the face or the line on it is missing; else a refusal.
  int BuildBorder(int iSide, const ZIMMathPoint& iJointPoint, double iResolution, ZIMTopologicalOperator* iOperator,
                  Border& oBorder, SplineEnd& oSplineEnd);
  /// A target side's target at the start of its border: the start vertex, the edge of the face that carries it, the
  /// support face of the side's last section iSection at support position iPosition, and the direction along the
  /// carrier away from the joint. kApplies, or kTargetNotOnEdge or kSupportNotFace.
  int SetTargetAtBorderStart(int iSide, ZIMVertex* iStart, ZIMTopRibNuplet* iSection, int iPosition, ZIMFace* iFace,
                             const ZIMMathPoint& iJointPoint, double iResolution, ZIMTopologicalOperator* iOperator);
  /// In spline mode, the border's end iEnd, the edge of the face that carries it and the face beyond that edge.
  /// kApplies, or kSplineEndNotOnEdge.
  static int FindSplineEnd(ZIMVertex* iEnd, ZIMFace* iFace, ZIMBody* iBody, ZIMTopologicalOperator* iOperator,
                           SplineEnd& oSplineEnd);
  /// The spline on the support shell from one border's end to the other's; its tracks become the edge tracks.
  int JoinBySpline(const std::array<SplineEnd, 2>& iEnds, const ZIMMathPoint& iJointPoint, double iResolution);

  /// Start and end of side 0's border, then side 1's.
  std::array<ZIMSurParam, 4> _Params{};
  std::array<ZIMFace*, 2> _Faces{};
  std::array<ZIMVertex*, 2> _EndVertices{};
  /// Replaced by its clone when the analysis starts, unless in spline mode.
  ZIMVertex* _JointVertex = nullptr;
  double _Size = 0;
  bool _IsSplineMode = false;
};
