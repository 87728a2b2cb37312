#pragma once

#include "fillet/ends/ZIMSmartTargetRibEnd.h"

/// The ribbon-end strategy of snapping: where the fillet stops against another fillet face, each side's track is
/// brought onto the common edge of that face and the face it snaps on. Only what the choice of a strategy and the end
/// of a stopped ribbon call is declared so far.
class ZIMSmartSnapping : public ZIMSmartTargetRibEnd {
 public:
  ZIM_POOLED_ALLOCATION(ZIMSmartSnapping);

  ZIMSmartSnapping(ZIMBlendRib* iRib, int iDirection);
  ~ZIMSmartSnapping() override;

  int GetType() const override;
  int ComputeTargetDef() override;

  /// Snaps side iSide (0 or 1) of the section iIndex from the blend face iBlendFace onto iSnappedFace, iOppositeFace
  /// being the face of the other side; iKind is the kind of snapping and iAtLeast relaxes the radius comparison.
  /// 0 when the targets are set, else a code of the snapping's own.
  int SnapOnFaces(int iKind, int iIndex, bool iAtLeast, int iSide, ZIMFace* iBlendFace, ZIMFace* iSnappedFace,
                  ZIMCell* iOppositeFace);
  /// The unit tangent of the edge at the vertex, on the face, oriented into the edge; (1, 0, 0) for a null derivative.
  /// Left alone when the vertex is at no end of the edge.
  static void GetTangentAtVertex(ZIMVertex* iVertex, ZIMEdge* iEdge, ZIMFace* iFace, ZIMMathDirection& oDirection);
};
