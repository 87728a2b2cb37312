#pragma once

#include <array>
#include <vector>

#include "fillet/vertex_blend/vertex_blend_lists.h"
#include "frame/ZIMTopRibObject.h"
#include "geometry/ZIMCrvParam.h"
#include "topology/topology_types.h"

/// The setbacks of one corner: the points that the specifications place on their edges, and the choice, for two
/// neighbouring blend edges, between a link of setback contacts and an intersection of their ribbons.
///
/// The corner owns it and it refers to the corner and the blend edges without owning them. The setback parameters are
/// kept as values (the parameter is a value type) in place of owned copies.
class ZIMBlendSmoothSetbackManager : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMBlendSmoothSetbackManager);

  explicit ZIMBlendSmoothSetbackManager(ZIMBlendSmoothCorner* iCorner);
  ZIMBlendSmoothSetbackManager(const ZIMBlendSmoothSetbackManager&) = delete;
  ZIMBlendSmoothSetbackManager& operator=(const ZIMBlendSmoothSetbackManager&) = delete;
  ~ZIMBlendSmoothSetbackManager() override;

  // ---- Recorded setbacks

  /// Records the setback point at iParam on iEdge for the blend edge, the same for both sides.
  void AddEdgeSetback(ZIMBlendSmoothEdge* iBlendEdge, ZIMEdge* iEdge, const ZIMCrvParam& iParam);
  /// The setback distance recorded for that side of the blend edge, when there is one. A side other than 1 or 2, or a
  /// blend edge without recorded setback, throws kCodeBadArgument.
  bool IsSetbackFromIntersectionEnabled(ZIMBlendSmoothEdge* iBlendEdge, int iSide, double& oDistance) const;

  // ---- Links

  /// The link between iEdge1 on iSide1 (its side facing iEdge2) and iEdge2 on iSide2, built of setback contacts that
  /// are added to the two sides, with the link added to the corner; null when the two ribbons are to be intersected
  /// instead. A null edge or corner, a bad side or a corner without vertex blend throws kCodeBadArgument.
  ZIMBlendSmoothLink* TryToBuildLink(ZIMBlendSmoothEdge* iEdge1, int iSide1, ZIMBlendSmoothEdge* iEdge2, int iSide2);

  /// Where a concave or tangent pair is set back, for one end: the distance from its default contact (level with the
  /// vertex), given the default distances of both ends from the vertex, the angle of the two edges in degrees (0 to
  /// 90) and the length under which two distances are one. Equal distances share half their difference, which is
  /// then 0; otherwise the nearer end takes the larger share the more nearly the edges are aligned.
  static double GetSetbackFromDefault(double iOwnDistance, double iOtherDistance, double iAngle, double iTolerance);

  /// The debug switch "ZIMBlendSmoothZeroSetback" (read once, only in the mathematics debug mode): no link is made
  /// of recorded setbacks, the ribbons are intersected.
  static bool GetIsZeroSetbackActivated();

 private:
  using EndEdges = std::array<ZIMBlendSmoothEdge*, 2>;
  using EndSides = std::array<int, 2>;
  using EndContacts = std::array<ZIMBlendSmoothVertexOnEdgeContact*, 2>;

  /// The position of the blend edge among the recorded ones, 0 when absent.
  int FindRecorded(ZIMBlendSmoothEdge* iBlendEdge) const;
  /// The setback vertices of a concave or tangent pair, away from their default contacts.
  EndContacts SetbacksFromDefaults(const EndEdges& iEdges, const EndSides& iSides, double iAngle) const;
  /// The setback contacts that the recorded points cut on the sides; none for an end without record.
  EndContacts SetbacksFromRecords(const EndEdges& iEdges, const EndSides& iSides) const;
  /// With the turn-back switch, whether two pointed ends' setback contacts turn back on each other; both must exist.
  bool IsTurningBack(const EndContacts& iContacts, ZIMBlendSmoothEdge* iEdge1, ZIMBlendSmoothEdge* iEdge2) const;
  /// The link between the two setbacks, added to the corner, and each setback to its end's side.
  ZIMBlendSmoothLink* AddLink(const EndEdges& iEdges, const EndSides& iSides, const EndContacts& iContacts,
                              bool iIsTurnBack);

  ZIMBlendSmoothCorner* _Corner;
  ZIMListPtrZIMBlendSmoothEdge _BlendEdges;
  ZIMRawColldouble _Distances[2];
  std::vector<ZIMCrvParam> _Params[2];
  ZIMListPtrZIMEdge _Edges[2];
};
