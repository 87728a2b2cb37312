#pragma once

#include "fillet/ends/ZIMSmartRibEnd.h"

/// The ribbon-end strategy of pointing on a keep edge: the fillet rolls on a keep edge (an edge support) on one side
/// and on a face on the other, and its end section is a pointed blend at the vertex shared by the keep edge and the
/// face's border edge. The deformation replaces the two tracks of the end section by two new edges, along the keep edge
/// and along the border edge, that meet at one new vertex at the pointed end; the one on the face is the end's single
/// edge entry. No side is smoothed.
///
/// The analysis and the deformation answer 0 or the codes below; a missing ribbon or factory is reported and refused
/// with kAlreadyPointed by the analysis (answering 0 would make it apply), and answers 0 in the deformation. It refers
/// to the cells it found and owns none; the new vertex and edges are made in the creation body.
class ZIMSmartPointingKeepEdge : public ZIMSmartRibEnd {
 public:
  ZIM_POOLED_ALLOCATION(ZIMSmartPointingKeepEdge);

  // The refusals of the analysis.

  /// The end vertices of the end section on the two supports are one.
  static constexpr int kAlreadyPointed = 1;
  static constexpr int kNoKeepEdge = 2;
  static constexpr int kNoFaceOrBorderEdge = 3;
  /// The keep edge and the border edge do not share exactly one vertex.
  static constexpr int kNoSingleCommonVertex = 4;
  /// The end section is not a pointed blend at that vertex.
  static constexpr int kNotPointedThere = 5;

  // The failures of the deformation.

  static constexpr int kBorderEdgeNotAtPoint = 1;
  static constexpr int kKeepEdgeNotAtPoint = 2;
  /// Cutting the new edge along the keep edge did not give one cell.
  static constexpr int kCutNotSingle = 3;

  ZIMSmartPointingKeepEdge(ZIMBlendRib* iRib, int iDirection);
  ~ZIMSmartPointingKeepEdge() override;

  /// kPointingKeepEdge.
  int GetType() const override;
  /// Finds the keep side, the face, the border edge and the pointed vertex.
  int ComputeTargetDef() override;
  /// Gives both sides their new edges up to the new vertex at the pointed end.
  int ComputeRibDeformation() override;

 private:
  /// 0 or 1; -1 until found.
  int _KeepSide = -1;
  ZIMVertex* _PointedVertex = nullptr;
  /// The face's border edge on which the other side's track ends.
  ZIMEdge* _BorderEdge = nullptr;
  /// The other side's support face.
  ZIMFace* _Face = nullptr;
  ZIMEdge* _KeepEdge = nullptr;
};
