#pragma once

#include "fillet/ends/ZIMSmartRibEnd.h"

/// The ribbon-end strategy of pointing: both tracks of the end section meet at the vertex where the fillet's edge
/// chain ends, while on one support the section has already left its face. The end is closed by the single path of
/// the support shell's edges from the last section still on its face to that vertex (BuildPathOnSupport); that side's
/// last index is the last section in, and the start index the section after it. No side is smoothed.
///
/// Its analysis answers 0 when it applies, or one of the refusals below, which are no errors: the choice tries the
/// next strategy. A missing ribbon or factory is reported and refused with kTracksDoNotMeet (answering 0 would make it
/// apply).
class ZIMSmartPointing : public ZIMSmartRibEnd {
 public:
  ZIM_POOLED_ALLOCATION(ZIMSmartPointing);

  // The refusals of the analysis.

  /// The two tracks of the end section do not end at one vertex.
  static constexpr int kTracksDoNotMeet = 1;
  static constexpr int kNoEdgeRibbon = 2;
  /// Neither support of the end section is out.
  static constexpr int kNoOutSide = 3;
  static constexpr int kBothSidesOut = 4;
  /// The tracks do not end at the chain's end vertex.
  static constexpr int kNotAtChainEnd = 5;
  /// The out support offers no other candidate beyond the last section in.
  static constexpr int kNoAlternativeCandidate = 6;
  /// The support shell gives no single path to the chain's end vertex.
  static constexpr int kNoSinglePath = 7;

  ZIMSmartPointing(ZIMBlendRib* iRib, int iDirection);
  ~ZIMSmartPointing() override;

  /// kPointing.
  int GetType() const override;
  /// Decides whether the strategy applies and collects the path's edges.
  int ComputeTargetDef() override;
};
