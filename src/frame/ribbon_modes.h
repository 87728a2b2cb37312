#pragma once

// The modes that operators hand down to their ribbons.

/// How far a ribbon goes.
enum class ZIMTopRibPropagation {
  /// Up to its ends and exits. The only mode in which a section's cached contacts are reused.
  kNormal = 0,
  /// On over extrapolated supports.
  kCoarse = 1,
  /// No section that is outside all its supports is exported.
  kUpToSupportEnds = 3,
  /// No mode: what is locked with it is up to date for no other.
  kNone = 4
};

/// What an operator builds in place of its full result.
enum class ZIMTopOpPrevisualization {
  kOff = 0,
  /// Trimmed skins for a fillet, wires for a draft.
  kPreview = 1,
  kWires = 2,
  /// The skin alone, never sewn.
  kSkin = 3
};

/// Whether the skin is sewn to its supports or stands alone.
enum class ZIMRibResultMode { kSew = 1, kIsolate = 2 };

/// What becomes of a support.
enum class ZIMDynSegmentationMode { kTrim = 1, kNoTrim = 2, kNoTrimKeepCuts = 3 };

/// What the value of a fillet measures.
enum class ZIMFilletRadiusType { kRadius = 0, kChord = 1 };

/// What the two values of a chamfer measure. Reversed: from the other support.
enum class ZIMDynTypeChamfer { kTwoDistances = 1, kDistanceAngle = 2, kDistanceAngleReversed = 5 };

/// What a draft hinges on.
enum class ZIMDraftType { kNeutral = 0, kReflect = 1, kReflectWires = 2 };

/// On which side of its track a draft is built: the high side lies along the draft direction.
enum class SupportEdgeType { kLow = 0, kHigh = 1, kBoth = 2, kUndetermined = 3, kMixed = 4 };
