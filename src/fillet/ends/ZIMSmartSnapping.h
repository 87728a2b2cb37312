#pragma once

#include <array>
#include <memory>

#include "fillet/ends/ZIMSmartTargetRibEnd.h"

class ZIMQRXDiagnosis;

/// The ribbon-end strategy of snapping: a fillet ribbon that runs into an existing blend of the same radius ends on the
/// border edge of that blend (the target edge). The analysis recognises the configuration at the end (its kind), sets
/// the two sides' targets at the target edge's two vertices and adds the target edge, replaced by its clone, to the
/// edges that close the end.
///
/// It refers to its faces and edges and owns none of them. Sides count from 0 (side 0 the first rolling support). The
/// analysis answers 0 when a kind was recognised, else 1 (nothing recognised), 2 (no single target edge, or the
/// contact's surface parameter could not be computed), 4 (the target edge does not meet the opposite face), 5 (the
/// radii differ) or 6 (the target edge's curve is a parameter-space line, from a level on).
class ZIMSmartSnapping : public ZIMSmartTargetRibEnd {
 public:
  ZIM_POOLED_ALLOCATION(ZIMSmartSnapping);

  /// The kinds of snapping; none until the analysis recognises one.
  static constexpr int kNoKind = 0;
  static constexpr int kOnFilletSupport = 1;
  static constexpr int kAroundContactVertex = 2;
  static constexpr int kOnSupportCandidate = 3;
  static constexpr int kOnSnappedFace = 4;
  static constexpr int kTwistedEnd = 5;
  static constexpr int kOnStop = 6;

  /// The refusals of the analysis and of the preparation.
  static constexpr int kNotRecognised = 1;
  static constexpr int kNoTargetEdge = 2;
  static constexpr int kNotOnOppositeFace = 4;
  static constexpr int kRadiiDiffer = 5;
  static constexpr int kRejectedLine = 6;
  static constexpr int kCannotPrepare = 1;

  ZIMSmartSnapping(ZIMBlendRib* iRib, int iDirection);
  ~ZIMSmartSnapping() override;

  // ---- The strategy ------------------------------------------------------------------------------------------------

  int GetType() const override;
  int ComputeTargetDef() override;
  /// Kind 5 places the start at a fifth of the local radius from the end; kinds 3 and 6 move it one section beyond the
  /// end, extrapolating the ribbon when needed (kind 6 first checks the snap vertices). 0, or kCannotPrepare.
  int PrepareRibbon() override;
  /// The snapped face joins the forbidden cells, then as the base.
  bool GetSmoothingTarget(int iSide, ZIMVertex*& oVertex, ZIMCell*& oCell, ZIMFace*& oFace,
                          std::optional<ZIMMathDirection>& oDirection, ZIMListPtrZIMCell& ioForbidden) override;

  // ---- Steps of the analysis ---------------------------------------------------------------------------------------

  /// Snaps side iSide (0 or 1) of the section iIndex from the blend face iBlendFace onto iSnappedFace, iOppositeFace
  /// being the face of the other side; iKind is the kind of snapping and iAtLeast relaxes the radius comparison.
  /// 0 when the targets are set, else a refusal above.
  int SnapOnFaces(int iKind, int iIndex, bool iAtLeast, int iSide, ZIMFace* iBlendFace, ZIMFace* iSnappedFace,
                  ZIMCell* iOppositeFace);
  /// Sets the targets of iSide at iVertexA and of the other side at iVertexB (each with the image hint given), after
  /// cloning the target edge, the entry edges and both vertices; the target edge becomes an entry, in iEdgeOrder.
  void BuildSnapTargets(int iSide, ZIMVertex* iVertexA, ZIMVertex* iImageA, ZIMVertex* iVertexB, ZIMVertex* iImageB,
                        int iEdgeOrder);
  /// The targets from the contacts of the other side's last section.
  void BuildSnapTargetsFromContact(int iSide);
  /// The unit tangent of the edge at the vertex, on the face, oriented into the edge; (1, 0, 0) for a null derivative.
  /// Left alone when the vertex is at no end of the edge.
  static void GetTangentAtVertex(ZIMVertex* iVertex, ZIMEdge* iEdge, ZIMFace* iFace, ZIMMathDirection& oDirection);
  /// The single edge shared by the blend face and the snapped face; null when there is not exactly one.
  ZIMEdge* FindCommonEdge() const;
  /// Whether the section's local radius matches the radius of a fillet face at a parameter: within the resolution, or
  /// with iAtLeast not smaller than it less the resolution.
  bool RadiusMatches(double iSectionRadius, double iFaceRadius, bool iAtLeast) const;
  /// The warning "TopOpInStopOnSnapping_6112" on the bodies of the section iIndex and of its inner neighbour, and of
  /// each face; null without section bodies.
  static std::unique_ptr<ZIMQRXDiagnosis> CreateStopOnSnappingDiagnosis(ZIMBlendRib* iRib, int iIndex, int iDirection,
                                                                        const ZIMListPtrZIMFace& iFaces);

  int GetKind() const { return _Kind; }

 private:
  struct Analysis;

  int _Kind = kNoKind;
  int _SnappedSide = 0;
  ZIMFace* _OppositeFace = nullptr;
  ZIMFace* _BlendFace = nullptr;
  ZIMFace* _SnappedFace = nullptr;
  ZIMEdge* _TargetEdge = nullptr;
  std::array<ZIMVertex*, 2> _SnapVertices{};
};
