#pragma once

#include "fillet/blend/ZIMBlendNuplet.h"
#include "geometry/ZIMSurParam.h"

/// The common base of the sections of the fillets that roll between two faces (constant, chordal and variable edge
/// fillets, chamfer, two-distance, variable face-face and hold-curve fillets). To the blend section it adds the
/// fillet's word on an edge that the tracks meet (whether the section truly lies along it, with a planar relimitation
/// ribbon laid between the two contact points as the last witness) and whether an end snaps onto an existing fillet
/// face of the same radius, so that the ribbon stops there. It is never made alone.
///
/// The checks create only temporary vertices, a planar ribbon and its maker, and delete them before they return.
/// The supports are set after construction, as for the blend section.
class FilNuplet : public ZIMBlendNuplet {
 public:
  ZIM_POOLED_ALLOCATION(FilNuplet);

  ~FilNuplet() override;

  // ---- The fillet's word on the edge met; the arrays hold one entry per rolling support, and act only for two

  /// The blend section's answer, then, with two rolling supports: the edge point must lie on the side of the chord
  /// that the directions point away from and, from level Fillet_NewInitialisationOfShiftedTracks on, on the chord's
  /// side of each face's tangent plane and not beyond the corner where those planes meet (unless, from level
  /// Fillet_R16SP4 on, the planar ribbon crosses the edge).
  bool CheckEdgeMatching(ZIMEdge* iEdge, ZIMMathPoint& ioOnEdge, int iNbRolling, const ZIMMathPoint* iPoints,
                         const ZIMSurParam* iParams, const ZIMMathDirection* iNormals) override;
  /// For tracks shifted at initialisation: the chord test, then the planar ribbon in the plane of the edge point and
  /// the two contacts. False for another number of rolling supports or when the planar test does not apply.
  bool CheckEdgeMatchingForShiftedTracks(ZIMEdge* iEdge, ZIMMathPoint& ioOnEdge, int iNbRolling,
                                         const ZIMMathPoint* iPoints, const ZIMSurParam* iParams,
                                         const ZIMMathDirection* iNormals) override;

  // ---- Snapping

  /// Whether that end, with those candidates for the next section, runs onto a fillet face of the section's local
  /// radius (within the resolution) that both sides reach; the faces found are recorded as the end's snapping.
  bool CheckIfSnapped(int iEnd, ZIMTopRibNupletCand* iCandidates) override;

  // ---- Steps of the checks

  /// Whether every rolling support (every support, below level Fillet_NewInitialisationOfShiftedTracks_3) is a face
  /// with solution type exactly kSolIn.
  bool IsTestWithPlanarRibAdapted();
  /// Whether a planar relimitation ribbon laid from the first contact to the second, in the plane of the two
  /// directions, crosses the edge (and, from level Fillet_NewInitialisationOfShiftedTracks_3 on, no sharp edge).
  /// Platform errors on the way answer false and are dropped.
  bool TestWithPlanarRib(ZIMEdge* iEdge, const ZIMMathVector& iFirstDirection, const ZIMMathVector& iSecondDirection,
                         const ZIMSurParam& iFirstParam, const ZIMSurParam& iSecondParam);
  /// A new vertex of the creation body at that parameter of the face of the support; null, reported, when the support
  /// is missing or its cell is not a face, or the point cannot be made. The caller removes it.
  ZIMVertex* CreateVertexOnSupport(int iSupport, const ZIMSurParam& iParam);

 protected:
  explicit FilNuplet(int iNbSupports);
};
