#pragma once

#include <array>

#include "fillet/ends/ZIMSmartTargetRibEnd.h"
#include "frame/ZIMSupContact.h"

/// The ribbon-end strategy for an end where the fillet reaches the end vertex of its edge chain while a support goes
/// on in several ways. Each rolling support gets a target: a path of the support shell's edges towards that vertex,
/// or the end of a planar relimitation ribbon started there; the ribbon is then deformed over a length equal to the
/// chord of its last section (the distance between its two contact points), within a fifth of it.
///
/// Its analysis (ComputeTargetDef) answers 0 when the strategy applies, or the refusal codes below, which are no
/// errors: the choice tries the next strategy. A missing ribbon, macro tool or factory is reported and refused with
/// kClosedRibbon. The supports k = 1, 2 of the analysis are the sides k - 1 of the target operations: a path target
/// comes from BuildPathOnSupport, a planar-ribbon target from CollectTrackTarget, and a side is deformed once
/// SetTargetFlag sets it. PrepareRibbon places the start of the deformed range (LocateStartAtLength) and sets the
/// sides to deform; it answers 0.
class ZIMSmartChordLength : public ZIMSmartTargetRibEnd {
 public:
  ZIM_POOLED_ALLOCATION(ZIMSmartChordLength);

  // The refusals of the analysis.

  /// A closed ribbon; also a missing ribbon, macro tool or factory, after the report.
  static constexpr int kClosedRibbon = 1;
  static constexpr int kNoLastSectionIn = 2;
  /// Both contacts of the last section end at one vertex.
  static constexpr int kSameEndVertex = 3;
  /// No edge ribbon, or no end edge and vertex of its chain.
  static constexpr int kNoChainEnd = 4;
  /// No support has more than one candidate beyond the last section.
  static constexpr int kSingleCandidates = 5;
  /// No flagged support got a path.
  static constexpr int kNoPath = 6;
  static constexpr int kNoContactPoints = 7;
  /// A planar ribbon failed with an error that the filtered flush dropped.
  static constexpr int kPlanarRibFailed = 8;
  /// No face round the end vertex let a planar ribbon reach its exit.
  static constexpr int kNoPlanarRib = 9;

  /// The base on the ribbon and direction; no end vertex, chord 0.
  ZIMSmartChordLength(ZIMBlendRib* iRib, int iDirection);
  ~ZIMSmartChordLength() override;

  /// kChordLength.
  int GetType() const override;
  /// Decides whether the strategy applies and prepares the targets and the chord.
  int ComputeTargetDef() override;
  /// Sets the deformed range over the chord length, and activates each side on which a section of the range is twisted
  /// or its track shorter than 1.5 tolSide. 0.
  int PrepareRibbon() override;

 private:
  // ---- Steps of the analysis; the chain's end vertex there is V ----------------------------------------------------

  /// V, when the chain's edge at this end of the ribbon bounds it; null without edge ribbon, chain edges or
  /// orientations.
  ZIMVertex* FindChainEndVertex() const;
  /// Per side, whether its support goes on in several ways beyond iSection: it has more than one coarse candidate.
  std::array<bool, 2> FindBranchingSupports(ZIMTopRibNuplet* iSection, const std::array<int, 2>& iPositions);
  /// A flagged side whose contact links to V gives the planar ribbons their start; any other flagged side gets a path
  /// of its support shell's edges to V as target, and loses its flag when none is found.
  void TargetPathsToJoint(const std::array<ZIMSupContact, 2>& iContacts, ZIMVertex* iJoint,
                          std::array<bool, 2>& ioFlags);
  /// The target of side iSide: the track of a planar ribbon, in the plane of normal iPlaneNormal, from V to the
  /// side's contact, trying the faces round V from the support's own face on until one reaches the contact; its
  /// cuttings are withdrawn. kApplies, kNoPlanarRib, or kPlanarRibFailed when the filtered flush dropped an error.
  int TargetPlanarRib(int iSide, ZIMTopRibSupport* iSupport, int iPosition, const ZIMSupContact& iContact,
                      ZIMVertex* iJoint, const ZIMMathVector& iPlaneNormal);
  /// The faces of the creation body round V, iOwnFace first when it is one of them.
  ZIMListPtrZIMFace FacesRoundJoint(ZIMVertex* iJoint, ZIMFace* iOwnFace) const;
  /// The start of the planar ribbons, made on first use as a clone of V when no contact linked to V.
  ZIMVertex* GetStartVertex(ZIMVertex* iJoint);

  /// Where the planar ribbons start: the end vertex of a contact that links to the chain's end vertex, else a clone of
  /// that vertex made on first use.
  ZIMVertex* _EndVertex = nullptr;
  /// Between the end points of the two support contacts of the last section.
  double _ChordLength = 0;
};
