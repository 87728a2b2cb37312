#pragma once

#include <memory>
#include <vector>

#include "frame/ZIMSupContact.h"
#include "ribbon/model/ZIMTopRibSupCand.h"

// The mode of the best face for extrapolation ribbons, which a section records and the macro tool keeps. Bits: the
// support that the sort of candidates moves first lies on the face itself, or on a loop extension of it; kNoBestFace
// sets neither.

inline constexpr int kBestOnFace = 1;
inline constexpr int kBestOnExtension = 2;
inline constexpr int kNoBestFace = 8;

/// The relimiting supports on which a relimitation ribbon can be completed at one end of a section, and what goes with
/// each. The lists run in step with the supports: entry k belongs to candidate k.
struct ZIMExtrapolationCandidates {
  /// Null until candidates are made.
  std::unique_ptr<ZIMTopRibSupCand> supports;
  /// The orientation of each, handed to the maker of its extrapolation edge ribbon as the direction to propagate: -1 or
  /// +1 across a sharp common edge, 0 across a smooth one and for a support along a free border.
  ZIMRawCollint orientations;
  /// Where the extrapolation edge ribbon of each starts.
  std::vector<std::unique_ptr<ZIMSupContact>> contacts;
  /// The smooth side of each: kBackward or kForward across a smooth common edge, kFreeBorderSide for a support along a
  /// free border, else kNoSmoothSide. It fixes the order in which the strategies are tried.
  ZIMRawCollint smoothSides;

  static constexpr int kNoSmoothSide = 0;
  static constexpr int kFreeBorderSide = 3;
};
