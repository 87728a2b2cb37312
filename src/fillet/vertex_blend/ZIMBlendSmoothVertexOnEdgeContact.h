#pragma once

#include <memory>

#include "fillet/vertex_blend/ZIMBlendSmoothVertexContact.h"
#include "math/ZIMMathVector.h"

/// A setback point of a blend edge: a vertex contact with the tangent and the curvature that the corner's boundary
/// must meet there, taken from the track's curve (the tangent points back toward the corner).
///
/// It owns its copies of the two vectors; the blend edge and the construction cell (the face of an intersection shell
/// that carries the contact, when it was built on one) are not owned.
class ZIMBlendSmoothVertexOnEdgeContact : public ZIMBlendSmoothVertexContact {
 public:
  ZIM_POOLED_ALLOCATION(ZIMBlendSmoothVertexOnEdgeContact);

  /// iCreatedFromEdgeAndRatio: the contact is the setback given as a point on an edge.
  ZIMBlendSmoothVertexOnEdgeContact(ZIMBlendSmoothEdge* iBlendEdge, ZIMBlendSmoothIntersectedRib* iSmoothRib,
                                    int iNupletIndex, bool iCreatedFromEdgeAndRatio)
      : ZIMBlendSmoothVertexContact(iSmoothRib, iNupletIndex),
        _BlendEdge(iBlendEdge),
        _CreatedFromEdgeAndRatio(iCreatedFromEdgeAndRatio) {}
  ~ZIMBlendSmoothVertexOnEdgeContact() override;

  ZIMBlendSmoothEdge* GetBlendEdge() const { return _BlendEdge; }
  bool HasBeenCreatedFromEdgeAndRatio() const { return _CreatedFromEdgeAndRatio; }
  ZIMCell* ReadConstructionCell() const { return _ConstructionCell; }
  void SetConstructionCell(ZIMCell* iCell) { _ConstructionCell = iCell; }

  // ---- Boundary conditions

  /// Store a copy of the vector.
  void SetTangent(const ZIMMathVector& iTangent);
  void SetCurvature(const ZIMMathVector& iCurvature);
  /// The stored copy, or null.
  const ZIMMathVector* GetTangent() const { return _Tangent.get(); }
  const ZIMMathVector* GetCurvature() const { return _Curvature.get(); }

  // ---- Direction on the relimitation ribbon

  /// The blend edge's orientation against its fillet times the relimitation ribbon's relative orientation: +1 when the
  /// ribbon's section order leads away from the corner. Missing pieces are reported and give 0.
  int GetDirection() const;
  /// Stops the relimitation ribbon from growing past the corner, in the direction that leads into it. A product of
  /// orientations other than +1 or -1 is reported and changes nothing.
  void UnsetRlmRibDirection();

 private:
  std::unique_ptr<ZIMMathVector> _Tangent;
  std::unique_ptr<ZIMMathVector> _Curvature;
  ZIMBlendSmoothEdge* _BlendEdge;
  ZIMCell* _ConstructionCell = nullptr;
  bool _CreatedFromEdgeAndRatio;
};
